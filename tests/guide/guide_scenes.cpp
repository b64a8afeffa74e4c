// Makes the user guide's pictures: the real main window and debug windows,
// in one language per run, against the fake devices in network namespaces of
// their own, on the X screen that scripts/guide-pictures.sh starts (Xvfb
// with openbox). Each scene drives the windows into the state that the guide
// shows and saves the window with its frame as a PNG file.
//
//   rigset_guide_scenes --language en|zh --out DIR
//
// The devices, their addresses and values are fixed, so that a second run
// makes the same pictures. Needs root (the namespaces).

#include "app/command_state.h"
#include "app/ip_address_edit.h"
#include "app/varnel_app.h"
#include "app/varnel_dlg.h"
#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "device/frame/debug_window_frame.h"
#include "device/pages/tab_sub_dialog_tftpclient.h"
#include "discovery/connection_info.h"
#include "discovery/device_table.h"
#include "params/transfer/param_registers.h"
#include "params/page/tab_sub_dialog_param.h"
#include "platform/arp_probe.h"
#include "platform/qt/file_dialog.h"
#include "platform/net_namespace.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/fakes/netns/netns_fixture.h"
#include "tests/fakes/tftp/tftpd_process.h"
#include "tests/guide/scene_capture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using fakes::FakeModel;

constexpr int kModbusPort = 50002;

// One device of the scenes: found by the search, and (with a model) a
// Modbus device behind it.
struct SceneDevice {
    const char* mac;
    const char* ip;
    const char* type;
    const char* station;
    std::optional<FakeModel> model;
    int table_type;
};

// The devices that every search finds. 192.168.100.20 sits in another
// network than the adapter's 192.0.2.1/24, a private one, in which the
// network helper adds an address without the administrator's leave.
const std::vector<SceneDevice>& Devices() {
    static const std::vector<SceneDevice> devices = {
        {"02:4e:4b:00:10:11", "192.0.2.11", "TALOS_GRA_ONE", "Station11", FakeModel::Io16, 1},
        {"02:4e:4b:00:10:12", "192.0.2.12", "TALOS_MIV_ONE", "Station12", FakeModel::MixedIo, 2},
        {"02:4e:4b:00:10:13", "192.0.2.13", "PELIK_RUNAR", "Station13", FakeModel::Encoder, 3},
        {"02:4e:4b:00:10:14", "192.0.2.14", "VOR_K", "Station14", FakeModel::MotorDriver, 4},
        {"02:4e:4b:00:10:20", "192.168.100.20", "TALOS_GRA_ONE", "Station20", std::nullopt, 0},
    };
    return devices;
}

// The address that another station already uses, for the conflict scene.
constexpr const char* kTakenAddress = "192.0.2.50";

// A smooth recording: each trace a sine of its own period and height, each
// about three of its chart divisions high.
std::int32_t SineSample(int trace, std::uint32_t sample) {
    const double period = 800.0 + 500.0 * trace;
    const double height = trace == 0 ? 110000.0 : 180000.0;
    return static_cast<std::int32_t>(std::lround(height * std::sin(2.0 * M_PI * sample / period)));
}

class Scenes {
public:
    Scenes(Language language, QString out) : language_(language), out_(std::move(out)) {}

    bool SetUp();
    // Runs every scene; the number of scenes that failed.
    int RunAll();
    void TearDown();

private:
    bool Save(QWidget* window, const char* name, bool keep_pointer = false);
    bool Fail(const char* scene, const char* what);
    MainWindowEnvironment Environment(bool elevated);
    bool OpenMainWindow();
    bool Search();
    bool Select(const char* mac);
    // Types `ip` for the device, applies it and answers Yes; true once the
    // list shows the device at its new address, with no row selected and the
    // address fields greyed, as the refilled list leaves the window.
    bool Apply(const char* mac, const char* ip);
    device::DebugWindowFrame* OpenWindow(const SceneDevice& device);
    void CloseWindow(device::DebugWindowFrame* window);
    fakes::FakeModbusDevice* ModbusOf(const SceneDevice& device);

    bool FeatureLimited();
    bool DeviceList();
    bool SetAddress();
    bool AddressConflict();
    bool OtherNetwork();
    bool ModelWindows();
    bool Parameters();
    bool Recording();
    bool Firmware();
    bool NoDevice();

    Language language_;
    QString out_;
    std::filesystem::path work_;
    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<fake_discovery::FakeDiscoveryResponder> responder_;
    std::map<std::string, std::unique_ptr<fakes::FakeModbusDevice>> modbus_;
    std::optional<platform::NetNamespace::Scope> in_host_;
    std::unique_ptr<CVarnelDlg> dlg_;
    int failures_ = 0;
};

bool Scenes::Fail(const char* scene, const char* what) {
    std::cerr << "guide scene " << scene << ": " << what << std::endl;
    ++failures_;
    return false;
}

bool Scenes::Save(QWidget* window, const char* name, bool keep_pointer) {
    const QString path = out_ + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!guide::CaptureWindow(window, path, keep_pointer)) return Fail(name, "cannot capture the window");
    std::cerr << path.toStdString() << std::endl;
    return true;
}

bool Scenes::SetUp() {
    char pattern[] = "/tmp/rigset-guide-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return false;
    work_ = pattern;
    // The firmware page's files and the language file go to folders of the run.
    ::setenv("XDG_STATE_HOME", (work_ / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (work_ / "config").c_str(), 1);
    std::string error;
    net_ = netns_fixture::VethPair::Create(&error);
    if (!net_) {
        std::cerr << "cannot make the namespaces: " << error << std::endl;
        return false;
    }
    responder_ = std::make_unique<fake_discovery::FakeDiscoveryResponder>(net_->Devices(), net_->DeviceAddress());
    for (const SceneDevice& d : Devices()) {
        fake_discovery::FakeDevice found;
        found.mac = d.mac;
        found.ip = d.ip;
        found.device_type = d.type;
        found.firmware_version = "1.0.3";
        found.station_name = d.station;
        found.usn = std::string("uuid:guide-") + d.mac;
        responder_->AddDevice(found);
        if (!d.model) continue;
        if (!net_->AddDeviceAddress(std::string(d.ip) + "/24", &error)) {
            std::cerr << "cannot add " << d.ip << ": " << error << std::endl;
            return false;
        }
        auto device = std::make_unique<fakes::FakeModbusDevice>(
            fakes::WithParamTable(fakes::ModelRegisterMap(*d.model), d.table_type));
        platform::NetNamespace::Scope in_devices(net_->Devices());
        if (!in_devices.Entered() || !device->Start(d.ip, kModbusPort)) {
            std::cerr << "cannot start the Modbus device on " << d.ip << ": " << device->ErrorText() << std::endl;
            return false;
        }
        modbus_[d.ip] = std::move(device);
    }
    if (!responder_->Start(&error)) {
        std::cerr << error << std::endl;
        return false;
    }
    // The windows and their threads live in the host namespace.
    in_host_.emplace(net_->Host());
    return in_host_->Entered();
}

void Scenes::TearDown() {
    if (dlg_) dlg_->OnCancel();
    dlg_.reset();
    in_host_.reset();
    responder_->Stop();
    modbus_.clear();
    responder_.reset();
    net_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
}

MainWindowEnvironment Scenes::Environment(bool elevated) {
    const auto bin = work_ / "bin";
    std::filesystem::create_directories(bin);
    if (FILE* f = std::fopen((bin / "language.cfg").c_str(), "w")) {
        std::fputs(language_ == Language::English ? "en" : "zh", f);
        std::fclose(f);
    }
    MainWindowEnvironment env;
    env.is_elevated = [elevated] { return elevated; };
    env.language_file = {bin, work_ / "config", [] { return std::string("en-US"); }};
    env.exit_process = [](int) {};
    env.raise_priority = [] {};
    // The pictures show no firewall of the machine that makes them.
    env.firewall_files = [] { return platform::FirewallFiles{}; };
    env.timings.search_ms = 500;
    env.timings.setting_ms = 500;
    env.timings.arp_timeout = 300ms;
    // The station at kTakenAddress answers the address-conflict probe; no
    // other address is taken.
    env.arp_probe = [](const platform::ArpProbeRequest& request, platform::StopToken) {
        platform::ArpProbeResult result;
        if (request.target == *platform::ParseIpv4(kTakenAddress)) {
            result.code = platform::kArpAnswered;
            result.answers.push_back({0x02, 0x4e, 0x4b, 0x00, 0x10, 0x50});
        }
        return result;
    };
    env.neighbours = [](std::vector<platform::Ipv4Neighbour>& rows) {
        rows.clear();
        return 0;
    };
    return env;
}

bool Scenes::OpenMainWindow() {
    dlg_ = std::make_unique<CVarnelDlg>(Environment(true));
    dlg_->OnInitDialog();
    dlg_->show();
    if (!guide::WaitUntil([&] { return dlg_->adapter_combo_->count() > 0 && dlg_->search_button_->isEnabled(); }))
        return Fail("main", "no adapter listed");
    for (int i = 0; i < dlg_->adapter_combo_->count(); ++i) {
        if (dlg_->adapter_combo_->itemText(i).contains(QStringLiteral("192.0.2.1"))) {
            dlg_->adapter_combo_->setCurrentIndex(i);
            return true;
        }
    }
    return Fail("main", "the scenes' adapter is not listed");
}

bool Scenes::Search() {
    dlg_->search_button_->click();
    return guide::WaitUntil([&] { return CommandState().Load() != CommandStateCell::kSearch; }) &&
           guide::WaitUntil([&] {
               return CommandState().Load() == CommandStateCell::kIdle && dlg_->search_button_->isEnabled() &&
                      dlg_->device_list_->rowCount() >= static_cast<int>(Devices().size());
           });
}

bool Scenes::Select(const char* mac) {
    for (int r = 0; r < dlg_->device_list_->rowCount(); ++r) {
        const QTableWidgetItem* item = dlg_->device_list_->item(r, 1);
        if (item == nullptr || item->text().compare(QLatin1String(mac), Qt::CaseInsensitive) != 0) continue;
        dlg_->device_list_->selectRow(r);
        const QString ip = dlg_->device_list_->item(r, 2)->text();
        // A row that was selected already keeps what was typed: the row's own
        // address again.
        dlg_->ip_edit_->SetAddressText(ip);
        return guide::WaitUntil([&] { return dlg_->ip_edit_->text() == ip && dlg_->apply_button_->isEnabled(); });
    }
    return false;
}

fakes::FakeModbusDevice* Scenes::ModbusOf(const SceneDevice& device) { return modbus_.at(device.ip).get(); }

device::DebugWindowFrame* Scenes::OpenWindow(const SceneDevice& device) {
    if (!Select(device.mac)) return nullptr;
    // As the opening completes it: the device's row of the last search, the
    // adapter it was searched on, the main window's language.
    ConnectionInfo info = ProcessConnectionInfo().Get();
    info.TakeDevice(ssdp::ProcessDeviceTable().Slot(dlg_->GetSelectedDeviceRow()));
    info.language_index = dlg_->LanguageIndex();
    auto* window = qobject_cast<device::DebugWindowFrame*>(dlg_->CreateDebugWindow(info));
    if (window == nullptr) return nullptr;
    if (!guide::WaitUntil([&] { return window->State() == LinkState::Poll; })) return nullptr;
    return window;
}

void Scenes::CloseWindow(device::DebugWindowFrame* window) {
    if (window == nullptr) return;
    QPointer<device::DebugWindowFrame> w(window);
    window->close();
    guide::WaitUntil([&] { return !w || !w->isVisible(); }, 5s);
}

// The question at start for a user who may not run the network helper.
bool Scenes::FeatureLimited() {
    CVarnelDlg limited(Environment(false));
    limited.OnInitDialog();
    QMessageBox* box = guide::WaitForBox();
    if (box == nullptr) return Fail("feature-limited", "no box");
    const bool saved = Save(box, "feature-limited");
    guide::AnswerBox(box, true);
    limited.OnCancel();
    return saved;
}

bool Scenes::DeviceList() {
    if (!Search()) return Fail("devices", "the search found the devices not");
    if (!Select(Devices()[2].mac)) return Fail("devices", "cannot select a device");
    return Save(dlg_.get(), "main-devices");
}

bool Scenes::Apply(const char* mac, const char* ip) {
    if (!Select(mac)) return false;
    // The command goes to the device of the connection record, which the
    // window's worker takes from the selection a moment later, filling the
    // address fields in the same step on the user-interface thread.
    if (!guide::WaitUntil([&] {
            return QString::fromStdString(ProcessConnectionInfo().Get().mac)
                       .compare(QLatin1String(mac), Qt::CaseInsensitive) == 0;
        }))
        return false;
    dlg_->ip_edit_->SetAddressText(QString::fromLatin1(ip));
    dlg_->led_check_->setChecked(false);
    // As a click with the mouse: the button has the focus while it works.
    dlg_->apply_button_->setFocus(Qt::MouseFocusReason);
    dlg_->apply_button_->click();
    QMessageBox* box = guide::WaitForBox();
    if (box == nullptr) return false;
    guide::AnswerBox(box, true);
    auto listed = [&] {
        for (int r = 0; r < dlg_->device_list_->rowCount(); ++r) {
            const QTableWidgetItem* item = dlg_->device_list_->item(r, 1);
            const QTableWidgetItem* address = dlg_->device_list_->item(r, 2);
            if (item != nullptr && address != nullptr &&
                item->text().compare(QLatin1String(mac), Qt::CaseInsensitive) == 0)
                return address->text() == QLatin1String(ip);
        }
        return false;
    };
    return guide::WaitUntil([&] {
        return CommandState().Load() == CommandStateCell::kIdle && dlg_->search_button_->isEnabled() && listed() &&
               dlg_->GetSelectedDeviceRow() < 0 && !dlg_->ip_edit_->isEnabled() && !dlg_->apply_button_->isEnabled();
    });
}

// A new address applied to the 16/16 module: the window as the device's
// acknowledgement left it, the list refilled and nothing selected. The module
// takes its own address back for the scenes that follow.
bool Scenes::SetAddress() {
    const SceneDevice& device = Devices()[0];
    if (!Apply(device.mac, "192.0.2.21")) return Fail("set-address", "the new address was not listed");
    const bool saved = Save(dlg_.get(), "main-set-address");
    if (!Apply(device.mac, device.ip)) return Fail("set-address", "the module did not take its address back");
    return saved;
}

// The new address is answered by another station.
bool Scenes::AddressConflict() {
    if (!Select(Devices()[0].mac)) return Fail("conflict", "cannot select the device");
    dlg_->ip_edit_->SetAddressText(QString::fromLatin1(kTakenAddress));
    dlg_->apply_button_->click();
    QMessageBox* box = guide::WaitForBox();
    if (box == nullptr) return Fail("conflict", "no confirmation");
    guide::AnswerBox(box, true);
    box = guide::WaitForBox();
    if (box == nullptr) return Fail("conflict", "no conflict box");
    const bool saved = Save(dlg_.get(), "main-address-conflict");
    guide::AnswerBox(box, true);
    guide::WaitUntil(
        [&] { return CommandState().Load() == CommandStateCell::kIdle && dlg_->search_button_->isEnabled(); });
    return saved;
}

// A device in another network: the question about the secondary address.
bool Scenes::OtherNetwork() {
    if (!Select(Devices()[4].mac)) return Fail("other-network", "cannot select the device");
    dlg_->debug_button_->click();
    QMessageBox* box = guide::WaitForBox();
    if (box == nullptr) return Fail("other-network", "no question");
    const bool saved = Save(dlg_.get(), "main-other-network");
    guide::AnswerBox(box, false);
    if (QMessageBox* told = guide::WaitForBox()) guide::AnswerBox(told, true);
    return saved;
}

bool Scenes::ModelWindows() {
    static const char* const names[] = {"window-io16", "window-mixed", "window-encoder", "window-motor"};
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        device::DebugWindowFrame* window = OpenWindow(Devices()[static_cast<std::size_t>(i)]);
        if (window == nullptr) {
            all = Fail(names[i], "the window did not connect");
            continue;
        }
        guide::Spin(1500ms);
        all = Save(window, names[i]) && all;
        CloseWindow(window);
    }
    return all;
}

bool Scenes::Parameters() {
    const SceneDevice& encoder = Devices()[2];
    device::DebugWindowFrame* window = OpenWindow(encoder);
    if (window == nullptr) return Fail("parameters", "the window did not connect");
    auto* page = dynamic_cast<TAB_SUB_DIALOG_PARAM*>(window->ParamPage());
    if (page == nullptr) return Fail("parameters", "no parameter page");
    window->Tabs()->setCurrentWidget(page);
    if (!guide::WaitUntil([&] {
            return page->Grid().GetItemCount() > 4 && page->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)->isEnabled();
        }))
        return Fail("parameters", "the table was not read");
    // A set value changed by hand (the first plain number above 1, one more):
    // its row is marked until it is uploaded.
    for (int row = 0; row < page->Grid().GetItemCount(); ++row) {
        bool ok = false;
        const int value = page->Grid().GetItemText(row, 6).toInt(&ok);
        if (!ok || value < 2 || value > 1000) continue;
        page->Grid().SetItemText(row, 5, QString::number(value + 1));
        break;
    }
    page->HighlightChangedRows();
    bool saved = Save(window, "params-edited");

    // The device refuses the last block of the upload.
    const auto blocks = params::ParamRegisterBlocks(encoder.table_type);
    fakes::FakeModbusDevice* device = ModbusOf(encoder);
    if (!blocks.empty()) device->AddExceptionReply(16, blocks.back().start, 2);
    page->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD)->click();
    QMessageBox* box = guide::WaitForBox();
    if (box != nullptr && box->buttons().size() > 1) {
        guide::AnswerBox(box, true);  // the confirmation
        box = guide::WaitForBox();
    }
    if (box == nullptr) {
        saved = Fail("params-refused", "no result box");
    } else {
        saved = Save(window, "params-refused") && saved;
        guide::AnswerBox(box, true);
    }
    device->ClearExceptionReplies();
    CloseWindow(window);
    return saved;
}

bool Scenes::Recording() {
    const SceneDevice& encoder = Devices()[2];
    fakes::FakeModbusDevice* device = ModbusOf(encoder);
    device->EnableTelegrams(0, SineSample);
    device::DebugWindowFrame* window = OpenWindow(encoder);
    if (window == nullptr) return Fail("recording", "the window did not connect");
    auto* page = dynamic_cast<TAB_SUB_DIALOG_CHART_STATIC*>(window->RecordingPage());
    if (page == nullptr) return Fail("recording", "no recording page");
    window->Tabs()->setCurrentWidget(page);
    if (!guide::WaitUntil([&] { return page->Ready() && page->RecordButton(0)->isEnabled(); }))
        return Fail("recording", "the page is not ready");
    const auto& durations = waveform::kDurationSeconds;
    page->DurationCombo()->setCurrentIndex(
        static_cast<int>(std::find(durations.begin(), durations.end(), 4) - durations.begin()));
    page->OnDurationChange();
    page->RecordButton(0)->click();
    const bool recorded = guide::WaitUntil(
        [&] {
            return page->ChannelStatus(0) == TAB_SUB_DIALOG_CHART_STATIC::kRecorded &&
                   page->TraceSeries(0, page->TracesPerChannel() - 1)->GetPointsCount() > 0;
        },
        30s);
    if (!recorded) return Fail("recording", "nothing recorded");
    guide::Spin(1500ms);
    // The cursor over the first third of the recording.
    QWidget& chart = page->Chart();
    const QPoint at = chart.mapToGlobal(QPoint(chart.width() * 3 / 10, chart.height() / 2));
    guide::MovePointer(at.x(), at.y());
    guide::Spin(800ms);
    const bool saved = Save(window, "recording", true);
    device->DisableTelegrams();
    CloseWindow(window);
    return saved;
}

// A firmware upload and the device log read after it, from the device's
// TFTP server (Debian's in.tftpd, in the devices' namespace).
bool Scenes::Firmware() {
    const SceneDevice& encoder = Devices()[2];
    const auto root = work_ / "tftp";
    std::filesystem::create_directories(root / "log");
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
    };
    write(root / "log" / "sys.log",
          "[0000001.204] boot: PELIK_RUNAR firmware 1.0.3\n"
          "[0000001.388] net: 192.0.2.13/24 gateway 192.0.2.254\n"
          "[0000001.392] modbus: listening on port 50002\n"
          "[0000002.015] encoder: auto calibration done\n"
          "[0000614.870] tftp: firmware.rbl received, 65536 bytes\n");
    write(work_ / "firmware.rbl", std::string(65536, '\x5a'));
    std::string error;
    auto tftpd = fakes::TftpdProcess::Start(net_->Devices(), encoder.ip, root, &error);
    if (!tftpd) return Fail("firmware", error.c_str());

    device::DebugWindowFrame* window = OpenWindow(encoder);
    if (window == nullptr) return Fail("firmware", "the window did not connect");
    // Nine clicks on the dot reveal the administrator page and the log button.
    for (int i = 0; i < 9; ++i) window->OnAdminStaticClicked();
    if (!window->AdminRevealed()) return Fail("firmware", "the administrator page stayed hidden");
    QWidget* page = window->FirmwarePage()->PageWidget();
    window->Tabs()->setCurrentWidget(page);
    auto* upload = page->findChild<QPushButton*>(QStringLiteral("1028"));
    auto* log = page->findChild<QPushButton*>(QStringLiteral("1029"));
    if (upload == nullptr || log == nullptr) return Fail("firmware", "no buttons");
    const QString firmware = QString::fromStdString((work_ / "firmware.rbl").string());
    platform::SetFileDialogSeam(
        [firmware](QWidget*, platform::FileDialogKind, const QString&, const QString&) { return firmware; });
    using Page = TAB_SUB_DIALOG_TFTPCLIENT;
    auto* firmware_page = dynamic_cast<Page*>(window->FirmwarePage());
    if (firmware_page == nullptr) return Fail("firmware", "no firmware page");
    const auto idle = [&](device::FirmwarePageHooks::Transfer transfer) {
        return firmware_page->State(transfer) == Page::RequestState::kIdle && !firmware_page->ShowingLog() &&
               upload->isEnabled();
    };
    // The upload: asked for, served, and its lines in the box.
    upload->click();
    guide::WaitUntil(
        [&] { return firmware_page->State(device::FirmwarePageHooks::Transfer::Upload) != Page::RequestState::kIdle; },
        5s);
    bool saved = guide::WaitUntil([&] { return idle(device::FirmwarePageHooks::Transfer::Upload); });
    platform::SetFileDialogSeam({});
    if (QMessageBox* box = guide::OpenBox()) guide::AnswerBox(box, true);
    guide::Spin(500ms);
    saved = saved ? Save(window, "firmware-upload") : Fail("firmware-upload", "the upload did not end");
    // The device log, shown after the upload's lines.
    log->click();
    guide::WaitUntil(
        [&] { return firmware_page->State(device::FirmwarePageHooks::Transfer::Log) != Page::RequestState::kIdle; },
        5s);
    const bool read = guide::WaitUntil([&] { return idle(device::FirmwarePageHooks::Transfer::Log); });
    if (QMessageBox* box = guide::OpenBox()) guide::AnswerBox(box, true);
    guide::Spin(500ms);
    saved = (read ? Save(window, "firmware-log") : Fail("firmware-log", "the log was not read")) && saved;
    CloseWindow(window);
    return saved;
}

// A search that no device answers: the list stays empty. Last, as the
// responder stays silent from here on.
bool Scenes::NoDevice() {
    responder_->Stop();
    dlg_->search_button_->click();
    const bool done =
        guide::WaitUntil([&] { return CommandState().Load() != CommandStateCell::kSearch; }) && guide::WaitUntil([&] {
            return CommandState().Load() == CommandStateCell::kIdle && dlg_->search_button_->isEnabled();
        });
    if (!done || dlg_->device_list_->rowCount() != 0) return Fail("main-no-devices", "the list did not stay empty");
    return Save(dlg_.get(), "main-no-devices");
}

int Scenes::RunAll() {
    FeatureLimited();
    if (!OpenMainWindow()) return failures_;
    DeviceList();
    SetAddress();
    AddressConflict();
    OtherNetwork();
    ModelWindows();
    Parameters();
    Recording();
    Firmware();
    NoDevice();
    return failures_;
}

int Usage() {
    std::cerr << "usage: rigset_guide_scenes --language en|zh --out DIR" << std::endl;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Language> language;
    QString out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--language" && (value == "en" || value == "zh")) {
            language = value == "en" ? Language::English : Language::Chinese;
        } else if (option == "--out") {
            out = QString::fromLocal8Bit(argv[i + 1]);
        } else {
            return Usage();
        }
    }
    if (!language || out.isEmpty() || argc % 2 == 0) return Usage();
    if (!QDir().mkpath(out)) return Usage();

    QApplication app(argc, argv);
    CVarnelApp::SetUpApplication(QLocale(*language == Language::English ? QLocale::English : QLocale::Chinese,
                                         *language == Language::English ? QLocale::UnitedStates : QLocale::China));
    Scenes scenes(*language, out);
    int failures = 1;
    QTimer::singleShot(0, &app, [&] {
        if (scenes.SetUp()) failures = scenes.RunAll();
        scenes.TearDown();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    return failures == 0 ? 0 : 1;
}
