#pragma once

// The analog calibration page of the mixed I/O window. In this version it
// is a frame without function: the window places it on its tab control
// without a tab, so it is never shown; its eight "预留" buttons only raise
// request flags that nothing reads, and it sends nothing to the device. It
// carries the calibration point tables, which nothing reads either.

#include "device/pages/aio_calibration_tables.h"

#include <QWidget>
#include <array>
#include <atomic>

class CTableListCtrlGroups;
class QComboBox;
class QLabel;
class QPushButton;
struct ConnectionInfo;

class TAB_SUB_DIALOG_AIO_CALIBRATION : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 170;
    static constexpr int kListId = 1393;
    static constexpr int kChannelComboId = 1008;
    static constexpr int kHostStatusId = 1125;
    static constexpr int kFirstButtonId = 1394;
    static constexpr int kButtonCount = 8;

    explicit TAB_SUB_DIALOG_AIO_CALIBRATION(QWidget* parent = nullptr);
    ~TAB_SUB_DIALOG_AIO_CALIBRATION() override;

    void SetConnectionInfo(const ConnectionInfo* info) { info_ = info; }
    const ConnectionInfo* GetConnectionInfo() const { return info_; }

    // Button 1394 + k raises request k; a raised request stays raised.
    void OnButton(int id);
    int Request(int k) const { return requests_[static_cast<size_t>(k)].load(); }
    // The window's closing step; nothing to do.
    void OnWindowClosing() {}

    const device::aio_calibration::CalibrationTables& Tables() const { return tables_; }
    CTableListCtrlGroups* List() const { return list_; }

private:
    const ConnectionInfo* info_ = nullptr;
    std::array<std::atomic<int>, kButtonCount> requests_{};
    device::aio_calibration::CalibrationTables tables_;
    CTableListCtrlGroups* list_ = nullptr;
    QComboBox* channel_ = nullptr;
    QLabel* host_status_ = nullptr;
    std::array<QPushButton*, kButtonCount> buttons_{};
};
