#pragma once

// The hidden administrator page of every debug window: sixteen momentary
// "预留" buttons, four value boxes and four labels. It records which button is
// held down, but nothing reads those records or the boxes, so the page sends
// nothing to the device. F2 shows the program's identity box.

#include <QDialog>
#include <array>
#include <atomic>

#include "device/frame/page_hooks.h"
#include "platform/stop.h"

class QLabel;
class QLineEdit;
class QPushButton;
struct ConnectionInfo;

class TAB_SUB_DIALOG_ADMINISTRATOR : public QDialog, public device::AdministratorPageHooks {
    Q_OBJECT
public:
    static constexpr int kDialogId = 167;
    static constexpr int kButtonCount = 16;
    // Button ids in record order: the left column, then the right column.
    static constexpr std::array<int, kButtonCount> kButtonIds = {1035, 1028, 1029, 1030, 1031, 1032, 1033, 1034,
                                                                 1136, 1137, 1138, 1139, 1140, 1141, 1142, 1143};
    static constexpr std::array<int, 4> kEditIds = {1272, 1273, 1279, 1280};
    static constexpr std::array<int, 4> kLabelIds = {1274, 1276, 1277, 1278};

    explicit TAB_SUB_DIALOG_ADMINISTRATOR(QWidget* parent = nullptr);
    ~TAB_SUB_DIALOG_ADMINISTRATOR() override;

    QWidget* PageWidget() override { return this; }
    bool OnInitDialog() { return true; }
    void SetConnectionInfo(const ConnectionInfo* info) override { info_ = info; }
    const ConnectionInfo* GetConnectionInfo() const { return info_; }

    // The reset after a lost connection (encoder and motor-driver windows),
    // from the communication thread: empties the four edits, clears the two
    // numbers of their records and the buttons' images.
    void Reset(platform::StopToken stop) override;
    // The same on the user-interface thread.
    void ResetNow();
    void OnCancel() override;

    // The momentary buttons' pressed flags (1 while the left button is held
    // on the button); nothing reads them.
    int Pressed(int index) const { return buttons_[static_cast<size_t>(index)].pressed.load(); }
    QPushButton* Button(int index) const { return buttons_[static_cast<size_t>(index)].button; }
    QLineEdit* Edit(int index) const { return values_[static_cast<size_t>(index)].edit; }

    // Operations that set one pressed flag each (buttons
    // 1035 and 1028 to 1034) and one that does nothing; nothing calls them.
    void OnReserved1035Down() { SetPressed(0); }
    void OnReserved1028Down() { SetPressed(1); }
    void OnReserved1029Down() { SetPressed(2); }
    void OnReserved1030Down() { SetPressed(3); }
    void OnReserved1031Down() { SetPressed(4); }
    void OnReserved1032Down() { SetPressed(5); }
    void OnReserved1033Down() { SetPressed(6); }
    void OnReserved1034Down() { SetPressed(7); }
    void OnReservedNothing() {}

protected:
    // The page's message filter, for the page and every control on it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override { OnCancel(); }

private:
    struct ButtonRecord {
        QPushButton* button = nullptr;
        std::atomic<int> pressed{0};
    };
    struct ValueRecord {
        QString text;
        int value = 0;
        int shown = 0;
        QLineEdit* edit = nullptr;
    };
    struct LabelRecord {
        QString text;
        QLabel* label = nullptr;
    };

    void SetPressed(int index) { buttons_[static_cast<size_t>(index)].pressed.store(1); }
    void ShowIdentityBox();
    void WatchChildren();

    const ConnectionInfo* info_ = nullptr;
    std::array<ButtonRecord, kButtonCount> buttons_;
    std::array<ValueRecord, 8> values_;
    std::array<LabelRecord, 8> labels_;
    QLabel* large_static_ = nullptr;  // 1472
    int spare_[3] = {0, 0, 0};
};
