#include "chart/plot/plot_ctrl_access.h"

#include "chart/plot/plot_ctrl.h"
#include "platform/qt/spoken_text.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A read-only text interface over the read-out: no selection, the caret at
// its start.
class PlotCtrlAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PlotCtrlAccessible(CPlotCtrl* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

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

    // ---- QAccessibleTextInterface ----
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = Chart()->ReadoutText();
        if (start < 0) start = 0;
        if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
        return start >= end ? QString() : all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Chart()->ReadoutText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        (void)offset;
        return {};
    }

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
