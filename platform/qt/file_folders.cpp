#include "platform/qt/file_folders.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

QString KeyOf(FolderKind kind) {
    switch (kind) {
        case FolderKind::ParameterFile:
            return QStringLiteral("FileDialogs/ParameterFiles");
        case FolderKind::WaveformCsv:
            return QStringLiteral("FileDialogs/WaveformCsv");
        case FolderKind::Firmware:
            return QStringLiteral("FileDialogs/Firmware");
        case FolderKind::None:
            break;
    }
    return {};
}

QSettings Settings() {
    return QSettings(QString::fromStdString((UserConfigDir() / "rigset.ini").string()), QSettings::IniFormat);
}

QString DocumentsFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

}  // namespace

QString StartFolder(FolderKind kind) {
    const QString key = KeyOf(kind);
    if (key.isEmpty()) return {};
    QString kept = Settings().value(key).toString();
    if (!kept.isEmpty() && QDir::isAbsolutePath(kept) && QFileInfo(kept).isDir()) return kept;
    return DocumentsFolder();
}

void RememberFolder(FolderKind kind, const QString& chosen) {
    const QString key = KeyOf(kind);
    if (key.isEmpty() || chosen.isEmpty()) return;
    QSettings settings = Settings();
    settings.setValue(key, QFileInfo(chosen).absolutePath());
}

}  // namespace platform
