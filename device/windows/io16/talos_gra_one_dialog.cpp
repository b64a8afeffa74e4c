#include "device/windows/io16/talos_gra_one_dialog.h"

#include "device/frame/led_access.h"
#include "device/frame/led_group.h"
#include "device/frame/led_images.h"
#include "device/link/device_registers.h"
#include "device/windows/io16/io16_registers.h"
#include "device/windows/page_set.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>

using device::io16::Bytes;
using device::io16::kChannels;
using device::io16::States;

namespace {

device::FramePages IoPages() {
    device::FramePages pages;
    pages.param = device::MakeParamPage();
    pages.firmware = device::MakeFirmwarePage();
    pages.administrator = device::MakeAdministratorPage();
    return pages;
}

device::WindowProfile Io16Profile() {
    using A = device::BlockRead::Area;
    namespace io16 = device::io16;
    device::WindowProfile p = device::WindowProfile::DigitalIo16();
    p.dialog_id = TALOSGRAONE_DIALOG::kDialogId;
    // The coils go back every cycle and the parameter area with an upload: a
    // failed read of those fails the connection.
    p.full_read = {{A::HoldingRegisters, io16::kParamReads[0].first, io16::kParamReads[0].count, true},
                   {A::HoldingRegisters, io16::kParamReads[1].first, io16::kParamReads[1].count, true},
                   {A::DiscreteInputs, io16::kFirstInput, kChannels, false},
                   {A::Coils, io16::kFirstOutputCoil, kChannels, true},
                   {A::InputRegisters, device::registers::kStatusFirst, device::registers::kStatusCount, false},
                   {A::HoldingRegisters, io16::kHoldingTail.first, io16::kHoldingTail.count, false}};
    return p;
}

}  // namespace

TALOSGRAONE_DIALOG::TALOSGRAONE_DIALOG(const ConnectionInfo& info, QWidget* parent)
    : TALOSGRAONE_DIALOG(info, IoPages(), parent) {}

TALOSGRAONE_DIALOG::TALOSGRAONE_DIALOG(const ConnectionInfo& info, device::FramePages pages, QWidget* parent)
    : DebugWindowFrame(info, Io16Profile(), std::move(pages), parent) {
    setWindowTitle(QString::fromUtf8("TALOS_GRA_ONE_MBTCP调试窗口"));
}

TALOSGRAONE_DIALOG::~TALOSGRAONE_DIALOG() { Teardown(); }

void TALOSGRAONE_DIALOG::BuildModelControls() {
    QWidget* area = ModelArea();
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);

    auto* leds = new QGroupBox(QString::fromUtf8("输入输出状态灯"), area);
    auto* led_grid = new QGridLayout(leds);
    auto* checks = new QGroupBox(QString::fromUtf8("输出控制"), area);
    auto* check_grid = new QGridLayout(checks);
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<size_t>(k);
        auto* in = new QLabel(leds);
        in->setObjectName(QString::number(kFirstInputLed + k));
        in->setFixedSize(device::LedImage(device::Led::Grey).size());
        in->setAutoFillBackground(true);
        device::DescribeLed(in, QString::fromUtf8("输入DI%1状态灯").arg(k), Language::Chinese);
        device::SetLed(in, device::Led::Grey);
        input_leds_[i] = in;
        auto* out = new QLabel(leds);
        out->setObjectName(QString::number(kFirstOutputLed + k));
        out->setFixedSize(device::LedImage(device::Led::Grey).size());
        out->setAutoFillBackground(true);
        device::DescribeLed(out, QString::fromUtf8("输出DQ%1状态灯").arg(k), Language::Chinese);
        device::SetLed(out, device::Led::Grey);
        output_leds_[i] = out;
        const int column = (k % 8) * 2;
        led_grid->addWidget(device::CaptionLed(new QLabel(QStringLiteral("DI%1").arg(k), leds)), (k / 8) * 2, column);
        led_grid->addWidget(in, (k / 8) * 2, column + 1);
        led_grid->addWidget(device::CaptionLed(new QLabel(QStringLiteral("DQ%1").arg(k), leds)), 4 + (k / 8) * 2,
                            column);
        led_grid->addWidget(out, 4 + (k / 8) * 2, column + 1);

        auto* check = new QCheckBox(QString::fromUtf8("输出DQ%1").arg(k), checks);
        check->setObjectName(QString::number(kFirstOutputCheck + k));
        check->setEnabled(false);
        output_checks_[i] = check;
        check_grid->addWidget(check, k % 8, k / 8);
    }
    // The inputs and the outputs are a stop of Tab each.
    device::GroupLeds({input_leds_.begin(), input_leds_.end()});
    device::GroupLeds({output_leds_.begin(), output_leds_.end()});
    row->addWidget(leds, 2);
    row->addWidget(checks, 1);
}

States TALOSGRAONE_DIALOG::CoilImage() const {
    States states{};
    LinkRef().CopyCoils(0, states);
    return states;
}

States TALOSGRAONE_DIALOG::DiscreteInputImage() const {
    States states{};
    LinkRef().CopyDiscreteInputs(0, states);
    return states;
}

void TALOSGRAONE_DIALOG::StoreBytes(std::array<std::atomic<std::uint8_t>, 2>& target, const Bytes& bytes) {
    target[0].store(bytes[0]);
    target[1].store(bytes[1]);
}

Bytes TALOSGRAONE_DIALOG::LoadBytes(const std::array<std::atomic<std::uint8_t>, 2>& source) const {
    return {source[0].load(), source[1].load()};
}

int TALOSGRAONE_DIALOG::PollCycle(platform::StopToken stop) {
    modbus_base& link = LinkRef();
    const int status = ReadStatusBlock();
    const auto cycle = hand_back_.Begin(status != -1, IsCommandAllowed());
    if (cycle == device::OutputHandBack::Cycle::Write) {
        States outputs{};
        for (int k = 0; k < kChannels; ++k) outputs[static_cast<size_t>(k)] = desired_[static_cast<size_t>(k)].load();
        link.StoreCoils(0, outputs);
        link.WriteBits(device::io16::kFirstOutputCoil, kChannels, 0);
    }
    StoreStatusValues();
    const int outputs_read = link.ReadBits(device::io16::kFirstOutputCoil, kChannels, 0);
    StoreBytes(output_bytes_, device::io16::Pack(CoilImage()));
    const int result = link.ReadInputBits(device::io16::kFirstInput, kChannels, 0);
    StoreBytes(input_bytes_, device::io16::Pack(DiscreteInputImage()));
    if (cycle == device::OutputHandBack::Cycle::TakeOver && outputs_read != -1) TakeOverOutputs(stop);
    Pause(stop, std::chrono::milliseconds(1));
    PollPages(stop);
    return result;
}

void TALOSGRAONE_DIALOG::SeedFromFullRead(platform::StopToken stop) {
    // What the window writes is taken from what the device reported, so that
    // connecting switches no output.
    StoreBytes(input_bytes_, device::io16::Pack(DiscreteInputImage()));
    TakeOverOutputs(stop);
    hand_back_.Connected(IsCommandAllowed());
}

void TALOSGRAONE_DIALOG::TakeOverOutputs(platform::StopToken stop) {
    const Bytes outputs = device::io16::Pack(CoilImage());
    StoreBytes(output_bytes_, outputs);
    for (int k = 0; k < kChannels; ++k) desired_[static_cast<size_t>(k)].store(device::io16::Bit(outputs, k));
    RunOnUi(stop, [this, outputs] {
        for (int k = 0; k < kChannels; ++k) {
            const bool on = device::io16::Bit(outputs, k);
            desired_[static_cast<size_t>(k)].store(on);
            output_checks_[static_cast<size_t>(k)]->setChecked(on);
        }
        hand_back_.TakenOver();
    });
}

void TALOSGRAONE_DIALOG::RefreshAllFromRegisters(platform::StopToken stop) {
    StoreStatusValues();
    const States inputs = DiscreteInputImage();
    const States coils = CoilImage();
    RunOnUi(stop, [this, inputs, coils] {
        for (int k = 0; k < kChannels; ++k) {
            const auto i = static_cast<size_t>(k);
            if (inputs[i] == 1) device::SetLed(input_leds_[i], device::Led::Green);
            if (inputs[i] == 0) device::SetLed(input_leds_[i], device::Led::Grey);
            if (coils[i] == 1) {
                device::SetLed(output_leds_[i], device::Led::Green);
                output_checks_[i]->setChecked(true);
            } else if (coils[i] == 0) {
                device::SetLed(output_leds_[i], device::Led::Grey);
                output_checks_[i]->setChecked(false);
            }
        }
        // The check boxes are enabled by timer 1 once the link polls.
        input_shown_ = device::io16::Pack(inputs);
        output_shown_ = device::io16::Pack(coils);
        Temperature().ShowNow();
        PowerOnCount().ShowNow();
    });
}

void TALOSGRAONE_DIALOG::OnDisconnectedWindow(platform::StopToken stop) {
    ShowStatusText(stop);
    RunOnUi(stop, [this] {
        for (QCheckBox* check : output_checks_) check->setEnabled(false);
    });
}

void TALOSGRAONE_DIALOG::ShowByte(const std::array<QLabel*, 16>& leds, int k, std::uint8_t value) {
    for (int bit = 0; bit < 8; ++bit) {
        QLabel* led = leds[static_cast<size_t>(k) * 8 + static_cast<size_t>(bit)];
        const bool on = (value >> bit) & 1u;
        device::SetLed(led, on ? device::Led::Green : device::Led::Grey);
    }
}

void TALOSGRAONE_DIALOG::OnTimer1() {
    const Bytes inputs = LoadBytes(input_bytes_);
    for (int k = 0; k < 2; ++k) {
        const auto i = static_cast<size_t>(k);
        if (inputs[i] == input_shown_[i]) continue;
        ShowByte(input_leds_, k, inputs[i]);
        input_shown_[i] = inputs[i];
    }
    const Bytes outputs = LoadBytes(output_bytes_);
    for (int k = 0; k < 2; ++k) {
        ShowByte(output_leds_, k, outputs[static_cast<size_t>(k)]);
        output_shown_[static_cast<size_t>(k)] = outputs[static_cast<size_t>(k)];
    }

    // The check boxes command the outputs only while the link polls, the
    // device accepts commands and the window has taken over what the device
    // may have set while it held control; otherwise they follow the device.
    const bool commanding = State() == LinkState::Poll && IsCommandAllowed() && !hand_back_.Held();
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<size_t>(k);
        QCheckBox* check = output_checks_[i];
        if (commanding) {
            if (!check->isEnabled()) check->setEnabled(true);
            desired_[i].store(check->isChecked() ? 1 : 0);
        } else {
            if (check->isEnabled()) check->setEnabled(false);
            const bool on = device::io16::Bit(outputs, k);
            if (check->isChecked() != on) check->setChecked(on);
            desired_[i].store(on ? 1 : 0);
        }
    }
}

void TALOSGRAONE_DIALOG::DestroyParamPageWindow() {
    if (device::ParamPageHooks* page = ParamPage()) {
        QWidget* widget = page->PageWidget();
        const int index = Tabs()->indexOf(widget);
        if (index >= 0) Tabs()->removeTab(index);
        widget->hide();
    }
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_talos_gra_one_dialog.cpp"  // NOLINT(bugprone-suspicious-include)
