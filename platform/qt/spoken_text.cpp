#include "platform/qt/spoken_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>

namespace platform {

namespace {

constexpr const char* kAnnouncerName = "rigset_announcer";

// The notification of a window: unseen, shown anew with each text, as a
// screen reader speaks a notification as it shows.
class Announcer : public QWidget {
public:
    explicit Announcer(QWidget* window) : QWidget(window) {
        setObjectName(QString::fromLatin1(kAnnouncerName));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        hide();
    }

    void Say(const QString& text) {
        hide();
        text_ = text;
        show();
    }

    const QString& Text() const { return text_; }

private:
    QString text_;
};

// A notification: its text as its name, nothing to do. Its parent, for a
// screen reader, is the application, not its window: Orca speaks a
// notification inside a dialog after the dialog's name, role and every label
// of it that names no control ("VOR_K Debug Window dialog DC Bus V: Driver
// IC Temp:"), before each announcement; a notification at the top of the
// application is spoken alone.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QAccessibleInterface* parent() const override {
        if (QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp)) return application;
        return QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<const Announcer*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AnnouncerFactory(const QString&, QObject* object) {
    if (auto* announcer = dynamic_cast<Announcer*>(object)) return new AnnouncerAccessible(announcer);
    return nullptr;
}

}  // namespace

void Announce(QWidget* widget, const QString& text) {
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncerFactory);
        return true;
    }();
    (void)installed;
    if (widget == nullptr || text.isEmpty()) return;
    QWidget* window = widget->window();
    auto* announcer = dynamic_cast<Announcer*>(
        window->findChild<QWidget*>(QString::fromLatin1(kAnnouncerName), Qt::FindDirectChildrenOnly));
    if (announcer == nullptr) announcer = new Announcer(window);
    announcer->Say(text);
}

void AnnounceIfFocused(QWidget* widget, const QString& text) {
    if (widget != nullptr && widget->hasFocus()) Announce(widget, text);
}

}  // namespace platform
