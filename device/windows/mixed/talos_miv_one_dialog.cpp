#include "device/windows/mixed/talos_miv_one_dialog.h"

#include "device/frame/value_box_width.h"

#include "device/frame/led_access.h"
#include "device/frame/led_group.h"
#include "device/frame/led_images.h"
#include "device/frame/dialog_set_value.h"
#include "device/link/device_registers.h"
#include "device/link/modbus_base.h"
#include "device/pages/tab_sub_dialog_aio_calibration.h"
#include "device/windows/page_set.h"
#include "platform/qt/qt_helpers.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/window_modality.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace mio = device::mixed_io;

using platform::U;

namespace {

device::FramePages MixedPages() {
    device::FramePages pages;
    pages.param = device::MakeParamPage();
    pages.firmware = device::MakeFirmwarePage();
    pages.administrator = device::MakeAdministratorPage();
    return pages;
}

device::WindowProfile MixedProfile() {
    using A = device::BlockRead::Area;
    device::WindowProfile p = device::WindowProfile::MixedIo();
    // The analog outputs and coils go back every cycle and the parameter
    // area with an upload: a failed read of those fails the connection.
    p.full_read = {{A::InputRegisters, 0, 4, false},
                   {A::HoldingRegisters, 0, 4, true},
                   {A::HoldingRegisters, 50, 50, true},
                   {A::HoldingRegisters, 100, 100, true},
                   {A::DiscreteInputs, 0, 16, false},
                   {A::Coils, 0, 16, true},
                   {A::InputRegisters, device::registers::kStatusFirst, device::registers::kStatusCount, false},
                   {A::HoldingRegisters, 500, 12, false}};
    return p;
}

}  // namespace

TALOSMIVONE_DIALOG::TALOSMIVONE_DIALOG(const ConnectionInfo& info, QWidget* parent)
    : TALOSMIVONE_DIALOG(info, MixedPages(), parent) {}

TALOSMIVONE_DIALOG::TALOSMIVONE_DIALOG(const ConnectionInfo& info, device::FramePages pages, QWidget* parent)
    : DebugWindowFrame(info, MixedProfile(), std::move(pages), parent),
      calibration_(new TAB_SUB_DIALOG_AIO_CALIBRATION(nullptr)) {
    setWindowTitle(U("TALOS_MIV_ONE_MBTCP调试窗口"));
}

TALOSMIVONE_DIALOG::~TALOSMIVONE_DIALOG() {
    Teardown();
    // The page is a child of the tab control once the window is built.
    if (calibration_ && calibration_->parent() == nullptr) delete calibration_;
}

void TALOSMIVONE_DIALOG::BuildModelControls() {
    QWidget* area = ModelArea();
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);

    auto* leds = new QGroupBox(U("输入输出状态灯"), area);
    auto* led_grid = new QGridLayout(leds);
    auto* checks = new QGroupBox(U("输出控制"), area);
    auto* check_grid = new QGridLayout(checks);
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<size_t>(k);
        auto* in = new QLabel(leds);
        in->setObjectName(QString::number(mio::kFirstInputLed + k));
        device::DescribeLed(in, U("输入DI%1状态灯").arg(k), Language::Chinese);
        device::SetLed(in, device::Led::Grey);
        input_leds_[i] = in;
        auto* out = new QLabel(leds);
        out->setObjectName(QString::number(mio::kFirstOutputLed + k));
        device::DescribeLed(out, U("输出DQ%1状态灯").arg(k), Language::Chinese);
        device::SetLed(out, device::Led::Grey);
        output_leds_[i] = out;
        led_grid->addWidget(device::CaptionLed(new QLabel(QStringLiteral("DI%1").arg(k), leds)), 0, 2 * k);
        led_grid->addWidget(in, 0, 2 * k + 1);
        led_grid->addWidget(device::CaptionLed(new QLabel(QStringLiteral("DQ%1").arg(k), leds)), 1, 2 * k);
        led_grid->addWidget(out, 1, 2 * k + 1);

        auto* check = new QCheckBox(U("输出DQ%1").arg(k), checks);
        check->setObjectName(QString::number(mio::kFirstOutputCheck + k));
        check->setEnabled(false);
        output_checks_[i] = check;
        check_grid->addWidget(check, k % 4, k / 4);
    }

    auto* inputs = new QGroupBox(U("模拟量输入"), area);
    auto* input_grid = new QGridLayout(inputs);
    auto* outputs = new QGroupBox(U("模拟量输出"), area);
    auto* output_grid = new QGridLayout(outputs);
    for (int k = 0; k < kAnalog; ++k) {
        const auto i = static_cast<size_t>(k);
        auto* ai = new QLineEdit(inputs);
        ai->setObjectName(QString::number(mio::kAnalogInputEditIds[i]));
        ai->setReadOnly(true);
        device::ReserveInt32Width(ai);
        ai_edits_[i] = ai;
        auto* ai_label = new QLabel(QStringLiteral("AI%1").arg(k), inputs);
        ai_label->setBuddy(ai);
        input_grid->addWidget(ai_label, k, 0);
        input_grid->addWidget(ai, k, 1);

        auto* ao = new QLineEdit(outputs);
        ao->setObjectName(QString::number(mio::kAnalogOutputEditIds[i]));
        ao->setReadOnly(true);
        ao->setEnabled(false);
        device::ReserveInt32Width(ao);
        ao_edits_[i] = ao;
        auto* set = new QPushButton(U("设定"), outputs);
        const int id = mio::kSetButtonIds[i];
        set->setObjectName(QString::number(id));
        set_buttons_[i] = set;
        connect(set, &QPushButton::clicked, this, [this, id] { OnAnalogOutputSet(id); });
        // The four buttons say the same: each is named by the output it sets.
        platform::SetAccessibleName(set, U("设定AO%1").arg(k));
        auto* ao_label = new QLabel(QStringLiteral("AO%1").arg(k), outputs);
        ao_label->setBuddy(ao);
        output_grid->addWidget(ao_label, k, 0);
        output_grid->addWidget(ao, k, 1);
        output_grid->addWidget(set, k, 2);
    }

    // The inputs and the outputs are a stop of Tab each.
    device::GroupLeds({input_leds_.begin(), input_leds_.end()});
    device::GroupLeds({output_leds_.begin(), output_leds_.end()});
    row->addWidget(leds, 3);
    row->addWidget(checks, 1);
    row->addWidget(inputs, 1);
    row->addWidget(outputs, 2);

    // The calibration page lives on the tab control without a tab.
    calibration_->setParent(Tabs());
    calibration_->hide();
    calibration_->SetConnectionInfo(&Info());
}

void TALOSMIVONE_DIALOG::StoreReadings() {
    modbus_base& link = LinkRef();
    mio::Flags coils{};
    link.CopyCoils(0, coils);
    coil_byte_.store(mio::Pack(coils));
    mio::Flags inputs{};
    link.CopyDiscreteInputs(0, inputs);
    input_byte_.store(mio::Pack(inputs));
    for (int k = 0; k < kAnalog; ++k) {
        ai_[static_cast<size_t>(k)].store(link.Register(modbus_base::InputEntry(k)));
        ao_[static_cast<size_t>(k)].store(link.Register(modbus_base::HoldingEntry(k)));
    }
}

int TALOSMIVONE_DIALOG::PollCycle(platform::StopToken stop) {
    modbus_base& link = LinkRef();
    const int status = ReadStatusBlock();
    const auto cycle = hand_back_.Begin(status != -1, IsCommandAllowed());
    if (cycle == device::OutputHandBack::Cycle::Write) {
        mio::Flags outputs{};
        for (int k = 0; k < kChannels; ++k) outputs[static_cast<size_t>(k)] = desired_[static_cast<size_t>(k)].load();
        // Coils 8 to 15 keep what the last read left in the image.
        link.StoreCoils(0, outputs);
        link.WriteBits(0, mio::kCoilsWritten, 0);
        for (int k = 0; k < kAnalog; ++k) {
            const auto i = static_cast<size_t>(k);
            if (ao_pending_[i].exchange(false))
                link.SetRegister(modbus_base::HoldingEntry(k), static_cast<std::uint16_t>(ao_request_[i].load()));
        }
        link.WriteRegisters(0, kAnalog, modbus_base::HoldingEntry(0));
    }
    StoreStatusValues();
    const int coils_read = link.ReadBits(0, mio::kBitsRead, 0);
    link.ReadInputBits(0, mio::kBitsRead, 0);
    link.ReadInputRegisters(0, kAnalog, modbus_base::InputEntry(0));
    const int result = link.ReadRegisters(0, kAnalog, modbus_base::HoldingEntry(0));
    StoreReadings();
    if (cycle == device::OutputHandBack::Cycle::TakeOver && coils_read != -1 && result != -1) TakeOverOutputs(stop);
    Pause(stop, std::chrono::milliseconds(50));
    PollPages(stop);
    return result;
}

void TALOSMIVONE_DIALOG::SeedFromFullRead(platform::StopToken stop) {
    // What the window writes is what the device reported: connecting
    // switches no output, and an analog value set while the link was down is
    // dropped.
    StoreReadings();
    TakeOverOutputs(stop);
    hand_back_.Connected(IsCommandAllowed());
}

void TALOSMIVONE_DIALOG::TakeOverOutputs(platform::StopToken stop) {
    const std::uint8_t coils = coil_byte_.load();
    std::array<std::int32_t, kAnalog> values{};
    for (int k = 0; k < kChannels; ++k) desired_[static_cast<size_t>(k)].store(mio::Bit(coils, k) ? 1 : 0);
    for (int k = 0; k < kAnalog; ++k) {
        const auto i = static_cast<size_t>(k);
        ao_pending_[i].store(false);
        values[i] = ao_[i].load();
    }
    RunOnUi(stop, [this, coils, values] {
        for (int k = 0; k < kChannels; ++k) {
            const bool on = mio::Bit(coils, k);
            desired_[static_cast<size_t>(k)].store(on ? 1 : 0);
            output_checks_[static_cast<size_t>(k)]->setChecked(on);
        }
        // A value set meanwhile gives way to the device's.
        for (int k = 0; k < kAnalog; ++k) {
            const auto i = static_cast<size_t>(k);
            ao_pending_[i].store(false);
            ao_last_text_[i] = QString::number(values[i]);
            ao_edits_[i]->setText(ao_last_text_[i]);
        }
        hand_back_.TakenOver();
    });
}

void TALOSMIVONE_DIALOG::RefreshAllFromRegisters(platform::StopToken stop) {
    StoreStatusValues();
    StoreReadings();
    RunOnUi(stop, [this] {
        const std::uint8_t inputs = input_byte_.load();
        const std::uint8_t coils = coil_byte_.load();
        ShowInputs(inputs);
        ShowOutputs(coils);
        input_shown_ = inputs;
        coil_shown_ = coils;
        for (int k = 0; k < kChannels; ++k) output_checks_[static_cast<size_t>(k)]->setChecked(mio::Bit(coils, k));
        // The output controls are enabled by timer 1 once the link polls.
        for (int k = 0; k < kAnalog; ++k) {
            const auto i = static_cast<size_t>(k);
            ai_shown_[i] = ai_[i].load();
            ai_edits_[i]->setText(QString::number(ai_shown_[i]));
            ao_last_text_[i] = QString::number(ao_[i].load());
            ao_edits_[i]->setText(ao_last_text_[i]);
        }
        Temperature().ShowNow();
        PowerOnCount().ShowNow();
    });
}

void TALOSMIVONE_DIALOG::OnDisconnectedWindow(platform::StopToken stop) {
    ShowStatusText(stop);
    RunOnUi(stop, [this] {
        for (QCheckBox* check : output_checks_) check->setEnabled(false);
        for (QLineEdit* edit : ao_edits_) edit->setEnabled(false);
    });
}

void TALOSMIVONE_DIALOG::ShowInputs(std::uint8_t byte) {
    for (int k = 0; k < kChannels; ++k)
        device::SetLed(input_leds_[static_cast<size_t>(k)], mio::Bit(byte, k) ? device::Led::Green : device::Led::Grey);
}

void TALOSMIVONE_DIALOG::ShowOutputs(std::uint8_t byte) {
    for (int k = 0; k < kChannels; ++k)
        device::SetLed(output_leds_[static_cast<size_t>(k)],
                       mio::Bit(byte, k) ? device::Led::Green : device::Led::Grey);
}

void TALOSMIVONE_DIALOG::OnTimer1() {
    const std::uint8_t inputs = input_byte_.load();
    if (inputs != input_shown_) {
        ShowInputs(inputs);
        input_shown_ = inputs;
    }
    const std::uint8_t coils = coil_byte_.load();
    ShowOutputs(coils);
    coil_shown_ = coils;
    for (int k = 0; k < kAnalog; ++k) {
        const auto i = static_cast<size_t>(k);
        const std::int32_t value = ai_[i].load();
        if (value == ai_shown_[i]) continue;
        ai_edits_[i]->setText(QString::number(value));
        ai_shown_[i] = value;
    }

    // The outputs are commanded only while the link polls, the device
    // accepts commands and the window has taken over what the device may
    // have set while it held control; otherwise the controls follow the
    // device.
    const bool commanding = State() == LinkState::Poll && IsCommandAllowed() && !hand_back_.Held();
    for (int k = 0; k < kChannels; ++k) {
        const auto i = static_cast<size_t>(k);
        QCheckBox* check = output_checks_[i];
        if (commanding) {
            if (!check->isEnabled()) check->setEnabled(true);
            desired_[i].store(check->isChecked() ? 1 : 0);
        } else {
            if (check->isEnabled()) check->setEnabled(false);
            const bool on = mio::Bit(coils, k);
            if (check->isChecked() != on) check->setChecked(on);
            desired_[i].store(on ? 1 : 0);
        }
    }
    for (int k = 0; k < kAnalog; ++k) {
        const auto i = static_cast<size_t>(k);
        QLineEdit* edit = ao_edits_[i];
        if (commanding) {
            if (!edit->isEnabled()) edit->setEnabled(true);
            continue;
        }
        if (edit->isEnabled()) edit->setEnabled(false);
        // A value set meanwhile gives way to the device's.
        ao_pending_[i].store(false);
        const QString text = QString::number(ao_[i].load());
        if (text != ao_last_text_[i]) {
            edit->setText(text);
            ao_last_text_[i] = text;
        }
    }
}

void TALOSMIVONE_DIALOG::OnAnalogOutputSet(int button_id) {
    const std::optional<int> channel = mio::ChannelOfSetButton(button_id);
    if (!channel) return;
    const auto i = static_cast<size_t>(*channel);
    const int current = mio::LeadingInteger(ao_edits_[i]->text().toStdString());
    // Any end of the dialog but OK leaves the output as the device holds it,
    // even a value outside the range the dialog would limit.
    ConfirmAnalogValue(current, LanguageIndex(), [this, i](int confirmed) {
        const int value = mio::ClampAnalogOutput(confirmed);
        const QString text = QString::number(value);
        ao_edits_[i]->setText(text);
        ao_last_text_[i] = text;
        ao_request_[i].store(value);
        ao_pending_[i].store(true);
    });
}

void TALOSMIVONE_DIALOG::ConfirmAnalogValue(int value, Language language_index, std::function<void(int)> confirmed) {
    auto* dialog =
        new DIALOG_SET_VALUE(QStringLiteral("0"), QString::number(mio::kAnalogOutputMax), QString::number(value), this);
    dialog->SetLanguageIndex(language_index);
    platform::OpenOwnedDialog(dialog, this, [dialog, confirmed = std::move(confirmed)](int result) {
        if (result == QDialog::Accepted) confirmed(dialog->Result());
    });
}

void TALOSMIVONE_DIALOG::closeEvent(QCloseEvent* event) {
    DebugWindowFrame::closeEvent(event);
    calibration_->OnWindowClosing();
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_talos_miv_one_dialog.cpp"  // NOLINT(bugprone-suspicious-include)
