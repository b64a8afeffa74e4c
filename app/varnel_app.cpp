#include "app/varnel_app.h"

#include "app/crash_dump.h"
#include "app/varnel_dlg.h"
#include "platform/qt/locale.h"

#include <QApplication>
#include <QStyleFactory>

void CVarnelApp::SetUpApplication(const QLocale& locale) {
    // No display name: the platform would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("rigset"));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(style);
    // Boxes label their standard buttons in the desktop's language.
    platform::LoadQtTranslations(locale);
}

int CVarnelApp::Run(int argc, char** argv) {
    InstallCrashDumpFilter();
    QApplication app(argc, argv);
    SetUpApplication();

    CVarnelDlg dlg;
    dlg.OnInitDialog();
    dlg.exec();
    return 0;
}
