// The recording page's export button: all four channels into one CSV file.

#include "chart/waveform/feed/waveform_csv.h"
#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/message_box.h"
#include "platform/regular_file.h"

void TAB_SUB_DIALOG_CHART_STATIC::ExportWaveformCsv() {
    const QString filter = Text("Norvik Device Waveform Files (*.csv)", "诺维设备波形文件(*.csv)");
    platform::OpenFileDialog(this, platform::FileDialogKind::Save, filter, QStringLiteral("parameter1"),
                             [this](const QString& path) {
                                 if (!path.isEmpty()) ExportWaveformCsvTo(path);
                             });
}

void TAB_SUB_DIALOG_CHART_STATIC::ExportWaveformCsvTo(const QString& path) {
    auto tell = [this](bool ok) {
        platform::BoxRequest box;
        box.caption = (ok ? Text("Export Successful", "导出成功") : Text("Export Failed", "导出失败")).toStdString();
        box.text = (ok ? Text("Data has been exported successfully.", "数据已成功导出。")
                       : Text("Unable to create export file.", "无法创建导出文件"))
                       .toStdString();
        box.icon = ok ? platform::BoxIcon::Information : platform::BoxIcon::Error;
        platform::OpenMessageBox(box, this);
    };

    // Written beside the target and put in its place only when every byte
    // arrived: a failed export leaves an existing file as it was. Only a
    // missing or regular file is a target; a pipe, a device or a folder is
    // refused without waiting on it and left as it is.
    platform::ReplacingFileWriter file(platform::LocalFilePath(path));
    if (!file.Open()) {
        tell(false);
        return;
    }
    const bool written = waveform::WriteWaveformCsv(stores_, language_index_,
                                                    [&file](std::string_view piece) { return file.Write(piece); });
    tell(written && file.Commit());
}
