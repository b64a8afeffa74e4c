#include "params/page/param_file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <mutex>

namespace params {

namespace {
std::mutex g_mutex;
FileDialogSeam g_seam;
}  // namespace

void SetFileDialogSeam(FileDialogSeam seam) {
    std::lock_guard lock(g_mutex);
    g_seam = std::move(seam);
}

QString AskFilePath(QWidget* owner, FileDialogKind kind, const QString& filter, const QString& defaultName) {
    FileDialogSeam seam;
    {
        std::lock_guard lock(g_mutex);
        seam = g_seam;
    }
    if (seam) return seam(owner, kind, filter, defaultName);
    if (kind == FileDialogKind::Save) return QFileDialog::getSaveFileName(owner, QString(), defaultName, filter);
    return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
}

std::filesystem::path LocalFilePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace params
