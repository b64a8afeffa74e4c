#include "device/pages/administrator_page.h"

#include "device/frame/page_keys.h"

#include "platform/paths.h"
#include "platform/qt/message_box.h"
#include "platform/qt/ui_call.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kRightsNotice = "Copyright (C) Tesmar Norvik Kelda Technology Co., Ltd. All rights reserved.";

}  // namespace

TAB_SUB_DIALOG_ADMINISTRATOR::TAB_SUB_DIALOG_ADMINISTRATOR(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(kDialogId));
    setWindowFlags(Qt::Widget);

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QPushButton(QString::fromUtf8("预留"), this);
        button->setObjectName(QString::number(kButtonIds[static_cast<size_t>(i)]));
        button->setAutoDefault(false);
        buttons_[static_cast<size_t>(i)].button = button;
        (i < 8 ? left : right)->addWidget(button);
    }

    auto* values = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QStringLiteral("Static"), this);
        label->setObjectName(QString::number(kLabelIds[static_cast<size_t>(i)]));
        labels_[static_cast<size_t>(i)].label = label;
        labels_[static_cast<size_t>(i)].text = label->text();
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kEditIds[static_cast<size_t>(i)]));
        values_[static_cast<size_t>(i)].edit = edit;
        const int row = (i / 2) * 2, column = i % 2;
        values->addWidget(label, row, column);
        values->addWidget(edit, row + 1, column);
    }
    large_static_ = new QLabel(this);
    large_static_->setObjectName(QStringLiteral("1472"));
    large_static_->setMinimumSize(160, 120);

    auto* middle = new QVBoxLayout;
    middle->addLayout(values);
    middle->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->addLayout(left);
    row->addLayout(middle);
    row->addLayout(right);
    row->addWidget(large_static_, 1);

    WatchChildren();
}

TAB_SUB_DIALOG_ADMINISTRATOR::~TAB_SUB_DIALOG_ADMINISTRATOR() = default;

void TAB_SUB_DIALOG_ADMINISTRATOR::WatchChildren() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TAB_SUB_DIALOG_ADMINISTRATOR::Reset(platform::StopToken stop) {
    QPointer<TAB_SUB_DIALOG_ADMINISTRATOR> page(this);
    platform::RunOnUiThread(stop, [page] {
        if (page) page->ResetNow();
    });
}

void TAB_SUB_DIALOG_ADMINISTRATOR::ResetNow() {
    for (size_t i = 0; i < 4; ++i) {
        values_[i].text.clear();
        values_[i].value = 0;
        values_[i].shown = 0;
        if (values_[i].edit) values_[i].edit->clear();
    }
    for (ButtonRecord& record : buttons_) {
        if (!record.button->icon().isNull()) record.button->setIcon(QIcon());
    }
    spare_[0] = 0;
}

void TAB_SUB_DIALOG_ADMINISTRATOR::OnCancel() { QDialog::done(QDialog::Rejected); }

bool TAB_SUB_DIALOG_ADMINISTRATOR::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool alt_f4 = key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier);
            if (alt_f4 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                if (event->type() == QEvent::ShortcutOverride) event->accept();
                // Enter presses the push button that has the focus; the key
                // does nothing else here, nor does Escape.
                if (event->type() == QEvent::KeyPress) device::PressButtonOnEnter(watched, *key);
                return event->type() == QEvent::KeyPress;
            }
            // A key that a control leaves goes on to the page: the box is
            // shown there, once.
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_F2 && !key->isAutoRepeat() &&
                watched == this) {
                ShowIdentityBox();
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                for (ButtonRecord& record : buttons_) {
                    if (watched == record.button) record.pressed.store(1);
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                for (ButtonRecord& record : buttons_) record.pressed.store(0);
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TAB_SUB_DIALOG_ADMINISTRATOR::ShowIdentityBox() {
    const std::string text = platform::ProgramPath().filename().string() + "\n" + kRightsNotice;
    platform::OpenMessageBox({text, "", platform::BoxButtons::Ok, platform::BoxIcon::None, 0}, this);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_administrator_page.cpp"  // NOLINT(bugprone-suspicious-include)
