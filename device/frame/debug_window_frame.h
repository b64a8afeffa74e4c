#pragma once

// The frame that every debug window shares: built from its own copy of the
// ConnectionInfo, it owns the window's link, its tab pages and its
// communication thread, runs the connection state machine on that thread,
// calls the pages at fixed points, brings the values that the thread stores
// onto the screen with timer 1 (timer 2 drives the recording page), reveals
// the hidden administrator tab and closes everything in order.
//
// A window class derives from it, fills a WindowProfile, builds its own
// controls into ModelArea() and supplies its poll cycle and screen steps.
//
// Threads: the user-interface thread builds, shows and closes the window and
// runs the timers; the communication thread owns every Modbus transaction of
// the window and its pages, and reaches widgets only through
// platform::RunOnUiThread with its stop token. Closing stops the thread,
// aborts the link, joins the thread and the pages' workers, then frees the
// link and the pages; it returns promptly whatever the device does.

#include "device/frame/edit_field.h"
#include "device/frame/link_state_machine.h"
#include "device/frame/page_hooks.h"
#include "device/profile/window_profile.h"
#include "discovery/connection_info.h"
#include "platform/language.h"
#include "platform/worker.h"
#include "platform/stop.h"

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QTabWidget;
class QTimer;
namespace platform {
class ScreenFit;
}
namespace hostnet {
class AdapterTable;
}

namespace device {

// The pages a window hosts. A window without a recording or process-data
// page leaves them empty.
struct FramePages {
    std::unique_ptr<ParamPageHooks> param;
    std::unique_ptr<FirmwarePageHooks> firmware;
    std::unique_ptr<RecordingPageHooks> recording;
    std::unique_ptr<ProcessDataPageHooks> process_data;
    std::unique_ptr<AdministratorPageHooks> administrator;
};

// Results of the full read on connecting.
struct FullReadResult {
    bool written_back_ok = true;  // every block that is written back later was read
    int last = -1;                // the result of the last read
};

class ClickStatic;

class DebugWindowFrame : public QDialog {
    Q_OBJECT
public:
    // Ids of the frame's controls.
    static constexpr int kTabId = 1225;
    static constexpr int kMacStaticId = 1124;
    static constexpr int kStatusStaticId = 1125;
    static constexpr int kIpStaticId = 1126;
    static constexpr int kTemperatureStaticId = 1229;
    static constexpr int kPowerOnStaticId = 1231;
    static constexpr int kAdminStaticId = 1270;
    static constexpr int kAdminClicks = 9;
    static constexpr const char* kAdminTabTitle = "管理员设置";
    // The key that opens the administrator page as the nine clicks do.
    static constexpr const char* kAdminKey = "Ctrl+Shift+A";

    // The thread's pauses; tests replace them.
    struct Timing {
        Sleeper sleep = DefaultSleeper();
    };

    DebugWindowFrame(const ConnectionInfo& info, WindowProfile profile, FramePages pages, QWidget* parent = nullptr);
    ~DebugWindowFrame() override;

    // --- what the opener calls, in this order ---
    // Makes the window a window of its own (no parent, no owner on the
    // desktop) and runs OnInitDialog. Whoever opens it deletes it.
    void Create();
    void SetAdapterTable(const hostnet::AdapterTable* adapters) { adapters_ = adapters; }
    // Communication thread, before a connect or reconnect: adds again the
    // addresses the program added to the window's adapter (its interface
    // index) that went. Set before StartSession.
    using AddressRestorer = std::function<void(platform::StopToken stop, int interface_index)>;
    void SetAddressRestorer(AddressRestorer restorer) { address_restorer_ = std::move(restorer); }
    // The link exists from Create on.
    modbus_base* Link() const { return link_.get(); }
    void StartSession();
    // Closing (close box, the main window's closing): stops and joins every
    // thread, frees the link and the pages and closes the window.
    void OnCancel();

    // --- state for tests and the window classes ---
    const ConnectionInfo& Info() const { return info_; }
    Language LanguageIndex() const { return language_index_; }
    const WindowProfile& Profile() const { return profile_; }
    void SetTiming(Timing timing) { timing_ = std::move(timing); }
    LinkState State() const { return link_ ? link_->State() : LinkState::Stop; }
    bool SessionRunning() const { return comm_thread_.Joinable(); }
    bool Closed() const { return closed_; }
    int Timer1Interval() const;
    int Timer2Interval() const;
    bool AdminRevealed() const { return admin_revealed_; }
    int AdminClickCount() const { return admin_clicks_; }
    QTabWidget* Tabs() const { return tabs_; }
    AdministratorPageHooks* AdminPage() const { return pages_.administrator.get(); }
    ParamPageHooks* ParamPage() const { return pages_.param.get(); }
    FirmwarePageHooks* FirmwarePage() const { return pages_.firmware.get(); }
    RecordingPageHooks* RecordingPage() const { return pages_.recording.get(); }
    ProcessDataPageHooks* ProcessDataPage() const { return pages_.process_data.get(); }
    EditField& Temperature() { return temperature_; }
    EditField& PowerOnCount() { return power_on_count_; }
    QLabel* StatusStatic() const { return status_static_; }

    // (signed 16-bit) control-source word, input register 505, == 0.
    bool IsCommandAllowed() const;

    // --- user-interface handlers ---
    void OnTabSelChange(int index);
    void OnAdminStaticClicked();
    void OnAdminStaticDblClk();
    // The administrator key: reveals the page as the clicks do, or shows it
    // again, with the focus on the page tabs.
    void OnAdminKey();
    // Timer 1 and timer 2 (1 and 2).
    void OnTimer(int timer);

protected:
    // --- what a window class supplies ---
    // Builds the window's own controls into ModelArea() (from OnInitDialog).
    virtual void BuildModelControls() {}
    // Communication thread: one exchange with the device; -1 reconnects.
    virtual int PollCycle(platform::StopToken stop) = 0;
    // Communication thread, after the blocks that are written back have been
    // read on connecting: take over what the window writes from what it read.
    virtual void SeedFromFullRead(platform::StopToken) {}
    // Communication thread, after a successful full read: shows every value
    // once (through the user-interface thread).
    virtual void RefreshAllFromRegisters(platform::StopToken) {}
    virtual void DisableCommandControls(platform::StopToken) {}
    // Communication thread, after a successful full read. The default shows
    // every value, then disables the command controls when the device does
    // not accept commands.
    virtual void ShowConnectedValues(platform::StopToken stop);
    // Communication thread: the window's own part of OnDisconnected, before
    // the pages are told.
    virtual void OnDisconnectedWindow(platform::StopToken) {}
    // User-interface thread: the window's part of timer 1.
    virtual void OnTimer1() {}

    // --- steps the window classes use ---
    // The tab control belongs to no window while BuildModelControls runs: a
    // window class may lay it out among its model's controls; otherwise it
    // goes below the model's area.
    QWidget* ModelArea() const { return model_area_; }
    // The layout of the window's content: the information rows, the model's
    // area and the tab control.
    QBoxLayout* RootLayout() const { return root_; }
    // A value of the window's own at the end of the status line along the
    // window's bottom, after its caption (a window whose profile puts the
    // line there).
    void AddToStatusLine(QWidget* caption, QWidget* value);
    modbus_base& LinkRef() const { return *link_; }
    // Communication thread: pauses through the injected sleeper.
    bool Pause(platform::StopToken stop, std::chrono::milliseconds duration);
    // Poll-cycle skeleton, step 1: input registers 500 to 511.
    int ReadStatusBlock();
    // Poll-cycle skeleton, step 4: temperature and power-on count.
    void StoreStatusValues();
    // Poll-cycle skeleton, step 5: the pages' services in the profile's order.
    // Returns the recording feed's result (the last telegram read's, -1 when
    // any of the three reads failed), or 0 when no feed ran in this cycle; a
    // window whose cycle fails on a failed feed returns that -1 from its
    // cycle.
    int PollPages(platform::StopToken stop);
    // Fields that timer 1 refreshes besides temperature and power-on count.
    void AddEditField(EditField& field);
    // Runs `step` on the user-interface thread while the window exists.
    void RunOnUi(platform::StopToken stop, std::function<void()> step);

    // The hooks the state machine calls (also usable by a window class).
    int ProbeRead(modbus_base& link);
    bool OnConnected(platform::StopToken stop);
    void OnDisconnected(platform::StopToken stop);
    FullReadResult RunFullRead();
    void ShowStatusText(platform::StopToken stop);
    // The status lines and the question of this window.
    const StatusTexts& Texts();

    // Stops and joins every thread and frees the link and the pages; a
    // window class calls it first thing in its destructor, so that the
    // thread never runs a step of a half-destroyed window.
    void Teardown();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class MachineHost;
    friend class MachineHost;

    void OnInitDialog();
    // The keys that turn the pages from anywhere in the window; false for
    // any other key.
    bool TurnPageByKey(const QKeyEvent& key);
    // Fits the window, with its frame, into its screen's available area, at
    // its top-left.
    void PlaceOnScreen();
    void BuildFrameControls();
    void SetupTabPages();
    void PlaceTabControl();
    QWidget* PageWidget(PageSlot slot) const;
    void StartTimers(platform::StopToken stop);
    void RevealAdministrator();
    void CommunicationThread(platform::StopToken stop);
    // The result handed to the page (the last read's, -1 when any of the
    // three failed); 0 when the page is not waiting for telegrams.
    int RecordingFeed(platform::StopToken stop);

    ConnectionInfo info_;
    // The window's title and the device's address, the first line of the
    // reconnect question; set before the communication thread starts.
    std::string device_line_;
    WindowProfile profile_;
    FramePages pages_;
    std::unique_ptr<modbus_base> link_;
    std::unique_ptr<MachineHost> machine_host_;
    std::unique_ptr<StatusTexts> texts_;
    platform::Worker comm_thread_;
    Timing timing_;
    const hostnet::AdapterTable* adapters_ = nullptr;
    AddressRestorer address_restorer_;
    Language language_index_ = Language::Chinese;
    bool initialised_ = false;
    bool placed_ = false;  // fitted again once shown
    platform::ScreenFit* screen_fit_ = nullptr;
    bool closed_ = false;

    QTabWidget* tabs_ = nullptr;
    QBoxLayout* root_ = nullptr;
    int tabs_slot_ = 0;  // the tab control's place in root_
    QWidget* scroll_box_ = nullptr;
    QBoxLayout* status_line_ = nullptr;
    QWidget* model_area_ = nullptr;
    QLabel* mac_static_ = nullptr;
    QLabel* ip_static_ = nullptr;
    QLabel* status_static_ = nullptr;
    QLabel* temperature_static_ = nullptr;
    QLabel* power_on_static_ = nullptr;
    ClickStatic* admin_static_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    EditField temperature_;
    EditField power_on_count_;
    std::vector<EditField*> edit_fields_;
    int admin_clicks_ = 0;
    bool admin_revealed_ = false;
};

}  // namespace device
