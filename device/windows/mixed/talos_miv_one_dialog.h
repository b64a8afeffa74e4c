#pragma once

// The debug window of the mixed I/O module: LEDs of the 8 digital inputs
// and 8 outputs, 8 check boxes that switch the outputs, the 4 analog inputs,
// the 4 analog outputs set through the set-value dialog, temperature and
// power-on count; the parameter, firmware and hidden administrator pages,
// and the calibration page, which gets no tab.
//
// Connecting changes no output: what the window writes is seeded from what
// it read, and its output controls command the device only while the link
// polls and the device accepts commands. Nothing the device set while it
// held control is written back, and a set-value dialog that ends without OK
// writes nothing.

#include "device/frame/debug_window_frame.h"
#include "device/frame/output_hand_back.h"
#include "device/windows/mixed/mixed_io_values.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAB_SUB_DIALOG_AIO_CALIBRATION;

class TALOSMIVONE_DIALOG : public device::DebugWindowFrame {
    Q_OBJECT
public:
    static constexpr int kDialogId = 140;
    static constexpr int kChannels = device::mixed_io::kDigitalChannels;
    static constexpr int kAnalog = device::mixed_io::kAnalogChannels;

    explicit TALOSMIVONE_DIALOG(const ConnectionInfo& info, QWidget* parent = nullptr);
    // With the given pages (tests).
    TALOSMIVONE_DIALOG(const ConnectionInfo& info, device::FramePages pages, QWidget* parent = nullptr);
    ~TALOSMIVONE_DIALOG() override;

    QLabel* InputLed(int k) const { return input_leds_[static_cast<size_t>(k)]; }
    QLabel* OutputLed(int k) const { return output_leds_[static_cast<size_t>(k)]; }
    QCheckBox* OutputCheck(int k) const { return output_checks_[static_cast<size_t>(k)]; }
    QLineEdit* AnalogInputEdit(int k) const { return ai_edits_[static_cast<size_t>(k)]; }
    QLineEdit* AnalogOutputEdit(int k) const { return ao_edits_[static_cast<size_t>(k)]; }
    QPushButton* SetButton(int k) const { return set_buttons_[static_cast<size_t>(k)]; }
    TAB_SUB_DIALOG_AIO_CALIBRATION* CalibrationPage() const { return calibration_; }
    std::uint8_t DesiredOutput(int k) const { return desired_[static_cast<size_t>(k)].load(); }

    // The set button of an analog output (ids 1028, 1030, 1039, 1040).
    void OnAnalogOutputSet(int button_id);
    // Opens the set-value dialog starting at `value` and returns; on OK
    // `confirmed` gets the entered value, on any other end nothing happens.
    void ConfirmAnalogValue(int value, Language language_index, std::function<void(int)> confirmed);

protected:
    void BuildModelControls() override;
    int PollCycle(platform::StopToken stop) override;
    void SeedFromFullRead(platform::StopToken stop) override;
    void RefreshAllFromRegisters(platform::StopToken stop) override;
    void DisableCommandControls(platform::StopToken) override {}
    void OnDisconnectedWindow(platform::StopToken stop) override;
    void OnTimer1() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StoreReadings();
    void ShowInputs(std::uint8_t byte);
    void ShowOutputs(std::uint8_t byte);
    // Communication thread: the outputs and analog values last read become
    // what the window writes and what its controls show.
    void TakeOverOutputs(platform::StopToken stop);

    // User-interface thread -> communication thread.
    std::array<std::atomic<std::uint8_t>, kChannels> desired_{};
    // A set analog output waiting for the next cycle that may write it;
    // claimed with an exchange.
    std::array<std::atomic<std::int32_t>, kAnalog> ao_request_{};
    std::array<std::atomic<bool>, kAnalog> ao_pending_{};
    device::OutputHandBack hand_back_;
    // Communication thread -> timer 1.
    std::atomic<std::uint8_t> coil_byte_{0};
    std::atomic<std::uint8_t> input_byte_{0};
    std::array<std::atomic<std::int32_t>, kAnalog> ai_{};
    std::array<std::atomic<std::int32_t>, kAnalog> ao_{};
    // User-interface thread only.
    std::uint8_t coil_shown_ = 0;
    std::uint8_t input_shown_ = 0;
    std::array<std::int32_t, kAnalog> ai_shown_{};
    std::array<QString, kAnalog> ao_last_text_{};

    std::array<QLabel*, kChannels> input_leds_{};
    std::array<QLabel*, kChannels> output_leds_{};
    std::array<QCheckBox*, kChannels> output_checks_{};
    std::array<QLineEdit*, kAnalog> ai_edits_{};
    std::array<QLineEdit*, kAnalog> ao_edits_{};
    std::array<QPushButton*, kAnalog> set_buttons_{};
    TAB_SUB_DIALOG_AIO_CALIBRATION* calibration_ = nullptr;
};
