#pragma once

// The encoder window's process-data page: the input telegram (five 32-bit
// values and the status word with a lamp per bit) and the output telegram
// (the control word with a lamp per bit). The window's communication thread
// copies the registers into the page after every poll cycle; the page's own
// worker shows them every 100 ms. The page never talks to the device.
//
// Threads: CopyRegisters runs on the communication thread and stores one
// snapshot under the page's lock; the worker takes that snapshot under the
// same lock, so a value is never made of halves of two reads, and changes
// the widgets only through the user-interface-thread call. OnCancel (closing)
// stops and joins the worker.

#include "device/frame/page_hooks.h"
#include "device/pages/pelik_message_values.h"
#include "platform/worker.h"

#include <QWidget>
#include <array>
#include <chrono>
#include <mutex>

class QLabel;
class QLineEdit;

class TAB_SUB_DIALOG_PELIK_MESSAGE : public QWidget, public device::ProcessDataPageHooks {
    Q_OBJECT
public:
    static constexpr int kDialogId = 171;
    static constexpr std::chrono::milliseconds kPass{100};

    // Builds the page and starts its worker.
    explicit TAB_SUB_DIALOG_PELIK_MESSAGE(QWidget* parent = nullptr);
    ~TAB_SUB_DIALOG_PELIK_MESSAGE() override;

    QWidget* PageWidget() override { return this; }
    void ApplyPageTexts() override {}
    // Communication thread: input registers 0 to 13 and holding registers 0
    // and 1 of the link's image, as one snapshot.
    void CopyRegisters(modbus_base& link) override;
    void OnCancel() override;

    // Tests.
    device::pelik_message::Registers Snapshot() const;
    QLineEdit* ValueEdit(int k) const { return edits_[static_cast<size_t>(k)]; }
    QLabel* StatusLamp(int bit) const { return status_lamps_[static_cast<size_t>(bit)]; }
    QLabel* ControlLamp(int bit) const { return control_lamps_[static_cast<size_t>(bit)]; }
    bool WorkerRunning() const { return worker_.Joinable(); }

private:
    void BuildControls();
    void OnInitDialog();
    void WorkerLoop(platform::StopToken stop);
    void ShowLamps(const std::array<QLabel*, 32>& lamps, std::int32_t word);

    mutable std::mutex mutex_;
    device::pelik_message::Registers registers_;

    std::array<QLineEdit*, device::pelik_message::kValueCount> edits_{};
    std::array<QLabel*, 32> status_lamps_{};
    std::array<QLabel*, 32> control_lamps_{};
    platform::Worker worker_;
};
