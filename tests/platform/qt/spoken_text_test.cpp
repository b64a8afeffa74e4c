// What a screen reader is handed to speak: a combo box's choice as its text,
// and an announcement as a notification of the window, shown anew each time.
// What Orca then says is checked with Orca itself (tests/app/atspi).

#include "platform/qt/combo_access.h"
#include "platform/qt/spoken_text.h"
#include "tests/support/qt_app.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <gtest/gtest.h>

namespace {

TEST(SpokenText, AComboBoxReadsItsChoiceAsItsText) {
    test_support::App();
    platform::InstallComboBoxAccessibility();
    QDialog window;
    auto* box = new QComboBox(&window);
    box->addItems({QStringLiteral("6 second"), QStringLiteral("8 second")});
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ComboBox);
    ASSERT_NE(face->textInterface(), nullptr);
    EXPECT_EQ(face->textInterface()->text(0, -1), QStringLiteral("6 second"));
    box->setCurrentIndex(1);
    EXPECT_EQ(face->textInterface()->text(0, -1), QStringLiteral("8 second"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("8 second"));
}

TEST(SpokenText, AnAnnouncementIsANotificationShownAnew) {
    test_support::App();
    QDialog window;
    auto* inner = new QWidget(&window);
    window.show();
    platform::Announce(inner, QStringLiteral("Search finished: 4 devices in the list"));
    platform::Announce(&window, QStringLiteral("Search finished: 3 devices in the list"));
    // One notification per window, holding the last text, shown.
    QWidget* notification = nullptr;
    int notifications = 0;
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
        if (face == nullptr || face->role() != QAccessible::Notification) continue;
        ++notifications;
        notification = child;
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Search finished: 3 devices in the list"));
    }
    EXPECT_EQ(notifications, 1);
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(notification->isVisible());
    EXPECT_EQ(notification->focusPolicy(), Qt::NoFocus);
    // Announced only while focused.
    platform::AnnounceIfFocused(inner, QStringLiteral("unheard"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notification)->text(QAccessible::Name),
              QStringLiteral("Search finished: 3 devices in the list"));
}

}  // namespace
