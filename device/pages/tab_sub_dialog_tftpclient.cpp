#include "device/pages/tab_sub_dialog_tftpclient.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <optional>

#include "device/tftp/transfer_texts.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "platform/paths.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_call.h"

namespace texts = device::tftp::texts;
using device::tftp::TransferKind;

namespace {

// How often the log box takes what a running transfer has written.
constexpr int kFlushIntervalMs = 50;

std::mutex& ChooserMutex() {
    static std::mutex m;
    return m;
}

TAB_SUB_DIALOG_TFTPCLIENT::FileChooser& Chooser() {
    static TAB_SUB_DIALOG_TFTPCLIENT::FileChooser chooser;
    return chooser;
}

QString ChooseFile(QWidget* parent, const QString& filter) {
    TAB_SUB_DIALOG_TFTPCLIENT::FileChooser chooser;
    {
        std::lock_guard lock(ChooserMutex());
        chooser = Chooser();
    }
    if (chooser) return chooser(parent, filter);
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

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

// The transfer's lines: the log box's through the page's pending buffer,
// the diagnostic ones to standard output.
class TAB_SUB_DIALOG_TFTPCLIENT::BoxFeed : public device::tftp::TransferReport {
public:
    explicit BoxFeed(TAB_SUB_DIALOG_TFTPCLIENT& page) : page_(page) {}
    void ClearBox() override {
        std::lock_guard lock(page_.box_mutex_);
        page_.box_clear_pending_ = true;
        page_.box_pending_.clear();
    }
    void Box(std::string_view text) override {
        std::lock_guard lock(page_.box_mutex_);
        page_.box_pending_ += text;
    }
    void Console(std::string_view text) override {
        // The console copy is for whoever watches the terminal; the page's
        // box and the transfer log hold the same lines.
        (void)std::fwrite(text.data(), 1, text.size(), stdout);
        (void)std::fflush(stdout);
    }

private:
    TAB_SUB_DIALOG_TFTPCLIENT& page_;
};

TAB_SUB_DIALOG_TFTPCLIENT::TAB_SUB_DIALOG_TFTPCLIENT(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(IDD));
    upload_button_ = new QPushButton(QStringLiteral("上传固件"), this);
    upload_button_->setObjectName(QStringLiteral("1028"));
    log_button_ = new QPushButton(QString::fromStdString(texts::GetLogButton()), this);
    log_button_->setObjectName(QStringLiteral("1029"));
    log_button_->setVisible(false);
    log_box_ = new QPlainTextEdit(this);
    log_box_->setObjectName(QStringLiteral("1131"));
    log_box_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    flush_timer_ = new QTimer(this);
    flush_timer_->setInterval(kFlushIntervalMs);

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
    worker_.Start([this](platform::StopToken stop) { WorkerLoop(stop); });
}

void TAB_SUB_DIALOG_TFTPCLIENT::SetConnectionInfo(const ConnectionInfo* info) { info_.store(info); }

void TAB_SUB_DIALOG_TFTPCLIENT::SetAdapterTable(const hostnet::AdapterTable* adapters) { adapters_.store(adapters); }

void TAB_SUB_DIALOG_TFTPCLIENT::SetFileChooser(FileChooser chooser) {
    std::lock_guard lock(ChooserMutex());
    Chooser() = std::move(chooser);
}

void TAB_SUB_DIALOG_TFTPCLIENT::SetTimings(const device::tftp::Timings& timings) {
    std::lock_guard lock(timings_mutex_);
    timings_ = timings;
}

void TAB_SUB_DIALOG_TFTPCLIENT::ApplyPageTexts() {
    const ConnectionInfo* info = info_.load();
    language_index_.store(info ? info->language_index : 0);
    upload_button_->setText(QString::fromStdString(texts::UploadButton(language_index_.load())));
}

void TAB_SUB_DIALOG_TFTPCLIENT::EnableAdminMode() {
    {
        std::lock_guard lock(wake_mutex_);
        admin_mode_.store(1);
    }
    wake_.notify_all();
}

std::atomic<int>& TAB_SUB_DIALOG_TFTPCLIENT::StateOf(Transfer transfer) {
    return transfer == Transfer::Upload ? upload_state_ : log_state_;
}

TAB_SUB_DIALOG_TFTPCLIENT::RequestState TAB_SUB_DIALOG_TFTPCLIENT::State(Transfer transfer) const {
    return static_cast<RequestState>(transfer == Transfer::Upload ? upload_state_.load() : log_state_.load());
}

void TAB_SUB_DIALOG_TFTPCLIENT::OnUploadClicked() {
    if (log_state_.load() != static_cast<int>(RequestState::kIdle)) return;
    int idle = static_cast<int>(RequestState::kIdle);
    {
        std::lock_guard lock(wake_mutex_);
        if (!upload_state_.compare_exchange_strong(idle, static_cast<int>(RequestState::kRequested))) return;
    }
    wake_.notify_all();
}

void TAB_SUB_DIALOG_TFTPCLIENT::OnGetLogClicked() {
    if (upload_state_.load() != static_cast<int>(RequestState::kIdle) ||
        log_state_.load() != static_cast<int>(RequestState::kIdle)) {
        return;
    }
    log_box_->clear();
    int idle = static_cast<int>(RequestState::kIdle);
    {
        std::lock_guard lock(wake_mutex_);
        if (!log_state_.compare_exchange_strong(idle, static_cast<int>(RequestState::kRequested))) return;
    }
    wake_.notify_all();
}

bool TAB_SUB_DIALOG_TFTPCLIENT::Claim(Transfer transfer) {
    int requested = static_cast<int>(RequestState::kRequested);
    return StateOf(transfer).compare_exchange_strong(requested, static_cast<int>(RequestState::kServing));
}

void TAB_SUB_DIALOG_TFTPCLIENT::Release(Transfer transfer) {
    StateOf(transfer).store(static_cast<int>(RequestState::kIdle));
}

void TAB_SUB_DIALOG_TFTPCLIENT::Serve(Transfer transfer, platform::StopToken stop) {
    const ConnectionInfo* info = info_.load();
    if (info == nullptr) return;
    if (transfer == Transfer::Upload) {
        UploadFirmware(*info, stop);
    } else {
        GetLog(*info, stop);
    }
}

void TAB_SUB_DIALOG_TFTPCLIENT::WorkerLoop(platform::StopToken stop) {
    auto pending = [this] {
        const int requested = static_cast<int>(RequestState::kRequested);
        return upload_state_.load() == requested || log_state_.load() == requested ||
               (admin_mode_.load() != 0 && !admin_button_shown_);
    };
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(wake_mutex_);
            if (!platform::Wait(wake_, lock, stop, pending)) return;
        }
        Serve(Transfer::Upload, stop);
        Serve(Transfer::Log, stop);
        if (admin_mode_.load() != 0 && !admin_button_shown_) {
            QPointer<QPushButton> button = log_button_;
            if (platform::RunOnUiThread(stop, [button] {
                    if (button && button->isHidden()) button->setVisible(true);
                }) == platform::UiCallStatus::Done) {
                admin_button_shown_ = true;
            }
        }
    }
}

void TAB_SUB_DIALOG_TFTPCLIENT::UploadFirmware(const ConnectionInfo& info, platform::StopToken stop) {
    if (!Claim(Transfer::Upload)) return;
    const QString filter =
        QString::fromStdString(info.device_type) + QString::fromStdString(texts::FileFilter(language_index_.load()));
    QPointer<TAB_SUB_DIALOG_TFTPCLIENT> page = this;
    const std::optional<QString> chosen =
        platform::CallOnUiThread<QString>(stop, [page, filter] { return ChooseFile(page.data(), filter); });
    if (chosen && !chosen->isEmpty()) {
        RunTransfer(info, TransferKind::kUpload, std::filesystem::path(QFile::encodeName(*chosen).toStdString()), stop);
    }
    Release(Transfer::Upload);
}

void TAB_SUB_DIALOG_TFTPCLIENT::GetLog(const ConnectionInfo& info, platform::StopToken stop) {
    if (!Claim(Transfer::Log)) return;
    RunTransfer(info, TransferKind::kLog, {}, stop);
    Release(Transfer::Log);
}

void TAB_SUB_DIALOG_TFTPCLIENT::SetBusy(bool busy) {
    upload_button_->setEnabled(!busy);
    log_button_->setEnabled(!busy);
    log_box_->setEnabled(!busy);
    if (busy) {
        log_box_->setReadOnly(true);
        flush_timer_->start();
    } else {
        flush_timer_->stop();
    }
}

void TAB_SUB_DIALOG_TFTPCLIENT::RunTransfer(const ConnectionInfo& info, TransferKind kind,
                                            const std::filesystem::path& firmware, platform::StopToken stop) {
    QPointer<TAB_SUB_DIALOG_TFTPCLIENT> page = this;
    if (platform::RunOnUiThread(stop, [page] {
            if (page) page->SetBusy(true);
        }) != platform::UiCallStatus::Done) {
        return;
    }
    device::tftp::TransferSetup setup;
    setup.kind = kind;
    setup.device_ipv4 = info.device_ipv4;
    if (const hostnet::AdapterTable* adapters = adapters_.load()) setup.adapter = adapters->Record(info.adapter_index);
    setup.language_index = language_index_.load();
    setup.firmware_path = firmware;
    setup.state_dir = platform::UserStateDir();
    {
        std::lock_guard lock(timings_mutex_);
        setup.timings = timings_;
    }
    BoxFeed feed(*this);
    const device::tftp::TransferOutcome outcome = device::tftp::RunTransfer(setup, feed, stop);

    const QString log_file = outcome.log_file.empty() ? QString() : QFile::decodeName(outcome.log_file.c_str());
    platform::RunOnUiThread(stop, [page, log_file] {
        if (!page) return;
        page->FlushBox();
        page->SetBusy(false);
        if (!log_file.isEmpty()) page->ShowLogFile(log_file);
    });
}

void TAB_SUB_DIALOG_TFTPCLIENT::FlushBox() {
    bool clear = false;
    std::string text;
    {
        std::lock_guard lock(box_mutex_);
        std::swap(clear, box_clear_pending_);
        text.swap(box_pending_);
    }
    if (clear) log_box_->clear();
    if (!text.empty()) AppendToBox(log_box_, BoxText(text));
}

void TAB_SUB_DIALOG_TFTPCLIENT::ShowLogFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int lang = language_index_.load();
        platform::BoxRequest box;
        box.text = texts::OpenFileFailedText(lang);
        box.caption = texts::OpenFileFailedCaption(lang);
        box.icon = platform::BoxIcon::Error;
        platform::ShowMessageBox(box, this);
        return;
    }
    // Every line of the file, each followed by a line end; the box repaints
    // once at the end.
    QString text;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        text += QString::fromLocal8Bit(line);
        text += QLatin1Char('\n');
    }
    log_box_->setUpdatesEnabled(false);
    AppendToBox(log_box_, text);
    log_box_->setUpdatesEnabled(true);
    log_box_->moveCursor(QTextCursor::End);
}

void TAB_SUB_DIALOG_TFTPCLIENT::OnCancel() {
    if (cancelled_) return;
    cancelled_ = true;
    worker_.Stop();
    flush_timer_->stop();
}
