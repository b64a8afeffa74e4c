#include "device/pages/tab_sub_dialog_vor_message.h"

#include "device/frame/scroll_box.h"
#include "device/frame/value_box_width.h"
#include "device/link/modbus_base.h"
#include "device/pages/led_bit_grid.h"
#include "discovery/connection_info.h"
#include "platform/qt/ui_call.h"
#include "platform/qt/qt_helpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace device::vor_message;

using platform::U;

namespace {

constexpr auto kPassPeriod = std::chrono::milliseconds(100);

// Lays the input and the output telegram side by side where the page is wide
// enough for both, and the output under the input where it is not, so that
// the page scrolls down rather than sideways in a narrow window.
class SidesByWidth : public QObject {
public:
    SidesByWidth(QBoxLayout* columns, QWidget* view) : QObject(view), columns_(columns) {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Resize) return false;
        const int width = static_cast<QWidget*>(watched)->width();
        int both = columns_->spacing() + columns_->contentsMargins().left() + columns_->contentsMargins().right();
        for (int i = 0; i < columns_->count(); ++i) {
            if (QLayout* side = columns_->itemAt(i)->layout()) both += side->minimumSize().width();
        }
        const auto direction = width >= both ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (columns_->direction() != direction) columns_->setDirection(direction);
        return false;
    }

private:
    QBoxLayout* columns_;
};

}  // namespace

TAB_SUB_DIALOG_VOR_MESSAGE::TAB_SUB_DIALOG_VOR_MESSAGE(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(IDD));
    // The page keeps its layout; it scrolls when its tab is smaller.
    auto* body = new QWidget;
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new device::ScrollBox(body, Qt::Horizontal | Qt::Vertical, this);
    page->addWidget(scroll);
    auto* columns = new QHBoxLayout(body);
    new SidesByWidth(columns, scroll->viewport());
    QGridLayout* sides[2] = {new QGridLayout, new QGridLayout};
    columns->addLayout(sides[0], 1);
    columns->addLayout(sides[1], 1);

    // Headings: telegram, value column, bit column; Chinese until the texts
    // are applied.
    for (std::size_t h = 0; h < Headings().size(); ++h) {
        const Heading& heading = Headings()[h];
        headings_[h] = new QLabel(QString::fromUtf8(heading.zh), this);
        headings_[h]->setObjectName(QString::number(heading.id));
    }
    sides[0]->addWidget(headings_[0], 0, 0);
    sides[0]->addWidget(headings_[1], 0, 1);
    sides[0]->addWidget(headings_[2], 0, 2);
    sides[1]->addWidget(headings_[3], 0, 0);
    sides[1]->addWidget(headings_[4], 0, 1);
    sides[1]->addWidget(headings_[5], 0, 2);

    for (int n = 0; n < kSlotCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const Slot& slot = Slots()[i];
        QGridLayout* side = n < kInputSlots ? sides[0] : sides[1];
        const int row = 1 + (n < kInputSlots ? n : n - kInputSlots);
        labels_[i] = new QLabel(QString::fromUtf8(slot.zh), this);
        labels_[i]->setObjectName(QString::number(slot.label_id));
        edits_[i] = new QLineEdit(QStringLiteral("0"), this);
        edits_[i]->setObjectName(QString::number(slot.edit_id));
        edits_[i]->setReadOnly(true);
        device::ReserveInt32Width(edits_[i]);
        labels_[i]->setBuddy(edits_[i]);
        side->addWidget(labels_[i], row, 0);
        side->addWidget(edits_[i], row, 1);
        if (slot.has_grid) {
            grids_[i] = new device::LedBitGrid([n](int bit) { return LedId(n, bit); }, this);
            grids_[i]->Describe(QString::fromUtf8(slot.zh), Language::Chinese);
            side->addWidget(grids_[i], row, 2);
        }
    }
    sides[0]->setRowStretch(1 + kInputSlots, 1);
    sides[1]->setRowStretch(1 + kInputSlots, 1);

    // The display worker runs from the page's creation on, before any
    // connection: it shows zeros until the first cycle has copied data.
    worker_.Start([this](platform::StopToken stop) { DisplayWorker(std::move(stop)); });
}

TAB_SUB_DIALOG_VOR_MESSAGE::~TAB_SUB_DIALOG_VOR_MESSAGE() { worker_.Stop(); }

QLabel* TAB_SUB_DIALOG_VOR_MESSAGE::Led(int slot, int bit) const {
    if (slot < 0 || slot >= kSlotCount || bit < 0 || bit > 31) return nullptr;
    device::LedBitGrid* grid = grids_[static_cast<std::size_t>(slot)];
    return grid ? grid->Led(bit) : nullptr;
}

void TAB_SUB_DIALOG_VOR_MESSAGE::ApplyPageTexts() {
    language_ = info_ ? info_->language_index : Language::Chinese;
    for (std::size_t h = 0; h < Headings().size(); ++h) {
        headings_[h]->setText(U(TextOf(Headings()[h].en, Headings()[h].zh, language_)));
    }
    for (std::size_t i = 0; i < Slots().size(); ++i) {
        labels_[i]->setText(U(TextOf(Slots()[i].en, Slots()[i].zh, language_)));
        if (grids_[i] != nullptr) grids_[i]->Describe(labels_[i]->text(), language_);
    }
}

void TAB_SUB_DIALOG_VOR_MESSAGE::CopyRegisters(modbus_base& link) {
    // Input registers 0 to 29 and holding registers 0 to 9 from one copy of
    // the image, so that both telegrams belong to the same moment.
    std::array<std::uint16_t, modbus_base::HoldingEntry(kOutputRegisters)> image{};
    link.CopyRegisters(0, image);
    Registers copy{};
    std::copy_n(image.begin(), kInputRegisters, copy.begin());
    std::copy_n(image.begin() + modbus_base::HoldingEntry(0), kOutputRegisters, copy.begin() + kInputRegisters);
    std::lock_guard lock(copy_mutex_);
    copy_ = copy;
}

Registers TAB_SUB_DIALOG_VOR_MESSAGE::Copy() const {
    std::lock_guard lock(copy_mutex_);
    return copy_;
}

void TAB_SUB_DIALOG_VOR_MESSAGE::DisplayWorker(platform::StopToken stop) {
    while (!stop.stop_requested()) {
        const Values values = Decode(Copy());
        if (platform::RunOnUiThread(stop, [this, values] { ShowValues(values); }) == platform::UiCallStatus::Cancelled)
            return;
        if (!platform::SleepFor(stop, kPassPeriod)) return;
    }
}

void TAB_SUB_DIALOG_VOR_MESSAGE::ShowValues(const Values& values) {
    for (std::size_t n = 0; n < values.size(); ++n) {
        if (!first_pass_ && values[n] == shown_[n]) continue;
        edits_[n]->setText(QString::number(values[n]));
        if (grids_[n]) grids_[n]->Show(values[n]);
        shown_[n] = values[n];
    }
    first_pass_ = false;
}

void TAB_SUB_DIALOG_VOR_MESSAGE::OnCancel() { worker_.Stop(); }

// The meta-object code of this file's classes, compiled with it.
#include "moc_tab_sub_dialog_vor_message.cpp"  // NOLINT(bugprone-suspicious-include)
