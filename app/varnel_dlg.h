#pragma once

// The main window: adapter choice, device list, network settings of the
// selected device, LED blink, language, and the start and end of the
// network set-up thread and the command thread.

#include "app/device_list.h"
#include "app/language_file.h"
#include "app/window_opening.h"
#include "discovery/arp_check.h"
#include "discovery/discovery_exchange.h"
#include "discovery/firewall_rule.h"
#include "platform/host_firewalls.h"
#include "platform/language.h"
#include "platform/qt/focus_return.h"
#include "platform/firewall_zones.h"
#include "platform/worker.h"
#include "platform/stop.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class IpAddressEdit;
namespace platform {
class ScreenFit;
}
struct ConnectionInfo;

// Time limits of the command thread.
struct CommandTimings {
    int search_ms = ssdp::kSearchDurationMs;
    int setting_ms = ssdp::kSettingDurationMs;
    int blink_ms = ssdp::kBlinkDurationMs;
    std::chrono::milliseconds blink_interval{5000};  // a set LED box blinks this often
    std::chrono::milliseconds idle_pass{100};
    std::chrono::milliseconds arp_timeout{1000};
    // The ARP conflict check's wait for the answers to its one request.
    std::chrono::milliseconds arp_check_wait{100};
    // Opening a window: the pauses before and after the box that tells the
    // user a secondary address has been added.
    std::chrono::milliseconds secondary_box_pause{200};
    std::chrono::milliseconds secondary_settle{2800};
};

using ExchangeRunner = std::function<ssdp::ExchangeResult(const ssdp::ExchangeSettings&, ssdp::DeviceTable&,
                                                          const ssdp::ServiceFinder::Callback&)>;

// What the main window takes from its surroundings; tests replace parts.
struct MainWindowEnvironment {
    std::function<bool()> is_elevated;
    LanguageFileLocation language_file;
    std::function<void(int)> exit_process;  // ends the process at once
    std::function<void()> raise_priority;
    // The host firewall; none when empty (or when the factory gives none).
    std::function<std::unique_ptr<platform::FirewallZones>()> firewall;
    // The firewalls that can be seen without rights (ufw, nftables).
    std::function<platform::FirewallFiles()> firewall_files = [] { return platform::ReadFirewallFiles(); };
    hostnet::ArpProbe arp_probe = hostnet::SystemArpProbe();
    hostnet::NeighbourReader neighbours = hostnet::SystemNeighbourReader();
    ExchangeRunner run_exchange = ssdp::RunDiscoveryExchange;
    CommandTimings timings;

    static MainWindowEnvironment Default();
};

class CVarnelDlg : public QDialog {
    Q_OBJECT
public:
    // The four debug-window classes, in the order of the window-place tables.
    enum WindowClass { kDigitalIoWindows = 0, kMixedIoWindows = 1, kEncoderWindows = 2, kMotorDriverWindows = 3 };
    static constexpr int kWindowPlaces = 32;

    // One window place: the debug window (null while never used) and the
    // device's MAC text. A debug window has no parent: the main window
    // deletes the object of a closed window before it reuses the place, and
    // every window's object when it goes itself.
    struct WindowPlace {
        QPointer<QWidget> window;
        std::string mac;
    };

    explicit CVarnelDlg(MainWindowEnvironment environment = MainWindowEnvironment::Default(),
                        QWidget* parent = nullptr);
    ~CVarnelDlg() override;

    // Start-up of the window; returns false. Call once before showing it.
    // Without the network rights it first asks whether to go on, in a box of
    // its own: No ends the process, Yes goes on. `started` runs once the
    // start-up goes on (at once when nothing is asked); the caller shows the
    // window there.
    bool OnInitDialog(std::function<void()> started = {});

    // Reads the file, or writes it as a file job (platform/file_jobs.h):
    // the language box is off until the write has ended.
    int AccessLanguageFile(bool write, int language);
    bool IsProcessElevated() const;
    void ApplyTexts();
    void SetDefaultNetworkTexts();
    void SetupDeviceListColumns();
    void OnSysCommand(unsigned command_id);
    QIcon OnQueryDragIcon() const { return icon_; }
    void OnLanguageChanged();
    void OnCancel();

    // Handlers of the buttons and the device list.
    void OnSearchClicked();
    void OnApplySettingsClicked();
    void OnResetNetworkClicked();
    void OnDebugDeviceClicked();
    void OnDeviceListDblClk(int row);

    // Opening the selected device's debug window (varnel_dlg_opening.cpp).
    void OpenDebugWindow();
    // User-interface thread, the opening's last step: the window of the
    // device's family in the first free place; null when none is created.
    QWidget* CreateDebugWindow(ConnectionInfo info);
    bool OpeningBusy() const;

    // Searching and the commands on a device (user-interface thread).
    void StartSearch();
    void PrepareNetworkCommand(int command);  // 1 apply settings, 2 reset network settings
    int GetSelectedDeviceRow() const;
    void FillDeviceList();
    // A search's or a setting's end, spoken once the controls are back: the
    // devices now in the list.
    void AnnounceCommandEnd(int served);

    // The PC's adapters and firewall.
    // Reads the adapters on the calling (worker) thread, then shows them on
    // the user-interface thread (ShowAdapters). A failure of the start-up's
    // reading (`first`) is shown in a box, a later one only written to
    // standard error.
    void EnumerateAdapters(platform::StopToken stop, bool first = true);
    // User-interface thread: the adapters as the kernel lists them now
    // become the adapter table and the adapter list. The list keeps the
    // chosen adapter chosen while it exists (the first one otherwise), and
    // is changed only where a line changed.
    void ShowAdapters(std::vector<hostnet::AdapterRecord> records);
    // Opens the discovery port in the firewall zone of the interface. It waits
    // for the firewall manager, and for a person asked for a password, so it
    // runs on the command thread (one thread at a time); a stop ends it.
    hostnet::FirewallRuleOutcome EnsureFirewallRule(platform::StopToken stop, const std::string& interface_name);
    int AdapterCount() const { return adapter_count_.load(); }

    // Steps of opening a debug window. They wait for ARP answers or for the
    // kernel, so they run on a worker thread; their boxes are shown on the
    // user-interface thread.
    // Adds `candidate` (prefix 24) to the adapter and appends it to its
    // addresses, then opens the box that says the window follows by itself,
    // without waiting for its answer; false (with a box) when the kernel
    // refuses it.
    bool AddSecondaryAddress(platform::StopToken stop, int adapter_index, platform::Ipv4 candidate);
    // False (with a box) when the ARP table cannot be read or another station
    // answers for the device's address.
    bool CheckArpTable(platform::StopToken stop, int adapter_index, platform::Ipv4 source, platform::Ipv4 target);

    Language LanguageIndex() const { return language_index_; }
    Language AppliedLanguage() const { return applied_language_; }
    WindowPlace& Place(WindowClass cls, int index) { return window_places_[cls][static_cast<size_t>(index)]; }
    bool ThreadsRunning() const { return network_init_thread_.Joinable() || command_thread_.Joinable(); }

    // Controls; each has its numeric control id as object name.
    QComboBox* adapter_combo_ = nullptr;     // 1008
    DeviceList* device_list_ = nullptr;      // 1000
    QPushButton* apply_button_ = nullptr;    // 1005
    QPushButton* reset_button_ = nullptr;    // 1006
    IpAddressEdit* ip_edit_ = nullptr;       // 1002
    IpAddressEdit* gateway_edit_ = nullptr;  // 1003
    IpAddressEdit* mask_edit_ = nullptr;     // 1004
    QCheckBox* led_check_ = nullptr;         // 1027
    QGroupBox* network_group_ = nullptr;     // 1007
    QGroupBox* device_group_ = nullptr;      // 1009
    QLabel* ip_label_ = nullptr;             // 1410
    QLabel* gateway_label_ = nullptr;        // 1408
    QLabel* mask_label_ = nullptr;           // 1409
    QLabel* language_label_ = nullptr;       // 1407
    QComboBox* language_combo_ = nullptr;    // 1411
    QPushButton* search_button_ = nullptr;   // 3
    QPushButton* debug_button_ = nullptr;    // 1028

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend void CommandWorkerThread(platform::StopToken stop, CVarnelDlg* dlg);

    // What the opening's worker may use of this window.
    opening::OpeningHost MakeOpeningHost();
    // Starts the opening of the selected device's window once every question was answered.
    void StartOpening(opening::WindowOpening::Request request);
    // The worker threads, once the start-up may go on.
    void StartWorkers();
    void BuildControls();
    void SetTabOrder();
    // The names a screen reader reads where a control shows no text of its
    // own, in the window's language.
    void ApplyAccessibleNames();
    // Sizes the window for `room`, the screen's available area less the
    // window's frame.
    void FitToRoom(QSize room);
    void ConnectHandlers();
    static void NetworkInitThread(platform::StopToken stop, CVarnelDlg* dlg);

    // The command thread (varnel_dlg_commands.cpp).
    struct BlinkTimer {
        bool pending = false;
        std::chrono::steady_clock::time_point last_request{};
    };
    void CommandLoop(platform::StopToken stop);
    void IdlePass(platform::StopToken stop, int& last_row, BlinkTimer& blink);
    int TrackSelection(int last_row);  // user-interface thread
    void ServeSearch(platform::StopToken stop);
    // After a search that did not fail: why nothing was heard, in a box,
    // where the cause is known.
    void SayWhyNothingWasHeard(platform::StopToken stop, const std::string& interface_name,
                               hostnet::FirewallRuleOutcome firewall);
    void ServeBlink(platform::StopToken stop);
    void ServeSetting(platform::StopToken stop, int state);
    bool CheckApply(platform::StopToken stop);
    ssdp::ExchangeResult RunDiscovery(platform::StopToken stop, int timeout_ms, const char* command);
    // Before an exchange: the addresses the program added to the searched
    // adapter that went are added again, and the exchange listens on the
    // adapter's last address as the kernel holds it now.
    void TakeCurrentAddress(platform::StopToken stop);
    // Returns the state to idle when it still is `served`, and gives the
    // controls back once the thread is idle.
    void FinishCommand(platform::StopToken stop, int served);
    void RestoreControlsWhenIdle(platform::StopToken stop);
    void SetSearchControlsEnabled(bool enabled);   // the eight controls a search disables
    void SetCommandControlsEnabled(bool enabled);  // the five controls an apply disables
    // Before the controls `going_off` are disabled: focus on one of them goes
    // to the device list.
    void KeepFocusOnDeviceList(std::initializer_list<const QWidget*> going_off);
    // Enter or keypad Enter pressed on `target`, a control of this window.
    void OnEnterKey(QWidget* target, bool repeat);
    bool PlaceHoldsOpenWindow(const WindowPlace& place) const;
    // The first window place of the device's family that holds its MAC.
    const WindowPlace* PlaceOf(const ssdp::DeviceSlot& slot) const;
    // A refused command leaves the selection: the debug button follows the
    // selected device (supported, no open window) rather than staying on.
    void UpdateDebugButtonForSelection();

    MainWindowEnvironment env_;
    std::array<std::array<WindowPlace, kWindowPlaces>, 4> window_places_;
    QIcon icon_;
    std::atomic<int> adapter_count_{0};
    platform::Worker network_init_thread_;
    platform::Worker command_thread_;
    std::atomic<Language> language_index_{Language::Chinese};
    Language applied_language_ = Language::Chinese;
    bool closing_ = false;
    int language_writes_ = 0;                    // language file writes not yet ended
    platform::FocusReturn language_focus_;       // the combo's focus while it is off
    platform::ScreenFit* screen_fit_ = nullptr;  // owned by the window
    QWidget* content_ = nullptr;                 // every control, in a box that scrolls
    bool controls_owed_ = false;                 // command thread only
    // A command's end to be spoken once the controls are back, after the
    // events of their return (user-interface thread only).
    QString owed_announcement_;
    std::unique_ptr<platform::FirewallZones> firewall_;  // command thread only
    bool firewall_made_ = false;
    std::mutex search_interface_mutex_;
    std::string search_interface_;  // interface of the requested search
    int search_interface_index_ = 0;
    // The interface of each line of the adapter list (user-interface thread).
    std::vector<int> shown_interfaces_;
    // Last, so that it stops before anything it uses goes.
    std::unique_ptr<opening::WindowOpening> opening_;
};

// The command thread's body.
void CommandWorkerThread(platform::StopToken stop, CVarnelDlg* dlg);
