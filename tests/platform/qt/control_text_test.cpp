// Control texts show every "&" of the program's texts and carry no shortcut
// letter, on each kind of control that reads "&" as one.

#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include "platform/qt/control_text.h"
#include "tests/support/qt_app.h"

namespace {

// What such a control shows: "&&" is one "&", a lone "&" marks the next
// character and is not shown.
QString Shown(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out.append(text[i]);
    }
    return out;
}

TEST(ControlText, EveryAmpersandIsShownOnEveryControlThatReadsThem) {
    test_support::App();
    const char* const texts[] = {
        "Upload & Save", "上传并保存", "R&D", "&", "A && B", "关于 诺维设备调试工具(&A)...", ""};
    for (const char* text : texts) {
        const QString original = QString::fromUtf8(text);
        const QString control = platform::ControlText(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(control, platform::ControlText(original));

        QPushButton button(control);
        QCheckBox check(control);
        QGroupBox group(control);
        QTabBar tabs;
        tabs.addTab(control);
        QMenu menu;
        const QAction* action = menu.addAction(control);
        for (const QString& shown : {button.text(), check.text(), group.title(), tabs.tabText(0), action->text()}) {
            EXPECT_EQ(Shown(shown), original);
            EXPECT_TRUE(QKeySequence::mnemonic(shown).isEmpty());
        }
        EXPECT_TRUE(button.shortcut().isEmpty());
        EXPECT_TRUE(check.shortcut().isEmpty());
    }
}

}  // namespace
