// What a screen reader is handed to speak: a combo box's choice as its text,
// and an announcement as a notification of the window, shown anew each time.
// What Orca then says is checked with Orca itself (tests/app/atspi).

#include "platform/qt/combo_access.h"
#include "platform/qt/line_edit_access.h"
#include "platform/qt/spoken_text.h"
#include "tests/support/qt_app.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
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

// A screen reader reads a field's line by its runs of text attributes: a run
// that ends where it starts leaves the last character of the field unread
// ("500" for 5000). A field's text is one run, whatever its length, selected
// or not, read-only or editable.
TEST(SpokenText, AFieldsTextIsOneRunOfAttributes) {
    test_support::App();
    platform::InstallLineEditAccessibility();
    QDialog window;
    struct Case {
        const char* text;
        bool read_only;
    };
    for (const Case c :
         {Case{"5000", true}, Case{"-1200", true}, Case{"123456", true}, Case{"parameter1", false}, Case{"7", true}}) {
        auto* field = new QLineEdit(QString::fromLatin1(c.text), &window);
        field->setReadOnly(c.read_only);
        field->selectAll();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(face, nullptr);
        QAccessibleTextInterface* text = face->textInterface();
        ASSERT_NE(text, nullptr);
        const int length = static_cast<int>(field->text().size());
        EXPECT_EQ(text->text(0, text->characterCount()), field->text());
        for (int offset = 0; offset < length; ++offset) {
            int start = -1;
            int end = -1;
            text->attributes(offset, &start, &end);
            EXPECT_EQ(start, 0) << c.text << " at " << offset;
            EXPECT_EQ(end, length) << c.text << " at " << offset;
        }
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(start, 0) << c.text;
        EXPECT_EQ(end, length) << c.text;
        EXPECT_EQ(text->cursorPosition(), length) << c.text;
        EXPECT_EQ(face->state().readOnly, c.read_only) << c.text;
        EXPECT_EQ(face->state().editable, !c.read_only) << c.text;
        EXPECT_EQ(face->role(), QAccessible::EditableText) << c.text;
        EXPECT_EQ(face->text(QAccessible::Value), field->text()) << c.text;
    }
}

// Typing and the caret keep working through the field's text interfaces.
TEST(SpokenText, AFieldsTextCanBeEditedAndItsCaretMoved) {
    test_support::App();
    platform::InstallLineEditAccessibility();
    QDialog window;
    auto* field = new QLineEdit(QStringLiteral("parameter"), &window);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->editableTextInterface(), nullptr);
    face->editableTextInterface()->insertText(9, QStringLiteral("1"));
    EXPECT_EQ(field->text(), QStringLiteral("parameter1"));
    face->editableTextInterface()->replaceText(0, 4, QStringLiteral("PARA"));
    EXPECT_EQ(field->text(), QStringLiteral("PARAmeter1"));
    face->editableTextInterface()->deleteText(4, 9);
    EXPECT_EQ(field->text(), QStringLiteral("PARA1"));
    face->textInterface()->setCursorPosition(2);
    EXPECT_EQ(field->cursorPosition(), 2);
    face->textInterface()->setSelection(0, 1, 3);
    EXPECT_EQ(field->selectedText(), QStringLiteral("AR"));
    face->textInterface()->removeSelection(0);
    EXPECT_FALSE(field->hasSelectedText());
    // A password field keeps the toolkit's own reading (no text given away).
    auto* secret = new QLineEdit(QStringLiteral("secret"), &window);
    secret->setEchoMode(QLineEdit::Password);
    QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(secret);
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(hidden->text(QAccessible::Value), QStringLiteral("secret"));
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
    // Spoken alone: a screen reader finds no dialog above it whose name,
    // role and loose labels it would speak first.
    QAccessibleInterface* above = QAccessible::queryAccessibleInterface(notification)->parent();
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->role(), QAccessible::Application);
    EXPECT_TRUE(notification->isVisible());
    EXPECT_EQ(notification->focusPolicy(), Qt::NoFocus);
    // Announced only while focused.
    platform::AnnounceIfFocused(inner, QStringLiteral("unheard"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notification)->text(QAccessible::Name),
              QStringLiteral("Search finished: 3 devices in the list"));
}

}  // namespace
