#include "device/windows/motor/vor_series_dialog.h"

#include "device/frame/scroll_box.h"
#include "device/link/device_registers.h"
#include "device/pages/tab_sub_dialog_vor_message.h"
#include "device/windows/motor/motor_panel.h"
#include "device/profile/motor_port.h"
#include "device/windows/motor/motor_registers.h"
#include "device/windows/motor/motor_status_view.h"
#include "device/windows/motor/motor_texts.h"
#include "device/windows/page_set.h"
#include "platform/qt/message_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

using device::motor::HoldingBlock;
using device::motor::MotorStatus;
using device::motor::Text;

namespace {

device::FramePages MotorPages() {
    device::FramePages pages;
    pages.param = device::MakeParamPage();
    pages.firmware = device::MakeFirmwarePage();
    pages.administrator = device::MakeAdministratorPage();
    pages.recording = device::MakeRecordingPage();
    pages.process_data = device::MakeMotorProcessDataPage();
    return pages;
}

}  // namespace

device::WindowProfile VOR_SERIES_DIALOG::ProfileFor(const ConnectionInfo& info) {
    using device::BlockRead;
    using A = BlockRead::Area;
    const int table_type = device::motor::TableTypeForSubModel(info.motor_sub_model);
    device::WindowProfile p =
        device::WindowProfile::MotorDriver(table_type, device::motor::PortForFirmware(info.firmware_version));
    const Language language = info.language_index;
    p.info_labels = {device::motor::TextOf(Text::MacLabel, language), device::motor::TextOf(Text::IpLabel, language),
                     device::motor::TextOf(Text::ConnectionLabel, language),
                     device::motor::TextOf(Text::TemperatureLabel, language),
                     device::motor::TextOf(Text::PowerOnsLabel, language)};
    // Without a table type neither the parameter nor the recording page is
    // given one.
    p.apply_param_and_recording_texts = table_type != 0;

    // The parameter page works on holding registers 10 to 249 (types 4 and
    // 5) or 100 to 449 (type 6): the blocks covering them are written back
    // by its upload, so the connection needs them read.
    auto param_block = [table_type](int first, int last) {
        if (table_type == 4 || table_type == 5) return first <= 249 && last >= 10;
        if (table_type == 6) return first <= 449 && last >= 100;
        return false;
    };
    p.full_read = {{A::InputRegisters, 0, 18, false},
                   {A::InputRegisters, device::registers::kStatusFirst, device::registers::kStatusCount, false},
                   {A::HoldingRegisters, device::motor::kBlockFirst, device::motor::kBlockCount, true}};
    for (int first = 10; first < 510; first += 100) {
        p.full_read.push_back({A::HoldingRegisters, first, 100, param_block(first, first + 99)});
    }
    p.full_read.push_back({A::HoldingRegisters, 510, 2, false});
    return p;
}

VOR_SERIES_DIALOG::VOR_SERIES_DIALOG(const ConnectionInfo& info, QWidget* parent)
    : VOR_SERIES_DIALOG(info, MotorPages(), parent) {}

VOR_SERIES_DIALOG::VOR_SERIES_DIALOG(const ConnectionInfo& info, device::FramePages pages, QWidget* parent)
    : DebugWindowFrame(info, ProfileFor(info), std::move(pages), parent) {}

VOR_SERIES_DIALOG::~VOR_SERIES_DIALOG() { Teardown(); }

void VOR_SERIES_DIALOG::BuildModelControls() {
    const Language language = LanguageIndex();
    QWidget* area = ModelArea();
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    // The commands and the status keep their layout on the left; they
    // scroll when the window is lower than they are.
    auto* column = new QWidget;
    auto* left = new QVBoxLayout(column);
    left->setContentsMargins(0, 0, 0, 0);
    panel_ = new device::motor::MotorPanel(exchange_, language, column);
    status_view_ = new device::motor::MotorStatusView(language, column);
    left->addWidget(panel_);
    left->addWidget(status_view_);
    // The DC bus voltage and the driver's temperature end the status line
    // along the window's bottom.
    AddToStatusLine(status_view_->DcBusCaption(), status_view_->DcBusStatic());
    AddToStatusLine(status_view_->DriverTemperatureCaption(), status_view_->DriverTemperatureStatic());
    left->addStretch(1);
    row->addWidget(new device::ScrollBox(column, Qt::Vertical, area));
    // The tab control fills the right side.
    if (QBoxLayout* root = RootLayout()) root->setStretchFactor(area, 1);
    row->addWidget(Tabs(), 1);

    // The process-data page takes the language from the window's record.
    if (auto* page = dynamic_cast<TAB_SUB_DIALOG_VOR_MESSAGE*>(ProcessDataPage())) page->SetConnectionInfo(&Info());

    if (TableType() == 0) {
        platform::OpenMessageBox({device::motor::kUndefinedModel, "", platform::BoxButtons::Ok}, this);
    }
}

HoldingBlock VOR_SERIES_DIALOG::ImageBlock() const {
    HoldingBlock block;
    LinkRef().CopyRegisters(modbus_base::HoldingEntry(device::motor::kBlockFirst), block.regs);
    return block;
}

MotorStatus VOR_SERIES_DIALOG::StoreSnapshot() {
    std::array<std::uint16_t, modbus_base::kInputRegisterCount> image{};
    LinkRef().CopyRegisters(0, image);
    const MotorStatus status = device::motor::DecodeStatus(image);
    std::lock_guard lock(snapshot_mutex_);
    snapshot_ = status;
    return status;
}

MotorStatus VOR_SERIES_DIALOG::Snapshot() const {
    std::lock_guard lock(snapshot_mutex_);
    return snapshot_;
}

int VOR_SERIES_DIALOG::PollCycle(platform::StopToken stop) {
    modbus_base& link = LinkRef();
    ReadStatusBlock();
    const int block_entry = modbus_base::HoldingEntry(device::motor::kBlockFirst);
    if (IsCommandAllowed()) {
        HoldingBlock block = ImageBlock();
        exchange_.PrepareWrite(block);
        link.StoreRegisters(block_entry, block.regs);
        // Written in every cycle, changed or not; a failed write is repeated
        // by the next cycle.
        link.WriteRegisters(device::motor::kBlockFirst, device::motor::kBlockCount, block_entry);
    } else if (link.ReadRegisters(device::motor::kBlockFirst, device::motor::kBlockCount, block_entry) != -1) {
        exchange_.ReadBack(ImageBlock());
    }
    if (link.ReadInputRegisters(0, device::motor::kProcessInputCount, modbus_base::InputEntry(0)) == -1) return -1;
    StoreSnapshot();
    // A failed telegram read of the recording page fails the cycle.
    return PollPages(stop);
}

void VOR_SERIES_DIALOG::SeedFromFullRead(platform::StopToken) {
    // Everything the window writes starts as the device holds it.
    exchange_.Seed(ImageBlock());
}

void VOR_SERIES_DIALOG::RefreshAllFromRegisters(platform::StopToken stop) {
    const MotorStatus status = StoreSnapshot();
    Temperature().Store(status.device_temperature);
    PowerOnCount().Store(status.power_on_count);
    RunOnUi(stop, [this, status] {
        panel_->RefreshFromDevice();
        status_view_->ShowConnected(status);
        Temperature().ShowNow();
        PowerOnCount().ShowNow();
    });
}

void VOR_SERIES_DIALOG::DisableCommandControls(platform::StopToken stop) {
    // Held buttons let go at once, whether or not the step reaches the screen.
    exchange_.ReleaseHeld();
    RunOnUi(stop, [this] { panel_->DisableCommandControls(); });
}

void VOR_SERIES_DIALOG::OnDisconnectedWindow(platform::StopToken stop) { DisableCommandControls(stop); }

void VOR_SERIES_DIALOG::OnTimer1() {
    const MotorStatus status = Snapshot();
    Temperature().Store(status.device_temperature);
    PowerOnCount().Store(status.power_on_count);
    Temperature().Refresh();
    PowerOnCount().Refresh();
    status_view_->Tick(status);
    const bool allowed = static_cast<std::int16_t>(status.control_source) == 0;
    panel_->TimerStep(State() == LinkState::Poll, allowed);
}

void VOR_SERIES_DIALOG::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) exchange_.ReleaseHeld();
    DebugWindowFrame::changeEvent(event);
}

void VOR_SERIES_DIALOG::hideEvent(QHideEvent* event) {
    exchange_.ReleaseHeld();
    DebugWindowFrame::hideEvent(event);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_vor_series_dialog.cpp"  // NOLINT(bugprone-suspicious-include)
