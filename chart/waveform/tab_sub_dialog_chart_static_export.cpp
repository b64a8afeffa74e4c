// The recording page's export button: all four channels into one CSV file,
// written as a file job so that a slow disk holds back no window.

#include <QPushButton>

#include "chart/waveform/feed/waveform_csv.h"
#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/file_task.h"
#include "platform/qt/message_box.h"
#include "platform/regular_file.h"

void TAB_SUB_DIALOG_CHART_STATIC::ExportWaveformCsv() {
    if (exporting_) return;
    exporting_ = true;
    export_focus_.TurnOff(this, [this] { export_button_->setEnabled(false); });
    const QString filter = Text("Norvik Device Waveform Files (*.csv)", "诺维设备波形文件(*.csv)");
    // A typed name without an extension becomes a .csv file.
    platform::OpenSaveFileDialog(
        this, filter, QStringLiteral("parameter1"), QStringLiteral("csv"),
        [this](const QString& path) {
            if (path.isEmpty()) {
                exporting_ = false;
                export_focus_.TurnOn([this] { export_button_->setEnabled(true); });
            } else {
                ExportWaveformCsvTo(path);
            }
        },
        platform::FolderKind::WaveformCsv);
}

void TAB_SUB_DIALOG_CHART_STATIC::ExportWaveformCsvTo(const QString& path) {
    exporting_ = true;
    export_focus_.TurnOff(this, [this] { export_button_->setEnabled(false); });
    // The samples as they are now; the job formats and writes them.
    platform::RunFileTask<bool>(
        this, {},
        [target = platform::LocalFilePath(path), samples = waveform::CopyWaveformSamples(stores_),
         language = language_index_](platform::StopToken stop) {
            // Written beside the target and put in its place only when every
            // byte arrived: a failed export leaves an existing file as it
            // was. Only a missing or regular file is a target; a pipe, a
            // device or a folder is refused without waiting on it and left
            // as it is.
            platform::ReplacingFileWriter file(target);
            if (!file.Open()) return false;
            const bool written = waveform::WriteWaveformCsv(samples, language, [&file, &stop](std::string_view piece) {
                return !stop.stop_requested() && file.Write(piece);
            });
            return written && file.Commit();
        },
        [this](bool ok) {
            exporting_ = false;
            // Back on the button before the box: the box gives the focus
            // back to it when it closes.
            export_focus_.TurnOn([this] { export_button_->setEnabled(true); });
            platform::BoxRequest box;
            box.caption =
                (ok ? Text("Export Successful", "导出成功") : Text("Export Failed", "导出失败")).toStdString();
            box.text = (ok ? Text("Data has been exported successfully.", "数据已成功导出。")
                           : Text("Unable to create export file.", "无法创建导出文件"))
                           .toStdString();
            box.icon = ok ? platform::BoxIcon::Information : platform::BoxIcon::Error;
            platform::OpenMessageBox(box, this);
        });
}
