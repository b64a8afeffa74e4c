#pragma once

// The parameter page's file dialogs, with a seam through which tests give the
// path instead of a person.

#include <QString>
#include <filesystem>
#include <functional>

class QWidget;

namespace params {

enum class FileDialogKind { Open, Save };

// The chosen path; empty when the dialog was cancelled.
using FileDialogSeam =
    std::function<QString(QWidget* owner, FileDialogKind kind, const QString& filter, const QString& defaultName)>;

// Tests: every dialog asks the seam instead of showing itself. An empty
// function removes it.
void SetFileDialogSeam(FileDialogSeam seam);

// Save: asks before overwriting a file; Open: an existing file.
QString AskFilePath(QWidget* owner, FileDialogKind kind, const QString& filter, const QString& defaultName);

// A chosen path as the file system names it.
std::filesystem::path LocalFilePath(const QString& path);

}  // namespace params
