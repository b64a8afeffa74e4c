// The set-value dialog and its numeric edit box, offscreen.

#include "device/frame/dialog_set_value.h"
#include "device/frame/edit_ex.h"
#include "platform/qt/message_box.h"
#include "tests/support/qt_app.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

void App() { test_support::App(); }

// Boxes shown while it lives, answered with OK.
class BoxRecorder {
public:
    BoxRecorder()
        : script_([this](const platform::BoxRequest& r) {
              texts.push_back(r.text);
              return platform::BoxResult::Ok;
          }) {}
    std::vector<std::string> texts;

private:
    platform::ScopedMessageBoxScript script_;
};

template <class W>
W* Child(QWidget& parent, const char* id) {
    auto* w = parent.findChild<W*>(QString::fromLatin1(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Replaces the edit's text as a user would: select all, then type.
void TypeInto(CEditEx* edit, const QString& text) {
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// What Orca speaks for a focused field before its role: the text of the
// labels the field says it is labelled by, and only without any, its name.
std::string SpokenCaption(QAccessibleInterface* face) {
    QString spoken;
    for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
        if (!spoken.isEmpty()) spoken += QLatin1Char(' ');
        spoken += label->text(QAccessible::Name);
    }
    return (spoken.isEmpty() ? face->text(QAccessible::Name) : spoken).toStdString();
}

struct ParseCase {
    const char* typed;
    int expected;
    const char* kept_text;  // the edit's text afterwards
};

// A screen reader reads the field with its caption and its range, in the
// window's language.
TEST(SetValueDialog, TheFieldIsNamedWithItsCaptionAndRange) {
    App();
    struct Case {
        Language language;
        const char* min;
        const char* max;
        const char* name;
    } cases[] = {
        {Language::English, "0", "32767", "Set Value, Set Range 0 ~ 32767"},
        {Language::Chinese, "-100", "100", "设定值，设定范围 -100 ~ 100"},
        {Language::English, "", "", "Set Value"},
        {Language::Chinese, "", "", "设定值"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DIALOG_SET_VALUE dialog(QString::fromUtf8(c.min), QString::fromUtf8(c.max), QStringLiteral("5"));
        dialog.SetLanguageIndex(c.language);
        dialog.show();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(dialog.ValueEdit());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(SpokenCaption(face), c.name);
        EXPECT_EQ(face->text(QAccessible::Value).toStdString(), "5");
        dialog.reject();
    }
}

// The dialog has one size, whatever its texts: no maximize, no stretching
// over an empty screen; its fields and buttons fit in it.
TEST(SetValueDialog, HasOneSizeThatHoldsItsTexts) {
    App();
    for (Language language : {Language::English, Language::Chinese}) {
        DIALOG_SET_VALUE dialog(QStringLiteral("-2147483648"), QStringLiteral("2147483647"), QStringLiteral("5"));
        dialog.SetLanguageIndex(language);
        dialog.show();
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_GE(dialog.width(), 320);
        EXPECT_GE(dialog.width(), dialog.sizeHint().width());
        EXPECT_GE(dialog.height(), dialog.sizeHint().height());
        dialog.reject();
    }
}

TEST(SetValueDialog, OkTakesAWellFormedIntegerElseTheFocusText) {
    App();
    const ParseCase cases[] = {
        {"-45", -45, "-45"},
        {"12.5", 120, "120"},  // a point is no digit
        {"", 120, "120"},      // cleared
        {"-", 120, "120"},     // a lone minus
        {"+7", 120, "120"},
        {"4 5", 120, "120"},
        {"--5", 120, "120"},
        {"0", 0, "0"},
        {"40000", 40000, "40000"},  // above the shown maximum: the caller limits it
        {"2147483647", 2147483647, "2147483647"},
        {"-2147483648", -2147483647 - 1, "-2147483648"},
        {"2147483648", 120, "120"},  // too large for 32 bits
        {"99999999999999999999", 120, "120"},
        {"-2147483649", 120, "120"},
    };
    for (const auto& c : cases) {
        BoxRecorder boxes;
        DIALOG_SET_VALUE dialog(QStringLiteral("0"), QStringLiteral("32767"), QStringLiteral("120"));
        dialog.show();
        auto* edit = Child<CEditEx>(dialog, "1131");
        ASSERT_EQ(edit->text(), QStringLiteral("120"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("120")) << "the starting value is selected";
        TypeInto(edit, QString::fromUtf8(c.typed));
        QTest::mouseClick(Child<QPushButton>(dialog, "1"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialog.Result(), c.expected) << c.typed;
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept_text)) << c.typed;
        EXPECT_EQ(edit->ConfirmedText(), QString::fromUtf8(c.kept_text)) << c.typed;
        EXPECT_TRUE(boxes.texts.empty()) << c.typed;
    }
}

TEST(SetValueDialog, FallsBackToTheTextTheEditHadWhenItLastGotTheFocus) {
    App();
    DIALOG_SET_VALUE dialog(QString(), QString(), QStringLiteral("5"));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* edit = Child<CEditEx>(dialog, "1131");
    TypeInto(edit, QStringLiteral("77"));
    Child<QPushButton>(dialog, "2")->setFocus();
    edit->setFocus();
    ASSERT_EQ(edit->FocusText(), QStringLiteral("77"));
    TypeInto(edit, QStringLiteral("7x"));
    QTest::keyClick(edit, Qt::Key_Return);  // the default button
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result(), 77);
}

TEST(SetValueDialog, RangeStaticsAndTextsFollowTheMinimumAndTheLanguage) {
    App();
    {
        DIALOG_SET_VALUE dialog(QStringLiteral("0"), QStringLiteral("32767"), QStringLiteral("100"));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设定值确认"));
        EXPECT_EQ(Child<QLabel>(dialog, "1452")->text(), QStringLiteral("设定值"));
        EXPECT_EQ(Child<QLabel>(dialog, "1392")->text(), QStringLiteral("设定范围"));
        EXPECT_EQ(Child<QLabel>(dialog, "1389")->text(), QStringLiteral("0"));
        EXPECT_EQ(Child<QLabel>(dialog, "1390")->text(), QStringLiteral("~"));
        EXPECT_EQ(Child<QLabel>(dialog, "1391")->text(), QStringLiteral("32767"));
        for (const char* id : {"1389", "1390", "1391", "1392"})
            EXPECT_TRUE(Child<QLabel>(dialog, id)->isVisible()) << id;
        EXPECT_EQ(Child<QPushButton>(dialog, "1")->text(), QStringLiteral("确定"));
        EXPECT_EQ(Child<QPushButton>(dialog, "2")->text(), QStringLiteral("取消"));
    }
    {
        DIALOG_SET_VALUE dialog(QString(), QString(), QStringLiteral("-3"));
        dialog.SetLanguageIndex(Language::English);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirm Set Value"));
        EXPECT_EQ(Child<QLabel>(dialog, "1452")->text(), QStringLiteral("Set Value"));
        EXPECT_EQ(Child<QLabel>(dialog, "1392")->text(), QStringLiteral("Set Range"));
        for (const char* id : {"1389", "1390", "1391", "1392"})
            EXPECT_FALSE(Child<QLabel>(dialog, id)->isVisible()) << id;
        EXPECT_TRUE(Child<QLabel>(dialog, "1452")->isVisible());
        // The buttons keep their Chinese texts.
        EXPECT_EQ(Child<QPushButton>(dialog, "1")->text(), QStringLiteral("确定"));
    }
}

TEST(SetValueDialog, CancelAndEscapeLeaveTheResultUntouched) {
    App();
    for (bool escape : {false, true}) {
        DIALOG_SET_VALUE dialog(QStringLiteral("0"), QStringLiteral("32767"), QStringLiteral("120"));
        QTimer::singleShot(0, &dialog, [&] {
            auto* edit = Child<CEditEx>(dialog, "1131");
            TypeInto(edit, QStringLiteral("999"));
            if (escape)
                QTest::keyClick(edit, Qt::Key_Escape);
            else
                QTest::mouseClick(Child<QPushButton>(dialog, "2"), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(dialog.Result(), 0);
        EXPECT_TRUE(Child<CEditEx>(dialog, "1131")->ConfirmedText().isEmpty());
    }
}

TEST(EditEx, ALeadingPointIsRemovedWithABoxOnEveryKeyRelease) {
    App();
    BoxRecorder boxes;
    CEditEx edit;
    edit.show();
    QTest::keyClick(&edit, '.');
    EXPECT_EQ(edit.text(), QString());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "第一位不可以是小数点");

    QTest::keyClicks(&edit, "5");
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("5"));
    EXPECT_EQ(boxes.texts.size(), 2u);

    // A point after the first character stays, without a box.
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClicks(&edit, ".25");
    EXPECT_EQ(edit.text(), QStringLiteral("5.25"));
    EXPECT_EQ(boxes.texts.size(), 2u);
}

TEST(EditEx, AHeldPointKeyIsHandledWhenItIsReleased) {
    App();
    BoxRecorder boxes;
    CEditEx edit;
    edit.show();
    // Holding the key: repeated presses, each followed by a release that the
    // window system marks as a repeat.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), i > 0);
        QApplication::sendEvent(&edit, &press);
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), true);
        QApplication::sendEvent(&edit, &repeat);
    }
    EXPECT_EQ(edit.text(), QStringLiteral("..."));
    EXPECT_TRUE(boxes.texts.empty());

    // Letting it go.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), false);
    QApplication::sendEvent(&edit, &release);
    EXPECT_EQ(edit.text(), QStringLiteral(".."));
    EXPECT_EQ(boxes.texts.size(), 1u);
}

}  // namespace
