#pragma once

// The main window: adapter choice, device list, network settings of the
// selected device, LED blink, language, and the start and end of the
// network set-up thread and the command thread.

#include "app/language_file.h"
#include "platform/worker.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <array>
#include <atomic>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class IpAddressEdit;

// What the main window takes from its surroundings; tests replace parts.
struct MainWindowEnvironment {
    std::function<bool()> is_elevated;
    LanguageFileLocation language_file;
    std::function<void(int)> exit_process;  // ends the process at once
    std::function<void()> raise_priority;

    static MainWindowEnvironment Default();
};

class CVarnelDlg : public QDialog {
    Q_OBJECT
public:
    // The four debug-window classes, in the order of the window-place tables.
    enum WindowClass { kDigitalIoWindows = 0, kMixedIoWindows = 1, kEncoderWindows = 2, kMotorDriverWindows = 3 };
    static constexpr int kWindowPlaces = 32;

    // One window place: the debug window (null while never used; a closed
    // window leaves a null pointer too) and the device's MAC text.
    struct WindowPlace {
        QPointer<QWidget> window;
        std::string mac;
    };

    explicit CVarnelDlg(MainWindowEnvironment environment = MainWindowEnvironment::Default(),
                        QWidget* parent = nullptr);
    ~CVarnelDlg() override;

    // Start-up of the window; returns false. Call once before showing it.
    bool OnInitDialog();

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

    int LanguageIndex() const { return language_index_; }
    int AppliedLanguage() const { return applied_language_; }
    WindowPlace& Place(WindowClass cls, int index) { return window_places_[cls][static_cast<size_t>(index)]; }
    bool ThreadsRunning() const { return network_init_thread_.Joinable() || command_thread_.Joinable(); }

    // Controls (ids of the dialog template as object names).
    QComboBox* adapter_combo_ = nullptr;      // 1008
    QTableWidget* device_list_ = nullptr;     // 1000
    QPushButton* apply_button_ = nullptr;     // 1005
    QPushButton* reset_button_ = nullptr;     // 1006
    IpAddressEdit* ip_edit_ = nullptr;        // 1002
    IpAddressEdit* gateway_edit_ = nullptr;   // 1003
    IpAddressEdit* mask_edit_ = nullptr;      // 1004
    QCheckBox* led_check_ = nullptr;          // 1027
    QGroupBox* network_group_ = nullptr;      // 1007
    QGroupBox* device_group_ = nullptr;       // 1009
    QLabel* ip_label_ = nullptr;              // 1410
    QLabel* gateway_label_ = nullptr;         // 1408
    QLabel* mask_label_ = nullptr;            // 1409
    QLabel* language_label_ = nullptr;        // 1407
    QComboBox* language_combo_ = nullptr;     // 1411
    QPushButton* search_button_ = nullptr;    // 3
    QPushButton* debug_button_ = nullptr;     // 1028

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
    static void NetworkInitThread(std::stop_token stop, CVarnelDlg* dlg);

    MainWindowEnvironment env_;
    std::array<std::array<WindowPlace, kWindowPlaces>, 4> window_places_;
    QIcon icon_;
    std::atomic<int> adapter_count_{0};
    platform::Worker network_init_thread_;
    platform::Worker command_thread_;
    int language_index_ = 0;
    int applied_language_ = 0;
    bool closing_ = false;
};

// The command thread's body.
void CommandWorkerThread(std::stop_token stop, CVarnelDlg* dlg);
