#pragma once

// What sets the four debug windows apart inside their common frame: ports,
// probe read, pauses, status texts, timers, tabs, the administrator spot,
// the order in which the pages are served and the list of reads on
// connecting. Each window class fills one profile; the frame does the rest.

#include <chrono>
#include <string>
#include <vector>

namespace device {

// One block of the full read on connecting.
struct BlockRead {
    enum class Area { Coils, DiscreteInputs, InputRegisters, HoldingRegisters };
    Area area = Area::InputRegisters;
    int address = 0;
    int count = 0;
    // The window or a page writes this block back to the device later: when
    // its read fails the connection counts as failed, so that stale words
    // are never written.
    bool written_back = false;
};

// The pages a tab can show.
enum class PageSlot { Param, ProcessData, Recording, Firmware };

struct TabSpec {
    PageSlot page = PageSlot::Param;
    const char* zh = "";
    const char* en = "";
};

// One step of the per-cycle page service.
enum class PageStep {
    Upload,
    Save,
    UploadAndSave,
    FactoryReset,
    Read,
    Reboot,
    RecordingFeed,   // the three telegram reads and the recording page's cycle
    FirmwareUpload,  // the firmware page's upload request
    FirmwareLog,     // the firmware page's log request
    ProcessData,     // the process-data page's copy, every cycle
};

enum class CaptionMode {
    Keep,                // the opener's caption stays
    DeviceTypeChinese,   // device type directly followed by "调试窗口"
    DeviceTypeLanguage,  // device type + " Debug Window" / " 调试窗口"
};

struct WindowProfile {
    int dialog_id = 0;
    int table_type = 0;
    int port = 50002;
    int probe_count = 1;            // input registers from 0
    bool bilingual_status = false;  // false: the Chinese texts whatever the language
    bool bilingual_tabs = false;
    std::chrono::milliseconds pause_after_cycle{0};  // the I/O windows pause inside their cycle
    std::chrono::milliseconds connect_pause_before{0};
    std::chrono::milliseconds connect_pause_after{0};
    int timer1_ms = 10;
    int timer2_ms = 0;  // 0: no timer 2
    bool raise_thread_priority = false;
    CaptionMode caption = CaptionMode::Keep;
    bool admin_double_click = false;
    int admin_tab_index = 2;
    bool admin_static_top_left = false;
    // MAC, IP, temperature, power-on count and status in one line along the
    // bottom of the window, to which the window adds values of its own;
    // otherwise in two rows above the window's own controls.
    bool status_line_at_bottom = false;
    bool unlock_log_button = false;  // firmware page's admin mode when revealed
    bool reset_admin_on_disconnect = false;
    bool disable_commands_before_reconnect = false;
    bool cursor_readout_on_timer1 = false;  // encoder
    bool apply_param_and_recording_texts = true;
    bool apply_process_and_firmware_texts = false;  // motor driver
    // Labels of the MAC, IP, status, temperature and power-on statics.
    std::vector<std::string> info_labels = {"设备MAC:", "设备IP:", "连接状态:", "设备温度:", "上电次数:"};
    std::vector<TabSpec> tabs;
    std::vector<PageStep> poll_pages;
    std::vector<BlockRead> full_read;

    // The table of the four windows. Each window fills in its own full read;
    // the 16/16 window also its dialog id.
    static WindowProfile Encoder();
    static WindowProfile DigitalIo16();
    static WindowProfile MixedIo();
    static WindowProfile MotorDriver(int table_type, int port);
};

}  // namespace device
