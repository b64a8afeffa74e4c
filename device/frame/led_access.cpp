#include "device/frame/led_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariantMap>

namespace device {

namespace {

constexpr const char* kLanguageProperty = "rigset_led_language";
constexpr const char* kStatesProperty = "rigset_led_states";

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

// An LED as an indicator: read-only, checked while lit.
class LedAccessible : public QAccessibleWidget {
public:
    explicit LedAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Indicator) {}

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

QAccessibleInterface* LedFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType() || !IsDescribedLed(object)) return nullptr;
    return new LedAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void DescribeLed(QLabel* led, const QString& meaning, Language language, std::initializer_list<LedMeaning> states) {
    static const bool installed = [] {
        QAccessible::installFactory(LedFactory);
        return true;
    }();
    (void)installed;
    led->setProperty(kLanguageProperty, LanguageIndexOf(language));
    QVariantMap texts;
    for (const LedMeaning& state : states) texts.insert(QString::number(static_cast<int>(state.first)), state.second);
    led->setProperty(kStatesProperty, texts);
    led->setAccessibleName(meaning);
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
}

}  // namespace device
