#include "app/varnel_dlg.h"

#include "app/about_dlg.h"
#include "app/command_state.h"
#include "app/ip_address_edit.h"
#include "app/main_window_names.h"
#include "app/main_window_texts.h"
#include "discovery/net_helper_texts.h"
#include "app/window_opening.h"
#include "device/frame/scroll_box.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "discovery/device_name_codec.h"
#include "discovery/firewall_rule.h"
#include "discovery/model_names.h"
#include "discovery/search_texts.h"
#include "platform/ipv4_interfaces.h"
#include "platform/link_watch.h"
#include "platform/net_helper.h"
#include "platform/net_helper_access.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/qt/file_task.h"
#include "platform/dbus/firewalld_client.h"
#include "platform/qt/locale.h"
#include "platform/qt/message_box.h"
#include "platform/qt/popup_menu.h"
#include "platform/qt/window_modality.h"
#include "platform/qt/ui_call.h"
#include "platform/qt/qt_helpers.h"
#include "platform/qt/screen_fit.h"
#include "platform/qt/spoken_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <iostream>

using platform::Named;
using platform::U;

namespace {

constexpr unsigned kAboutCommand = 0x10;
constexpr int kDeviceColumnWidths[8] = {60, 160, 140, 140, 140, 200, 200, 200};
// The device list shows every column where the screen has room, and no
// less than a few columns and rows where it has not.
constexpr QSize kDeviceListSize(1262, 380);
constexpr QSize kDeviceListLeast(400, 150);

}  // namespace

// The icons live in a static library: name its resources so that the linker
// keeps them.
static void InitResources() { Q_INIT_RESOURCE(res); }

MainWindowEnvironment MainWindowEnvironment::Default() {
    MainWindowEnvironment env;
    env.is_elevated = [] { return platform::CanRunNetHelper(); };
    env.language_file = {platform::ProgramDir(), platform::UserConfigDir(), platform::UserDefaultLocaleName};
    env.exit_process = [](int code) { platform::ExitProcessNow(code); };
    env.raise_priority = platform::RaiseProcessPriority;
    env.firewall = []() -> std::unique_ptr<platform::FirewallZones> {
        return platform::FirewalldClient::OnSystemBus();
    };
    return env;
}

CVarnelDlg::CVarnelDlg(MainWindowEnvironment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment)) {
    InitResources();
    icon_ = QIcon(QStringLiteral(":/res/icon128.png"));
    setObjectName(QStringLiteral("102"));
    BuildControls();
    ConnectHandlers();
}

CVarnelDlg::~CVarnelDlg() {
    if (qApp) qApp->removeEventFilter(this);
    if (opening_) opening_->Stop();
    // The debug windows have no parent: their objects, open or closed, go
    // with the main window.
    for (auto& table : window_places_) {
        for (WindowPlace& place : table) delete place.window.data();
    }
    network_init_thread_.Stop();
    command_thread_.Stop();
}

void CVarnelDlg::BuildControls() {
    adapter_combo_ = Named(new QComboBox(this), 1008);
    adapter_combo_->setMinimumWidth(520);
    search_button_ = Named(new QPushButton(U("搜索设备"), this), 3);
    search_button_->setDefault(true);
    language_label_ = Named(new QLabel(U(main_texts::kLanguageLabel), this), 1407);
    language_combo_ = Named(new QComboBox(this), 1411);

    device_list_ = Named(new DeviceList(0, 8, this), 1000);
    device_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    device_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    device_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    device_list_->setShowGrid(true);
    device_list_->verticalHeader()->setVisible(false);
    device_list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    device_list_->setMinimumSize(kDeviceListSize);
    // The arrow keys move between rows; Tab and Shift+Tab leave the list.
    device_list_->setTabKeyNavigation(false);

    network_group_ = Named(new QGroupBox(U("网络参数"), this), 1007);
    ip_label_ = Named(new QLabel(U("IP地址"), network_group_), 1410);
    gateway_label_ = Named(new QLabel(U("网关"), network_group_), 1408);
    mask_label_ = Named(new QLabel(U("子网掩码"), network_group_), 1409);
    ip_edit_ = Named(new IpAddressEdit(network_group_), 1002);
    gateway_edit_ = Named(new IpAddressEdit(network_group_), 1003);
    mask_edit_ = Named(new IpAddressEdit(network_group_), 1004);
    apply_button_ = Named(new QPushButton(U("应用设置"), network_group_), 1005);
    reset_button_ = Named(new QPushButton(U("重置网络参数"), network_group_), 1006);
    auto* net = new QGridLayout(network_group_);
    net->addWidget(ip_label_, 0, 0);
    net->addWidget(ip_edit_, 0, 1);
    net->addWidget(gateway_label_, 0, 2);
    net->addWidget(gateway_edit_, 0, 3);
    net->addWidget(mask_label_, 0, 4);
    net->addWidget(mask_edit_, 0, 5);
    // The buttons under the addresses, so that the row fits a narrow screen
    // beside the device's own controls.
    auto* net_buttons = new QHBoxLayout;
    net_buttons->addStretch(1);
    net_buttons->addWidget(apply_button_);
    net_buttons->addWidget(reset_button_);
    net->addLayout(net_buttons, 1, 0, 1, 6);
    ip_label_->setBuddy(ip_edit_);
    gateway_label_->setBuddy(gateway_edit_);
    mask_label_->setBuddy(mask_edit_);
    language_label_->setBuddy(language_combo_);

    device_group_ = Named(new QGroupBox(this), 1009);
    led_check_ = Named(new QCheckBox(U("LED闪烁"), device_group_), 1027);
    debug_button_ = Named(new QPushButton(U("调试设备"), device_group_), 1028);
    auto* dev = new QHBoxLayout(device_group_);
    dev->addWidget(led_check_);
    dev->addWidget(debug_button_);

    auto* top = new QHBoxLayout;
    top->addWidget(adapter_combo_, 1);
    top->addWidget(search_button_);
    top->addStretch();
    top->addWidget(language_label_);
    top->addWidget(language_combo_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(network_group_, 1);
    bottom->addWidget(device_group_);
    // The controls lie on one content widget in a box that scrolls only
    // where the screen is smaller than even the rows around the device list.
    content_ = new QWidget;
    auto* root = new QVBoxLayout(content_);
    root->addLayout(top);
    root->addWidget(device_list_, 1);
    root->addLayout(bottom);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new device::ScrollBox(content_, Qt::Horizontal | Qt::Vertical, this);
    // The box scrolls to the control that takes the focus; it takes none
    // itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    SetTabOrder();
}

void CVarnelDlg::SetTabOrder() {
    // As the window reads: the adapter and its search, the language, the
    // list, the three addresses with their buttons, then the selected
    // device's commands.
    QWidget* const order[] = {adapter_combo_, search_button_, language_combo_, device_list_,
                              ip_edit_,       gateway_edit_,  mask_edit_,      apply_button_,
                              reset_button_,  led_check_,     debug_button_};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void CVarnelDlg::ConnectHandlers() {
    connect(search_button_, &QPushButton::clicked, this, &CVarnelDlg::OnSearchClicked);
    connect(reset_button_, &QPushButton::clicked, this, &CVarnelDlg::OnResetNetworkClicked);
    connect(apply_button_, &QPushButton::clicked, this, &CVarnelDlg::OnApplySettingsClicked);
    connect(debug_button_, &QPushButton::clicked, this, &CVarnelDlg::OnDebugDeviceClicked);
    connect(language_combo_, &QComboBox::activated, this, [this](int) { OnLanguageChanged(); });
    connect(device_list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnDeviceListDblClk(row); });
}

bool CVarnelDlg::OnInitDialog(std::function<void()> started) {
    // Enter and Escape never close this window (eventFilter).
    qApp->installEventFilter(this);

    // The file's index: 1 English, any other value Chinese.
    language_index_ = LanguageFromIndex(AccessLanguageFile(false, 0));

    language_combo_->clear();
    language_combo_->insertItem(LanguageIndexOf(Language::Chinese), U(main_texts::kLanguageChinese));
    language_combo_->insertItem(LanguageIndexOf(Language::English), U(main_texts::kLanguageEnglish));
    language_combo_->setCurrentIndex(LanguageIndexOf(language_index_));
    applied_language_ = language_index_;

    ApplyTexts();
    setWindowIcon(icon_);

    // Caption, system menu and minimise box; no maximise box, no sizing border.
    // A plain window of the desktop, as the debug windows are: none of them
    // is kept above the others.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // As large as the layout asks, the frame included no larger than the
    // screen's available area, in the middle of it.
    if (!screen_fit_) {
        screen_fit_ =
            new platform::ScreenFit(this, platform::ScreenFit::Place::Centre, [this](QSize room) { FitToRoom(room); });
    }
    screen_fit_->Fit();

    if (!IsProcessElevated()) {
        const platform::BoxRequest question{main_texts::ElevationText(language_index_),
                                            main_texts::ElevationCaption(language_index_), platform::BoxButtons::YesNo,
                                            platform::BoxIcon::Warning, 1};
        // The question stands alone: the window is not shown, so the box has
        // no owner. The rest of the start-up follows the answer.
        platform::OpenMessageBox(
            question, nullptr,
            [window = QPointer<CVarnelDlg>(this), started = std::move(started)](platform::BoxResult answer) {
                if (!window) return;
                if (answer != platform::BoxResult::Yes) {
                    window->env_.exit_process(0);
                    return;  // reached only when a test replaces the exit
                }
                window->StartWorkers();
                if (started && !window->closing_) started();
            });
    } else {
        StartWorkers();
        if (started) started();
    }
    return false;
}

void CVarnelDlg::StartWorkers() {
    if (closing_) return;
    if (env_.raise_priority) env_.raise_priority();

    CommandState().Store(CommandStateCell::kIdle);
    network_init_thread_.Start([this](platform::StopToken st) { NetworkInitThread(st, this); });
    command_thread_.Start([this](platform::StopToken st) { CommandWorkerThread(st, this); });
}

void CVarnelDlg::FitToRoom(QSize room) {
    // Where the window would be larger than the room, the device list gives
    // way first (and scrolls its columns); the rows around it keep their
    // size, and only where even they do not fit does the content scroll.
    const auto relayout = [this] {
        content_->layout()->invalidate();
        content_->updateGeometry();
        layout()->invalidate();
    };
    device_list_->setMinimumSize(kDeviceListSize);
    relayout();
    const QSize over = (sizeHint() - room).expandedTo(QSize(0, 0));
    device_list_->setMinimumSize((kDeviceListSize - over).expandedTo(kDeviceListLeast));
    relayout();
    setFixedSize(sizeHint().boundedTo(room));
}

int CVarnelDlg::AccessLanguageFile(bool write, int language) {
    if (!write) {
        const LanguageFileRead read = ReadLanguageFile(env_.language_file);
        if (!read.rewrite) return read.language;
        language = read.language;
    }
    // Written in order, each whole or not at all; the window closes without
    // waiting, and the program's end waits for the write for a while.
    ++language_writes_;
    // The combo is off while the file is written: the focus waits on the
    // next control and comes back to the combo afterwards.
    language_focus_.TurnOff(language_combo_, [this] { language_combo_->setEnabled(false); });
    platform::RunFileTask<bool>(
        this, "language.cfg",
        [where = env_.language_file, language](platform::StopToken) {
            WriteLanguageFile(where, language);
            return true;
        },
        [this](bool) {
            if (--language_writes_ == 0) language_focus_.TurnOn([this] { language_combo_->setEnabled(true); });
        });
    return language;
}

bool CVarnelDlg::IsProcessElevated() const { return env_.is_elevated ? env_.is_elevated() : false; }

void CVarnelDlg::ApplyTexts() {
    const Language l = language_index_;
    setWindowTitle(U(main_texts::WindowTitle(l)));
    SetupDeviceListColumns();
    network_group_->setTitle(U(main_texts::NetworkGroup(l)));
    ip_label_->setText(U(main_texts::IpLabel(l)));
    gateway_label_->setText(U(main_texts::GatewayLabel(l)));
    mask_label_->setText(U(main_texts::MaskLabel(l)));
    apply_button_->setText(U(main_texts::ApplyButton(l)));
    reset_button_->setText(U(main_texts::ResetButton(l)));
    led_check_->setText(U(main_texts::LedCheck(l)));
    search_button_->setText(U(main_texts::SearchButton(l)));
    debug_button_->setText(U(main_texts::DebugButton(l)));
    if (debug_button_->icon().isNull()) debug_button_->setIcon(icon_);
    ApplyAccessibleNames();
}

void CVarnelDlg::ApplyAccessibleNames() {
    const Language l = language_index_;
    adapter_combo_->setAccessibleName(U(main_window_names::AdapterCombo(l)));
    language_combo_->setAccessibleName(U(main_window_names::LanguageCombo(l)));
    device_list_->setAccessibleName(U(main_window_names::DeviceList(l)));
    network_group_->setAccessibleName(network_group_->title());
    device_group_->setAccessibleName(U(main_window_names::DeviceGroup(l)));
    const std::pair<IpAddressEdit*, const char*> addresses[] = {{ip_edit_, main_texts::IpLabel(l)},
                                                                {gateway_edit_, main_texts::GatewayLabel(l)},
                                                                {mask_edit_, main_texts::MaskLabel(l)}};
    for (const auto& [edit, label] : addresses) {
        edit->setAccessibleName(U(label));
        for (int i = 0; i < IpAddressEdit::kFieldCount; ++i)
            edit->Field(i)->setAccessibleName(U(main_window_names::AddressByte(l, label, i + 1)));
    }
}

void CVarnelDlg::SetDefaultNetworkTexts() {
    ip_edit_->SetAddressText(QStringLiteral("192.168.200.10"));
    gateway_edit_->SetAddressText(QStringLiteral("192.168.200.1"));
    mask_edit_->SetAddressText(QStringLiteral("255.255.255.0"));
}

void CVarnelDlg::SetupDeviceListColumns() {
    device_list_->clear();
    device_list_->setRowCount(0);
    device_list_->setColumnCount(8);
    QStringList headers;
    for (int c = 0; c < 8; ++c) headers << U(main_texts::DeviceColumn(language_index_, c));
    device_list_->setHorizontalHeaderLabels(headers);
    device_list_->verticalHeader()->setDefaultSectionSize(25);
    for (int c = 0; c < 8; ++c) device_list_->setColumnWidth(c, kDeviceColumnWidths[c]);
}

void CVarnelDlg::OnSysCommand(unsigned command_id) {
    if ((command_id & 0xFFF0) == kAboutCommand) {
        platform::OpenOwnedDialog(new CAboutDlg(this), this);
    }
}

void CVarnelDlg::OnLanguageChanged() {
    language_index_ = LanguageFromIndex(language_combo_->currentIndex());
    if (language_index_ != applied_language_) {
        AccessLanguageFile(true, LanguageIndexOf(language_index_));
        applied_language_ = language_index_;
    }
    ApplyTexts();
}

void CVarnelDlg::OnCancel() {
    if (closing_) return;
    closing_ = true;
    // Its open boxes and dialogs end as Cancel or No: none of them acts any
    // more.
    platform::EndOwnedDialogs(this);
    // An opening in progress ends first: it creates no window any more.
    if (opening_) opening_->Stop();
    // Place by place; at each place the motor driver first, then encoder,
    // mixed I/O and 16/16 digital I/O.
    for (size_t index = 0; index < kWindowPlaces; ++index) {
        for (int cls : {kMotorDriverWindows, kEncoderWindows, kMixedIoWindows, kDigitalIoWindows}) {
            WindowPlace& place = window_places_[static_cast<size_t>(cls)][index];
            if (place.window) place.window->close();
        }
    }
    network_init_thread_.Stop();
    command_thread_.Stop();
    QDialog::done(QDialog::Rejected);
}

void CVarnelDlg::OnSearchClicked() {
    SetSearchControlsEnabled(false);
    StartSearch();
}

void CVarnelDlg::StartSearch() {
    // The firewall rule is made sure of on the command thread, before the
    // exchange: its calls may wait for the firewall manager.
    CommandStateCell& state = CommandState();
    state.Store(CommandStateCell::kBusy);

    const int index = adapter_combo_->currentIndex();
    SelectedAdapterIndex() = index;
    std::optional<platform::Ipv4> local;
    if (index >= 0 && index < adapter_count_) local = hostnet::ProcessAdapterTable().LastAddress(index);
    if (!local) {
        // No adapter, or one without an IPv4 address: nothing to search on.
        state.Store(CommandStateCell::kIdle);
        SetSearchControlsEnabled(true);
        UpdateDebugButtonForSelection();
        if (const auto record = hostnet::ProcessAdapterTable().Record(index)) {
            const Language l = language_index_;
            platform::OpenMessageBox(
                {search_texts::NoAddressText(record->friendly_name, l), main_texts::SearchFailedCaption(l),
                 platform::BoxButtons::Ok, platform::BoxIcon::Warning, 0},
                this, [](platform::BoxResult) {});
        }
        return;
    }
    LocalSocketAddress() = *local;
    {
        std::lock_guard lock(search_interface_mutex_);
        const auto record = hostnet::ProcessAdapterTable().Record(index);
        search_interface_ = record ? record->friendly_name : std::string();
        search_interface_index_ = record ? record->interface_index : 0;
    }
    const auto chosen = hostnet::ProcessAdapterTable().Record(index);

    ssdp::ProcessDeviceTable().Clear();
    device_list_->setRowCount(0);
    ProcessConnectionInfo().Update([&](ConnectionInfo& info) {
        info.device_ip.clear();
        info.gateway.clear();
        info.mask.clear();
        info.mac.clear();
        info.local_address = platform::FormatIpv4(*local);
        info.adapter_index = index;
        info.interface_index = chosen ? chosen->interface_index : 0;
        info.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    });
    state.Store(CommandStateCell::kSearch);
}

void CVarnelDlg::OnApplySettingsClicked() {
    const Language l = language_index_;
    const platform::BoxRequest ask{main_texts::ApplyConfirmText(l), main_texts::ApplyConfirmCaption(l),
                                   platform::BoxButtons::YesNo, platform::BoxIcon::None, 0};
    platform::OpenMessageBox(ask, this, [this](platform::BoxResult answer) {
        if (answer == platform::BoxResult::Yes) PrepareNetworkCommand(1);
    });
}

void CVarnelDlg::OnResetNetworkClicked() {
    const Language l = language_index_;
    const platform::BoxRequest ask{main_texts::RestoreConfirmText(l), main_texts::RestoreConfirmCaption(l),
                                   platform::BoxButtons::YesNo, platform::BoxIcon::None, 0};
    platform::OpenMessageBox(ask, this, [this](platform::BoxResult answer) {
        if (answer == platform::BoxResult::Yes) PrepareNetworkCommand(2);
    });
}

void CVarnelDlg::PrepareNetworkCommand(int command) {
    CommandStateCell& state = CommandState();
    if (command == 2) {
        ProcessConnectionInfo().Update(
            [](ConnectionInfo& info) { info.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kResetNetwork; });
        state.Store(CommandStateCell::kReset);
        return;
    }
    if (command != 1) return;
    const Language l = language_index_;
    if (GetSelectedDeviceRow() < 0) {
        platform::OpenMessageBox({main_texts::NoDeviceText(l), main_texts::NoDeviceCaption(l), platform::BoxButtons::Ok,
                                  platform::BoxIcon::Warning, 0},
                                 this);
        return;
    }
    // Only whole addresses go out: a field without four numbers is refused
    // before anything is sent.
    const IpAddressEdit* const edits[3] = {ip_edit_, gateway_edit_, mask_edit_};
    for (int i = 0; i < 3; ++i) {
        if (edits[i]->IsComplete()) continue;
        platform::OpenMessageBox({main_texts::IncompleteAddressText(l, i), main_texts::ConfigErrorCaption(l),
                                  platform::BoxButtons::Ok, platform::BoxIcon::Warning, 0},
                                 this);
        return;
    }
    state.Store(CommandStateCell::kBusy);
    SetCommandControlsEnabled(false);
    auto field = [](const IpAddressEdit* edit) {
        return edit->text().toStdString().substr(0, ConnectionInfo::kMaxArgumentLength);
    };
    const std::string ip = field(ip_edit_), gateway = field(gateway_edit_), mask = field(mask_edit_);
    ProcessConnectionInfo().Update([&](ConnectionInfo& info) {
        info.USER_ARGUMENT2 = ip;
        info.USER_ARGUMENT3 = gateway;
        info.USER_ARGUMENT4 = mask;
    });
    // The command thread checks the address (an ARP request waits) and then
    // sends it.
    state.Store(CommandStateCell::kApply);
}

int CVarnelDlg::GetSelectedDeviceRow() const { return device_list_->SelectedDeviceRow(); }

namespace {

QString SlotText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The station name as the list shows it: decoded when the codec can,
// otherwise as received.
QString StationNameText(std::string_view encoded) {
    static const DeviceNameCodec codec;
    const DeviceNameResult decoded = codec.Decode(std::string(encoded));
    if (decoded.success && !decoded.text.empty()) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(QByteArrayView(decoded.text.data(), static_cast<qsizetype>(decoded.text.size())));
        if (!utf8.hasError()) return text;
    }
    return SlotText(encoded);
}

}  // namespace

void CVarnelDlg::FillDeviceList() {
    const auto table = ssdp::ProcessDeviceTable().Snapshot();
    int added = 0;
    for (int i = 0; i < ssdp::DeviceTable::kUsableSlots; ++i) {
        const ssdp::DeviceSlot& slot = table[static_cast<size_t>(i)];
        if (ssdp::FieldText(slot.mac).empty()) continue;
        const int row = std::min(i, device_list_->rowCount());
        device_list_->insertRow(row);
        const QString texts[8] = {QString::number(i + 1),
                                  SlotText(ssdp::FieldText(slot.mac)),
                                  SlotText(ssdp::FieldText(slot.ip)),
                                  SlotText(ssdp::FieldText(slot.gateway)),
                                  SlotText(ssdp::FieldText(slot.mask)),
                                  SlotText(ssdp::FieldText(slot.device_type)),
                                  SlotText(ssdp::FieldText(slot.firmware_version)),
                                  StationNameText(ssdp::FieldText(slot.station_name))};
        for (int c = 0; c < 8; ++c) device_list_->setItem(row, c, new QTableWidgetItem(texts[c]));
        ++added;
    }
    if (added > 0) device_list_->resizeColumnsToContents();
}

void CVarnelDlg::AnnounceCommandEnd(int served) {
    const Language l = language_index_;
    const int count = device_list_->rowCount();
    const char* pattern = served == CommandStateCell::kSearch  ? main_texts::SearchEndedPattern(l)
                          : served == CommandStateCell::kApply ? main_texts::ApplyEndedPattern(l)
                                                               : main_texts::ResetEndedPattern(l);
    owed_announcement_ = QString::fromStdString(main_texts::FillNumbers(pattern, {count}));
}

void CVarnelDlg::EnumerateAdapters(platform::StopToken stop, bool first) {
    std::vector<hostnet::AdapterRecord> records;
    const int error = hostnet::ReadAdapters(records);
    if (error != 0) {
        std::cerr << "adapter list: " << platform::NetlinkErrorText(error) << std::endl;
        if (!first) return;
        platform::ShowMessageBoxFromWorker(
            stop,
            {main_texts::FillNumbers(main_texts::kAdapterListFailedPattern, {error < 0 ? -error : error}), "",
             platform::BoxButtons::Ok, platform::BoxIcon::None, 0},
            this);
        return;
    }
    // The window's start: this program has added no address yet.
    if (first) hostnet::ProcessAdapterTable().ForgetAdded();
    platform::RunOnUiThread(stop, [this, records = std::move(records)]() mutable { ShowAdapters(std::move(records)); });
}

void CVarnelDlg::ShowAdapters(std::vector<hostnet::AdapterRecord> records) {
    const int chosen = adapter_combo_->currentIndex();
    const int chosen_interface = chosen >= 0 && chosen < static_cast<int>(shown_interfaces_.size())
                                     ? shown_interfaces_[static_cast<size_t>(chosen)]
                                     : 0;
    hostnet::AdapterTable& table = hostnet::ProcessAdapterTable();
    table.Assign(std::move(records));
    const int count = table.Count();
    adapter_count_ = count;
    QStringList lines;
    std::vector<int> interfaces;
    for (int i = 0; i < count; ++i) {
        const std::optional<hostnet::AdapterRecord> r = table.Record(i);
        lines << QString::fromStdString(r ? r->ComboLine() : std::string());
        interfaces.push_back(r ? r->interface_index : 0);
    }
    int select = count > 0 ? 0 : -1;
    for (size_t i = 0; i < interfaces.size(); ++i)
        if (chosen_interface != 0 && interfaces[i] == chosen_interface) select = static_cast<int>(i);
    if (interfaces == shown_interfaces_ && adapter_combo_->count() == lines.size()) {
        // The same adapters: only a line whose address changed is written.
        for (int i = 0; i < count; ++i)
            if (adapter_combo_->itemText(i) != lines[i]) adapter_combo_->setItemText(i, lines[i]);
    } else {
        adapter_combo_->clear();
        adapter_combo_->addItems(lines);
    }
    shown_interfaces_ = std::move(interfaces);
    if (adapter_combo_->currentIndex() != select) adapter_combo_->setCurrentIndex(select);
}

hostnet::FirewallRuleOutcome CVarnelDlg::EnsureFirewallRule(platform::StopToken stop,
                                                            const std::string& interface_name) {
    if (!firewall_made_) {
        firewall_made_ = true;
        if (env_.firewall) firewall_ = env_.firewall();
    }
    if (firewall_) firewall_->SetStopToken(stop);
    return hostnet::EnsureFirewallRule(firewall_.get(), interface_name);
}

bool CVarnelDlg::AddSecondaryAddress(platform::StopToken stop, int adapter_index, platform::Ipv4 candidate) {
    const Language l = language_index_;
    const int error = hostnet::AddSecondaryAddress(hostnet::ProcessAdapterTable(), adapter_index, candidate, stop);
    if (error != 0) {
        std::cerr << "add " << platform::FormatIpv4(candidate) << "/24: " << platform::ErrorNumberText(error)
                  << std::endl;
        // The network helper's problem in words where it is one.
        const char* words = net_helper_texts::ProblemText(l, error);
        platform::ShowMessageBoxFromWorker(
            stop,
            {words ? words : main_texts::AddFailedText(l), main_texts::AddFailedCaption(l), platform::BoxButtons::Ok,
             platform::BoxIcon::Error, 0},
            this);
        return false;
    }
    // The box tells the user that the window follows by itself: the opening
    // goes on without waiting for its OK.
    platform::RunOnUiThread(stop, [this, l] {
        platform::OpenMessageBox({main_texts::SecondaryAddressText(l), main_texts::SecondaryAddressCaption(l),
                                  platform::BoxButtons::Ok, platform::BoxIcon::None, 0},
                                 this);
    });
    return true;
}

bool CVarnelDlg::CheckArpTable(platform::StopToken stop, int adapter_index, platform::Ipv4 source,
                               platform::Ipv4 target) {
    const Language l = language_index_;
    const ConnectionInfo info = ProcessConnectionInfo().Get();
    hostnet::ArpTableCheckRequest request;
    if (auto record = hostnet::ProcessAdapterTable().Record(adapter_index)) {
        request.interface_index = record->interface_index;
    }
    request.source = source;
    request.target = target;
    request.device_ip = info.device_ip;
    request.device_mac = info.mac;
    request.probe_timeout = env_.timings.arp_check_wait;
    switch (hostnet::CheckArpTable(request, env_.arp_probe, env_.neighbours, stop)) {
        case hostnet::ArpTableVerdict::kPass:
            return true;
        case hostnet::ArpTableVerdict::kUnreadable:
            platform::ShowMessageBoxFromWorker(stop,
                                               {main_texts::ArpTableFailedText(l), main_texts::DebugFailedCaption(l),
                                                platform::BoxButtons::Ok, platform::BoxIcon::Error, 0},
                                               this);
            return false;
        case hostnet::ArpTableVerdict::kConflict:
            platform::ShowMessageBoxFromWorker(stop,
                                               {main_texts::ArpConflictText(l), main_texts::DebugErrorCaption(l),
                                                platform::BoxButtons::Ok, platform::BoxIcon::Error, 0},
                                               this);
            return false;
    }
    return false;
}

bool CVarnelDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                // Neither key closes the window: Escape does nothing, Enter
                // acts on the control that has the focus.
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept();
                    return false;
                }
                if (key->key() != Qt::Key_Escape) OnEnterKey(widget, key->isAutoRepeat());
                return true;
            }
            // The Menu key and Shift+F10 open the menu of the control that
            // has the focus (platform/qt/popup_menu.h); a control without
            // one hands the request on to the window, whose menu holds About.
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CVarnelDlg::OnEnterKey(QWidget* target, bool repeat) {
    if (repeat) return;
    // On the device list it opens the selected device as a double click
    // does; on a button it presses the button.
    if (target == device_list_ || device_list_->isAncestorOf(target)) {
        OnDeviceListDblClk(GetSelectedDeviceRow());
        return;
    }
    auto* button = qobject_cast<QPushButton*>(target);
    if (button && button->isEnabled() && button->isVisible()) button->click();
}

void CVarnelDlg::closeEvent(QCloseEvent* event) {
    OnCancel();
    event->accept();
}

void CVarnelDlg::reject() { OnCancel(); }

void CVarnelDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The window manager's system menu cannot take our item: the About command
    // sits in the window's context menu instead.
    auto* menu = new QMenu(this);
    // "(&A)" in this item is its shortcut key, shown underlined as on the
    // system menu, not an ampersand of the text.
    QAction* about = menu->addAction(U(main_texts::kAboutMenuItem));
    platform::OpenPopupMenu(menu, event->globalPos(), [this, about](QAction* chosen) {
        if (chosen == about) OnSysCommand(kAboutCommand);
    });
}

void CVarnelDlg::NetworkInitThread(platform::StopToken stop, CVarnelDlg* dlg) {
    models::GetAllModelNames();
    // Sockets need no start-up here. The watch is made before the first
    // reading, so that no change after it goes unheard.
    platform::LinkWatch watch;
    if (watch.Error() != 0)
        std::cerr << "adapter changes: " << platform::ErrorNumberText(watch.Error()) << ", read every 2 s instead"
                  << std::endl;
    dlg->EnumerateAdapters(stop, true);
    platform::RunOnUiThread(stop, [dlg] {
        dlg->SetupDeviceListColumns();
        dlg->SetDefaultNetworkTexts();
    });
    // From then on the adapter list follows the system: adapters added and
    // removed, links, addresses added, removed or changed (NetworkManager,
    // DHCP, the user's own commands).
    while (watch.WaitForChange(stop)) dlg->EnumerateAdapters(stop, false);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_varnel_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
