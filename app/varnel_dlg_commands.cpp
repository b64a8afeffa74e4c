// The main window's command thread: it serves the command state that the
// buttons set (search, LED blink, apply or reset a device's network
// settings), keeps a set LED box blinking, and follows the selection in the
// device list.

#include "discovery/apply_check.h"
#include "app/command_state.h"
#include "app/ip_address_edit.h"
#include "app/main_window_texts.h"
#include "app/varnel_dlg.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "discovery/device_key.h"
#include "discovery/model_names.h"
#include "discovery/net_helper_texts.h"
#include "discovery/search_diagnosis.h"
#include "discovery/search_texts.h"
#include "platform/qt/message_box.h"
#include "platform/qt/spoken_text.h"
#include "platform/qt/ui_call.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <exception>
#include <iostream>
#include <utility>

namespace {

constexpr int kNoRow = 199;

using Clock = std::chrono::steady_clock;

// The window-place table of a device type's family; -1 for the families
// that have no debug window.
int WindowClassOf(std::string_view device_type) {
    if (models::IsEncoderModel(device_type)) return CVarnelDlg::kEncoderWindows;
    if (models::IsMixedIoModel(device_type)) return CVarnelDlg::kMixedIoWindows;
    if (models::IsDigitalIoModel(device_type)) return CVarnelDlg::kDigitalIoWindows;
    if (models::GetMotorDriverSubModel(device_type) != 0) return CVarnelDlg::kMotorDriverWindows;
    return -1;
}

bool IsSupported(const ssdp::DeviceSlot& slot) {
    return models::IsDeviceSupported(ssdp::FieldText(slot.device_type), ssdp::FieldText(slot.firmware_version));
}

}  // namespace

void CommandWorkerThread(platform::StopToken stop, CVarnelDlg* dlg) { dlg->CommandLoop(std::move(stop)); }

void CVarnelDlg::CommandLoop(platform::StopToken stop) {
    CommandStateCell& commands = CommandState();
    int last_row = kNoRow;
    BlinkTimer blink;
    while (!stop.stop_requested()) {
        const int state = commands.Load();
        switch (state) {
            case CommandStateCell::kIdle:
                if (controls_owed_) RestoreControlsWhenIdle(stop);
                IdlePass(stop, last_row, blink);
                // A handler's request ends the rest at once.
                commands.WaitWhile(stop, CommandStateCell::kIdle, env_.timings.idle_pass);
                break;
            case CommandStateCell::kSearch:
                ServeSearch(stop);
                break;
            case CommandStateCell::kBlink:
                ServeBlink(stop);
                break;
            case CommandStateCell::kApply:
            case CommandStateCell::kReset:
                ServeSetting(stop, state);
                break;
            default:
                // Busy (a handler is filling the arguments) or a value that
                // means nothing: wait for the next change.
                commands.WaitWhile(stop, state);
                break;
        }
    }
}

void CVarnelDlg::IdlePass(platform::StopToken stop, int& last_row, BlinkTimer& blink) {
    struct View {
        bool led_checked = false;
        int row = -1;
    };
    const auto view = platform::CallOnUiThread<View>(stop, [this] {
        return View{led_check_->isChecked(), GetSelectedDeviceRow()};
    });
    if (!view) return;

    // A set LED box blinks the selected device about every blink interval.
    const auto now = Clock::now();
    if (blink.pending && now - blink.last_request > env_.timings.blink_interval) {
        blink.pending = false;
    } else if (!blink.pending && view->led_checked) {
        if (view->row < 0) {
            platform::ShowMessageBoxFromWorker(stop,
                                               {main_texts::kLedNoDeviceText, main_texts::kLedNoDeviceCaption,
                                                platform::BoxButtons::Ok, platform::BoxIcon::None, 0},
                                               this);
            platform::RunOnUiThread(stop, [this] { led_check_->setChecked(false); });
        } else {
            blink.last_request = now;
            blink.pending = CommandState().CompareExchange(CommandStateCell::kIdle, CommandStateCell::kBlink);
        }
    }

    if (auto row = platform::CallOnUiThread<int>(stop, [this, last_row] { return TrackSelection(last_row); })) {
        last_row = *row;
    }
}

int CVarnelDlg::TrackSelection(int last_row) {
    // A handler that has taken the controls for its command keeps them.
    const int state = CommandState().Load();
    if (state != CommandStateCell::kIdle && state != CommandStateCell::kBlink) return last_row;

    const int row = GetSelectedDeviceRow();
    if (row < 0) {
        KeepFocusOnDeviceList(
            {apply_button_, reset_button_, led_check_, ip_edit_, gateway_edit_, mask_edit_, debug_button_});
        apply_button_->setEnabled(false);
        reset_button_->setEnabled(false);
        led_check_->setChecked(false);
        led_check_->setEnabled(false);
        ip_edit_->setEnabled(false);
        gateway_edit_->setEnabled(false);
        mask_edit_->setEnabled(false);
        debug_button_->setEnabled(false);
        return kNoRow;
    }
    if (row >= ssdp::DeviceTable::kSlotCount) return last_row;
    const ssdp::DeviceSlot slot = ssdp::ProcessDeviceTable().Slot(row);
    if (row != last_row) {
        ProcessConnectionInfo().Update([&](ConnectionInfo& info) { info.TakeDevice(slot); });
        ip_edit_->SetAddressText(QString::fromUtf8(ssdp::FieldText(slot.ip)));
        gateway_edit_->SetAddressText(QString::fromUtf8(ssdp::FieldText(slot.gateway)));
        mask_edit_->SetAddressText(QString::fromUtf8(ssdp::FieldText(slot.mask)));
        apply_button_->setEnabled(true);
        reset_button_->setEnabled(true);
        led_check_->setChecked(false);
        led_check_->setEnabled(true);
        ip_edit_->setEnabled(true);
        gateway_edit_->setEnabled(true);
        mask_edit_->setEnabled(true);
        debug_button_->setEnabled(IsSupported(slot));
        return row;
    }

    // The same device: its debug button stays off while its window is open.
    if (const WindowPlace* place = PlaceOf(slot)) {
        debug_button_->setEnabled(!PlaceHoldsOpenWindow(*place) && IsSupported(slot));
    }
    return last_row;
}

const CVarnelDlg::WindowPlace* CVarnelDlg::PlaceOf(const ssdp::DeviceSlot& slot) const {
    const int cls = WindowClassOf(ssdp::FieldText(slot.device_type));
    if (cls < 0) return nullptr;
    for (const WindowPlace& place : window_places_[static_cast<size_t>(cls)]) {
        if (ssdp::SameDeviceMac(place.mac, ssdp::FieldText(slot.mac))) return &place;
    }
    return nullptr;
}

void CVarnelDlg::UpdateDebugButtonForSelection() {
    const int row = GetSelectedDeviceRow();
    if (row < 0 || row >= ssdp::DeviceTable::kSlotCount) return;  // the next idle pass turns it off
    const ssdp::DeviceSlot slot = ssdp::ProcessDeviceTable().Slot(row);
    const WindowPlace* place = PlaceOf(slot);
    debug_button_->setEnabled(IsSupported(slot) && (place == nullptr || !PlaceHoldsOpenWindow(*place)));
}

bool CVarnelDlg::PlaceHoldsOpenWindow(const WindowPlace& place) const {
    return !place.window.isNull() && place.window->isVisible();
}

void CVarnelDlg::ServeSearch(platform::StopToken stop) {
    std::string interface_name;
    {
        std::lock_guard lock(search_interface_mutex_);
        interface_name = search_interface_;
    }
    const hostnet::FirewallRuleOutcome firewall = EnsureFirewallRule(stop, interface_name);
    if (stop.stop_requested()) return;
    const ssdp::ExchangeResult result = RunDiscovery(stop, env_.timings.search_ms, ssdp::DiscoveryCommand::kSearch);
    if (stop.stop_requested()) return;
    // A failed search has said so in a box.
    platform::RunOnUiThread(stop, [this, failed = result.Failed()] {
        FillDeviceList();
        if (!failed) AnnounceCommandEnd(CommandStateCell::kSearch);
    });
    if (!result.Failed()) SayWhyNothingWasHeard(stop, interface_name, firewall);
    FinishCommand(stop, CommandStateCell::kSearch);
}

void CVarnelDlg::SayWhyNothingWasHeard(platform::StopToken stop, const std::string& interface_name,
                                       hostnet::FirewallRuleOutcome firewall) {
    hostnet::SearchFacts facts;
    facts.heard = ssdp::ProcessDeviceTable().UsedCount() > 0;
    if (facts.heard) return;
    facts.adapter = interface_name;
    facts.link = hostnet::ReadLinkCondition(interface_name);
    facts.firewalld = firewall;
    if (env_.firewall_files) facts.files = env_.firewall_files();
    const Language l = language_index_;
    const hostnet::SearchVerdict verdict = hostnet::JudgeSearch(facts, l);
    if (verdict.text.empty() || stop.stop_requested()) return;
    std::cerr << "search: " << verdict.text << std::endl;
    platform::ShowMessageBoxFromWorker(
        stop,
        {verdict.text, verdict.failed ? main_texts::SearchFailedCaption(l) : main_texts::NothingHeardCaption(l),
         platform::BoxButtons::Ok, verdict.failed ? platform::BoxIcon::Warning : platform::BoxIcon::Information, 0},
        this);
}

void CVarnelDlg::ServeBlink(platform::StopToken stop) {
    const auto row = platform::CallOnUiThread<int>(stop, [this] { return GetSelectedDeviceRow(); });
    if (row && *row >= 0 && *row < ssdp::DeviceTable::kSlotCount) {
        const std::string mac(ssdp::FieldText(ssdp::ProcessDeviceTable().Slot(*row).mac));
        ProcessConnectionInfo().Update([&](ConnectionInfo& info) { info.mac = mac; });
        RunDiscovery(stop, env_.timings.blink_ms, ssdp::DiscoveryCommand::kBlink);
    }
    // A request that a handler made meanwhile stays for the next pass.
    CommandState().CompareExchange(CommandStateCell::kBlink, CommandStateCell::kIdle);
}

void CVarnelDlg::ServeSetting(platform::StopToken stop, int state) {
    if (state == CommandStateCell::kApply && !CheckApply(stop)) {
        if (stop.stop_requested()) return;
        CommandState().CompareExchange(CommandStateCell::kApply, CommandStateCell::kIdle);
        platform::RunOnUiThread(stop, [this] {
            if (CommandState().Load() != CommandStateCell::kIdle) return;
            SetCommandControlsEnabled(true);
            UpdateDebugButtonForSelection();
        });
        return;
    }
    if (state == CommandStateCell::kApply) {
        ProcessConnectionInfo().Update(
            [](ConnectionInfo& info) { info.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSetNetwork; });
    }
    const ssdp::ExchangeResult result =
        RunDiscovery(stop, env_.timings.setting_ms,
                     state == CommandStateCell::kApply ? ssdp::DiscoveryCommand::kSetNetwork
                                                       : ssdp::DiscoveryCommand::kResetNetwork);
    if (stop.stop_requested()) return;
    platform::RunOnUiThread(stop, [this, state, failed = result.Failed()] {
        device_list_->setRowCount(0);
        FillDeviceList();
        if (!failed) AnnounceCommandEnd(state);
    });
    FinishCommand(stop, state);
}

bool CVarnelDlg::CheckApply(platform::StopToken stop) {
    const ConnectionInfo info = ProcessConnectionInfo().Get();
    const hostnet::AdapterTable& adapters = hostnet::ProcessAdapterTable();
    const int adapter = SelectedAdapterIndex();
    ApplyCheckInput input;
    input.new_ip = info.USER_ARGUMENT2;
    input.device_ip = info.device_ip;
    input.adapter_addresses = adapters.AllAddresses();
    if (auto record = adapters.Record(adapter)) {
        input.interface_index = record->interface_index;
        input.source = record->LastAddress().value_or(0);
    }
    input.language = language_index_;
    input.probe_timeout = env_.timings.arp_timeout;
    return CheckNewDeviceAddress(
        input, env_.arp_probe,
        [this, stop](const platform::BoxRequest& box) { platform::ShowMessageBoxFromWorker(stop, box, this); }, stop);
}

void CVarnelDlg::TakeCurrentAddress(platform::StopToken stop) {
    int interface_index = 0;
    {
        std::lock_guard lock(search_interface_mutex_);
        interface_index = search_interface_index_;
    }
    if (interface_index <= 0) return;
    int error = 0;
    const std::optional<hostnet::AdapterRecord> record =
        hostnet::RestoreAddedAddresses(hostnet::ProcessAdapterTable(), interface_index, stop, &error);
    if (error != 0) {
        // The network helper's problem in words where it is one.
        const char* words = net_helper_texts::ProblemText(language_index_, error);
        std::cerr << "add the address again: " << (words ? std::string(words) : platform::ErrorNumberText(error))
                  << std::endl;
    }
    // An adapter that went, or has no address any more, leaves the address
    // the search took: the exchange then says that it failed.
    const std::optional<platform::Ipv4> local = record ? record->LastAddress() : std::nullopt;
    if (!local) return;
    LocalSocketAddress() = *local;
    ProcessConnectionInfo().Update([&](ConnectionInfo& info) { info.local_address = platform::FormatIpv4(*local); });
}

ssdp::ExchangeResult CVarnelDlg::RunDiscovery(platform::StopToken stop, int timeout_ms, const char* command) {
    // The address may have gone or changed since the search took it.
    TakeCurrentAddress(stop);
    if (stop.stop_requested()) return {};
    const ConnectionInfo info = ProcessConnectionInfo().Get();
    const ssdp::ExchangeSettings settings =
        ssdp::CommandExchange(LocalSocketAddress(), info.Arguments(), command, timeout_ms, stop);
    ssdp::ExchangeResult result;
    try {
        result = env_.run_exchange(settings, ssdp::ProcessDeviceTable(), [](const auto& event) {
            std::cout << "Received ServiceUpdateEvent:\n" << event << "\n\n" << ssdp::kConsolePrompt << std::flush;
        });
    } catch (const std::exception& e) {
        result.result = 0;
        result.errors = e.what();
    }
    if (!result.errors.empty()) std::cerr << "discovery: " << result.errors << std::endl;
    if (stop.stop_requested()) return result;
    // A blink waits for one pass only and reports nothing.
    if (result.Failed() && settings.arguments.Command() != 2) {
        const Language l = language_index_;
        // A send the system refused is named by its cause.
        std::string text = main_texts::SearchFailedText(l);
        if (result.send_error != 0) {
            hostnet::SearchFacts facts;
            facts.adapter = hostnet::ProcessAdapterTable()
                                .Record(SelectedAdapterIndex())
                                .value_or(hostnet::AdapterRecord{})
                                .friendly_name;
            facts.send_error = result.send_error;
            text = hostnet::JudgeSearch(facts, l).text;
        }
        platform::ShowMessageBoxFromWorker(
            stop, {text, main_texts::SearchFailedCaption(l), platform::BoxButtons::Ok, platform::BoxIcon::Warning, 0},
            this);
    }
    return result;
}

void CVarnelDlg::FinishCommand(platform::StopToken stop, int served) {
    CommandState().CompareExchange(served, CommandStateCell::kIdle);
    controls_owed_ = true;
    RestoreControlsWhenIdle(stop);
}

void CVarnelDlg::RestoreControlsWhenIdle(platform::StopToken stop) {
    // Checked on the user-interface thread, where the handlers run: while a
    // handler's request waits, its own service gives the controls back.
    const auto restored = platform::CallOnUiThread<bool>(stop, [this] {
        if (CommandState().Load() != CommandStateCell::kIdle) return false;
        SetSearchControlsEnabled(true);
        // Spoken after the controls' return, whose events a screen reader
        // hears first.
        platform::Announce(this, std::exchange(owed_announcement_, QString()));
        return true;
    });
    controls_owed_ = !restored.value_or(false);
}

void CVarnelDlg::KeepFocusOnDeviceList(std::initializer_list<const QWidget*> going_off) {
    // A disabled control hands the focus to the next one in the tab order,
    // which may be the language combo, where an arrow key would switch the
    // language. The device list takes it instead, but only from a control
    // that goes off: a control the user moved to keeps it.
    QWidget* const focus = focusWidget();
    if (focus == nullptr || focus == device_list_ || device_list_->isAncestorOf(focus)) return;
    for (const QWidget* control : going_off) {
        if (focus == control || control->isAncestorOf(focus)) {
            device_list_->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void CVarnelDlg::SetSearchControlsEnabled(bool enabled) {
    if (!enabled) KeepFocusOnDeviceList({ip_edit_, gateway_edit_, mask_edit_});
    SetCommandControlsEnabled(enabled);
    ip_edit_->setEnabled(enabled);
    gateway_edit_->setEnabled(enabled);
    mask_edit_->setEnabled(enabled);
}

void CVarnelDlg::SetCommandControlsEnabled(bool enabled) {
    if (!enabled) KeepFocusOnDeviceList({search_button_, apply_button_, reset_button_, led_check_, debug_button_});
    search_button_->setEnabled(enabled);
    apply_button_->setEnabled(enabled);
    reset_button_->setEnabled(enabled);
    led_check_->setEnabled(enabled);
    debug_button_->setEnabled(enabled);
}
