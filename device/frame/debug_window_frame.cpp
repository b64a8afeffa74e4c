#include "device/frame/debug_window_frame.h"

#include "device/frame/scroll_box.h"

#include "device/frame/click_static.h"
#include "device/frame/page_keys.h"
#include "device/link/device_registers.h"
#include "platform/process.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/control_text.h"
#include "platform/qt/message_box.h"
#include "platform/qt/window_modality.h"
#include "platform/qt/ui_call.h"
#include "platform/qt/qt_helpers.h"
#include "platform/qt/screen_fit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace device {

using platform::Named;
using platform::U;

// The state machine's view of the window.
class DebugWindowFrame::MachineHost : public LinkStateMachineHost {
public:
    explicit MachineHost(DebugWindowFrame& frame) : frame_(frame) {}
    int ProbeRead(modbus_base& link) override { return frame_.ProbeRead(link); }
    bool OnConnected(platform::StopToken stop) override { return frame_.OnConnected(stop); }
    void OnDisconnected(platform::StopToken stop) override { frame_.OnDisconnected(stop); }
    int PollCycle(platform::StopToken stop) override { return frame_.PollCycle(stop); }
    void DisableCommandControls(platform::StopToken stop) override { frame_.DisableCommandControls(stop); }
    void ShowStatus(platform::StopToken stop) override {
        const QString text = U(frame_.link_->StatusText());
        frame_.RunOnUi(stop, [f = &frame_, text] { f->status_static_->setText(text); });
    }
    void BeforeConnect(platform::StopToken stop) override {
        if (frame_.address_restorer_ && frame_.info_.interface_index > 0)
            frame_.address_restorer_(stop, frame_.info_.interface_index);
    }
    ReconnectAnswer AskReconnect(platform::StopToken stop) override {
        const StatusTexts& t = frame_.Texts();
        // The question names the device first: after a link loss several
        // windows may ask at once.
        const platform::BoxRequest request{frame_.device_line_ + "\n" + t.box_text, t.box_caption,
                                           platform::BoxButtons::YesNo, platform::BoxIcon::None, 0};
        // Modal to this window only; the window's closing closes it.
        const platform::BoxResult answer = platform::ShowMessageBoxFromWorker(stop, request, &frame_, &frame_);
        if (stop.stop_requested()) return ReconnectAnswer::Cancelled;
        switch (answer) {
            case platform::BoxResult::Yes:
                return ReconnectAnswer::Yes;
            case platform::BoxResult::No:
                return ReconnectAnswer::No;
            case platform::BoxResult::Cancelled:
                return ReconnectAnswer::Cancelled;
            default:
                return ReconnectAnswer::Other;
        }
    }

private:
    DebugWindowFrame& frame_;
};

DebugWindowFrame::DebugWindowFrame(const ConnectionInfo& info, WindowProfile profile, FramePages pages, QWidget* parent)
    : QDialog(parent), info_(info), profile_(std::move(profile)), pages_(std::move(pages)) {
    setObjectName(QString::number(profile_.dialog_id));
    language_index_ = info_.language_index;
    machine_host_ = std::make_unique<MachineHost>(*this);
}

// The administrator page outlives Teardown; it goes with the frame.
DebugWindowFrame::~DebugWindowFrame() { Teardown(); }

const StatusTexts& DebugWindowFrame::Texts() {
    if (!texts_) {
        texts_ = std::make_unique<StatusTexts>(profile_.bilingual_status ? StatusTexts::Bilingual(language_index_)
                                                                         : StatusTexts::IoWindow());
    }
    return *texts_;
}

void DebugWindowFrame::Create() {
    // A window of its own on the desktop, of no other window: it stacks and
    // minimises on its own, and its boxes and dialogs stay with it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    OnInitDialog();
}

void DebugWindowFrame::OnInitDialog() {
    if (initialised_) return;
    initialised_ = true;
    language_index_ = info_.language_index;
    Texts();
    link_ = std::make_unique<modbus_base>();
    BuildFrameControls();
    BuildModelControls();
    SetupTabPages();
    // No button of the window or of its pages is a default button: Enter
    // goes on to the window, which presses the focused push button (a page
    // may take the key first).
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    // The keys that turn the pages reach the window before the window's own
    // controls (a drop-down list would take Ctrl+Tab as a letter to search
    // for); on a page the tab control turns them itself.
    for (QWidget* control : model_area_->findChildren<QWidget*>()) {
        if (control->focusPolicy() != Qt::NoFocus && control != tabs_ && !tabs_->isAncestorOf(control)) {
            control->installEventFilter(this);
        }
    }
    PlaceOnScreen();
}

void DebugWindowFrame::PlaceOnScreen() {
    // The frame's top-left corner at the top-left of the screen's available
    // area; as wide as the layout asks and, frame included, as high as the
    // area, never larger than the area. Grids and log boxes take what the
    // rest leaves them. The window is fitted again once the window manager
    // has framed it.
    if (!screen_fit_) {
        screen_fit_ = new platform::ScreenFit(this, platform::ScreenFit::Place::TopLeft, [this](QSize room) {
            // The pages and the model's controls came after the box was laid out.
            if (scroll_box_) scroll_box_->updateGeometry();
            resize(std::min(sizeHint().width(), room.width()), room.height());
        });
    }
    screen_fit_->Fit();
}

void DebugWindowFrame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The caption and the layout may have changed since the window was built.
    if (!placed_ && initialised_) {
        placed_ = true;
        PlaceOnScreen();
    }
}

void DebugWindowFrame::BuildFrameControls() {
    // Everything lies on one content widget in a box that scrolls where the
    // screen is smaller than the window's least size; with room to spare the
    // content takes the whole window.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* root = new QVBoxLayout(content);
    root_ = root;

    QLabel** statics[5] = {&mac_static_, &ip_static_, &status_static_, &temperature_static_, &power_on_static_};
    const int ids[5] = {kMacStaticId, kIpStaticId, kStatusStaticId, kTemperatureStaticId, kPowerOnStaticId};
    QLabel* captions[5] = {};
    for (int i = 0; i < 5; ++i) {
        const std::string label =
            static_cast<size_t>(i) < profile_.info_labels.size() ? profile_.info_labels[static_cast<size_t>(i)] : "";
        captions[i] = new QLabel(U(label), this);
        *statics[i] = Named(new QLabel(this), ids[i]);
    }
    // Either MAC, IP and status in a row with temperature and power-on
    // count under it, above the window's own controls; or all five in one
    // line along the bottom: MAC, IP, temperature, power-on count, status.
    QGridLayout* info = nullptr;
    if (profile_.status_line_at_bottom) {
        status_line_ = new QHBoxLayout;
        for (int i : {0, 1, 3, 4, 2}) {
            status_line_->addWidget(captions[i]);
            status_line_->addWidget(*statics[i], i == 2 ? 1 : 0);
        }
    } else {
        info = new QGridLayout;
        for (int i = 0; i < 5; ++i) {
            info->addWidget(captions[i], i < 3 ? 0 : 1, (i < 3 ? i : i - 3) * 2);
            info->addWidget(*statics[i], i < 3 ? 0 : 1, (i < 3 ? i : i - 3) * 2 + 1);
        }
        info->setColumnStretch(5, 1);
    }
    // The number statics keep their size whatever they show, so that a new
    // value repaints the static alone instead of laying out the window.
    for (QLabel* number : {temperature_static_, power_on_static_}) {
        number->setText(QStringLiteral("-2147483648"));
        number->setFixedSize(number->sizeHint());
        number->clear();
    }
    temperature_.SetControl(temperature_static_);
    power_on_count_.SetControl(power_on_static_);
    edit_fields_ = {&temperature_, &power_on_count_};

    admin_static_ = Named(new ClickStatic(QStringLiteral("."), this), kAdminStaticId);
    admin_static_->setFixedSize(8, 8);
    connect(admin_static_, &ClickStatic::clicked, this, &DebugWindowFrame::OnAdminStaticClicked);
    connect(admin_static_, &ClickStatic::doubleClicked, this, &DebugWindowFrame::OnAdminStaticDblClk);
    auto* admin_key = new QShortcut(QKeySequence(QString::fromLatin1(kAdminKey)), this);
    connect(admin_key, &QShortcut::activated, this, &DebugWindowFrame::OnAdminKey);

    if (profile_.admin_static_top_left) {
        auto* top = new QHBoxLayout;
        top->addWidget(admin_static_);
        top->addStretch(1);
        root->addLayout(top);
    }
    if (info) root->addLayout(info);

    model_area_ = new QWidget(this);
    root->addWidget(model_area_);

    // The tab control joins the window after the model's controls (see
    // PlaceTabControl); until then it belongs to no window.
    tabs_ = Named(new QTabWidget, kTabId);
    tabs_slot_ = root->count();
    connect(tabs_, &QTabWidget::currentChanged, this, &DebugWindowFrame::OnTabSelChange);

    if (status_line_) root->addLayout(status_line_);
    if (!profile_.admin_static_top_left) {
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        bottom->addWidget(admin_static_);
        root->addLayout(bottom);
    }
    scroll_box_ = new ScrollBox(content, Qt::Horizontal | Qt::Vertical, this);
    outer->addWidget(scroll_box_);

    timer1_ = new QTimer(this);
    connect(timer1_, &QTimer::timeout, this, [this] { OnTimer(1); });
    timer2_ = new QTimer(this);
    connect(timer2_, &QTimer::timeout, this, [this] { OnTimer(2); });
}

void DebugWindowFrame::AddToStatusLine(QWidget* caption, QWidget* value) {
    if (!status_line_) return;
    status_line_->addWidget(caption);
    status_line_->addWidget(value);
}

QWidget* DebugWindowFrame::PageWidget(PageSlot slot) const {
    switch (slot) {
        case PageSlot::Param:
            return pages_.param ? pages_.param->PageWidget() : nullptr;
        case PageSlot::ProcessData:
            return pages_.process_data ? pages_.process_data->PageWidget() : nullptr;
        case PageSlot::Recording:
            return pages_.recording ? pages_.recording->PageWidget() : nullptr;
        case PageSlot::Firmware:
            return pages_.firmware ? pages_.firmware->PageWidget() : nullptr;
    }
    return nullptr;
}

void DebugWindowFrame::PlaceTabControl() {
    // Tab runs as the window reads: the model's controls, the page tabs, then
    // the page shown, and from the page's last control round to the model's
    // first. A widget that joins a window goes to the end of the window's
    // focus chain, so the tab control joins it once the model's controls
    // are made, and the pages join it after the tab control. A window may
    // have put the tab control into its model's area already.
    if (tabs_->parentWidget() == nullptr) root_->insertWidget(tabs_slot_, tabs_, 1);
}

void DebugWindowFrame::SetupTabPages() {
    PlaceTabControl();
    for (const TabSpec& tab : profile_.tabs) {
        QWidget* page = PageWidget(tab.page);
        if (!page) continue;
        const char* title = profile_.bilingual_tabs ? Pick(language_index_, tab.en, tab.zh) : tab.zh;
        tabs_->addTab(page, platform::ControlText(title));
    }
    // The administrator page lives on the tab control without a tab until
    // it is revealed.
    if (pages_.administrator) {
        QWidget* admin = pages_.administrator->PageWidget();
        admin->setParent(tabs_);
        admin->hide();
    }

    const ConnectionInfo* info = &info_;
    if (pages_.param) pages_.param->SetConnectionInfo(info);
    if (pages_.recording) pages_.recording->SetConnectionInfo(info);
    if (pages_.firmware) pages_.firmware->SetConnectionInfo(info);
    if (pages_.administrator) pages_.administrator->SetConnectionInfo(info);

    if (profile_.apply_param_and_recording_texts) {
        if (pages_.param) pages_.param->ApplyPageTexts(profile_.table_type);
        if (pages_.recording) pages_.recording->ApplyPageTexts(profile_.table_type);
    }
    if (profile_.apply_process_and_firmware_texts) {
        if (pages_.process_data) pages_.process_data->ApplyPageTexts();
        if (pages_.firmware) pages_.firmware->ApplyPageTexts();
    }
    if (tabs_->count() > 0) tabs_->setCurrentIndex(0);
    const Language tab_language = profile_.bilingual_tabs ? language_index_ : Language::Chinese;
    // The tab control is read as a control of its own, around its tabs.
    platform::SetAccessibleName(tabs_, tab_language, "Pages", "页面");
    platform::SetAccessibleName(tabs_->tabBar(), tab_language, "Pages", "页面");
}

void DebugWindowFrame::StartSession() {
    if (!initialised_ || closed_ || comm_thread_.Joinable()) return;
    mac_static_->setText(U(link_->MacText()));
    ip_static_->setText(U(link_->IpText()));

    const ConnectionInfo* info = &info_;
    if (pages_.param) pages_.param->SetConnectionInfo(info);
    if (pages_.recording) pages_.recording->SetConnectionInfo(info);
    if (pages_.firmware) {
        pages_.firmware->SetConnectionInfo(info);
        pages_.firmware->SetAdapterTable(adapters_);
    }
    if (pages_.administrator) pages_.administrator->SetConnectionInfo(info);

    switch (profile_.caption) {
        case CaptionMode::Keep:
            break;
        case CaptionMode::DeviceTypeChinese:
            setWindowTitle(U(info_.device_type) + QString::fromUtf8("调试窗口"));
            break;
        case CaptionMode::DeviceTypeLanguage:
            setWindowTitle(U(info_.device_type) +
                           QString::fromUtf8(Pick(language_index_, " Debug Window", " 调试窗口")));
            break;
    }

    // Read by the communication thread, which starts after this.
    device_line_ = windowTitle().toStdString() + " (" + info_.device_ip + ")";
    link_->SetPort(profile_.port);
    link_->SetState(LinkState::Connect);
    comm_thread_.Start([this](platform::StopToken stop) { CommunicationThread(std::move(stop)); });
}

void DebugWindowFrame::CommunicationThread(platform::StopToken stop) {
    if (profile_.raise_thread_priority) platform::RaiseThreadPriority();
    LinkStateMachineConfig config;
    config.texts = Texts();
    config.pause_after_cycle = profile_.pause_after_cycle;
    config.disable_commands_before_reconnect = profile_.disable_commands_before_reconnect;
    config.sleep = timing_.sleep;
    LinkStateMachine machine(*link_, *machine_host_, std::move(config));
    machine.Run(stop);
}

bool DebugWindowFrame::Pause(platform::StopToken stop, std::chrono::milliseconds duration) {
    if (duration.count() <= 0) return !stop.stop_requested();
    return timing_.sleep(stop, duration);
}

void DebugWindowFrame::RunOnUi(platform::StopToken stop, std::function<void()> step) {
    platform::RunOnUiThread(stop, std::move(step));
}

bool DebugWindowFrame::IsCommandAllowed() const {
    if (!link_) return false;
    return static_cast<std::int16_t>(link_->Register(modbus_base::InputEntry(registers::kControlSource))) == 0;
}

int DebugWindowFrame::ProbeRead(modbus_base& link) {
    return link.ReadInputRegisters(0, profile_.probe_count, modbus_base::InputEntry(0));
}

FullReadResult DebugWindowFrame::RunFullRead() {
    FullReadResult result;
    for (const BlockRead& block : profile_.full_read) {
        int r = -1;
        switch (block.area) {
            case BlockRead::Area::Coils:
                r = link_->ReadBits(block.address, block.count, block.address);
                break;
            case BlockRead::Area::DiscreteInputs:
                r = link_->ReadInputBits(block.address, block.count, block.address);
                break;
            case BlockRead::Area::InputRegisters:
                r = link_->ReadInputRegisters(block.address, block.count, modbus_base::InputEntry(block.address));
                break;
            case BlockRead::Area::HoldingRegisters:
                r = link_->ReadRegisters(block.address, block.count, modbus_base::HoldingEntry(block.address));
                break;
        }
        result.last = r;
        if (r == -1 && block.written_back) {
            result.written_back_ok = false;
            return result;
        }
    }
    return result;
}

bool DebugWindowFrame::OnConnected(platform::StopToken stop) {
    Pause(stop, profile_.connect_pause_before);
    const FullReadResult read = RunFullRead();
    Pause(stop, profile_.connect_pause_after);
    if (stop.stop_requested() || !read.written_back_ok) return false;

    SeedFromFullRead(stop);
    if (read.last != -1) {
        ShowConnectedValues(stop);
        ParamPageHooks* param = pages_.param.get();
        if (param == nullptr || !param->TableFilled()) {
            if (param) param->FillTable(*link_, stop);
            if (pages_.recording) pages_.recording->FillTraceList(stop);
            StartTimers(stop);
        } else {
            param->ReadCurrentValues(*link_, stop);
        }
    }
    if (pages_.param) pages_.param->EnableButtons(stop);
    if (pages_.recording) pages_.recording->OnDeviceConnected(stop);
    return true;
}

void DebugWindowFrame::ShowConnectedValues(platform::StopToken stop) {
    RefreshAllFromRegisters(stop);
    if (!IsCommandAllowed()) DisableCommandControls(stop);
}

void DebugWindowFrame::OnDisconnected(platform::StopToken stop) {
    OnDisconnectedWindow(stop);
    if (pages_.param) pages_.param->DisableButtons(stop);
    if (pages_.recording) pages_.recording->OnDeviceDisconnected(stop);
    if (profile_.reset_admin_on_disconnect && pages_.administrator) pages_.administrator->Reset(stop);
}

void DebugWindowFrame::ShowStatusText(platform::StopToken stop) { machine_host_->ShowStatus(stop); }

void DebugWindowFrame::StartTimers(platform::StopToken stop) {
    RunOnUi(stop, [this] {
        if (closed_) return;
        if (!timer1_->isActive() && profile_.timer1_ms > 0) timer1_->start(profile_.timer1_ms);
        if (!timer2_->isActive() && profile_.timer2_ms > 0) timer2_->start(profile_.timer2_ms);
    });
}

int DebugWindowFrame::Timer1Interval() const { return timer1_ && timer1_->isActive() ? timer1_->interval() : 0; }
int DebugWindowFrame::Timer2Interval() const { return timer2_ && timer2_->isActive() ? timer2_->interval() : 0; }

int DebugWindowFrame::ReadStatusBlock() {
    return link_->ReadInputRegisters(registers::kStatusFirst, registers::kStatusCount,
                                     modbus_base::InputEntry(registers::kStatusFirst));
}

void DebugWindowFrame::StoreStatusValues() {
    temperature_.Store(link_->Register(modbus_base::InputEntry(registers::kDeviceTemperature)));
    power_on_count_.Store(link_->Register32(modbus_base::InputEntry(registers::kPowerOnCount)));
}

void DebugWindowFrame::AddEditField(EditField& field) { edit_fields_.push_back(&field); }

int DebugWindowFrame::PollPages(platform::StopToken stop) {
    int result = 0;
    ParamPageHooks* param = pages_.param.get();
    auto serve = [&](ParamPageHooks::Request request) {
        if (param && param->IsRequested(request)) param->Serve(request, *link_, stop);
    };
    for (PageStep step : profile_.poll_pages) {
        if (stop.stop_requested()) return result;
        switch (step) {
            case PageStep::Upload:
                serve(ParamPageHooks::Request::Upload);
                break;
            case PageStep::Save:
                serve(ParamPageHooks::Request::Save);
                break;
            case PageStep::UploadAndSave:
                serve(ParamPageHooks::Request::UploadAndSave);
                break;
            case PageStep::FactoryReset:
                serve(ParamPageHooks::Request::FactoryReset);
                break;
            case PageStep::Read:
                serve(ParamPageHooks::Request::Read);
                break;
            case PageStep::Reboot:
                serve(ParamPageHooks::Request::Reboot);
                break;
            case PageStep::RecordingFeed:
                result = RecordingFeed(stop);
                break;
            case PageStep::FirmwareUpload:
                if (pages_.firmware) pages_.firmware->Serve(FirmwarePageHooks::Transfer::Upload, stop);
                break;
            case PageStep::FirmwareLog:
                if (pages_.firmware) pages_.firmware->Serve(FirmwarePageHooks::Transfer::Log, stop);
                break;
            case PageStep::ProcessData:
                if (pages_.process_data) pages_.process_data->CopyRegisters(*link_);
                break;
        }
    }
    return result;
}

int DebugWindowFrame::RecordingFeed(platform::StopToken) {
    RecordingPageHooks* recording = pages_.recording.get();
    if (!recording || recording->RecordingState() != RecordingPageHooks::State::kRecording) return 0;
    std::array<int, registers::kTelegramReads.size()> reads{};
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const registers::RegisterRun run = registers::kTelegramReads[i];
        reads[i] = link_->ReadInputRegisters(run.first, run.count, modbus_base::InputEntry(run.first));
    }
    // A telegram counts only when all three parts of it were read: one failed
    // read hands over -1, so that no half-stale telegram is kept.
    const int result = reads[0] == -1 || reads[1] == -1 ? -1 : reads[2];
    recording->OnCommCycle(*link_, result);
    return result;
}

void DebugWindowFrame::OnTimer(int timer) {
    if (closed_) return;
    if (timer == 1) {
        for (EditField* field : edit_fields_) field->Refresh();
        OnTimer1();
        if (profile_.cursor_readout_on_timer1 && pages_.recording) pages_.recording->UpdateCursorReadout();
    } else if (timer == 2) {
        if (pages_.recording && pages_.recording->RecordingState() == RecordingPageHooks::State::kChartRequest) {
            pages_.recording->ProcessChartRequest();
        }
    }
}

void DebugWindowFrame::OnTabSelChange(int index) {
    // The tab control shows the page of the selected tab and hides the others.
    QWidget* current = tabs_->widget(index);
    if (current) current->show();
}

void DebugWindowFrame::OnAdminStaticClicked() {
    if (!profile_.admin_double_click) RevealAdministrator();
}

void DebugWindowFrame::OnAdminStaticDblClk() {
    if (profile_.admin_double_click) RevealAdministrator();
}

void DebugWindowFrame::OnAdminKey() {
    if (closed_ || !pages_.administrator) return;
    if (!admin_revealed_) {
        admin_clicks_ = kAdminClicks - 1;
        RevealAdministrator();
    } else {
        tabs_->setCurrentWidget(pages_.administrator->PageWidget());
    }
    tabs_->tabBar()->setFocus(Qt::ShortcutFocusReason);
}

void DebugWindowFrame::RevealAdministrator() {
    if (admin_clicks_ < kAdminClicks) ++admin_clicks_;
    if (admin_clicks_ != kAdminClicks || admin_revealed_ || closed_ || !pages_.administrator) return;
    admin_revealed_ = true;
    const int index = tabs_->insertTab(profile_.admin_tab_index, pages_.administrator->PageWidget(),
                                       platform::ControlText(kAdminTabTitle));
    tabs_->setCurrentIndex(index);
    if (profile_.unlock_log_button && pages_.firmware) pages_.firmware->EnableAdminMode();
}

void DebugWindowFrame::Teardown() {
    if (closed_) return;
    closed_ = true;
    // Stop the thread and unblock it: a transaction in progress ends, a
    // wait for the user-interface thread is cancelled, an open question is
    // closed.
    comm_thread_.RequestStop();
    if (link_) link_->Abort();
    platform::CloseOwnedMessageBoxes(this);
    comm_thread_.Join();
    // The window's own boxes and dialogs end as Cancel or No; the thread that
    // would have sent what they set is gone already.
    platform::EndOwnedDialogs(this);

    if (timer1_) timer1_->stop();
    if (timer2_) timer2_->stop();

    // Then the pages' own workers, in every window, before the link goes:
    // no page's worker outlives its window.
    if (pages_.process_data) pages_.process_data->OnCancel();
    if (pages_.recording) pages_.recording->OnCancel();
    if (pages_.administrator) pages_.administrator->OnCancel();
    if (pages_.firmware) pages_.firmware->OnCancel();

    if (link_) link_->Disconnect();
    link_.reset();
    pages_.process_data.reset();
    pages_.recording.reset();
    pages_.firmware.reset();
    pages_.param.reset();
}

void DebugWindowFrame::OnCancel() {
    Teardown();
    close();
}

void DebugWindowFrame::closeEvent(QCloseEvent* event) {
    Teardown();
    event->accept();
}

void DebugWindowFrame::reject() { close(); }

bool DebugWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && TurnPageByKey(*static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

bool DebugWindowFrame::TurnPageByKey(const QKeyEvent& key) {
    // Ctrl+Tab and Ctrl+PageDown show the next page, Ctrl+Shift+Tab and
    // Ctrl+PageUp the one before, round the ends, as the page tabs do with
    // the focus on a page; here from the window's own controls, whose focus
    // stays where it is.
    if ((key.modifiers() & Qt::ControlModifier) == 0 || (key.modifiers() & Qt::AltModifier) != 0) return false;
    int step = 0;
    switch (key.key()) {
        case Qt::Key_Tab:
            step = (key.modifiers() & Qt::ShiftModifier) != 0 ? -1 : 1;
            break;
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
            step = -1;
            break;
        case Qt::Key_PageDown:
            step = 1;
            break;
        default:
            return false;
    }
    const int count = tabs_ ? tabs_->count() : 0;
    if (count < 2) return false;
    for (int page = tabs_->currentIndex(), pass = 0; pass < count; ++pass) {
        page = (page + step + count) % count;
        if (tabs_->isTabEnabled(page) && tabs_->isTabVisible(page)) {
            tabs_->setCurrentIndex(page);
            break;
        }
    }
    return true;
}

void DebugWindowFrame::keyPressEvent(QKeyEvent* event) {
    if (TurnPageByKey(*event)) {
        event->accept();
        return;
    }
    // Neither Enter nor Escape closes the window; Enter presses the push
    // button that has the focus, Escape does nothing.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            PressButtonOnEnter(focusWidget(), *event);
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace device

// The meta-object code of this file's classes, compiled with it.
#include "moc_debug_window_frame.cpp"  // NOLINT(bugprone-suspicious-include)
