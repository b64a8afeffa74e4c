#include "platform/qt/file_icon_provider.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace platform {

FileIconProvider::FileIconProvider() {
    setOptions(DontUseCustomDirectoryIcons);
    // The desktop's icon theme, and where it has none (no theme, or a
    // platform without one) the style's own pictures: an empty icon would
    // leave the dialog's side bar and lists scaling an empty picture.
    const QFileIconProvider theme;
    computer_ = theme.icon(Computer);
    desktop_ = theme.icon(Desktop);
    trash_ = theme.icon(Trashcan);
    network_ = theme.icon(Network);
    drive_ = theme.icon(Drive);
    folder_ = theme.icon(Folder);
    file_ = theme.icon(File);
}

QIcon FileIconProvider::icon(IconType type) const {
    switch (type) {
        case Computer:
            return computer_;
        case Desktop:
            return desktop_;
        case Trashcan:
            return trash_;
        case Network:
            return network_;
        case Drive:
            return drive_;
        case Folder:
            return folder_;
        case File:
            return file_;
    }
    return file_;
}

QIcon FileIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) return drive_;
    if (info.isDir()) return folder_;
    return file_;
}

QString FileIconProvider::type(const QFileInfo& info) const {
    // Qt's own texts for a drive, a folder, a link and anything else; only a
    // regular file's type needs a guess, and that comes from its name alone.
    if (info.isRoot() || !info.isFile()) return QAbstractFileIconProvider::type(info);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

FileIconProvider& FileIconProvider::Shared() {
    // Never destroyed: a dialog's gathering thread may still ask it while the
    // program ends.
    static auto* provider = new FileIconProvider;
    return *provider;
}

}  // namespace platform
