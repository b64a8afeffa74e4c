#include "chart/plot/plot_ctrl_access.h"

#include "chart/plot/plot_ctrl.h"
#include "platform/qt/read_only_text.h"
#include "platform/qt/spoken_text.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A read-only text interface over the read-out: no selection, the caret at
// its start.
class PlotCtrlAccessible : public QAccessibleWidget, public platform::ReadOnlyAccessibleText {
public:
    explicit PlotCtrlAccessible(CPlotCtrl* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    using platform::ReadOnlyAccessibleText::text;
    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                if (!Chart()->accessibleName().isEmpty()) return Chart()->accessibleName();
                return QString::fromUtf8(Pick(Chart()->AccessibleLanguage(), "Chart", "图表"));
            case QAccessible::Description:
                return Chart()->TracesDescription();
            case QAccessible::Value:
                return Chart()->ReadoutText();
            default:
                return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    QString Text() const override { return Chart()->ReadoutText(); }

private:
    CPlotCtrl* Chart() const { return static_cast<CPlotCtrl*>(widget()); }
};

QAccessibleInterface* PlotCtrlFactory(const QString&, QObject* object) {
    if (auto* chart = dynamic_cast<CPlotCtrl*>(object)) return new PlotCtrlAccessible(chart);
    return nullptr;
}

}  // namespace

void InstallPlotCtrlAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(PlotCtrlFactory);
        return true;
    }();
    (void)installed;
}

void AnnouncePlotCtrlText(CPlotCtrl* chart, const QString& before, const QString& now) {
    if (!QAccessible::isActive()) return;
    QAccessibleTextUpdateEvent event(chart, 0, before, now);
    QAccessible::updateAccessibility(&event);
    // A screen reader speaks no text that changes without typing: the new
    // read-out of the focused chart is announced as well.
    platform::AnnounceIfFocused(chart, now);
}
