#pragma once

// The debug window of the absolute rotary encoder: its single-turn and
// multi-turn positions, speed and origin offsets, 32 status bits as LEDs,
// the automatic-calibration state, temperature and power-on count; three
// held command buttons (set single-turn origin, set multi-turn origin, clear
// alarm); and the parameter, process-data, recording, firmware and hidden
// administrator pages.
//
// A command bit is set exactly while a person holds its button: the flag
// follows the button's pressed and released signals and every flag is
// cleared when the window loses activation, is hidden or its buttons are
// disabled.

#include "device/frame/debug_window_frame.h"
#include "device/frame/edit_field.h"
#include "device/windows/encoder/encoder_registers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class PELIKRUN_DIALOG : public device::DebugWindowFrame {
    Q_OBJECT
public:
    static constexpr int kDialogId = 146;
    static constexpr int kCalibrationEditId = 1131;
    // Value edits in value order: single turn, multi turn, speed, single-turn
    // offset, multi-turn offset.
    static constexpr std::array<int, device::encoder::kValueCount> kValueEditIds = {1129, 1130, 1128, 1133, 1132};

    explicit PELIKRUN_DIALOG(const ConnectionInfo& info, QWidget* parent = nullptr);
    // With the given pages (tests).
    PELIKRUN_DIALOG(const ConnectionInfo& info, device::FramePages pages, QWidget* parent = nullptr);
    ~PELIKRUN_DIALOG() override;

    QLineEdit* ValueEdit(device::encoder::Value v) const { return value_edits_[static_cast<size_t>(v)]; }
    QLineEdit* CalibrationEdit() const { return calibration_edit_; }
    // Null for bits 3 to 6.
    QLabel* StatusLed(int bit) const { return status_leds_[static_cast<size_t>(bit)]; }
    QPushButton* CommandButton(int slot) const { return buttons_[static_cast<size_t>(slot)]; }
    int Held(int slot) const { return held_[static_cast<size_t>(slot)].load(); }
    // The command word last put into holding registers 0:1.
    std::uint32_t LastCommandSent() const { return last_sent_.load(); }

    // Clears every held flag (any thread).
    void ReleaseAllButtons();

protected:
    void BuildModelControls() override;
    int PollCycle(platform::StopToken stop) override;
    void SeedFromFullRead(platform::StopToken stop) override;
    void ShowConnectedValues(platform::StopToken stop) override;
    void RefreshAllFromRegisters(platform::StopToken stop) override;
    void DisableCommandControls(platform::StopToken stop) override;
    void OnTimer1() override;

    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    device::encoder::Readings ImageReadings() const;
    void StoreReadings(const device::encoder::Readings& readings);

    // Written by the user-interface thread, read by the communication thread.
    std::array<std::atomic<int>, device::encoder::kCommandButtons.size()> held_{};
    // Communication thread (read by tests).
    std::atomic<std::uint32_t> last_sent_{0};

    // New values from the communication thread; shown by timer 1.
    std::array<device::EditField, device::encoder::kValueCount> values_;
    std::atomic<std::uint32_t> status_new_{0};
    std::uint32_t status_shown_ = 0;
    std::atomic<std::uint32_t> calibration_new_{0};
    std::optional<std::uint32_t> calibration_shown_;

    std::array<QLineEdit*, device::encoder::kValueCount> value_edits_{};
    QLineEdit* calibration_edit_ = nullptr;
    std::array<QLabel*, 32> status_leds_{};
    std::array<QPushButton*, device::encoder::kCommandButtons.size()> buttons_{};
};
