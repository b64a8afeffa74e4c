#pragma once

// What a person sees of a debug window's buttons on a real display without
// scrolling the window: the window's content fits its scroll box, and every
// push button shown, the window's own and those of the page shown, lies in
// the box's view (and, where the screen's area is known, on the screen). A
// page larger than its tab scrolls inside the tab, downwards only; its
// buttons count as shown.

#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <string>

namespace window_buttons {

inline std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

inline QScrollArea* InnerScroll(QWidget* widget, const QScrollArea* outer) {
    for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(w);
        if (scroll != nullptr) return scroll == outer ? nullptr : scroll;
    }
    return nullptr;
}

// The first problem with the buttons of `window` as it is now; empty when
// there is none. `area`: the part of the screen windows may take, in global
// coordinates; empty where the platform does not tell (Wayland).
inline std::string FirstHiddenButton(QWidget* window, const QRect& area) {
    auto* outer = window->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    if (outer == nullptr || outer->widget() == nullptr) return "the window has no scroll box";
    const QSize least = outer->widget()->minimumSizeHint();
    const QRect view(QPoint(0, 0), outer->viewport()->size());
    if (least.width() > view.width() || least.height() > view.height()) {
        return "the window must scroll: its content needs " + std::to_string(least.width()) + "x" +
               std::to_string(least.height()) + " in a view of " + Text(view);
    }
    if (outer->horizontalScrollBar()->value() != 0 || outer->verticalScrollBar()->value() != 0) {
        return "the window is scrolled";
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        const std::string name = "'" + button->text().toStdString() + "'";
        if (QScrollArea* inner = InnerScroll(button, outer)) {
            if (inner->widget() != nullptr && inner->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                inner->widget()->minimumSizeHint().width() > inner->viewport()->width()) {
                return name + " lies on a page that scrolls sideways";
            }
            continue;
        }
        const QRect at(button->mapTo(outer->viewport(), QPoint(0, 0)), button->size());
        if (!view.contains(at)) return name + " at " + Text(at) + ", outside the view " + Text(view);
        const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!area.isEmpty() && !area.contains(global)) {
            return name + " at " + Text(global) + ", off the area " + Text(area);
        }
    }
    return "";
}

// The same for every page of the window in turn; the page shown first is
// shown again at the end.
inline std::string FirstHiddenButtonOnAnyPage(QWidget* window, QTabWidget* tabs, const QRect& area,
                                              const std::function<bool(const std::function<bool()>&)>& wait) {
    const int shown = tabs->currentIndex();
    std::string problem;
    for (int page = 0; page < tabs->count() && problem.empty(); ++page) {
        tabs->setCurrentIndex(page);
        std::string seen;
        if (!wait([&] { return (seen = FirstHiddenButton(window, area)).empty(); })) {
            problem = "page '" + tabs->tabText(page).toStdString() + "': " + seen;
        }
    }
    tabs->setCurrentIndex(shown);
    return problem;
}

}  // namespace window_buttons
