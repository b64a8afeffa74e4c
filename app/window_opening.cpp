#include "app/window_opening.h"

#include "app/main_texts.h"
#include "app/opening_texts.h"
#include "app/varnel_dlg.h"
#include "device/frame/debug_window_frame.h"
#include "device/windows/window_registry.h"
#include "discovery/device_table.h"
#include "discovery/model_names.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_call.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <cerrno>
#include <cstring>
#include <optional>

namespace opening {

Ipv4Bytes Bytes(platform::Ipv4 address) {
    Ipv4Bytes bytes{};
    std::memcpy(bytes.data(), &address, bytes.size());
    return bytes;
}

bool IsUnicastDeviceAddress(const Ipv4Bytes& device) {
    const std::uint8_t first = device[0];
    return first != 0 && first != 127 && first != 255 && (first & 0xF0) != 0xE0;
}

bool SharesNetwork(const hostnet::AdapterRecord& adapter, const Ipv4Bytes& device) {
    for (int i = 0; i < adapter.address_count && i < hostnet::kMaxAdapterAddresses; ++i) {
        const Ipv4Bytes own = Bytes(adapter.addresses[static_cast<size_t>(i)]);
        if (own[0] == device[0] && own[1] == device[1] && own[2] == device[2]) return true;
    }
    return false;
}

FreeHost FindFreeHost(const Ipv4Bytes& device, std::uint8_t own_host, const ProbeTarget& probe,
                      platform::StopToken stop) {
    auto ask = [&](int host) {
        FreeHost result;
        result.candidate = platform::MakeIpv4(device[0], device[1], device[2], static_cast<std::uint8_t>(host));
        result.code = stop.stop_requested() ? ECANCELED : probe(result.candidate, stop);
        return result;
    };
    // Host numbers 0 and 255 are the network's and the broadcast address.
    if (own_host != 0 && own_host != 255) {
        const FreeHost own = ask(own_host);
        if (own.code != platform::kArpAnswered) return own;
    }
    for (int host = kFirstFreeHost; host <= kLastFreeHost; ++host) {
        const FreeHost next = ask(host);
        // Free, or an error: either ends the search at once.
        if (next.code != platform::kArpAnswered) return next;
    }
    return {};
}

bool WindowOpening::Start(Request request) {
    if (busy_.exchange(true)) return false;
    worker_.Stop();  // the previous opening has ended; its thread is joined
    worker_.Start([this, request = std::move(request)](platform::StopToken stop) {
        Run(request, stop);
        busy_ = false;
    });
    return true;
}

void WindowOpening::Run(const Request& request, platform::StopToken stop) {
    if (request.other_network && !MakeReachable(request, stop)) return;
    if (stop.stop_requested()) return;
    const std::optional<platform::Ipv4> source = request.adapter.LastAddress();
    const platform::Ipv4 target = platform::MakeIpv4(request.info.device_ipv4[0], request.info.device_ipv4[1],
                                                     request.info.device_ipv4[2], request.info.device_ipv4[3]);
    if (!dlg_.CheckArpTable(stop, request.adapter_index, source.value_or(0), target)) return;
    CVarnelDlg* dlg = &dlg_;
    platform::RunOnUiThread(stop, [dlg, info = request.info] { dlg->CreateDebugWindow(info); });
}

bool WindowOpening::MakeReachable(const Request& request, platform::StopToken stop) {
    const int l = request.info.language_index;
    const std::optional<platform::Ipv4> source = request.adapter.LastAddress();
    if (!source) return false;
    const std::uint8_t own_host = Bytes(*source)[3];
    const hostnet::ArpProbe& arp = dlg_.env_.arp_probe;
    const auto timeout = dlg_.env_.timings.arp_timeout;
    const int interface_index = request.adapter.interface_index;
    auto probe = [&](platform::Ipv4 target, platform::StopToken token) {
        platform::ArpProbeRequest r;
        r.interface_index = interface_index;
        r.source = *source;
        r.target = target;
        r.timeout = timeout;
        return arp(r, token).code;
    };
    const FreeHost found = FindFreeHost(request.info.device_ipv4, own_host, probe, stop);
    if (stop.stop_requested()) return false;
    if (found.code == platform::kArpNoAnswer) {
        // Adding is confirmed by the kernel; the pauses around the box stay,
        // so that the adapter has settled when the window connects.
        if (!platform::SleepFor(stop, dlg_.env_.timings.secondary_box_pause)) return false;
        if (!dlg_.AddSecondaryAddress(stop, request.adapter_index, found.candidate)) return false;
        return platform::SleepFor(stop, dlg_.env_.timings.secondary_settle);
    }
    if (found.code == platform::kArpAnswered) {
        platform::ShowMessageBoxFromWorker(stop, {main_texts::AddFailedText(l), main_texts::AddFailedCaption(l),
                                                  platform::BoxButtons::Ok, platform::BoxIcon::Error, 0});
        return false;
    }
    platform::ShowMessageBoxFromWorker(
        stop, {main_texts::FillNumbers(main_texts::SendArpFailedPattern(l), {found.code}),
               main_texts::ConfigErrorCaption(l), platform::BoxButtons::Ok, platform::BoxIcon::None, 0});
    return false;
}

}  // namespace opening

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
    const int l = language_index_;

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
        platform::ShowMessageBox({opening_texts::InvalidAdapterText(l), opening_texts::InvalidAdapterCaption(l),
                                  platform::BoxButtons::Ok, platform::BoxIcon::Warning, 0},
                                 this);
        return;
    }
    request.adapter_index = adapter;
    request.adapter = *record;

    // A device address that no station can have.
    const opening::Ipv4Bytes device = request.info.device_ipv4;
    if (!opening::IsUnicastDeviceAddress(device)) {
        platform::ShowMessageBox({opening_texts::NotUnicastText(l, device[0]), main_texts::ConfigErrorCaption(l),
                                  platform::BoxButtons::Ok, platform::BoxIcon::None, 0},
                                 this);
        return;
    }

    if (!opening::SharesNetwork(*record, device)) {
        const platform::BoxRequest ask{opening_texts::SubnetMismatchText(l), opening_texts::SubnetMismatchCaption(l),
                                       platform::BoxButtons::YesNo, platform::BoxIcon::Warning, 0};
        if (platform::ShowMessageBox(ask, this) != platform::BoxResult::Yes) {
            platform::ShowMessageBox(
                {opening_texts::AllocationCanceledText(l), opening_texts::AllocationCanceledCaption(l),
                 platform::BoxButtons::Ok, platform::BoxIcon::Information, 0},
                this);
            return;
        }
        request.other_network = true;
    }
    if (closing_) return;
    if (!opening_) opening_ = std::make_unique<opening::WindowOpening>(*this);
    opening_->Start(std::move(request));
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
        window->Create(this);
        window->setWindowTitle(QString::fromStdString(info.device_type) +
                               QString::fromUtf8(opening_texts::DebugWindowSuffix(language_index_)));
        window->show();
        window->SetAdapterTable(&hostnet::ProcessAdapterTable());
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
