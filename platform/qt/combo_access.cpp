#include "platform/qt/combo_access.h"

#include "platform/qt/read_only_text.h"
#include "platform/qt/spoken_text.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace platform {

namespace {

constexpr const char* kFollowedProperty = "rigset_combo_followed";

// A combo box with its current text as a read-only text, which a screen
// reader reads as the box's value.
class ComboBoxAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    using ReadOnlyAccessibleText::text;
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Box()->view() != nullptr && Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.readOnly = !Box()->isEditable();
        return s;
    }

    QString Text() const override { return Box()->currentText(); }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ComboBoxFactory(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    if (box == nullptr) return nullptr;
    // Each new choice made on the focused box is spoken (an open list speaks
    // its own items), from the moment a screen reader first asks for the box.
    if (!box->property(kFollowedProperty).isValid()) {
        box->setProperty(kFollowedProperty, true);
        QObject::connect(box, &QComboBox::currentIndexChanged, box,
                         [box](int) { AnnounceIfFocused(box, box->currentText()); });
    }
    return new ComboBoxAccessible(box);
}

}  // namespace

void InstallComboBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ComboBoxFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
