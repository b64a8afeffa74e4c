#include "platform/qt/locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

std::string UserDefaultLocaleName() {
    QString name = QLocale::system().name();
    if (name == QLatin1String("C")) return {};
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return name.toStdString();
}

bool LoadQtTranslations(const QLocale& locale) {
    QCoreApplication* const app = QCoreApplication::instance();
    if (app == nullptr) return false;
    auto* translator = new QTranslator(app);
    // "qt_<locale>.qm" gathers the translations of every Qt module.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace platform
