#include "device/windows/motor/motor_status_view.h"

#include "device/frame/led_access.h"
#include "device/frame/led_group.h"
#include "device/frame/led_images.h"
#include "device/windows/motor/motor_texts.h"
#include "platform/qt/qt_helpers.h"
#include "platform/qt/accessible_names.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace device::motor {

using platform::Named;
using platform::U;

namespace {

Led ImageOf(LedColour colour) {
    switch (colour) {
        case LedColour::Green:
            return Led::Green;
        case LedColour::Cyan:
            return Led::Cyan;
        case LedColour::Orange:
            return Led::Amber;
        case LedColour::Red:
            return Led::Red;
        case LedColour::Grey:
            break;
    }
    return Led::Grey;
}

QColor ColourOf(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

}  // namespace

MotorStatusView::MotorStatusView(Language language, QWidget* parent) : QWidget(parent), language_(language) { Build(); }

void MotorStatusView::Build() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto label = [this](Text text, int id) { return Named(new QLabel(U(TextOf(text, language_)), this), id); };
    auto edit = [this](int id) {
        auto* e = Named(new QLineEdit(this), id);
        e->setReadOnly(true);
        return e;
    };

    struct Row {
        Text text;
        int label_id;
        int edit_id;
        EditField* field;
    };
    const std::array<Row, 4> rows = {{{Text::ActualPositionLabel, 1167, kActualPositionEdit, &actual_position_},
                                      {Text::ActualVelocityLabel, 1166, kActualVelocityEdit, &actual_velocity_},
                                      {Text::ActualLoadLabel, 1168, kActualLoadEdit, &actual_load_},
                                      {Text::FollowingErrorLabel, 1169, kFollowingErrorEdit, &following_error_}}};
    int row = 0;
    for (const Row& r : rows) {
        QLabel* caption = label(r.text, r.label_id);
        QLineEdit* e = edit(r.edit_id);
        caption->setBuddy(e);
        grid->addWidget(caption, row, 0);
        r.field->SetControl(e);
        grid->addWidget(e, row, 1, 1, 3);
        ++row;
    }

    // The LEDs, two per row for bits 0 to 12, one per row from bit 16 on.
    int column = 0;
    std::vector<QLabel*> group;
    for (const StatusLed& s : StatusLeds()) {
        if (s.bit >= 16 && column != 0) {
            column = 0;
            ++row;
        }
        auto* led = Named(new QLabel(this), s.led_id);
        DescribeLed(led, QString::fromUtf8(Pick(language_, s.en, s.zh)), language_);
        SetLed(led, Led::Grey);
        leds_[static_cast<std::size_t>(s.bit)] = led;
        group.push_back(led);
        auto* caption = Named(new QLabel(QString::fromUtf8(Pick(language_, s.en, s.zh)), this), s.caption_id);
        CaptionLed(caption);
        grid->addWidget(led, row, column * 2);
        // A light alone in its row: its caption takes the rest of the row,
        // and the column beside the lights above stays narrow.
        const bool alone = s.bit >= 16;
        grid->addWidget(caption, row, column * 2 + 1, 1, alone ? 3 : 1);
        if (s.bit < 16 && column == 0) {
            column = 1;
        } else {
            column = 0;
            ++row;
        }
    }
    if (column != 0) ++row;
    // The lights are one stop of Tab.
    GroupLeds(group);
    // Two captions whose LEDs the driver does not report; they stay hidden.
    label(Text::Di1Active, 1240)->hide();
    label(Text::Do1Active, 1241)->hide();

    homing_edit_ = edit(kHomingEdit);
    platform::SetAccessibleName(homing_edit_, language_, "Homing state", "回零状态");
    homing_edit_->setText(U(HomingText(0, language_)));
    homing_edit_->setMinimumHeight(32);
    grid->addWidget(homing_edit_, row++, 0, 1, 4);
    PaintHoming(HomingColour::White);

    dc_bus_static_ = Named(new QLabel(QStringLiteral("0.0"), this), kDcBusStatic);
    driver_temperature_static_ = Named(new QLabel(QStringLiteral("0"), this), kDriverTemperatureStatic);
    driver_temperature_.SetControl(driver_temperature_static_);
    dc_bus_caption_ = label(Text::DcBusLabel, 1421);
    driver_temperature_caption_ = label(Text::DriverTemperatureLabel, 1422);
    grid->addWidget(dc_bus_caption_, row, 0);
    grid->addWidget(dc_bus_static_, row, 1);
    grid->addWidget(driver_temperature_caption_, row, 2);
    grid->addWidget(driver_temperature_static_, row, 3);
}

void MotorStatusView::ShowLeds(std::uint32_t word) {
    for (const StatusLed& s : StatusLeds()) SetLed(Led(s.bit), ImageOf(LedColourFor(word, s.bit)));
}

void MotorStatusView::ShowHomingText(int state) {
    homing_edit_->setText(U(HomingText(state, language_)));
    homing_shown_ = state;
}

void MotorStatusView::PaintHoming(HomingColour colour) {
    const HomingPaint paint = PaintOf(colour);
    QPalette palette = homing_edit_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, ColourOf(paint.background));
        palette.setColor(group, QPalette::Text, ColourOf(paint.text));
    }
    homing_edit_->setPalette(palette);
    painted_ = colour;
}

void MotorStatusView::ShowConnected(const MotorStatus& status) {
    actual_position_.Store(status.actual_position);
    actual_velocity_.Store(status.actual_velocity);
    actual_load_.Store(status.actual_load);
    following_error_.Store(status.following_error);
    for (EditField* f : {&actual_position_, &actual_velocity_, &actual_load_, &following_error_}) f->ShowNow();
    // The connect value is shown at once; the smoothing starts from it.
    dc_bus_static_->setText(U(dc_bus_.Start(status.dc_bus_millivolts)));
    ShowLeds(status.drive_status_word);
    ShowHomingText(status.homing_state);
}

void MotorStatusView::Tick(const MotorStatus& status) {
    if (const std::optional<std::string> text = dc_bus_.Tick(status.dc_bus_millivolts)) {
        dc_bus_static_->setText(U(*text));
    }
    driver_temperature_.Store(status.driver_temperature);
    actual_position_.Store(status.actual_position);
    actual_velocity_.Store(status.actual_velocity);
    actual_load_.Store(status.actual_load);
    following_error_.Store(status.following_error);
    for (EditField* f :
         {&driver_temperature_, &actual_position_, &actual_velocity_, &actual_load_, &following_error_}) {
        f->Refresh();
    }
    ShowLeds(status.drive_status_word);
    if (status.homing_state != homing_shown_) ShowHomingText(status.homing_state);
    const HomingColour colour = blinker_.Tick(status.homing_state);
    if (colour != painted_) PaintHoming(colour);
}

}  // namespace device::motor

// The meta-object code of this file's classes, compiled with it.
#include "moc_motor_status_view.cpp"  // NOLINT(bugprone-suspicious-include)
