// The parameter page's Import and Export buttons: the parameter file on the
// user-interface thread.

#include <QFile>
#include <QPushButton>
#include <QSaveFile>

#include "discovery/connection_info.h"
#include "params/page/param_file.h"
#include "params/page/param_file_dialog.h"
#include "params/page/param_values.h"
#include "params/page/tab_sub_dialog_param.h"

QString TAB_SUB_DIALOG_PARAM::FileFilter() const {
    const std::string deviceType = connection_info_ ? connection_info_->device_type : std::string();
    return QString::fromStdString(params::ParamFileFilter(deviceType, language_index_));
}

void TAB_SUB_DIALOG_PARAM::OnExportClicked() {
    if (service_running_ || file_operation_) return;
    file_operation_ = true;
    UpdateEnabled();
    const QString path = params::AskFilePath(this, params::FileDialogKind::Save, FileFilter(), "parameter1");
    if (!path.isEmpty()) {
        const params::ParamFileWords words = params::ExportWords(grid_->GetModel(), ColumnTexts(6));
        const std::string bytes = params::EncodeParamFile(words.numbers, words.values);
        // The old file stays whole until the new one is complete.
        QSaveFile file(path);
        bool written = file.open(QIODevice::WriteOnly);
        written =
            written && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
        // The file's own flush first: a short write that it reports is not
        // always reported again by the commit.
        written = written && file.flush() && file.error() == QFileDevice::NoError;
        written = written && file.commit();
        if (!written) file.cancelWriting();
        if (written) {
            Tell("Export Successful", "导出成功", "Current settings have been exported.", "当前值已导出。");
        } else {
            Tell("Export Failed", "导出失败", "Failed to create file.", "文件创建失败");
        }
    }
    file_operation_ = false;
    UpdateEnabled();
}

void TAB_SUB_DIALOG_PARAM::OnImportClicked() {
    if (service_running_ || file_operation_) return;
    file_operation_ = true;
    UpdateEnabled();
    const QString path = params::AskFilePath(this, params::FileDialogKind::Open, FileFilter(), QString());
    if (!path.isEmpty()) {
        const std::size_t rows = ColumnTexts(0).size();
        const qint64 words = static_cast<qint64>(rows) * 8 + 4;
        QFile file(path);
        std::optional<std::vector<params::ParamFileEntry>> entries;
        if (file.open(QIODevice::ReadOnly)) {
            // Bytes after the words are not read.
            const QByteArray bytes = file.read(words);
            file.close();
            entries = params::DecodeParamFile(std::string_view(bytes.constData(), bytes.size()), rows);
        }
        // A service that began while the dialog was open has the table now.
        if (service_running_) entries.reset();
        params::ImportResult result;
        if (entries) result = params::ImportTexts(grid_->GetModel(), transfer_.TableType(), *entries, ColumnTexts(6));
        const bool applied = entries && result.refusedRow < 0;
        if (applied) {
            for (std::size_t i = 0; i < result.texts.size(); ++i) {
                if (result.texts[i])
                    grid_->SetItemText(static_cast<int>(i), 5, QString::fromStdString(*result.texts[i]));
            }
        }
        HighlightChangedRows();
        if (applied) {
            Tell("Import Successful", "导入成功", "Settings imported successfully.", "成功导入设定值。");
        } else if (entries) {
            // The file is whole, but a value is one its row cannot take.
            Tell(Text("Import Failed", "导入失败"),
                 QString::fromStdString(params::OutOfRangeText(result.refusedPn, language_index_)));
        } else {
            Tell("Import Failed", "导入失败", "File error.", "文件出错");
        }
    }
    file_operation_ = false;
    UpdateEnabled();
}
