// The main window's part of opening a debug window: the checks on the user-
// interface thread before the opening's worker starts, and the window it
// creates at the end.

#include "app/main_window_texts.h"
#include "discovery/opening_texts.h"
#include "app/varnel_dlg.h"
#include "app/window_opening.h"
#include "device/frame/debug_window_frame.h"
#include "device/windows/window_registry.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "discovery/device_table.h"
#include "discovery/model_names.h"
#include "discovery/net_helper_texts.h"
#include "platform/qt/message_box.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <iostream>
#include <optional>

namespace {

// The window-place table of the device's family, in the order the families
// are tested; -1 when the family has no debug window.
int FamilyTable(const std::string& device_type, int& sub_model) {
    sub_model = 0;
    if (models::IsMixedIoModel(device_type)) return CVarnelDlg::kMixedIoWindows;
    if (models::IsDigitalIoModel(device_type)) return CVarnelDlg::kDigitalIoWindows;
    if (models::IsEncoderModel(device_type)) return CVarnelDlg::kEncoderWindows;
    sub_model = models::GetMotorDriverSubModel(device_type);
    if (sub_model >= 1 && sub_model <= 3) return CVarnelDlg::kMotorDriverWindows;
    return -1;
}

device::WindowFamily FamilyOf(int table) {
    switch (table) {
        case CVarnelDlg::kMixedIoWindows:
            return device::WindowFamily::MixedIo;
        case CVarnelDlg::kEncoderWindows:
            return device::WindowFamily::Encoder;
        case CVarnelDlg::kMotorDriverWindows:
            return device::WindowFamily::MotorDriver;
        default:
            return device::WindowFamily::DigitalIo16;
    }
}

}  // namespace

void CVarnelDlg::OnDebugDeviceClicked() { OpenDebugWindow(); }

void CVarnelDlg::OnDeviceListDblClk(int row) {
    // The opening takes the row that is current now, whatever the command
    // thread has last made of the button.
    if (row != -1) OpenDebugWindow();
}

bool CVarnelDlg::OpeningBusy() const { return opening_ && opening_->Busy(); }

void CVarnelDlg::OpenDebugWindow() {
    if (closing_ || OpeningBusy()) return;
    const Language l = language_index_;

    // The device of the row that is current while this click is handled.
    const int row = GetSelectedDeviceRow();
    if (row < 0 || row >= ssdp::DeviceTable::kSlotCount) return;
    const ssdp::DeviceSlot slot = ssdp::ProcessDeviceTable().Slot(row);
    if (slot.IsFree() ||
        !models::IsDeviceSupported(ssdp::FieldText(slot.device_type), ssdp::FieldText(slot.firmware_version)))
        return;
    if (const WindowPlace* place = PlaceOf(slot); place && PlaceHoldsOpenWindow(*place)) return;
    ProcessConnectionInfo().Update([&](ConnectionInfo& info) {
        info.TakeDevice(slot);
        info.language_index = l;
    });
    opening::WindowOpening::Request request;
    request.info = ProcessConnectionInfo().Get();

    // An adapter that exists and has an IPv4 address.
    const int adapter = adapter_combo_->currentIndex();
    SelectedAdapterIndex() = adapter;
    std::optional<hostnet::AdapterRecord> record;
    if (adapter >= 0 && adapter < adapter_count_) record = hostnet::ProcessAdapterTable().Record(adapter);
    if (!record || record->address_count == 0) {
        platform::OpenMessageBox({opening_texts::InvalidAdapterText(l), opening_texts::InvalidAdapterCaption(l),
                                  platform::BoxButtons::Ok, platform::BoxIcon::Warning, 0},
                                 this);
        return;
    }
    request.adapter_index = adapter;
    request.adapter = *record;
    // The window works on the adapter it was opened on, found again by its
    // interface while the adapter list changes.
    request.info.adapter_index = adapter;
    request.info.interface_index = record->interface_index;

    // A device address that no station can have.
    const opening::Ipv4Bytes device = request.info.device_ipv4;
    if (!opening::IsUnicastDeviceAddress(device)) {
        platform::OpenMessageBox({opening_texts::NotUnicastText(l, device[0]), main_texts::ConfigErrorCaption(l),
                                  platform::BoxButtons::Ok, platform::BoxIcon::None, 0},
                                 this);
        return;
    }

    if (!opening::SharesNetwork(*record, device)) {
        const platform::BoxRequest ask{opening_texts::SubnetMismatchText(l), opening_texts::SubnetMismatchCaption(l),
                                       platform::BoxButtons::YesNo, platform::BoxIcon::Warning, 0};
        platform::OpenMessageBox(
            ask, this, [this, l, request = std::move(request)](platform::BoxResult answer) mutable {
                if (answer != platform::BoxResult::Yes) {
                    platform::OpenMessageBox(
                        {opening_texts::AllocationCanceledText(l), opening_texts::AllocationCanceledCaption(l),
                         platform::BoxButtons::Ok, platform::BoxIcon::Information, 0},
                        this);
                    return;
                }
                request.other_network = true;
                StartOpening(std::move(request));
            });
        return;
    }
    StartOpening(std::move(request));
}

void CVarnelDlg::StartOpening(opening::WindowOpening::Request request) {
    if (closing_) return;
    if (!opening_) opening_ = std::make_unique<opening::WindowOpening>(MakeOpeningHost());
    opening_->Start(std::move(request));
}

opening::OpeningHost CVarnelDlg::MakeOpeningHost() {
    opening::OpeningHost host;
    host.arp_probe = env_.arp_probe;
    host.arp_timeout = env_.timings.arp_timeout;
    host.secondary_box_pause = env_.timings.secondary_box_pause;
    host.secondary_settle = env_.timings.secondary_settle;
    host.add_secondary_address = [this](platform::StopToken stop, int adapter_index, platform::Ipv4 candidate) {
        return AddSecondaryAddress(stop, adapter_index, candidate);
    };
    host.check_arp_table = [this](platform::StopToken stop, int adapter_index, platform::Ipv4 source,
                                  platform::Ipv4 target) { return CheckArpTable(stop, adapter_index, source, target); };
    host.create_window = [this](const ConnectionInfo& info) { CreateDebugWindow(info); };
    host.box_owner = this;
    return host;
}

QWidget* CVarnelDlg::CreateDebugWindow(ConnectionInfo info) {
    if (closing_) return nullptr;
    int sub_model = 0;
    const int table = FamilyTable(info.device_type, sub_model);
    if (table < 0) return nullptr;
    const device::WindowClassEntry* entry = device::FindWindowClass(FamilyOf(table));
    if (entry == nullptr) return nullptr;  // no window class for this family yet

    for (WindowPlace& place : window_places_[static_cast<size_t>(table)]) {
        if (PlaceHoldsOpenWindow(place)) continue;
        if (table == kMotorDriverWindows) info.motor_sub_model = static_cast<std::uint8_t>(sub_model);
        // The object of a closed window goes before its place is reused.
        delete place.window.data();
        place.window = nullptr;

        device::DebugWindowFrame* window = entry->make(info);
        place.window = window;
        place.mac = info.mac;
        window->Create();
        window->setWindowTitle(QString::fromStdString(info.device_type) +
                               QString::fromUtf8(opening_texts::DebugWindowSuffix(language_index_)));
        window->show();
        window->SetAdapterTable(&hostnet::ProcessAdapterTable());
        // A reconnect first adds again the addresses this program added to
        // the window's adapter that went since.
        window->SetAddressRestorer([l = language_index_.load()](platform::StopToken stop, int interface_index) {
            int error = 0;
            hostnet::RestoreAddedAddresses(hostnet::ProcessAdapterTable(), interface_index, stop, &error);
            if (error == 0) return;
            const char* words = net_helper_texts::ProblemText(l, error);
            std::cerr << "add the address again: " << (words ? std::string(words) : platform::ErrorNumberText(error))
                      << std::endl;
        });
        if (modbus_base* link = window->Link()) {
            link->SetAddressTexts(info.mac, info.device_ip);
            link->SetDeviceTypeText(info.device_type);
        }
        window->StartSession();
        debug_button_->setEnabled(false);
        return window;
    }
    return nullptr;  // every place holds an open window
}
