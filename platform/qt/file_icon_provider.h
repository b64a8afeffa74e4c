#pragma once

// Icons and type texts for the file dialogs from a file's name and what
// stat(2) says of it, never from its contents: the dialog asks for them for
// every name a person sees or types, on the user-interface thread too, and a
// read of a device, a pipe or a kernel file there could wait for good.

#include <QAbstractFileIconProvider>
#include <QIcon>

namespace platform {

class FileIconProvider final : public QAbstractFileIconProvider {
public:
    // On the user-interface thread: the icons are looked up here, once.
    FileIconProvider();

    // Both may run on the file system model's gathering thread.
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    // The one provider that every file dialog uses; it outlives them all,
    // and with them their gathering threads.
    static FileIconProvider& Shared();

private:
    QIcon computer_, desktop_, trash_, network_, drive_, folder_, file_;
};

}  // namespace platform
