#pragma once

// The debug window of a stepper-motor driver of the families VOR_K, VOR_L and
// VORZ. Built on the common debug-window frame: the port follows the
// firmware (502 for "1.0.2", else 50002), the sub-model chooses the
// parameter and recording pages' TableType (4, 5, 6), and the window adds
// its command panel, its status display and the process-data page.
//
// Every poll cycle reads the status block, then writes holding registers 0
// to 9 while the device accepts commands (input register 505 is 0) or reads
// them back otherwise, then reads input registers 0 to 29; timer 1 (100 ms)
// shows one snapshot of those values and runs the panel's enabling rules.

#include "device/frame/debug_window_frame.h"
#include "device/windows/motor/motor_exchange.h"
#include "device/windows/motor/motor_status.h"

#include <mutex>

namespace device::motor {
class MotorPanel;
class MotorStatusView;
}  // namespace device::motor

class VOR_SERIES_DIALOG : public device::DebugWindowFrame {
    Q_OBJECT
public:
    static constexpr int kDialogId = 143;

    explicit VOR_SERIES_DIALOG(const ConnectionInfo& info, QWidget* parent = nullptr);
    // With the given pages (tests).
    VOR_SERIES_DIALOG(const ConnectionInfo& info, device::FramePages pages, QWidget* parent = nullptr);
    ~VOR_SERIES_DIALOG() override;

    // The profile of a motor driver for this record: port, TableType, reads.
    static device::WindowProfile ProfileFor(const ConnectionInfo& info);

    int TableType() const { return Profile().table_type; }
    int Port() const { return Profile().port; }
    device::motor::MotorExchange& Exchange() { return exchange_; }
    device::motor::MotorPanel* Panel() const { return panel_; }
    device::motor::MotorStatusView* StatusView() const { return status_view_; }
    // The values timer 1 shows next.
    device::motor::MotorStatus Snapshot() const;

protected:
    void BuildModelControls() override;
    int PollCycle(platform::StopToken stop) override;
    void SeedFromFullRead(platform::StopToken stop) override;
    void RefreshAllFromRegisters(platform::StopToken stop) override;
    void DisableCommandControls(platform::StopToken stop) override;
    void OnDisconnectedWindow(platform::StopToken stop) override;
    void OnTimer1() override;

    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    device::motor::HoldingBlock ImageBlock() const;
    // Takes one copy of the register image and keeps its values for timer 1.
    device::motor::MotorStatus StoreSnapshot();

    device::motor::MotorExchange exchange_;
    mutable std::mutex snapshot_mutex_;
    device::motor::MotorStatus snapshot_;

    device::motor::MotorPanel* panel_ = nullptr;
    device::motor::MotorStatusView* status_view_ = nullptr;
};
