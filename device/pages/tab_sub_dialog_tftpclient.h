#pragma once

// The firmware page that every debug window hosts: uploads a firmware file
// ("*.rbl") to the device over TFTP and, once the administrator page is
// revealed (encoder and motor-driver windows), fetches the device log
// "/log/sys.log" and shows it. Each transfer is reported step by step in the
// page's log box and its warnings, errors and results in the transfer log.
//
// The buttons raise a request; a request goes idle -> requested -> serving
// -> idle and is claimed with a compare-and-exchange, so the page's worker
// and an I/O window's communication thread (Serve) never both serve it.
// While either request is pending both buttons are ignored; during a
// transfer they are disabled.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "device/frame/page_hooks.h"
#include "device/tftp/firmware_transfer.h"
#include "platform/worker.h"
#include "platform/stop.h"

class QPlainTextEdit;
class QPushButton;
class QTimer;

class TAB_SUB_DIALOG_TFTPCLIENT : public QWidget, public device::FirmwarePageHooks {
    Q_OBJECT
public:
    static constexpr int IDD = 168;
    enum class RequestState : int { kIdle = 0, kRequested = 1, kServing = 2 };

    explicit TAB_SUB_DIALOG_TFTPCLIENT(QWidget* parent = nullptr);
    ~TAB_SUB_DIALOG_TFTPCLIENT() override;

    // device::FirmwarePageHooks
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo* info) override;
    void SetAdapterTable(const hostnet::AdapterTable* adapters) override;
    void ApplyPageTexts() override;
    void EnableAdminMode() override;
    void Serve(Transfer transfer, platform::StopToken stop) override;
    void OnCancel() override;

    // Button 1028 and 1029.
    void OnUploadClicked();
    void OnGetLogClicked();

    // The services, on the thread that has claimed the request: the upload
    // asks for the file first (open-file dialog on the user-interface
    // thread); both run one transfer and end in the idle state.
    void UploadFirmware(const ConnectionInfo& info, platform::StopToken stop);
    void GetLog(const ConnectionInfo& info, platform::StopToken stop);

    // User-interface thread: appends a text file to the log box.
    void ShowLogFile(const QString& path);

    RequestState State(Transfer transfer) const;
    int AdminMode() const { return admin_mode_.load(); }
    int LanguageIndex() const { return language_index_.load(); }
    QPlainTextEdit* LogBox() const { return log_box_; }

    // The open-file dialog: returns the chosen path, or an empty text when
    // the user cancels. Tests put their own in its place.
    using FileChooser = std::function<QString(QWidget* parent, const QString& filter)>;
    static void SetFileChooser(FileChooser chooser);

    // Time limits of the transfers (tests shorten them).
    void SetTimings(const device::tftp::Timings& timings);

private:
    class BoxFeed;

    // Starts the worker (the page window has been created).
    void OnInitDialog();
    void WorkerLoop(platform::StopToken stop);
    bool Claim(Transfer transfer);
    void Release(Transfer transfer);
    void RunTransfer(const ConnectionInfo& info, device::tftp::TransferKind kind, const std::filesystem::path& firmware,
                     platform::StopToken stop);
    // User-interface thread: moves what the transfer wrote into the log box.
    void FlushBox();
    void SetBusy(bool busy);
    std::atomic<int>& StateOf(Transfer transfer);

    QPushButton* upload_button_;
    QPushButton* log_button_;
    QPlainTextEdit* log_box_;
    QTimer* flush_timer_;

    std::atomic<const ConnectionInfo*> info_{nullptr};
    std::atomic<const hostnet::AdapterTable*> adapters_{nullptr};
    std::atomic<int> admin_mode_{0};
    std::atomic<int> language_index_{0};
    std::atomic<int> upload_state_{0};
    std::atomic<int> log_state_{0};

    std::mutex timings_mutex_;
    device::tftp::Timings timings_;

    // Wakes the worker for a request or the administrator mode.
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool admin_button_shown_ = false;  // worker only

    // What a transfer has written for the log box, not yet shown.
    std::mutex box_mutex_;
    bool box_clear_pending_ = false;
    std::string box_pending_;

    platform::Worker worker_;
    bool cancelled_ = false;
};
