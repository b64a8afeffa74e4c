#pragma once

// The motor-driver window's command panel: motion-mode list, target position
// and velocity with their Set buttons, the held buttons Start, Jog+, Jog- and
// Ack Error, the toggles Pause and Cancel, the transfer-mode check box and
// the two override sliders. User-interface thread only: the panel turns
// clicks, presses and slider moves into the MotorExchange and shows what the
// exchange holds.

#include "device/frame/led_images.h"
#include "device/windows/motor/motor_exchange.h"
#include "platform/language.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace device::motor {

class MotorPanel : public QWidget {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kModeList = 1187;
    static constexpr int kTargetPositionEdit = 1159;
    static constexpr int kTargetVelocityEdit = 1160;
    static constexpr int kSetPosition = 1028;
    static constexpr int kSetVelocity = 1029;
    static constexpr int kStart = 1218;
    static constexpr int kPause = 1227;
    static constexpr int kCancel = 1226;
    static constexpr int kAckError = 1142;
    static constexpr int kTransferMode = 1224;
    static constexpr int kJogPlus = 1186;
    static constexpr int kJogMinus = 1143;
    static constexpr int kVelocitySlider = 1384;
    static constexpr int kAccelSlider = 1385;

    MotorPanel(MotorExchange& exchange, Language language, QWidget* parent = nullptr);

    // The set-value dialog, replaceable by tests: gets the current value and
    // returns the confirmed one (the current one when the user cancels).
    using ConfirmFunction = std::function<std::int32_t(std::int32_t current, Language language)>;
    void SetConfirmFunction(ConfirmFunction confirm) { confirm_ = std::move(confirm); }
    // Opens the set-value dialog without a range, modal to `owner`'s window,
    // and returns; `confirmed` gets the entered value on OK, the current one
    // on any other end.
    static void ConfirmValue(std::int32_t current, Language language, QWidget* owner,
                             std::function<void(std::int32_t)> confirmed);

    // --- handlers ---
    void OnMotionModeChanged();
    void OnPauseTaskClicked();
    void OnCancelTaskClicked();
    void OnTransferModeClicked();
    void OnSetTargetPosition();
    void OnSetTargetVelocity();
    void OnHeldPressed(int bit);
    void OnHeldReleased();

    // Disables the fourteen command controls and lets go of every held
    // button.
    void DisableCommandControls();
    // After connecting: the controls show what the device holds; the list,
    // Pause, Cancel, Ack Error and the check box are enabled.
    void RefreshFromDevice();
    // Timer 1: while polling, commands allowed -> the panel is live (the list
    // comes back with "Motor Disabled" after read-back); else the controls
    // are disabled and follow the device. Always: the buttons show their bits.
    void TimerStep(bool polling, bool commands_allowed);

    QComboBox* ModeList() const { return mode_list_; }
    QLineEdit* TargetPositionEdit() const { return position_edit_; }
    QLineEdit* TargetVelocityEdit() const { return velocity_edit_; }
    QPushButton* Button(int id) const;
    QCheckBox* TransferCheck() const { return transfer_check_; }
    QSlider* VelocitySlider() const { return velocity_slider_; }
    QSlider* AccelSlider() const { return accel_slider_; }
    // The image a command button shows.
    static Led ButtonLed(const QAbstractButton* button);

private:
    void Build();
    void SelectMode(std::int32_t mode);
    void SetSliders(int velocity, int accel);
    void ShowButtonImages(bool read_back);
    void Confirm(std::int32_t current, std::function<void(std::int32_t)> confirmed);
    void SetButtonLed(QAbstractButton* button, Led led);

    MotorExchange& exchange_;
    const Language language_;
    ConfirmFunction confirm_;
    bool read_back_ = false;

    QComboBox* mode_list_ = nullptr;
    QLineEdit* position_edit_ = nullptr;
    QLineEdit* velocity_edit_ = nullptr;
    QPushButton* set_position_ = nullptr;
    QPushButton* set_velocity_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* ack_error_ = nullptr;
    QPushButton* jog_plus_ = nullptr;
    QPushButton* jog_minus_ = nullptr;
    QCheckBox* transfer_check_ = nullptr;
    QSlider* velocity_slider_ = nullptr;
    QSlider* accel_slider_ = nullptr;
};

}  // namespace device::motor
