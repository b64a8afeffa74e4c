#include "tests/device/windows/window_cases.h"

#include "device/frame/led_images.h"
#include "device/windows/encoder/pelikrun_dialog.h"
#include "device/windows/mixed/talos_miv_one_dialog.h"

#include <QCheckBox>

#include <QLineEdit>
#include <QPushButton>

namespace window_test {

namespace {

std::int32_t Input32(const fakes::FakeModbusDevice& d, int a) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(d.InputRegister(a)) << 16 | d.InputRegister(a + 1));
}

}  // namespace

WindowCase EncoderCase() {
    namespace enc = device::encoder;
    WindowCase c;
    c.name = "Encoder";
    c.model = fakes::FakeModel::Encoder;
    c.table_type = 3;
    c.recording = true;
    c.process_data = true;
    c.make = [](const ConnectionInfo& info, device::FramePages pages) {
        return new PELIKRUN_DIALOG(info, std::move(pages));
    };
    c.connect_sequence = {{4, 0, 32},                                               // probe
                          {4, 0, 32},    {4, 500, 12}, {3, 0, 10},   {3, 10, 100},  // full read
                          {3, 110, 100}, {3, 210, 40}, {3, 500, 12},                //
                          {4, 500, 12},  {16, 0, 10},  {4, 0, 32}};                 // first cycle
    c.screen_matches = [](device::DebugWindowFrame& frame, const fakes::FakeModbusDevice& d, std::string& why) {
        auto& w = static_cast<PELIKRUN_DIALOG&>(frame);
        for (int j = 0; j < enc::kValueCount; ++j) {
            const auto text = w.ValueEdit(static_cast<enc::Value>(j))->text().toStdString();
            if (text != std::to_string(Input32(d, 2 * j))) {
                why = "value " + std::to_string(j) + " shows " + text;
                return false;
            }
        }
        const auto status = static_cast<std::uint32_t>(Input32(d, 10));
        for (const enc::StatusLed& led : enc::StatusLeds()) {
            if (device::LedOf(w.StatusLed(led.bit)) != enc::LedFor(led, status)) {
                why = "LED of bit " + std::to_string(led.bit);
                return false;
            }
        }
        const auto calibration = w.CalibrationEdit()->text().toStdString();
        if (calibration != enc::CalibrationText(static_cast<std::uint32_t>(Input32(d, 12)))) {
            why = "calibration shows " + calibration;
            return false;
        }
        return true;
    };
    c.change_inputs = [](fakes::FakeModbusDevice& d) {
        d.SetInputRegister(1, 999);
        d.SetInputRegister(11, static_cast<std::uint16_t>(d.InputRegister(11) ^ 0x0003));
        d.SetInputRegister(10, static_cast<std::uint16_t>(d.InputRegister(10) ^ 0x5000));
        d.SetInputRegister(12, 1);
    };
    c.change_outputs = [](fakes::FakeModbusDevice& d) {
        d.SetHoldingRegister(1, 0x0002);
        for (int a = 2; a < 10; ++a) d.SetHoldingRegister(a, static_cast<std::uint16_t>(0x4400 + a));
    };
    c.expected_writes = [](const fakes::FakeModbusDevice& d) {
        // The tool's own command word (nothing held), then 2 to 9 as read.
        std::vector<std::uint16_t> block = {0, 0};
        for (int a = 2; a < 10; ++a) block.push_back(d.HoldingRegister(a));
        return std::map<WriteKey, std::vector<std::uint16_t>>{{{16, 0}, block}};
    };
    c.controls_enabled = [](device::DebugWindowFrame& frame) {
        auto& w = static_cast<PELIKRUN_DIALOG&>(frame);
        return w.CommandButton(0)->isEnabled() && w.CommandButton(1)->isEnabled() && w.CommandButton(2)->isEnabled();
    };
    return c;
}

WindowCase MixedIoCase() {
    WindowCase c;
    c.name = "MixedIo";
    c.model = fakes::FakeModel::MixedIo;
    c.table_type = 2;
    c.recording = false;
    c.process_data = false;
    c.make = [](const ConnectionInfo& info, device::FramePages pages) {
        return new TALOSMIVONE_DIALOG(info, std::move(pages));
    };
    c.connect_sequence = {{4, 0, 1},                                               // probe
                          {4, 0, 4},    {3, 0, 4},   {3, 50, 50},  {3, 100, 100},  // full read
                          {2, 0, 16},   {1, 0, 16},  {4, 500, 12}, {3, 500, 12},   //
                          {4, 500, 12}, {15, 0, 16}, {16, 0, 4},                   // first cycle
                          {1, 0, 16},   {2, 0, 16},  {4, 0, 4},    {3, 0, 4}};
    c.screen_matches = [](device::DebugWindowFrame& frame, const fakes::FakeModbusDevice& d, std::string& why) {
        auto& w = static_cast<TALOSMIVONE_DIALOG&>(frame);
        for (int k = 0; k < 8; ++k) {
            const auto want_in = d.DiscreteInput(k) ? device::Led::Green : device::Led::Grey;
            const auto want_out = d.Coil(k) ? device::Led::Green : device::Led::Grey;
            if (device::LedOf(w.InputLed(k)) != want_in || device::LedOf(w.OutputLed(k)) != want_out ||
                w.OutputCheck(k)->isChecked() != d.Coil(k)) {
                why = "digital channel " + std::to_string(k);
                return false;
            }
        }
        for (int k = 0; k < 4; ++k) {
            const auto ai = w.AnalogInputEdit(k)->text().toStdString();
            const auto ao = w.AnalogOutputEdit(k)->text().toStdString();
            if (ai != std::to_string(d.InputRegister(k)) || ao != std::to_string(d.HoldingRegister(k))) {
                why = "analog channel " + std::to_string(k) + " shows " + ai + " / " + ao;
                return false;
            }
        }
        return true;
    };
    c.change_inputs = [](fakes::FakeModbusDevice& d) {
        d.SetDiscreteInput(2, !d.DiscreteInput(2));
        d.SetInputRegister(1, 7);
        d.SetInputRegister(3, 60000);
    };
    c.change_outputs = [](fakes::FakeModbusDevice& d) {
        for (int k = 0; k < 16; ++k) d.SetCoil(k, k % 3 == 1);
        for (int k = 0; k < 4; ++k) d.SetHoldingRegister(k, static_cast<std::uint16_t>(100 * k + 5));
    };
    c.expected_writes = [](const fakes::FakeModbusDevice& d) {
        std::vector<std::uint16_t> coils;
        for (int k = 0; k < 16; ++k) coils.push_back(d.Coil(k) ? 1 : 0);
        std::vector<std::uint16_t> outputs;
        for (int k = 0; k < 4; ++k) outputs.push_back(d.HoldingRegister(k));
        return std::map<WriteKey, std::vector<std::uint16_t>>{{{15, 0}, coils}, {{16, 0}, outputs}};
    };
    c.controls_enabled = [](device::DebugWindowFrame& frame) {
        auto& w = static_cast<TALOSMIVONE_DIALOG&>(frame);
        for (int k = 0; k < 8; ++k)
            if (!w.OutputCheck(k)->isEnabled()) return false;
        for (int k = 0; k < 4; ++k)
            if (!w.AnalogOutputEdit(k)->isEnabled()) return false;
        return true;
    };
    return c;
}

std::vector<WindowCase> AllWindowCases() { return {EncoderCase(), MixedIoCase()}; }

}  // namespace window_test
