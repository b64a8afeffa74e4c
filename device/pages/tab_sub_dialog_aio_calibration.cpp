#include "device/pages/tab_sub_dialog_aio_calibration.h"

#include "grid/table_list_ctrl_groups.h"
#include "platform/qt/qt_helpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::U;

TAB_SUB_DIALOG_AIO_CALIBRATION::TAB_SUB_DIALOG_AIO_CALIBRATION(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(kDialogId));
    auto* root = new QHBoxLayout(this);

    // The grid stays empty: no columns, no rows.
    list_ = new CTableListCtrlGroups(this);
    list_->setObjectName(QString::number(kListId));
    root->addWidget(list_, 1);

    auto* side = new QVBoxLayout;
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(U("通道选择"), this), 0, 0);
    channel_ = new QComboBox(this);
    channel_->setObjectName(QString::number(kChannelComboId));
    top->addWidget(channel_, 0, 1);
    top->addWidget(new QLabel(U("主机状态"), this), 1, 0);
    host_status_ = new QLabel(U("未连接"), this);
    host_status_->setObjectName(QString::number(kHostStatusId));
    top->addWidget(host_status_, 1, 1);
    side->addLayout(top);
    for (int k = 0; k < kButtonCount; ++k) {
        auto* button = new QPushButton(U("预留"), this);
        const int id = kFirstButtonId + k;
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
        buttons_[static_cast<size_t>(k)] = button;
        side->addWidget(button);
    }
    side->addStretch(1);
    root->addLayout(side);
}

TAB_SUB_DIALOG_AIO_CALIBRATION::~TAB_SUB_DIALOG_AIO_CALIBRATION() = default;

void TAB_SUB_DIALOG_AIO_CALIBRATION::OnButton(int id) {
    const int k = id - kFirstButtonId;
    if (k < 0 || k >= kButtonCount) return;
    int expected = 0;
    requests_[static_cast<size_t>(k)].compare_exchange_strong(expected, 1);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_tab_sub_dialog_aio_calibration.cpp"  // NOLINT(bugprone-suspicious-include)
