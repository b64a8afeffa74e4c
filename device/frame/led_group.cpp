#include "device/frame/led_group.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <algorithm>
#include <optional>

namespace device {

namespace {

constexpr const char* kGroupedProperty = "rigset_led_grouped";

class LedGroup : public QObject {
public:
    LedGroup(const std::vector<QLabel*>& lights, QObject* parent) : QObject(parent), lights_(lights) {
        for (std::size_t i = 0; i < lights_.size(); ++i) {
            QLabel* light = lights_[i];
            light->setProperty(kGroupedProperty, true);
            light->installEventFilter(this);
            // One run of the window's focus chain, so that Tab from any
            // light of the group goes on past all of them.
            if (i > 0) QWidget::setTabOrder(lights_[i - 1], light);
        }
        MakeCurrent(0);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto at = std::find(lights_.begin(), lights_.end(), watched);
        if (at == lights_.end()) return false;
        const auto index = static_cast<std::size_t>(at - lights_.begin());
        if (event->type() == QEvent::FocusIn) {
            MakeCurrent(index);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
        const std::optional<std::size_t> to = Target(index, key->key());
        if (!to) return false;
        if (*to < lights_.size() && *to != index) lights_[*to]->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    // The light a key moves the focus to from `index`; none for a key that
    // is not the group's.
    std::optional<std::size_t> Target(std::size_t index, int key) const {
        switch (key) {
            case Qt::Key_Right:
            case Qt::Key_Down:
                return Step(index, +1);
            case Qt::Key_Left:
            case Qt::Key_Up:
                return Step(index, -1);
            case Qt::Key_Home:
                return Step(lights_.size(), -1, true);
            case Qt::Key_End:
                return Step(static_cast<std::size_t>(-1), +1, true);
            default:
                return std::nullopt;
        }
    }

    bool Usable(std::size_t i) const { return !lights_[i]->isHidden() && lights_[i]->isEnabled(); }

    // The usable light after (step +1) or before (-1) `from`, or with
    // `to_end` the last usable one that way; `from` when there is none.
    // `from` may lie one before the first or one after the last light.
    std::size_t Step(std::size_t from, int step, bool to_end = false) const {
        const auto count = static_cast<std::ptrdiff_t>(lights_.size());
        std::ptrdiff_t found = -1;
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(from) + step; i >= 0 && i < count; i += step) {
            if (!Usable(static_cast<std::size_t>(i))) continue;
            found = i;
            if (!to_end) break;
        }
        return found < 0 ? from : static_cast<std::size_t>(found);
    }

    // Tab stops at the current light alone; a click still focuses any.
    void MakeCurrent(std::size_t current) {
        for (std::size_t i = 0; i < lights_.size(); ++i) {
            lights_[i]->setFocusPolicy(i == current ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }

    std::vector<QLabel*> lights_;
};

}  // namespace

void GroupLeds(const std::vector<QLabel*>& lights) {
    if (lights.empty()) return;
    new LedGroup(lights, lights.front()->parent());
}

bool IsGroupedLed(const QLabel* light) { return light->property(kGroupedProperty).toBool(); }

}  // namespace device
