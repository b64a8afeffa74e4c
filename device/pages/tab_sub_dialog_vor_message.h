#pragma once

// The motor-driver window's "Message Details" page: the input telegram
// (input registers 0 to 29) and the output telegram (holding registers 0 to
// 9) as 20 signed 32-bit values, the two input status words and the two
// output control words also as rows of 32 LEDs. Read-only: it sends nothing.
//
// Threads: the window's communication thread copies the registers after each
// poll cycle (CopyRegisters: one snapshot of the link's image, taken under
// the image's lock and kept under the page's own); the page's display worker
// takes that snapshot every 100 ms and shows it through the user-interface
// thread, touching only values and LEDs that changed. OnCancel (and the
// destructor) stop and join the worker.

#include "device/frame/page_hooks.h"
#include "device/pages/vor_message_layout.h"
#include "platform/language.h"
#include "platform/worker.h"

#include <QWidget>
#include <array>
#include <mutex>

class QLabel;
class QLineEdit;
struct ConnectionInfo;

namespace device {
class LedBitGrid;
}

class TAB_SUB_DIALOG_VOR_MESSAGE : public QWidget, public device::ProcessDataPageHooks {
    Q_OBJECT
public:
    static constexpr int IDD = 169;

    explicit TAB_SUB_DIALOG_VOR_MESSAGE(QWidget* parent = nullptr);
    ~TAB_SUB_DIALOG_VOR_MESSAGE() override;

    QWidget* PageWidget() override { return this; }
    // The owning window's ConnectionInfo copy (language), set before
    // ApplyPageTexts.
    void SetConnectionInfo(const ConnectionInfo* info) { info_ = info; }
    void ApplyPageTexts() override;
    void CopyRegisters(modbus_base& link) override;
    void OnCancel() override;

    // For tests.
    QLineEdit* ValueEdit(int slot) const { return edits_[static_cast<std::size_t>(slot)]; }
    QLabel* Label(int slot) const { return labels_[static_cast<std::size_t>(slot)]; }
    QLabel* Led(int slot, int bit) const;
    device::vor_message::Registers Copy() const;
    Language LanguageIndex() const { return language_; }

private:
    void DisplayWorker(platform::StopToken stop);
    // User-interface thread: one display pass.
    void ShowValues(const device::vor_message::Values& values);

    const ConnectionInfo* info_ = nullptr;
    Language language_ = Language::Chinese;

    mutable std::mutex copy_mutex_;
    device::vor_message::Registers copy_{};

    // User-interface thread only.
    device::vor_message::Values shown_{};
    bool first_pass_ = true;
    std::array<QLineEdit*, device::vor_message::kSlotCount> edits_{};
    std::array<QLabel*, device::vor_message::kSlotCount> labels_{};
    std::array<device::LedBitGrid*, device::vor_message::kSlotCount> grids_{};
    std::array<QLabel*, 6> headings_{};

    platform::Worker worker_;
};
