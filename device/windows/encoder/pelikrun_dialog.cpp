#include "device/windows/encoder/pelikrun_dialog.h"

#include "device/frame/led_access.h"
#include "device/frame/led_group.h"
#include "device/frame/value_box_width.h"

#include "device/link/device_registers.h"
#include "device/link/modbus_base.h"
#include "device/windows/page_set.h"
#include "platform/qt/qt_helpers.h"
#include "platform/qt/accessible_names.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace enc = device::encoder;

using platform::U;

namespace {

device::FramePages EncoderPages() {
    device::FramePages pages;
    pages.param = device::MakeParamPage();
    pages.firmware = device::MakeFirmwarePage();
    pages.administrator = device::MakeAdministratorPage();
    pages.recording = device::MakeRecordingPage();
    pages.process_data = device::MakeEncoderProcessDataPage();
    return pages;
}

device::WindowProfile EncoderProfile() {
    using A = device::BlockRead::Area;
    device::WindowProfile p = device::WindowProfile::Encoder();
    // Holding registers 0 to 9 go back every cycle and the parameter area
    // with an upload: a failed read of those fails the connection.
    p.full_read = {{A::InputRegisters, 0, 32, false},
                   {A::InputRegisters, device::registers::kStatusFirst, device::registers::kStatusCount, false},
                   {A::HoldingRegisters, 0, 10, true},
                   {A::HoldingRegisters, 10, 100, true},
                   {A::HoldingRegisters, 110, 100, true},
                   {A::HoldingRegisters, 210, 40, true},
                   {A::HoldingRegisters, 500, 12, false}};
    return p;
}

}  // namespace

PELIKRUN_DIALOG::PELIKRUN_DIALOG(const ConnectionInfo& info, QWidget* parent)
    : PELIKRUN_DIALOG(info, EncoderPages(), parent) {}

PELIKRUN_DIALOG::PELIKRUN_DIALOG(const ConnectionInfo& info, device::FramePages pages, QWidget* parent)
    : DebugWindowFrame(info, EncoderProfile(), std::move(pages), parent) {
    setWindowTitle(QString::fromUtf8("PELIK_RUNAR_MBTCP调试窗口"));
}

PELIKRUN_DIALOG::~PELIKRUN_DIALOG() { Teardown(); }

void PELIKRUN_DIALOG::BuildModelControls() {
    QWidget* area = ModelArea();
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);

    // The groups have no title on screen; a screen reader names them.
    auto* values = new QGroupBox(area);
    platform::SetAccessibleName(values, U("数值"));
    auto* value_grid = new QGridLayout(values);
    static constexpr std::array<const char*, enc::kValueCount> kLabels = {"单圈位置PU", "多圈位置LU", "当前速度LU/S",
                                                                          "单圈原点偏移PU", "多圈原点偏移LU"};
    for (int j = 0; j < enc::kValueCount; ++j) {
        const auto i = static_cast<size_t>(j);
        auto* edit = new QLineEdit(values);
        edit->setObjectName(QString::number(kValueEditIds[i]));
        edit->setReadOnly(true);
        edit->setText(QStringLiteral("0"));
        device::ReserveInt32Width(edit);
        value_edits_[i] = edit;
        values_[i].SetControl(edit);
        auto* label = new QLabel(QString::fromUtf8(kLabels[i]), values);
        label->setBuddy(edit);
        value_grid->addWidget(label, j, 0);
        value_grid->addWidget(edit, j, 1);
    }
    calibration_edit_ = new QLineEdit(values);
    calibration_edit_->setObjectName(QString::number(kCalibrationEditId));
    calibration_edit_->setReadOnly(true);
    platform::SetAccessibleName(calibration_edit_, U("校准状态"));
    value_grid->addWidget(calibration_edit_, enc::kValueCount, 0, 1, 2);

    auto* commands = new QGroupBox(area);
    platform::SetAccessibleName(commands, U("命令"));
    auto* command_box = new QVBoxLayout(commands);
    for (const enc::CommandButton& entry : enc::kCommandButtons) {
        auto* button = new QPushButton(QString::fromUtf8(entry.label), commands);
        button->setObjectName(QString::number(entry.id));
        // Enabled by a connection that allows commands.
        button->setEnabled(false);
        button->setVisible(entry.visible);
        buttons_[static_cast<size_t>(entry.slot)] = button;
        command_box->addWidget(button);
        const int slot = entry.slot;
        connect(button, &QPushButton::pressed, this, [this, slot] { held_[static_cast<size_t>(slot)].store(1); });
        connect(button, &QPushButton::released, this, [this] { ReleaseAllButtons(); });
    }
    command_box->addStretch(1);

    auto* leds = new QGroupBox(area);
    platform::SetAccessibleName(leds, U("状态灯"));
    auto* led_grid = new QGridLayout(leds);
    int n = 0;
    std::vector<QLabel*> group;
    for (const enc::StatusLed& entry : enc::StatusLeds()) {
        auto* led = new QLabel(leds);
        led->setObjectName(QString::number(entry.id));
        device::DescribeLed(led, U(entry.label) + U("状态灯"), Language::Chinese);
        device::SetLed(led, device::Led::Grey);
        status_leds_[static_cast<size_t>(entry.bit)] = led;
        group.push_back(led);
        led_grid->addWidget(led, n % 9, (n / 9) * 2);
        led_grid->addWidget(device::CaptionLed(new QLabel(U(entry.label), leds)), n % 9, (n / 9) * 2 + 1);
        ++n;
    }

    // The lights are one stop of Tab, read down each column.
    device::GroupLeds(group);

    row->addWidget(values, 2);
    row->addWidget(commands, 1);
    row->addWidget(leds, 3);
}

void PELIKRUN_DIALOG::ReleaseAllButtons() {
    for (auto& flag : held_) flag.store(0);
}

enc::Readings PELIKRUN_DIALOG::ImageReadings() const {
    std::array<std::uint16_t, 14> inputs{};
    LinkRef().CopyRegisters(modbus_base::InputEntry(0), inputs);
    return enc::ReadingsFrom(inputs);
}

void PELIKRUN_DIALOG::StoreReadings(const enc::Readings& readings) {
    for (size_t j = 0; j < values_.size(); ++j) values_[j].Store(readings.values[j]);
    status_new_.store(readings.status);
    calibration_new_.store(readings.calibration);
}

int PELIKRUN_DIALOG::PollCycle(platform::StopToken stop) {
    modbus_base& link = LinkRef();
    ReadStatusBlock();
    if (IsCommandAllowed()) {
        std::array<int, enc::kCommandButtons.size()> held{};
        for (size_t i = 0; i < held.size(); ++i) held[i] = held_[i].load();
        const std::uint32_t word = enc::CommandWord(held);
        if (word != last_sent_.load()) {
            const auto registers = enc::CommandRegisters(word);
            link.StoreRegisters(modbus_base::HoldingEntry(0), registers);
            last_sent_.store(word);
        }
        link.WriteRegisters(0, enc::kWrittenHoldingCount, modbus_base::HoldingEntry(0));
    }
    const int result = link.ReadInputRegisters(0, enc::kValueRegisterCount, modbus_base::InputEntry(0));
    StoreStatusValues();
    StoreReadings(ImageReadings());
    PollPages(stop);
    return result;
}

void PELIKRUN_DIALOG::SeedFromFullRead(platform::StopToken) {
    // Holding registers 0:1 as read hold the command word that any master
    // last wrote; the window writes its own last word instead, so that bits
    // another master set are never sent as the tool's.
    LinkRef().StoreRegisters(modbus_base::HoldingEntry(0), enc::CommandRegisters(last_sent_.load()));
}

void PELIKRUN_DIALOG::ShowConnectedValues(platform::StopToken stop) {
    if (IsCommandAllowed()) {
        RefreshAllFromRegisters(stop);
    } else {
        DisableCommandControls(stop);
    }
}

void PELIKRUN_DIALOG::RefreshAllFromRegisters(platform::StopToken stop) {
    const enc::Readings readings = ImageReadings();
    StoreReadings(readings);
    RunOnUi(stop, [this, readings] {
        for (QPushButton* button : buttons_) button->setEnabled(true);
        for (auto& field : values_) field.ShowNow();
        calibration_edit_->setText(U(enc::CalibrationText(readings.calibration)));
        calibration_shown_ = readings.calibration;
        for (const enc::StatusLed& entry : enc::StatusLeds())
            device::SetLed(status_leds_[static_cast<size_t>(entry.bit)], enc::LedFor(entry, readings.status));
    });
}

void PELIKRUN_DIALOG::DisableCommandControls(platform::StopToken stop) {
    ReleaseAllButtons();
    RunOnUi(stop, [this] {
        for (QPushButton* button : buttons_) button->setEnabled(false);
        ReleaseAllButtons();
    });
}

void PELIKRUN_DIALOG::OnTimer1() {
    for (size_t j = 0; j < values_.size(); ++j) {
        const bool changed = values_[j].Refresh();
        // A new single-turn origin offset changes parameters on the device:
        // the parameter page reads its table again.
        if (changed && j == static_cast<size_t>(enc::Value::SingleTurnOffset) && ParamPage())
            ParamPage()->Raise(device::ParamPageHooks::Request::Read);
    }
    const std::uint32_t calibration = calibration_new_.load();
    if (calibration_shown_ != calibration) {
        calibration_edit_->setText(U(enc::CalibrationText(calibration)));
        calibration_shown_ = calibration;
    }
    const std::uint32_t status = status_new_.load();
    if (status != status_shown_) {
        for (const enc::StatusLed& entry : enc::StatusLeds()) {
            if (((status ^ status_shown_) >> entry.bit & 1u) == 0) continue;
            device::SetLed(status_leds_[static_cast<size_t>(entry.bit)], enc::LedFor(entry, status));
        }
        status_shown_ = status;
    }
}

bool PELIKRUN_DIALOG::event(QEvent* event) {
    // A window that loses activation never sees the release of a button
    // held meanwhile.
    if (event->type() == QEvent::WindowDeactivate || (event->type() == QEvent::ActivationChange && !isActiveWindow()))
        ReleaseAllButtons();
    return DebugWindowFrame::event(event);
}

void PELIKRUN_DIALOG::hideEvent(QHideEvent* event) {
    ReleaseAllButtons();
    DebugWindowFrame::hideEvent(event);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_pelikrun_dialog.cpp"  // NOLINT(bugprone-suspicious-include)
