#pragma once

// The firmware page's texts that exist in both languages, UTF-8.

#include "platform/language.h"

#include <string>

namespace device::tftp::texts {

inline std::string UploadButton(Language l) { return Pick(l, "Upload Firmware", "上传固件"); }
inline std::string GetLogButton() { return "获取日志"; }
inline std::string TabTitle(Language l) { return Pick(l, "Firmware Upgrade", "固件升级"); }
// The open-file filter follows the device-type text without a blank.
inline std::string FileFilter(Language l) { return Pick(l, "Firmware (*.rbl)", "固件(*.rbl)"); }
inline std::string TimeHeader(Language l) { return Pick(l, "Current Local Time and Date:", "当前的本地时间和日期："); }
inline std::string InvalidFileName(Language l) { return Pick(l, "Invalid file name!\r\n", "文件名称出错！\r\n"); }
inline std::string LogCompleted(Language l) {
    return Pick(l, "\r\n\r\n\r\n\r\n\r\n\r\n**** Log Retrieval Completed ****\r\n",
                "\r\n\r\n\r\n\r\n\r\n\r\n****日志获取完成****\r\n");
}
inline std::string LogFailed(Language l) {
    return Pick(l, "\r\n**** Log Retrieval Failed ****\r\n", "\r\n****日志获取失败****\r\n");
}
inline std::string NoLocalAddress(Language l) {
    return Pick(l, "No local address in the device's network!", "本机没有与设备同一网段的地址！");
}
inline std::string FileChanged(Language l) {
    return Pick(l, "The file changed during the upload.", "上传期间文件已更改。");
}
// No answer at all came to the request: the likely cause.
inline std::string NoAnswerCause(Language l) {
    return Pick(l,
                "No answer came from the device. A firewall on this computer may drop its answer, which comes from a "
                "new port: an administrator allows rigset once (firewall-cmd --permanent --add-service=rigset; ufw "
                "allow rigset; for nftables, the rule of rigset's guide).",
                "设备没有应答。本机的防火墙可能丢弃了它从新端口发出的应答：管理员只需允许 rigset 一次"
                "（firewall-cmd --permanent --add-service=rigset；ufw allow rigset；nftables 则使用 rigset "
                "指南中的规则）。");
}
inline std::string InvalidServer(Language l) { return Pick(l, "Invalid server IP: ", "无效的服务器IP："); }
inline std::string EmptyFirmwareText(Language l) {
    return Pick(l, "The firmware file is empty. Nothing was sent to the device.",
                "固件文件为空，未向设备发送任何内容。");
}
// What a screen reader speaks at an upload's end.
inline std::string UploadDoneSpoken(Language l) { return Pick(l, "Firmware upload finished", "固件上传完成"); }
inline std::string UploadFailedSpoken(Language l) { return Pick(l, "Firmware upload failed", "固件上传失败"); }
// ... and at a log fetch's end: the lines of the device's log now in the box.
inline std::string LogDoneSpoken(Language l, int lines) {
    return Pick(l, "Log received, ", "日志获取完成，共") + std::to_string(lines) +
           Pick(l, lines == 1 ? " line" : " lines", "行");
}
inline std::string LogFailedSpoken(Language l) { return Pick(l, "Log retrieval failed", "日志获取失败"); }
inline std::string OpenFileFailedText(Language l) { return Pick(l, "Could not open the file.", "无法打开文件"); }
inline std::string OpenFileFailedCaption(Language l) { return Pick(l, "Failed to Open File", "打开文件失败"); }

}  // namespace device::tftp::texts
