#include "device/frame/status_texts.h"

namespace device {

namespace {

std::string IoRetrying(int attempt, Language) { return "连接失败 尝试重连 .." + std::to_string(attempt) + " 次"; }

std::string BilingualRetrying(int attempt, Language language) {
    return std::string(Pick(language, "Connection failed. Retrying", "连接失败，正在重连")) + " (" +
           std::to_string(attempt) + Pick(language, " attempts)", " 次)");
}

}  // namespace

StatusTexts StatusTexts::IoWindow() {
    StatusTexts t;
    t.connected = "已连接";
    t.connect_failed = "连接失败，请检查设备电源或网线！";
    t.box_text = "连接失败！是否重连？";
    t.box_caption = "连接异常";
    t.stopped = "用户取消重连，请关闭当前窗口";
    t.retrying = IoRetrying;
    return t;
}

StatusTexts StatusTexts::Bilingual(Language language) {
    StatusTexts t;
    t.language = language;
    t.connected = Pick(language, "Connected", "已连接");
    t.connect_failed = Pick(language, "Connection failed. Please check the device power and network cable!",
                            "连接失败，请检查设备电源或网线！");
    t.box_text = Pick(language, "Connection failed! Would you like to reconnect?", "连接失败！是否重连？");
    t.box_caption = Pick(language, "Connection Error", "连接异常");
    t.stopped =
        Pick(language, "The user canceled reconnection. Please close this window.", "用户取消重连，请关闭当前窗口");
    t.retrying = BilingualRetrying;
    return t;
}

}  // namespace device
