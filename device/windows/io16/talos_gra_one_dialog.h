#pragma once

// The debug window of the 16/16 digital I/O module: 16 input and 16 output
// LEDs, 16 check boxes that switch the outputs while the device accepts
// commands, temperature and power-on count; the parameter, firmware and
// hidden administrator pages.

#include "device/frame/debug_window_frame.h"
#include "device/frame/output_hand_back.h"
#include "device/windows/io16/io16_bits.h"

#include <array>
#include <atomic>

class QCheckBox;
class QLabel;

class TALOSGRAONE_DIALOG : public device::DebugWindowFrame {
    Q_OBJECT
public:
    static constexpr int kDialogId = 107;
    static constexpr int kFirstInputLed = 1031;
    static constexpr int kFirstOutputLed = 1049;
    static constexpr int kFirstOutputCheck = 1108;

    explicit TALOSGRAONE_DIALOG(const ConnectionInfo& info, QWidget* parent = nullptr);
    // With the given pages (tests).
    TALOSGRAONE_DIALOG(const ConnectionInfo& info, device::FramePages pages, QWidget* parent = nullptr);
    ~TALOSGRAONE_DIALOG() override;

    QLabel* InputLed(int k) const { return input_leds_[static_cast<size_t>(k)]; }
    QLabel* OutputLed(int k) const { return output_leds_[static_cast<size_t>(k)]; }
    QCheckBox* OutputCheck(int k) const { return output_checks_[static_cast<size_t>(k)]; }
    // The output states the communication thread writes (0 off, 1 on).
    std::uint8_t DesiredOutput(int k) const { return desired_[static_cast<size_t>(k)].load(); }

    // Hides the parameter page and takes its tab away; nothing calls it.
    void DestroyParamPageWindow();

protected:
    void BuildModelControls() override;
    int PollCycle(platform::StopToken stop) override;
    void SeedFromFullRead(platform::StopToken stop) override;
    void RefreshAllFromRegisters(platform::StopToken stop) override;
    void DisableCommandControls(platform::StopToken) override {}
    void OnDisconnectedWindow(platform::StopToken stop) override;
    void OnTimer1() override;

private:
    device::io16::States CoilImage() const;
    device::io16::States DiscreteInputImage() const;
    void StoreBytes(std::array<std::atomic<std::uint8_t>, 2>& target, const device::io16::Bytes& bytes);
    device::io16::Bytes LoadBytes(const std::array<std::atomic<std::uint8_t>, 2>& source) const;
    void ShowByte(const std::array<QLabel*, 16>& leds, int k, std::uint8_t value);
    // Communication thread: the outputs in the coil image become what the
    // window writes and what its check boxes show.
    void TakeOverOutputs(platform::StopToken stop);

    // Written by the user-interface thread (timer 1, the seed at connect),
    // read by the communication thread.
    std::array<std::atomic<std::uint8_t>, 16> desired_{};
    device::OutputHandBack hand_back_;
    // Written by the communication thread, shown by timer 1.
    std::array<std::atomic<std::uint8_t>, 2> output_bytes_{};
    std::array<std::atomic<std::uint8_t>, 2> input_bytes_{};
    device::io16::Bytes output_shown_{};
    device::io16::Bytes input_shown_{};

    std::array<QLabel*, 16> input_leds_{};
    std::array<QLabel*, 16> output_leds_{};
    std::array<QCheckBox*, 16> output_checks_{};
};
