#include "device/windows/motor/motor_panel.h"

#include "device/frame/dialog_set_value.h"
#include "device/windows/motor/motor_commands.h"
#include "device/windows/motor/motor_texts.h"
#include "platform/qt/qt_helpers.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/window_modality.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVariant>

namespace device::motor {

using platform::Named;
using platform::U;

namespace {

constexpr const char* kLedProperty = "rigsetLed";

// What a button's light shows, as a screen reader reads it.
const char* ButtonLedText(Led led, Language l) {
    switch (led) {
        case Led::Green:
            return Pick(l, "light on (green)", "指示灯亮（绿）");
        case Led::Red:
            return Pick(l, "light off (red)", "指示灯灭（红）");
        default:
            return Pick(l, "light off", "指示灯灭");
    }
}

}  // namespace

MotorPanel::MotorPanel(MotorExchange& exchange, Language language, QWidget* parent)
    : QWidget(parent), exchange_(exchange), language_(language) {
    Build();
}

void MotorPanel::Build() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto label = [this](Text text, int id) { return Named(new QLabel(U(TextOf(text, language_)), this), id); };
    // A label that names the field beside it for a screen reader.
    auto caption = [&label](Text text, int id, QWidget* field) {
        QLabel* l = label(text, id);
        l->setBuddy(field);
        return l;
    };

    mode_list_ = Named(new QComboBox(this), kModeList);
    for (int mode = 0; mode < kModeCount; ++mode) mode_list_->addItem(U(MotionModeText(mode, language_)));
    mode_list_->setCurrentIndex(-1);
    grid->addWidget(caption(Text::MotionModeLabel, 1178, mode_list_), 0, 0);
    grid->addWidget(mode_list_, 0, 1, 1, 2);

    position_edit_ = Named(new QLineEdit(this), kTargetPositionEdit);
    position_edit_->setReadOnly(true);
    velocity_edit_ = Named(new QLineEdit(this), kTargetVelocityEdit);
    velocity_edit_->setReadOnly(true);
    set_position_ = Named(new QPushButton(U(TextOf(Text::SetPosition, language_)), this), kSetPosition);
    set_velocity_ = Named(new QPushButton(U(TextOf(Text::SetVelocity, language_)), this), kSetVelocity);
    // The two buttons may read alike: each is named by what it sets.
    platform::SetAccessibleName(set_position_, language_, "Set target position", "设置目标位置");
    platform::SetAccessibleName(set_velocity_, language_, "Set target velocity", "设置目标速度");
    grid->addWidget(caption(Text::TargetPositionLabel, 1176, position_edit_), 1, 0);
    grid->addWidget(position_edit_, 1, 1);
    grid->addWidget(set_position_, 1, 2);
    grid->addWidget(caption(Text::TargetVelocityLabel, 1177, velocity_edit_), 2, 0);
    grid->addWidget(velocity_edit_, 2, 1);
    grid->addWidget(set_velocity_, 2, 2);

    jog_plus_ = Named(new QPushButton(U(TextOf(Text::JogPlus, language_)), this), kJogPlus);
    jog_minus_ = Named(new QPushButton(U(TextOf(Text::JogMinus, language_)), this), kJogMinus);
    start_ = Named(new QPushButton(U(TextOf(Text::Start, language_)), this), kStart);
    pause_ = Named(new QPushButton(U(TextOf(Text::Pause, language_)), this), kPause);
    cancel_ = Named(new QPushButton(U(TextOf(Text::Cancel, language_)), this), kCancel);
    ack_error_ = Named(new QPushButton(U(TextOf(Text::AckError, language_)), this), kAckError);
    transfer_check_ = Named(new QCheckBox(U(TextOf(Text::TransferMode, language_)), this), kTransferMode);
    auto* jogs = new QHBoxLayout;
    jogs->addWidget(jog_plus_);
    jogs->addWidget(jog_minus_);
    grid->addLayout(jogs, 3, 0, 1, 3);
    auto* tasks = new QHBoxLayout;
    tasks->addWidget(start_);
    tasks->addWidget(pause_);
    tasks->addWidget(cancel_);
    auto* transfer = new QVBoxLayout;
    transfer->addWidget(transfer_check_);
    transfer->addWidget(label(Text::TransferLegend, 1424));
    tasks->addLayout(transfer);
    grid->addLayout(tasks, 4, 0, 1, 3);
    grid->addWidget(ack_error_, 5, 0);

    velocity_slider_ = Named(new QSlider(Qt::Horizontal, this), kVelocitySlider);
    accel_slider_ = Named(new QSlider(Qt::Horizontal, this), kAccelSlider);
    for (QSlider* slider : {velocity_slider_, accel_slider_}) {
        const QSignalBlocker block(slider);
        slider->setTickPosition(QSlider::TicksAbove);
        slider->setTickInterval(kSliderTick);
        slider->setRange(0, slider == velocity_slider_ ? kVelocitySliderMax : kAccelSliderMax);
        slider->setValue(0);
    }
    grid->addWidget(caption(Text::VelocityOverrideLabel, 1423, velocity_slider_), 6, 0);
    grid->addWidget(velocity_slider_, 6, 1, 1, 2);
    grid->addWidget(caption(Text::AccelOverrideLabel, 1425, accel_slider_), 7, 0);
    grid->addWidget(accel_slider_, 7, 1, 1, 2);

    for (QPushButton* button :
         {set_position_, set_velocity_, start_, pause_, cancel_, ack_error_, jog_plus_, jog_minus_}) {
        button->setAutoDefault(false);
    }
    // Cancel and Pause start set (green), the held buttons released (grey).
    SetButtonLed(cancel_, Led::Green);
    SetButtonLed(pause_, Led::Green);
    for (QPushButton* button : {start_, jog_plus_, jog_minus_, ack_error_}) SetButtonLed(button, Led::Grey);

    connect(mode_list_, &QComboBox::activated, this, [this](int) { OnMotionModeChanged(); });
    connect(pause_, &QPushButton::clicked, this, &MotorPanel::OnPauseTaskClicked);
    connect(cancel_, &QPushButton::clicked, this, &MotorPanel::OnCancelTaskClicked);
    connect(transfer_check_, &QCheckBox::clicked, this, &MotorPanel::OnTransferModeClicked);
    connect(set_position_, &QPushButton::clicked, this, &MotorPanel::OnSetTargetPosition);
    connect(set_velocity_, &QPushButton::clicked, this, &MotorPanel::OnSetTargetVelocity);
    const std::array<std::pair<QPushButton*, int>, 4> held = {
        {{start_, kBitStart}, {ack_error_, kBitAckError}, {jog_plus_, kBitJogPlus}, {jog_minus_, kBitJogMinus}}};
    for (const auto& [button, bit] : held) {
        connect(button, &QPushButton::pressed, this, [this, b = bit] { OnHeldPressed(b); });
        connect(button, &QPushButton::released, this, &MotorPanel::OnHeldReleased);
    }
    // Only the user moves a slider while its signals are not blocked.
    connect(velocity_slider_, &QSlider::valueChanged, this, [this](int v) { exchange_.MoveVelocitySlider(v); });
    connect(accel_slider_, &QSlider::valueChanged, this, [this](int v) { exchange_.MoveAccelSlider(v); });
}

QPushButton* MotorPanel::Button(int id) const {
    for (QPushButton* b : {set_position_, set_velocity_, start_, pause_, cancel_, ack_error_, jog_plus_, jog_minus_}) {
        if (b->objectName().toInt() == id) return b;
    }
    return nullptr;
}

void MotorPanel::SetButtonLed(QAbstractButton* button, Led led) {
    if (button->property(kLedProperty).toInt() == static_cast<int>(led)) return;
    button->setProperty(kLedProperty, static_cast<int>(led));
    // The flag reads the same while the button is disabled: a disabled
    // button would otherwise draw a greyed copy of the image.
    QIcon icon(LedImage(led));
    icon.addPixmap(LedImage(led), QIcon::Disabled);
    button->setIcon(icon);
    // The light is the button's description, and its change is announced.
    button->setAccessibleDescription(U(ButtonLedText(led, language_)));
}

Led MotorPanel::ButtonLed(const QAbstractButton* button) {
    const QVariant v = button->property(kLedProperty);
    return v.isValid() ? static_cast<Led>(v.toInt()) : Led::Grey;
}

void MotorPanel::OnMotionModeChanged() {
    const int index = mode_list_->currentIndex();
    exchange_.SelectMotionMode(index);
    const std::optional<ModeButtons> buttons = ButtonsForMode(index);
    if (!buttons) return;
    for (QWidget* w : std::initializer_list<QWidget*>{transfer_check_, pause_, cancel_, ack_error_, velocity_slider_,
                                                      accel_slider_}) {
        w->setEnabled(true);
    }
    start_->setEnabled(buttons->start);
    jog_plus_->setEnabled(buttons->jog);
    jog_minus_->setEnabled(buttons->jog);
}

void MotorPanel::OnPauseTaskClicked() {
    exchange_.Toggle(kBitPause);
    ShowButtonImages(read_back_);
}

void MotorPanel::OnCancelTaskClicked() {
    exchange_.Toggle(kBitCancel);
    ShowButtonImages(read_back_);
}

void MotorPanel::OnTransferModeClicked() { exchange_.SetTransferMode(transfer_check_->isChecked()); }

void MotorPanel::ConfirmValue(std::int32_t current, Language language, QWidget* owner,
                              std::function<void(std::int32_t)> confirmed) {
    auto* dialog =
        new DIALOG_SET_VALUE(QString(), QString(), QString::number(current), owner ? owner->window() : nullptr);
    dialog->SetLanguageIndex(language);
    platform::OpenOwnedDialog(dialog, owner, [dialog, current, confirmed = std::move(confirmed)](int result) {
        confirmed(result == QDialog::Accepted ? dialog->Result() : current);
    });
}

void MotorPanel::Confirm(std::int32_t current, std::function<void(std::int32_t)> confirmed) {
    if (confirm_) {
        confirmed(confirm_(current, language_));
        return;
    }
    ConfirmValue(current, language_, this, std::move(confirmed));
}

void MotorPanel::OnSetTargetPosition() {
    Confirm(ParseSetPointText(position_edit_->text().toUtf8().constData()), [this](std::int32_t value) {
        position_edit_->setText(QString::number(value));
        exchange_.SetTargetPosition(value);
    });
}

void MotorPanel::OnSetTargetVelocity() {
    Confirm(ParseSetPointText(velocity_edit_->text().toUtf8().constData()), [this](std::int32_t value) {
        velocity_edit_->setText(QString::number(value));
        exchange_.SetTargetVelocity(value);
    });
}

void MotorPanel::OnHeldPressed(int bit) {
    exchange_.PressHeld(bit);
    for (QPushButton* button : {start_, ack_error_, jog_plus_, jog_minus_}) {
        if (button->isDown()) SetButtonLed(button, Led::Green);
    }
}

void MotorPanel::OnHeldReleased() { exchange_.ReleaseHeld(); }

void MotorPanel::DisableCommandControls() {
    exchange_.ReleaseHeld();
    for (QWidget* w : std::initializer_list<QWidget*>{start_, pause_, cancel_, ack_error_, transfer_check_, jog_plus_,
                                                      jog_minus_, velocity_slider_, accel_slider_, mode_list_,
                                                      position_edit_, velocity_edit_, set_position_, set_velocity_}) {
        if (w->isEnabled()) w->setEnabled(false);
    }
}

void MotorPanel::SelectMode(std::int32_t mode) {
    const int index = IsMotionMode(mode) ? mode : -1;
    if (mode_list_->currentIndex() != index) mode_list_->setCurrentIndex(index);
}

void MotorPanel::SetSliders(int velocity, int accel) {
    const int v = ClampSlider(velocity, kVelocitySliderMax);
    const int a = ClampSlider(accel, kAccelSliderMax);
    if (velocity_slider_->value() != v) {
        const QSignalBlocker block(velocity_slider_);
        velocity_slider_->setValue(v);
    }
    if (accel_slider_->value() != a) {
        const QSignalBlocker block(accel_slider_);
        accel_slider_->setValue(a);
    }
}

void MotorPanel::RefreshFromDevice() {
    for (QWidget* w : std::initializer_list<QWidget*>{mode_list_, pause_, cancel_, ack_error_, transfer_check_}) {
        w->setEnabled(true);
    }
    SelectMode(exchange_.DeviceMotionMode());
    OnMotionModeChanged();
    position_edit_->setText(QString::number(exchange_.TargetPosition()));
    velocity_edit_->setText(QString::number(exchange_.TargetVelocity()));
    transfer_check_->setChecked(exchange_.Flag(kBitTransfer));
    SetSliders(exchange_.DeviceVelocityPosition(), exchange_.DeviceAccelPosition());
    read_back_ = false;
    ShowButtonImages(false);
}

void MotorPanel::TimerStep(bool polling, bool commands_allowed) {
    if (polling) {
        if (commands_allowed) {
            if (!mode_list_->isEnabled()) {
                // Control comes back to the tool: the motor starts disabled.
                mode_list_->setEnabled(true);
                mode_list_->setCurrentIndex(0);
                OnMotionModeChanged();
            }
            if (!set_position_->isEnabled()) set_position_->setEnabled(true);
            if (!set_velocity_->isEnabled()) set_velocity_->setEnabled(true);
            read_back_ = false;
        } else {
            DisableCommandControls();
            const QString position = QString::number(exchange_.TargetPosition());
            if (position_edit_->text() != position) position_edit_->setText(position);
            const QString velocity = QString::number(exchange_.TargetVelocity());
            if (velocity_edit_->text() != velocity) velocity_edit_->setText(velocity);
            SelectMode(exchange_.DeviceMotionMode());
            SetSliders(exchange_.DeviceVelocityPosition(), exchange_.DeviceAccelPosition());
            read_back_ = true;
        }
    }
    ShowButtonImages(read_back_);
}

void MotorPanel::ShowButtonImages(bool read_back) {
    const std::uint32_t flags = exchange_.Flags();
    // In read-back mode the held buttons show the device's bits; their
    // flags stay with the buttons.
    const std::uint32_t held_bits = read_back ? exchange_.CommandWord() : flags;
    auto bit = [](std::uint32_t word, int b) { return ((word >> b) & 1u) != 0; };
    SetButtonLed(cancel_, bit(flags, kBitCancel) ? Led::Green : Led::Red);
    SetButtonLed(pause_, bit(flags, kBitPause) ? Led::Green : Led::Red);
    const std::array<std::pair<QPushButton*, int>, 4> held = {
        {{jog_plus_, kBitJogPlus}, {jog_minus_, kBitJogMinus}, {ack_error_, kBitAckError}, {start_, kBitStart}}};
    for (const auto& [button, b] : held) SetButtonLed(button, bit(held_bits, b) ? Led::Green : Led::Grey);
    const bool checked = bit(flags, kBitTransfer);
    if (transfer_check_->isChecked() != checked) transfer_check_->setChecked(checked);
}

}  // namespace device::motor

// The meta-object code of this file's classes, compiled with it.
#include "moc_motor_panel.cpp"  // NOLINT(bugprone-suspicious-include)
