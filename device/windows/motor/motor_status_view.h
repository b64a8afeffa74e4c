#pragma once

// The motor-driver window's status display: actual position, velocity, load
// and following error, the 26 status LEDs with their captions, the homing
// state in a coloured edit, the DC bus voltage and the driver IC
// temperature (the last two under the rest until the window moves them into
// its status line). User-interface thread only; it shows one MotorStatus at
// a time.

#include "device/frame/edit_field.h"
#include "device/windows/motor/motor_status.h"
#include "platform/language.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace device::motor {

class MotorStatusView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActualPositionEdit = 1151;
    static constexpr int kActualVelocityEdit = 1131;
    static constexpr int kActualLoadEdit = 1152;
    static constexpr int kFollowingErrorEdit = 1153;
    static constexpr int kHomingEdit = 1155;
    static constexpr int kDcBusStatic = 1127;
    static constexpr int kDriverTemperatureStatic = 1128;

    MotorStatusView(Language language, QWidget* parent = nullptr);

    // Once after every connection: every value shown as it is.
    void ShowConnected(const MotorStatus& status);
    // Timer 1: what changed, the DC bus smoothing and the homing colour.
    void Tick(const MotorStatus& status);

    QLabel* Led(int bit) const { return leds_[static_cast<std::size_t>(bit)]; }
    QLineEdit* HomingEdit() const { return homing_edit_; }
    HomingColour HomingColourShown() const { return blinker_.Colour(); }
    QLabel* DcBusStatic() const { return dc_bus_static_; }
    QLabel* DriverTemperatureStatic() const { return driver_temperature_static_; }
    // The captions of the two statics above; the window puts the four into
    // its status line.
    QLabel* DcBusCaption() const { return dc_bus_caption_; }
    QLabel* DriverTemperatureCaption() const { return driver_temperature_caption_; }

private:
    void Build();
    void ShowLeds(std::uint32_t word);
    void ShowHomingText(int state);
    void PaintHoming(HomingColour colour);

    const Language language_;
    EditField actual_position_;
    EditField actual_velocity_;
    EditField actual_load_;
    EditField following_error_;
    EditField driver_temperature_;
    DcBusSmoother dc_bus_;
    HomingBlinker blinker_;
    HomingColour painted_ = HomingColour::White;
    int homing_shown_ = -1;

    std::array<QLabel*, 32> leds_{};
    QLineEdit* homing_edit_ = nullptr;
    QLabel* dc_bus_static_ = nullptr;
    QLabel* driver_temperature_static_ = nullptr;
    QLabel* dc_bus_caption_ = nullptr;
    QLabel* driver_temperature_caption_ = nullptr;
};

}  // namespace device::motor
