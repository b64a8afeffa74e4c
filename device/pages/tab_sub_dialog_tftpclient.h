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
//
// Everything the page's worker uses lives in a shared state that the worker
// holds too, so that closing never waits longer than its budget for a worker
// stuck in a call: such a worker is left to end on its own.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "device/frame/page_hooks.h"
#include "device/tftp/firmware_transfer.h"
#include "platform/language.h"
#include "platform/qt/focus_return.h"
#include "platform/worker.h"
#include "platform/stop.h"

class QPlainTextEdit;
class QPushButton;
class QTimer;
class TextBoxFeed;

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

    // User-interface thread: appends a text file to the log box. The file
    // is read as a file job (platform/qt/file_task.h) and put in the box a
    // piece at a time; the page is busy until then (ShowingLog).
    void ShowLogFile(const QString& path);
    bool ShowingLog() const { return showing_log_; }

    RequestState State(Transfer transfer) const;
    int AdminMode() const;
    Language LanguageIndex() const;
    QPlainTextEdit* LogBox() const { return log_box_; }

    // Time limits of the transfers (tests shorten them).
    void SetTimings(const device::tftp::Timings& timings);

    // How often the worker has handed the log box's text to the
    // user-interface thread, and how often the box has taken text: at most
    // once a frame each, whatever the block rate (tests count them).
    int BoxHandOffs() const;
    int BoxUpdates() const { return box_updates_; }

private:
    struct Shared;
    class BoxFeed;

    // Starts the worker (the page window has been created).
    void OnInitDialog();
    // The worker's side; it uses nothing of the page's but the shared state.
    // The services run on the thread that has claimed the request: the
    // upload asks for the file first (open-file dialog on the user-interface
    // thread); both run one transfer and end in the idle state.
    static void WorkerLoop(Shared& shared, platform::StopToken stop);
    static void ServeRequest(Shared& shared, Transfer transfer, platform::StopToken stop);
    static void UploadFirmware(Shared& shared, const ConnectionInfo& info, platform::StopToken stop);
    static void GetLog(Shared& shared, const ConnectionInfo& info, platform::StopToken stop);
    static void RunTransfer(Shared& shared, const ConnectionInfo& info, device::tftp::TransferKind kind,
                            const std::filesystem::path& firmware, platform::StopToken stop);
    // User-interface thread: moves what the transfer wrote into the log box;
    // on a hand-off, at most once a frame.
    void FlushBox();
    void ScheduleBoxUpdate();
    void SetBusy(bool busy);
    // The log is in the box: the page is no longer busy.
    void EndShowingLog();

    QPushButton* upload_button_;
    QPushButton* log_button_;
    QPlainTextEdit* log_box_;
    QTimer* flush_timer_;
    QElapsedTimer last_flush_;
    qint64 last_flush_cost_ns_ = 0;
    int box_updates_ = 0;

    std::shared_ptr<Shared> shared_;
    platform::Worker worker_;
    bool cancelled_ = false;
    bool showing_log_ = false;
    TextBoxFeed* log_feed_ = nullptr;  // a child of the log box while it runs
    platform::FocusReturn busy_focus_;
};
