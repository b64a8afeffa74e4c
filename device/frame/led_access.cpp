#include "device/frame/led_access.h"

#include "device/frame/led_group.h"
#include "platform/qt/spoken_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVariantMap>

namespace device {

namespace {

constexpr const char* kLanguageProperty = "rigset_led_language";
constexpr const char* kStatesProperty = "rigset_led_states";
constexpr const char* kCaptionProperty = "rigset_led_caption";
constexpr const char* kHoldsCaptionsProperty = "rigset_holds_led_captions";

bool IsDescribedLed(const QObject* object) { return object->property(kLanguageProperty).isValid(); }

QString DefaultStateText(Led led, Language language) {
    switch (led) {
        case Led::Grey:
            return QString::fromUtf8(Pick(language, "off", "灭"));
        case Led::Green:
            return QString::fromUtf8(Pick(language, "on, green", "亮，绿色"));
        case Led::Red:
            return QString::fromUtf8(Pick(language, "on, red", "亮，红色"));
        case Led::Amber:
            return QString::fromUtf8(Pick(language, "on, amber", "亮，黄色"));
        case Led::Cyan:
            return QString::fromUtf8(Pick(language, "on, cyan", "亮，青色"));
    }
    return {};
}

// An LED as a read-only check box, checked while lit: Qt's bridge gives an
// indicator no role a screen reader knows, and Orca reads a check box's
// state on focus, in flat review and as it changes.
class LedAccessible : public QAccessibleWidget {
public:
    explicit LedAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description || t == QAccessible::Value) return LedStateText(Label());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.checkable = true;
        s.checked = LedOf(Label()) != Led::Grey;
        return s;
    }

private:
    const QLabel* Label() const { return static_cast<const QLabel*>(widget()); }
};

// The focus mark of an LED: the style's focus frame around its round image
// while it has the focus, drawn over what the label paints, as other
// controls show theirs.
class LedFocusMark : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* led = qobject_cast<QLabel*>(watched);
        if (led == nullptr) return false;  // going
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                led->update();
                return false;
            case QEvent::Paint:
                if (!led->hasFocus()) return false;
                // The label's own painting first (its event handler is not
                // filtered again), then the frame over it.
                static_cast<QObject*>(led)->event(event);
                PaintFrame(*led);
                return true;
            default:
                return false;
        }
    }

private:
    static void PaintFrame(QLabel& led) {
        QStyleOptionFocusRect option;
        option.initFrom(&led);
        const QSize image = led.pixmap().deviceIndependentSize().toSize();
        const QRect shown =
            QStyle::alignedRect(led.layoutDirection(), QStyle::visualAlignment(led.layoutDirection(), led.alignment()),
                                image, led.contentsRect());
        option.rect = shown.adjusted(-2, -2, 2, 2).intersected(led.rect());
        option.backgroundColor = led.palette().color(led.backgroundRole());
        QPainter painter(&led);
        led.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &led);
    }
};

// A widget that holds LEDs' captions, read as the toolkit reads it but
// without them: a group box (not checkable) as a group under its title, any
// other widget as a plain part of its window.
class CaptionsHeldAccessible : public QAccessibleWidget {
public:
    explicit CaptionsHeldAccessible(QWidget* widget)
        : QAccessibleWidget(
              widget, qobject_cast<QGroupBox*>(widget) != nullptr ? QAccessible::Grouping : QAccessible::Client) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        const auto* box = qobject_cast<const QGroupBox*>(widget());
        if (t == QAccessible::Name && text.isEmpty() && box != nullptr) text = QString(box->title()).remove(u'&');
        return text;
    }

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = Children();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(Children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QAccessibleInterface* child : Children()) {
            if (!child->state().invisible && child->rect().contains(x, y)) return child;
        }
        return nullptr;
    }

private:
    QList<QAccessibleInterface*> Children() const {
        QList<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child == nullptr) continue;
            if (QObject* object = child->object(); object != nullptr && object->property(kCaptionProperty).toBool())
                continue;
            children.push_back(child);
        }
        return children;
    }
};

// Whether `widget` is read without the LED captions it holds; a checkable
// group box keeps the toolkit's reading (its check).
bool ReadWithoutCaptions(const QWidget* widget) {
    if (!widget->property(kHoldsCaptionsProperty).toBool()) return false;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    return box == nullptr || !box->isCheckable();
}

QAccessibleInterface* LedFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (IsDescribedLed(object)) return new LedAccessible(widget);
    if (ReadWithoutCaptions(widget)) return new CaptionsHeldAccessible(widget);
    return nullptr;
}

void InstallLedFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(LedFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

void DescribeLed(QLabel* led, const QString& meaning, Language language, std::initializer_list<LedMeaning> states) {
    InstallLedFactory();
    static LedFocusMark focus_mark;
    // Tab reaches each LED (a group of them as one stop), and a screen
    // reader reads its state there.
    if (!IsGroupedLed(led)) led->setFocusPolicy(Qt::StrongFocus);
    led->installEventFilter(&focus_mark);
    led->setProperty(kLanguageProperty, LanguageIndexOf(language));
    QVariantMap texts;
    for (const LedMeaning& state : states) texts.insert(QString::number(static_cast<int>(state.first)), state.second);
    led->setProperty(kStatesProperty, texts);
    led->setAccessibleName(meaning);
}

QLabel* CaptionLed(QLabel* caption) {
    InstallLedFactory();
    caption->setProperty(kCaptionProperty, true);
    QWidget* holder = caption->parentWidget();
    if (holder == nullptr || holder->property(kHoldsCaptionsProperty).toBool()) return caption;
    holder->setProperty(kHoldsCaptionsProperty, true);
    // A reading of the holder made before it held a caption is made anew.
    if (!ReadWithoutCaptions(holder)) return caption;
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(holder);
    if (reading != nullptr && dynamic_cast<CaptionsHeldAccessible*>(reading) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
    return caption;
}

QString LedStateText(const QLabel* led) {
    const QVariant language = led->property(kLanguageProperty);
    if (!language.isValid()) return {};
    const Led shown = LedOf(led);
    const QVariantMap texts = led->property(kStatesProperty).toMap();
    const auto own = texts.constFind(QString::number(static_cast<int>(shown)));
    if (own != texts.constEnd()) return own->toString();
    return DefaultStateText(shown, LanguageFromIndex(language.toInt()));
}

void AnnounceLed(QLabel* led, Led before) {
    if (!IsDescribedLed(led) || !QAccessible::isActive()) return;
    const bool was_on = before != Led::Grey;
    const bool is_on = LedOf(led) != Led::Grey;
    if (was_on != is_on) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(led, changed);
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleEvent description(led, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
    // The new state in words, for the focused LED.
    platform::AnnounceIfFocused(led, LedStateText(led));
}

}  // namespace device
