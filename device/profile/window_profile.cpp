#include "device/profile/window_profile.h"

namespace device {

namespace {

std::vector<TabSpec> FourTabs() {
    return {{PageSlot::Param, "参数表", "Parameters"},
            {PageSlot::ProcessData, "报文信息", "Message Details"},
            {PageSlot::Recording, "波形录制", "Waveform Recording"},
            {PageSlot::Firmware, "固件升级", "Firmware Upgrade"}};
}

std::vector<TabSpec> IoTabs() {
    return {{PageSlot::Param, "参数表", "参数表"}, {PageSlot::Firmware, "固件升级", "固件升级"}};
}

// The I/O windows serve the parameter page's Read like the other windows.
std::vector<PageStep> IoPollPages() {
    return {PageStep::Upload, PageStep::Save, PageStep::UploadAndSave,  PageStep::FactoryReset,
            PageStep::Reboot, PageStep::Read, PageStep::FirmwareUpload, PageStep::FirmwareLog};
}

}  // namespace

WindowProfile WindowProfile::Encoder() {
    WindowProfile p;
    p.dialog_id = 146;
    p.table_type = 3;
    p.probe_count = 32;
    p.bilingual_status = true;
    p.bilingual_tabs = true;
    p.pause_after_cycle = std::chrono::milliseconds(1);
    p.connect_pause_before = std::chrono::milliseconds(500);
    p.connect_pause_after = std::chrono::milliseconds(50);
    p.timer1_ms = 10;
    p.timer2_ms = 25;
    p.admin_tab_index = 4;
    p.unlock_log_button = true;
    p.reset_admin_on_disconnect = true;
    p.disable_commands_before_reconnect = true;
    p.cursor_readout_on_timer1 = true;
    p.tabs = FourTabs();
    p.poll_pages = {PageStep::Upload, PageStep::Save,          PageStep::UploadAndSave, PageStep::FactoryReset,
                    PageStep::Read,   PageStep::RecordingFeed, PageStep::Reboot,        PageStep::ProcessData};
    return p;
}

WindowProfile WindowProfile::DigitalIo16() {
    WindowProfile p;
    p.table_type = 1;
    p.caption = CaptionMode::DeviceTypeChinese;
    p.tabs = IoTabs();
    p.poll_pages = IoPollPages();
    return p;
}

WindowProfile WindowProfile::MixedIo() {
    WindowProfile p;
    p.dialog_id = 140;
    p.table_type = 2;
    p.tabs = IoTabs();
    p.poll_pages = IoPollPages();
    return p;
}

WindowProfile WindowProfile::MotorDriver(int table_type, int port) {
    WindowProfile p = Encoder();
    p.dialog_id = 143;
    p.table_type = table_type;
    p.port = port;
    p.probe_count = 1;
    p.timer1_ms = 100;
    p.timer2_ms = 100;
    p.raise_thread_priority = true;
    p.caption = CaptionMode::DeviceTypeLanguage;
    p.admin_double_click = true;
    p.admin_static_top_left = true;
    p.status_line_at_bottom = true;
    p.cursor_readout_on_timer1 = false;
    p.apply_process_and_firmware_texts = true;
    p.poll_pages = {PageStep::Upload, PageStep::Save, PageStep::UploadAndSave, PageStep::FactoryReset,
                    PageStep::Reboot, PageStep::Read, PageStep::RecordingFeed, PageStep::ProcessData};
    return p;
}

}  // namespace device
