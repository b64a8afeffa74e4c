#pragma once

// File dialogs modal to their owner's window only (see window_modality.h),
// with a seam through which tests give the path instead of a person.

#include <QString>
#include <filesystem>
#include <functional>

#include "platform/qt/file_folders.h"
#include "platform/stop.h"

class QWidget;

namespace platform {

enum class FileDialogKind { Open, Save };

// The chosen path; empty when the dialog was cancelled.
using FileDialogSeam =
    std::function<QString(QWidget* owner, FileDialogKind kind, const QString& filter, const QString& defaultName)>;

// Tests: every dialog asks the seam instead of showing itself. An empty
// function removes it.
void SetFileDialogSeam(FileDialogSeam seam);

// On the user-interface thread: opens the dialog and returns at once; `then`
// gets the chosen path (empty when cancelled, or when the owner's window
// closed the dialog) while `owner` exists; a seam answers before this
// returns. Save asks before overwriting a file; Open takes an existing file.
// A dialog for a `folder` kind of file starts in that kind's folder and keeps
// the folder of the file chosen in it (see file_folders.h).
void OpenFileDialog(QWidget* owner, FileDialogKind kind, const QString& filter, const QString& defaultName,
                    std::function<void(const QString& path)> then, FolderKind folder = FolderKind::None);

// A save dialog whose chosen name gets `.suffix` when its file name has no
// extension (no dot), as the dialog shows it as its default suffix; a path
// the seam gives is treated as a typed name. An empty suffix adds nothing.
void OpenSaveFileDialog(QWidget* owner, const QString& filter, const QString& defaultName, const QString& suffix,
                        std::function<void(const QString& path)> then, FolderKind folder = FolderKind::None);

// `path` with `.suffix` added when its file name has no dot and the suffix is
// not empty.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

// From a worker: the same dialog, waited for without a nested event loop.
// `owner` is asked on the user-interface thread. Empty when cancelled or when
// the worker's stop was requested first (the dialog then closes).
QString ChooseFileFromWorker(StopToken stop, std::function<QWidget*()> owner, FileDialogKind kind,
                             const QString& filter, const QString& defaultName, FolderKind folder = FolderKind::None);

// A chosen path as the file system names it.
std::filesystem::path LocalFilePath(const QString& path);

}  // namespace platform
