#include "device/pages/tab_sub_dialog_tftpclient.h"

#include "platform/qt/accessible_names.h"

#include <QFile>
#include <algorithm>
#include <QPointer>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "device/pages/text_box_feed.h"
#include "device/tftp/device_log.h"
#include "device/tftp/transfer_texts.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "platform/paths.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/file_task.h"
#include "platform/qt/message_box.h"
#include "platform/qt/spoken_text.h"
#include "platform/qt/ui_call.h"
#include "platform/regular_file.h"

namespace texts = device::tftp::texts;
using device::tftp::TransferKind;

namespace {

// A regular file of no bytes, opened without waiting (a pipe or a folder is
// left to the transfer, which refuses it in the log box).
bool IsEmptyRegularFile(const std::filesystem::path& file) { return platform::RegularFileSize(file) == 0u; }

// The log box takes what a running transfer has written at most once a
// frame, however fast the blocks go, and at most a twentieth of the
// user-interface thread's time: each take costs more as the box grows, so the
// next one waits twenty times as long as the last one took.
constexpr qint64 kFrameMs = 16;
constexpr qint64 kUpdateShare = 20;

// How long closing waits for the worker to end.
constexpr std::chrono::milliseconds kCloseBudget{500};

// The box shows line feeds only.
QString BoxText(const std::string& utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.remove(QLatin1Char('\r'));
    return text;
}

void AppendToBox(QPlainTextEdit* box, const QString& text) {
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    box->moveCursor(QTextCursor::End);
}

}  // namespace

// What the page and its worker share. The worker holds it too: a worker
// left behind by a close (stuck in a call past the closing budget) finds it
// still there and touches nothing else.
struct TAB_SUB_DIALOG_TFTPCLIENT::Shared : std::enable_shared_from_this<Shared> {
    // Set on the user-interface thread when the page is made, and read only
    // there: the worker's steps on that thread reach the page through them
    // (the page, which holds this state too, cannot go while such a step
    // runs).
    QPointer<TAB_SUB_DIALOG_TFTPCLIENT> page;
    QPointer<QPushButton> log_button;

    std::atomic<const ConnectionInfo*> info{nullptr};
    std::atomic<const hostnet::AdapterTable*> adapters{nullptr};
    std::atomic<int> admin_mode{0};
    std::atomic<Language> language_index{Language::Chinese};
    std::atomic<int> upload_state{0};
    std::atomic<int> log_state{0};

    std::mutex timings_mutex;
    device::tftp::Timings timings;

    // Wakes the worker for a request or the administrator mode.
    std::mutex wake_mutex;
    std::condition_variable wake;
    bool admin_button_shown = false;  // worker only

    // What a transfer has written for the log box, not yet shown.
    std::mutex box_mutex;
    bool box_clear_pending = false;
    std::string box_pending;
    // One hand-off to the user-interface thread stands for everything
    // written until it takes the text: set by the worker that hands off,
    // cleared by the user-interface thread just before it takes the text.
    std::atomic<bool> box_handed_off{false};
    std::atomic<int> box_hand_offs{0};

    // Worker: the box has new text; the user-interface thread is told once
    // until it has taken it.
    void HandOffBox() {
        if (box_handed_off.exchange(true)) return;
        box_hand_offs.fetch_add(1);
        platform::PostToUiThread([weak = weak_from_this()] {
            const std::shared_ptr<Shared> self = weak.lock();
            if (self && self->page) self->page->ScheduleBoxUpdate();
        });
    }

    // The worker has ended.
    std::mutex done_mutex;
    std::condition_variable done_cv;
    bool done = false;

    std::atomic<int>& StateOf(Transfer transfer) { return transfer == Transfer::Upload ? upload_state : log_state; }
    bool Claim(Transfer transfer) {
        int requested = static_cast<int>(RequestState::kRequested);
        return StateOf(transfer).compare_exchange_strong(requested, static_cast<int>(RequestState::kServing));
    }
    void Release(Transfer transfer) { StateOf(transfer).store(static_cast<int>(RequestState::kIdle)); }
};

// The transfer's lines: the log box's through the shared pending buffer, the
// diagnostic ones to standard output, a batch at a time (one write per few
// hundred block lines rather than one per line).
class TAB_SUB_DIALOG_TFTPCLIENT::BoxFeed : public device::tftp::TransferReport {
public:
    explicit BoxFeed(Shared& shared) : shared_(shared) {}
    ~BoxFeed() override { FlushConsole(); }
    BoxFeed(const BoxFeed&) = delete;
    BoxFeed& operator=(const BoxFeed&) = delete;

    void ClearBox() override {
        {
            std::lock_guard lock(shared_.box_mutex);
            shared_.box_clear_pending = true;
            shared_.box_pending.clear();
        }
        shared_.HandOffBox();
    }
    void Box(std::string_view text) override {
        {
            std::lock_guard lock(shared_.box_mutex);
            shared_.box_pending += text;
        }
        shared_.HandOffBox();
    }
    void Console(std::string_view text) override {
        // The console copy is for whoever watches the terminal; the page's
        // box and the transfer log hold the same lines.
        console_ += text;
        if (console_.size() >= kConsoleBatch) FlushConsole();
    }
    void FlushConsole() {
        if (console_.empty()) return;
        (void)std::fwrite(console_.data(), 1, console_.size(), stdout);
        (void)std::fflush(stdout);
        console_.clear();
    }

private:
    static constexpr std::size_t kConsoleBatch = std::size_t{16} * 1024;
    Shared& shared_;
    std::string console_;
};

TAB_SUB_DIALOG_TFTPCLIENT::TAB_SUB_DIALOG_TFTPCLIENT(QWidget* parent)
    : QWidget(parent), shared_(std::make_shared<Shared>()) {
    setObjectName(QString::number(IDD));
    upload_button_ = new QPushButton(QStringLiteral("上传固件"), this);
    upload_button_->setObjectName(QStringLiteral("1028"));
    log_button_ = new QPushButton(QString::fromStdString(texts::GetLogButton()), this);
    log_button_->setObjectName(QStringLiteral("1029"));
    log_button_->setVisible(false);
    log_box_ = new QPlainTextEdit(this);
    log_box_->setObjectName(QStringLiteral("1131"));
    log_box_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab leaves the box for the next control, as from every other control.
    log_box_->setTabChangesFocus(true);
    platform::SetAccessibleName(log_box_, Language::Chinese, "Upgrade log", "升级日志");
    log_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    flush_timer_ = new QTimer(this);
    flush_timer_->setSingleShot(true);
    shared_->page = this;
    shared_->log_button = log_button_;

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(upload_button_);
    buttons->addWidget(log_button_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(log_box_, 1);

    connect(upload_button_, &QPushButton::clicked, this, &TAB_SUB_DIALOG_TFTPCLIENT::OnUploadClicked);
    connect(log_button_, &QPushButton::clicked, this, &TAB_SUB_DIALOG_TFTPCLIENT::OnGetLogClicked);
    connect(flush_timer_, &QTimer::timeout, this, &TAB_SUB_DIALOG_TFTPCLIENT::FlushBox);

    OnInitDialog();
}

TAB_SUB_DIALOG_TFTPCLIENT::~TAB_SUB_DIALOG_TFTPCLIENT() { TAB_SUB_DIALOG_TFTPCLIENT::OnCancel(); }

void TAB_SUB_DIALOG_TFTPCLIENT::OnInitDialog() {
    worker_.Start([shared = shared_](platform::StopToken stop) {
        WorkerLoop(*shared, stop);
        {
            std::lock_guard lock(shared->done_mutex);
            shared->done = true;
        }
        shared->done_cv.notify_all();
    });
}

void TAB_SUB_DIALOG_TFTPCLIENT::SetConnectionInfo(const ConnectionInfo* info) { shared_->info.store(info); }

void TAB_SUB_DIALOG_TFTPCLIENT::SetAdapterTable(const hostnet::AdapterTable* adapters) {
    shared_->adapters.store(adapters);
}

void TAB_SUB_DIALOG_TFTPCLIENT::SetTimings(const device::tftp::Timings& timings) {
    std::lock_guard lock(shared_->timings_mutex);
    shared_->timings = timings;
}

int TAB_SUB_DIALOG_TFTPCLIENT::AdminMode() const { return shared_->admin_mode.load(); }

Language TAB_SUB_DIALOG_TFTPCLIENT::LanguageIndex() const { return shared_->language_index.load(); }

void TAB_SUB_DIALOG_TFTPCLIENT::ApplyPageTexts() {
    const ConnectionInfo* info = shared_->info.load();
    shared_->language_index.store(info ? info->language_index : Language::Chinese);
    upload_button_->setText(QString::fromStdString(texts::UploadButton(shared_->language_index.load())));
    platform::SetAccessibleName(log_box_, shared_->language_index.load(), "Upgrade log", "升级日志");
}

void TAB_SUB_DIALOG_TFTPCLIENT::EnableAdminMode() {
    {
        std::lock_guard lock(shared_->wake_mutex);
        shared_->admin_mode.store(1);
    }
    shared_->wake.notify_all();
}

TAB_SUB_DIALOG_TFTPCLIENT::RequestState TAB_SUB_DIALOG_TFTPCLIENT::State(Transfer transfer) const {
    return static_cast<RequestState>(shared_->StateOf(transfer).load());
}

void TAB_SUB_DIALOG_TFTPCLIENT::OnUploadClicked() {
    Shared& s = *shared_;
    if (showing_log_ || s.log_state.load() != static_cast<int>(RequestState::kIdle)) return;
    int idle = static_cast<int>(RequestState::kIdle);
    {
        std::lock_guard lock(s.wake_mutex);
        if (!s.upload_state.compare_exchange_strong(idle, static_cast<int>(RequestState::kRequested))) return;
    }
    s.wake.notify_all();
}

void TAB_SUB_DIALOG_TFTPCLIENT::OnGetLogClicked() {
    Shared& s = *shared_;
    if (showing_log_) return;
    if (s.upload_state.load() != static_cast<int>(RequestState::kIdle) ||
        s.log_state.load() != static_cast<int>(RequestState::kIdle)) {
        return;
    }
    log_box_->clear();
    int idle = static_cast<int>(RequestState::kIdle);
    {
        std::lock_guard lock(s.wake_mutex);
        if (!s.log_state.compare_exchange_strong(idle, static_cast<int>(RequestState::kRequested))) return;
    }
    s.wake.notify_all();
}

void TAB_SUB_DIALOG_TFTPCLIENT::Serve(Transfer transfer, platform::StopToken stop) {
    ServeRequest(*shared_, transfer, stop);
}

void TAB_SUB_DIALOG_TFTPCLIENT::ServeRequest(Shared& shared, Transfer transfer, platform::StopToken stop) {
    const ConnectionInfo* info = shared.info.load();
    if (info == nullptr || stop.stop_requested()) return;
    // The window's copy may go with the window while a transfer runs.
    const ConnectionInfo copy = *info;
    if (transfer == Transfer::Upload) {
        UploadFirmware(shared, copy, stop);
    } else {
        GetLog(shared, copy, stop);
    }
}

void TAB_SUB_DIALOG_TFTPCLIENT::WorkerLoop(Shared& shared, platform::StopToken stop) {
    auto pending = [&shared] {
        const int requested = static_cast<int>(RequestState::kRequested);
        return shared.upload_state.load() == requested || shared.log_state.load() == requested ||
               (shared.admin_mode.load() != 0 && !shared.admin_button_shown);
    };
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(shared.wake_mutex);
            if (!platform::Wait(shared.wake, lock, stop, pending)) return;
        }
        ServeRequest(shared, Transfer::Upload, stop);
        ServeRequest(shared, Transfer::Log, stop);
        if (shared.admin_mode.load() != 0 && !shared.admin_button_shown && !stop.stop_requested()) {
            if (platform::RunOnUiThread(stop, [s = &shared] {
                    if (s->log_button && s->log_button->isHidden()) s->log_button->setVisible(true);
                }) == platform::UiCallStatus::Done) {
                shared.admin_button_shown = true;
            }
        }
    }
}

void TAB_SUB_DIALOG_TFTPCLIENT::UploadFirmware(Shared& shared, const ConnectionInfo& info, platform::StopToken stop) {
    if (!shared.Claim(Transfer::Upload)) return;
    const QString filter = QString::fromStdString(info.device_type) +
                           QString::fromStdString(texts::FileFilter(shared.language_index.load()));
    const QString chosen = platform::ChooseFileFromWorker(
        stop, [s = &shared]() -> QWidget* { return s->page.data(); }, platform::FileDialogKind::Open, filter, QString(),
        platform::FolderKind::Firmware);
    if (!chosen.isEmpty()) {
        const std::filesystem::path file = platform::LocalFilePath(chosen);
        if (IsEmptyRegularFile(file)) {
            // Refused before any request: a box says why, and the worker
            // does not wait for it.
            platform::RunOnUiThread(stop, [s = &shared] {
                if (!s->page) return;
                const Language lang = s->language_index.load();
                platform::BoxRequest box;
                box.text = texts::EmptyFirmwareText(lang);
                box.caption = texts::TabTitle(lang);
                box.icon = platform::BoxIcon::Warning;
                platform::OpenMessageBox(box, s->page.data());
            });
        } else {
            RunTransfer(shared, info, TransferKind::kUpload, file, stop);
        }
    }
    shared.Release(Transfer::Upload);
}

void TAB_SUB_DIALOG_TFTPCLIENT::GetLog(Shared& shared, const ConnectionInfo& info, platform::StopToken stop) {
    if (!shared.Claim(Transfer::Log)) return;
    RunTransfer(shared, info, TransferKind::kLog, {}, stop);
    shared.Release(Transfer::Log);
}

void TAB_SUB_DIALOG_TFTPCLIENT::SetBusy(bool busy) {
    // A button that has the focus stays enabled: disabled, it would hand the
    // focus to the window's next control (a screen reader's user hears a
    // control far from the one pressed). Presses are ignored while busy.
    for (QPushButton* button : {upload_button_, log_button_}) button->setEnabled(!busy || button->hasFocus());
    log_box_->setEnabled(!busy);
    if (busy) {
        // Read-only from the first transfer on: nothing to undo, and no undo
        // record kept of the lines. Its lines are read by the arrow keys: a
        // caret that the keys move, which also shows the box's focus.
        log_box_->setReadOnly(true);
        log_box_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        log_box_->setUndoRedoEnabled(false);
    }
}

void TAB_SUB_DIALOG_TFTPCLIENT::ScheduleBoxUpdate() {
    if (cancelled_ || flush_timer_->isActive()) return;
    const qint64 gap = std::max(kFrameMs, last_flush_cost_ns_ * kUpdateShare / 1'000'000);
    const qint64 since = last_flush_.isValid() ? last_flush_.elapsed() : gap;
    flush_timer_->start(static_cast<int>(std::max<qint64>(0, gap - since)));
}

int TAB_SUB_DIALOG_TFTPCLIENT::BoxHandOffs() const { return shared_->box_hand_offs.load(); }

void TAB_SUB_DIALOG_TFTPCLIENT::RunTransfer(Shared& shared, const ConnectionInfo& info, TransferKind kind,
                                            const std::filesystem::path& firmware, platform::StopToken stop) {
    if (platform::RunOnUiThread(stop, [s = &shared] {
            if (s->page) s->page->SetBusy(true);
        }) != platform::UiCallStatus::Done) {
        return;
    }
    device::tftp::TransferSetup setup;
    setup.kind = kind;
    setup.device_ipv4 = info.device_ipv4;
    if (const hostnet::AdapterTable* adapters = shared.adapters.load()) {
        setup.adapter =
            info.interface_index > 0 ? adapters->RecordOf(info.interface_index) : adapters->Record(info.adapter_index);
    }
    setup.language_index = shared.language_index.load();
    setup.firmware_path = firmware;
    setup.state_dir = platform::UserStateDir();
    {
        std::lock_guard lock(shared.timings_mutex);
        setup.timings = shared.timings;
    }
    BoxFeed feed(shared);
    const device::tftp::TransferOutcome outcome = device::tftp::RunTransfer(setup, feed, stop);
    feed.FlushConsole();
    if (stop.stop_requested()) return;

    const QString log_file = outcome.log_file.empty() ? QString() : QFile::decodeName(outcome.log_file.c_str());
    // An upload's end is spoken, and a log fetch that failed: their lines in
    // the box are not. A fetched log is spoken once it is in the box.
    std::string spoken;
    if (kind == TransferKind::kUpload && outcome.result != device::tftp::Result::kStopped) {
        spoken = outcome.result == device::tftp::Result::kDone ? texts::UploadDoneSpoken(setup.language_index)
                                                               : texts::UploadFailedSpoken(setup.language_index);
    }
    if (kind == TransferKind::kLog && outcome.result != device::tftp::Result::kStopped && log_file.isEmpty()) {
        spoken = texts::LogFailedSpoken(setup.language_index);
    }
    platform::RunOnUiThread(stop, [s = &shared, log_file, spoken = QString::fromStdString(spoken)] {
        TAB_SUB_DIALOG_TFTPCLIENT* page = s->page.data();
        if (page == nullptr) return;
        page->FlushBox();
        // A log to show keeps the page busy until it is in the box, so the
        // focus comes back once, at the end.
        if (log_file.isEmpty()) {
            page->SetBusy(false);
        } else {
            page->ShowLogFile(log_file);
        }
        platform::Announce(page, spoken);
    });
}

void TAB_SUB_DIALOG_TFTPCLIENT::FlushBox() {
    bool clear = false;
    std::string text;
    // Text written from here on is handed off again.
    shared_->box_handed_off.store(false);
    {
        std::lock_guard lock(shared_->box_mutex);
        std::swap(clear, shared_->box_clear_pending);
        text.swap(shared_->box_pending);
    }
    if (!clear && text.empty()) return;
    QElapsedTimer cost;
    cost.start();
    if (clear) log_box_->clear();
    if (!text.empty()) AppendToBox(log_box_, BoxText(text));
    last_flush_cost_ns_ = cost.nsecsElapsed();
    last_flush_.start();
    ++box_updates_;
}

void TAB_SUB_DIALOG_TFTPCLIENT::ShowLogFile(const QString& path) {
    // Read as a file job, so that a slow disk holds back no window: only a
    // regular file, opened without waiting (a pipe put in the log's place is
    // refused at once). The page is busy until the whole log is in the box.
    showing_log_ = true;
    SetBusy(true);
    platform::RunFileTask<std::optional<QString>>(
        this, {},
        [file = std::filesystem::path(QFile::encodeName(path).toStdString())](
            platform::StopToken) -> std::optional<QString> {
            const std::optional<std::string> bytes =
                platform::ReadRegularFile(file, std::numeric_limits<std::size_t>::max());
            if (!bytes) return std::nullopt;
            // Every line of the file, each followed by a line end.
            const std::string shown = device::tftp::DeviceLogText(*bytes);
            return QString::fromLocal8Bit(shown.data(), static_cast<qsizetype>(shown.size()));
        },
        [this](std::optional<QString> text) {
            if (cancelled_) return;
            if (!text) {
                EndShowingLog();
                const Language lang = shared_->language_index.load();
                platform::BoxRequest box;
                box.text = texts::OpenFileFailedText(lang);
                box.caption = texts::OpenFileFailedCaption(lang);
                box.icon = platform::BoxIcon::Error;
                platform::OpenMessageBox(box, this);
                return;
            }
            // A piece per pass of the event loop: a log of megabytes holds
            // back no window while it goes into the box. Its end is spoken,
            // with the number of the log's lines.
            const int lines = static_cast<int>(text->count(QLatin1Char('\n')));
            log_feed_ = TextBoxFeed::Start(log_box_, std::move(*text), [this, lines] {
                EndShowingLog();
                platform::Announce(this,
                                   QString::fromStdString(texts::LogDoneSpoken(shared_->language_index.load(), lines)));
            });
        });
}

void TAB_SUB_DIALOG_TFTPCLIENT::EndShowingLog() {
    log_feed_ = nullptr;
    showing_log_ = false;
    SetBusy(false);
}

void TAB_SUB_DIALOG_TFTPCLIENT::OnCancel() {
    if (cancelled_) return;
    cancelled_ = true;
    if (log_feed_) log_feed_->Stop();
    flush_timer_->stop();
    // A running transfer ends at once on the stop. A worker stuck in a call
    // that no stop reaches is not waited for beyond the budget: it is left
    // to end on its own, with its shared state.
    worker_.RequestStop();
    bool ended = false;
    {
        std::unique_lock lock(shared_->done_mutex);
        ended = shared_->done_cv.wait_for(lock, kCloseBudget, [this] { return shared_->done; });
    }
    if (ended) {
        worker_.Join();
    } else {
        worker_.Detach();
    }
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_tab_sub_dialog_tftpclient.cpp"  // NOLINT(bugprone-suspicious-include)
