// The parameter page's Import and Export buttons. The parameter file is read
// and written as a file job (platform/qt/file_task.h), so a slow disk holds
// back no window; Import and Export stay off meanwhile, and the result box
// comes when the job ends. The chosen file is taken only when it is a
// regular file, and opened without waiting: a pipe, a device or a folder is
// refused with the failure box and left as it is.

#include <QPushButton>
#include <algorithm>
#include <utility>

#include "discovery/connection_info.h"
#include "params/transfer/param_file.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/file_task.h"
#include "params/transfer/param_values.h"
#include "params/page/tab_sub_dialog_param.h"
#include "platform/regular_file.h"

QString TAB_SUB_DIALOG_PARAM::FileFilter() const {
    const std::string deviceType = connection_info_ ? connection_info_->device_type : std::string();
    return QString::fromStdString(params::ParamFileFilter(deviceType, language_index_));
}

QString TAB_SUB_DIALOG_PARAM::FileSuffix() const {
    const std::string deviceType = connection_info_ ? connection_info_->device_type : std::string();
    return QString::fromStdString(params::ParamFileSuffix(deviceType));
}

bool TAB_SUB_DIALOG_PARAM::AnyRowUnread() const {
    return std::find(unread_.begin(), unread_.end(), true) != unread_.end();
}

void TAB_SUB_DIALOG_PARAM::TellExportUnread(std::function<void()> closed) {
    Tell("Export Failed", "导出失败", "Some parameters have not been read; read them before exporting.",
         "部分参数未读取，请先读取再导出。", std::move(closed));
}

// Import and Export stay off from the click until the result box closes.
void TAB_SUB_DIALOG_PARAM::BeginFileOperation(QPushButton* starter) {
    const bool had_focus = window()->focusWidget() == starter;
    file_operation_ = true;
    UpdateEnabled();
    file_starter_ = had_focus ? starter : nullptr;
    file_focus_stand_in_ = had_focus ? window()->focusWidget() : nullptr;
}

void TAB_SUB_DIALOG_PARAM::EndFileOperation() {
    file_operation_ = false;
    UpdateEnabled();
    QPointer<QPushButton> starter = std::exchange(file_starter_, nullptr);
    QPointer<QWidget> stand_in = std::exchange(file_focus_stand_in_, nullptr);
    if (!starter || !starter->isEnabled() || !starter->isVisible()) return;
    QWidget* focus = window()->focusWidget();
    if (focus == nullptr || focus == stand_in) starter->setFocus(Qt::OtherFocusReason);
}

void TAB_SUB_DIALOG_PARAM::OnExportClicked() {
    if (service_running_ || file_operation_) return;
    BeginFileOperation(Button(IDC_EXPORT));
    // A file holds only values that were read: an unread row has none.
    if (AnyRowUnread()) {
        TellExportUnread([this] { EndFileOperation(); });
        return;
    }
    // A typed name without an extension gets the device type, so that
    // Import's filter shows the file.
    platform::OpenSaveFileDialog(
        this, FileFilter(), "parameter1", FileSuffix(),
        [this](const QString& path) {
            if (path.isEmpty()) {
                EndFileOperation();
            } else {
                ExportTo(path);
            }
        },
        platform::FolderKind::ParameterFile);
}

void TAB_SUB_DIALOG_PARAM::ExportTo(const QString& path) {
    auto end = [this] { EndFileOperation(); };
    if (AnyRowUnread()) {
        // A read that ended while the dialog was open left rows unread.
        TellExportUnread(end);
        return;
    }
    const params::ParamFileWords words = params::ExportWords(grid_->GetModel(), ColumnTexts(6));
    std::string bytes = params::EncodeParamFile(words.numbers, words.values);
    platform::RunFileTask<bool>(
        this, {},
        [target = platform::LocalFilePath(path), bytes = std::move(bytes)](platform::StopToken stop) {
            // The old file stays whole until the new one is complete.
            platform::ReplacingFileWriter file(target);
            return file.Open() && file.Write(bytes) && !stop.stop_requested() && file.Commit();
        },
        [this, end](bool written) {
            if (written) {
                Tell("Export Successful", "导出成功", "Current settings have been exported.", "当前值已导出。", end);
            } else {
                Tell("Export Failed", "导出失败", "Failed to create file.", "文件创建失败", end);
            }
        });
}

void TAB_SUB_DIALOG_PARAM::OnImportClicked() {
    if (service_running_ || file_operation_) return;
    BeginFileOperation(Button(IDC_IMPORT));
    // A file named otherwise is still at hand under "All Files".
    const QString filter = FileFilter() + QStringLiteral(";;") + Text("All Files (*)", "所有文件(*)");
    platform::OpenFileDialog(
        this, platform::FileDialogKind::Open, filter, QString(),
        [this](const QString& path) {
            if (path.isEmpty()) {
                EndFileOperation();
            } else {
                ImportFrom(path);
            }
        },
        platform::FolderKind::ParameterFile);
}

void TAB_SUB_DIALOG_PARAM::ImportFrom(const QString& path) {
    const std::size_t rows = ColumnTexts(0).size();
    platform::RunFileTask<std::optional<std::string>>(
        this, {},
        [source = platform::LocalFilePath(path), rows](platform::StopToken) {
            // Bytes after the words are not read.
            return platform::ReadRegularFile(source, rows * 8 + 4);
        },
        [this, rows](const std::optional<std::string>& bytes) { ApplyImport(bytes, rows); });
}

void TAB_SUB_DIALOG_PARAM::ApplyImport(const std::optional<std::string>& bytes, std::size_t rows) {
    std::optional<std::vector<params::ParamFileEntry>> entries;
    if (bytes) entries = params::DecodeParamFile(*bytes, rows);
    // A service that began while the file was chosen or read has the table
    // now.
    if (service_running_) entries.reset();
    params::ImportResult result;
    if (entries) result = params::ImportTexts(grid_->GetModel(), transfer_.TableType(), *entries, ColumnTexts(6));
    const bool applied = entries && result.refusedRow < 0;
    if (applied) {
        for (std::size_t i = 0; i < result.texts.size(); ++i) {
            if (result.texts[i]) grid_->SetItemText(static_cast<int>(i), 5, QString::fromStdString(*result.texts[i]));
        }
    }
    HighlightChangedRows();
    auto end = [this] { EndFileOperation(); };
    if (applied) {
        Tell("Import Successful", "导入成功", "Settings imported successfully.", "成功导入设定值。", end);
    } else if (entries) {
        // The file is whole, but a value is one its row cannot take.
        Tell(Text("Import Failed", "导入失败"),
             QString::fromStdString(params::OutOfRangeText(result.refusedPn, language_index_)), end);
    } else {
        Tell("Import Failed", "导入失败", "File error.", "文件出错", end);
    }
}
