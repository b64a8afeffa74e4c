// The edit and multi-line edit traits, the date-time trait and the hyperlink
// trait.

#include "grid/table_list_ctrl.h"
#include "grid/traits/cell_editor_date_time.h"
#include "grid/traits/cell_editor_multiline_text.h"
#include "grid/traits/cell_editor_text.h"
#include "grid/traits/column_trait_date_time.h"
#include "grid/traits/column_trait_edit.h"
#include "grid/traits/column_trait_hyper_link.h"
#include "tests/grid/grid_fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace grid;
using grid_test::GridWindow;

namespace {

constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kCentre = 3;
constexpr int kNotes = 4;
constexpr int kWhen = 5;
constexpr int kLink = 6;

class TextTraitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CTableListCtrl& g = *w.grid;
        g.InsertHiddenLabelColumn();
        g.InsertColumnTrait(kLeft, QStringLiteral("Left"), LVCFMT_LEFT, 150, -1, std::make_unique<CColumnTraitEdit>());
        g.InsertColumnTrait(kRight, QStringLiteral("Right"), LVCFMT_RIGHT, 150, -1,
                            std::make_unique<CColumnTraitEdit>());
        g.InsertColumnTrait(kCentre, QStringLiteral("Centre"), LVCFMT_CENTER, 150, -1,
                            std::make_unique<CColumnTraitEdit>());
        g.InsertColumnTrait(kNotes, QStringLiteral("Notes"), LVCFMT_LEFT, 200, -1,
                            std::make_unique<CColumnTraitMultilineEdit>());
        auto when = std::make_unique<CColumnTraitDateTime>();
        when->SetFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        g.InsertColumnTrait(kWhen, QStringLiteral("When"), LVCFMT_LEFT, 200, -1, std::move(when));
        g.InsertColumnTrait(kLink, QStringLiteral("Link"), LVCFMT_LEFT, 250, -1,
                            std::make_unique<CColumnTraitHyperLink>());
        for (int row = 0; row < 3; ++row) {
            g.InsertItem(row, QString::number(row));
            for (int column = 1; column <= kCentre; ++column) g.SetItemText(row, column, QStringLiteral("text"));
        }
        g.SetItemText(0, kNotes, QStringLiteral("one\ntwo\nthree"));
        g.SetItemText(0, kWhen, QStringLiteral("2024-05-06 07:08:09"));
        g.SetItemText(1, kWhen, QStringLiteral("6.5.2024"));
        g.SetItemText(0, kLink, QStringLiteral("motor ../current"));
        QObject::connect(&g, &CTableListCtrl::endLabelEdit, &g,
                         [this](const ListDisplayInfo& info) { ends.push_back(info.item); });
        w.Show();
    }

    CTableListCtrl& grid() { return *w.grid; }

    static void Settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    template <typename Editor>
    Editor* Open(int row, int column) {
        w.Activate();
        ends.clear();
        auto* editor = qobject_cast<Editor*>(grid().EditCell(row, column));
        Settle();
        return editor;
    }

    // The text of the last report; nothing when it carried no text.
    std::optional<QString> Reported() const {
        if (ends.empty()) return std::nullopt;
        return ends.back().pszText;
    }

    // The reports outlive the grid, whose editors may still report while it goes.
    std::vector<ListItemRecord> ends;
    GridWindow w;
};

}  // namespace

TEST_F(TextTraitsTest, EditorSitsOverTheCellWithTheColumnsAlignmentAndLimit) {
    struct Case {
        int column;
        Qt::Alignment align;
        int left;
        int right;
    };
    for (const Case& c : {Case{kLeft, Qt::AlignLeft, 4, 0}, Case{kRight, Qt::AlignRight, 0, 7},
                          Case{kCentre, Qt::AlignHCenter, 0, 0}}) {
        auto* editor = Open<CCellEditorText>(1, c.column);
        ASSERT_NE(editor, nullptr) << c.column;
        auto* trait = static_cast<CColumnTraitEdit*>(grid().GetColumnTrait(c.column));
        EXPECT_EQ(editor->geometry(), trait->GetCellEditRect(grid(), 1, c.column));
        EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask, c.align);
        EXPECT_EQ(editor->textMargins().left(), c.left);
        EXPECT_EQ(editor->textMargins().right(), c.right);
        EXPECT_EQ(editor->selectedText(), QStringLiteral("text"));
        EXPECT_EQ(editor->font(), grid().GetCellFont());
        QTest::keyClick(editor, Qt::Key_Escape);
        Settle();
    }
    static_cast<CColumnTraitEdit*>(grid().GetColumnTrait(kLeft))->SetLimitText(10);
    auto* editor = Open<CCellEditorText>(1, kLeft);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(editor->text().size(), 10);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(grid().GetItemText(1, kLeft), QStringLiteral("abcdefghij"));
}

TEST_F(TextTraitsTest, EndOfEditReportsTheTextOnlyWhenAcceptedAndChanged) {
    struct Case {
        const char* name;
        bool type;
        std::function<void(CCellEditorText*)> end;
        bool reportsText;
    };
    const std::vector<Case> cases = {
        {"Enter unchanged", false, [](CCellEditorText* e) { QTest::keyClick(e, Qt::Key_Return); }, false},
        {"Enter changed", true, [](CCellEditorText* e) { QTest::keyClick(e, Qt::Key_Return); }, true},
        {"Escape changed", true, [](CCellEditorText* e) { QTest::keyClick(e, Qt::Key_Escape); }, false},
        {"Tab changed", true, [](CCellEditorText* e) { QTest::keyClick(e, Qt::Key_Tab); }, true},
        {"focus elsewhere", true, [this](CCellEditorText*) { w.elsewhere->setFocus(); }, true},
        {"mouse wheel", true,
         [](CCellEditorText* e) {
             QWheelEvent wheel(QPointF(5, 5), e->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(e, &wheel);
         },
         true},
    };
    for (const Case& c : cases) {
        grid().SetItemText(2, kLeft, QStringLiteral("old"));
        QPointer<CCellEditorText> editor = Open<CCellEditorText>(2, kLeft);
        ASSERT_NE(editor, nullptr) << c.name;
        if (c.type) QTest::keyClicks(editor, QStringLiteral("new"));
        c.end(editor);
        Settle();
        EXPECT_TRUE(editor.isNull()) << c.name;  // closed and deleted
        ASSERT_EQ(ends.size(), 1u) << c.name;    // reported once
        EXPECT_EQ(Reported().has_value(), c.reportsText) << c.name;
        EXPECT_EQ(grid().GetItemText(2, kLeft), c.reportsText ? QStringLiteral("new") : QStringLiteral("old"))
            << c.name;
        EXPECT_FALSE(grid().IsCellEditorOpen()) << c.name;
    }
}

TEST_F(TextTraitsTest, MultiLineEditorGrowsByWholeLinesUpToItsMost) {
    auto* editor = Open<CCellEditorMultilineText>(0, kNotes);
    ASSERT_NE(editor, nullptr);
    auto* trait = static_cast<CColumnTraitMultilineEdit*>(grid().GetColumnTrait(kNotes));
    const int line = trait->GetCellFontHeight(grid());
    const QRect cell = trait->GetCellEditRect(grid(), 0, kNotes);
    // Two line breaks: three lines high.
    EXPECT_EQ(editor->height(), cell.height() + 2 * line);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    QTextCursor end = editor->textCursor();
    end.movePosition(QTextCursor::End);
    editor->setTextCursor(end);
    // Enter makes a new line; the third break grows the box to four lines, the fourth not further.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(editor->height(), cell.height() + 3 * line);
    QTest::keyClicks(editor, QStringLiteral("four"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("five"));
    EXPECT_EQ(editor->height(), cell.height() + 3 * line);
    // Tab accepts the text with its line breaks.
    QTest::keyClick(editor, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(grid().GetItemText(0, kNotes), QStringLiteral("one\ntwo\nthree\nfour\nfive"));
}

TEST(DateTimeTrait, ParsesTheUsualFormsAndFallsBackTo1970) {
    CColumnTraitDateTime trait;
    trait.SetParseDateTime(0, QLocale::c());
    struct Case {
        const char* text;
        bool parses;
        QDateTime value;
    };
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0));
    const std::vector<Case> cases = {
        {"2024-05-06 07:08:09", true, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
        {"2024-05-06T07:08:09", true, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
        {"  2024/5/6 7:08 ", true, QDateTime(QDate(2024, 5, 6), QTime(7, 8))},
        {"6.5.2024", true, QDateTime(QDate(2024, 5, 6), QTime(0, 0))},
        {"5/6/2024 7:08:09", true, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
        {"13:45", true, QDateTime(QDate(1899, 12, 30), QTime(13, 45))},
        {"2024-02-30", false, epoch},
        {"yesterday", false, epoch},
        {"", false, epoch},
        {"99:99", false, epoch},
    };
    for (const Case& c : cases) {
        QDateTime value(QDate(2000, 1, 1), QTime(1, 1));
        EXPECT_EQ(trait.ParseDateTime(QString::fromUtf8(c.text), value), c.parses) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    trait.SetParseDateTime(CColumnTraitDateTime::kParseDateOnly, QLocale::c());
    QDateTime dateOnly;
    ASSERT_TRUE(trait.ParseDateTime(QStringLiteral("2024-05-06 07:08:09"), dateOnly));
    EXPECT_EQ(dateOnly.time(), QTime(0, 0));
}

TEST_F(TextTraitsTest, DatePickerOpensAtTheCellsTimeOrAt1970) {
    // A text the picker shows the same way: that moment.
    auto* picker = Open<CCellEditorDateTimeCtrl>(0, kWhen);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_TRUE(picker->calendarPopup());
    // Enter without a change reports no text.
    QTest::keyClick(picker, Qt::Key_Return);
    Settle();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(Reported().has_value());

    // A date that parses but reads differently in the picker's format: 1970.
    picker = Open<CCellEditorDateTimeCtrl>(1, kWhen);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dateTime(), CColumnTraitDateTime::Epoch());
    // A change accepted by Tab is reported in the picker's format.
    picker->setDateTime(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    QTest::keyClick(picker, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(grid().GetItemText(1, kWhen), QStringLiteral("2025-01-02 03:04:05"));

    // A typed text is parsed by the trait; one that does not parse leaves no value.
    picker = Open<CCellEditorDateTimeCtrl>(2, kWhen);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->OnUserString(QStringLiteral("6.5.2024")));
    EXPECT_EQ(picker->date(), QDate(2024, 5, 6));
    EXPECT_FALSE(picker->OnUserString(QStringLiteral("not a date")));
    EXPECT_FALSE(picker->HasValue());
    QTest::keyClick(picker, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(grid().GetItemText(2, kWhen), QString());
}

TEST_F(TextTraitsTest, TypedTextIsReadByTheOpeningTraitsOwnParse) {
    // A trait of a derived kind reads texts its own way; its picker does too,
    // with the trait's settings of the moment.
    class NamedDays : public CColumnTraitDateTime {
    public:
        bool ParseDateTime(const QString& text, QDateTime& value) const override {
            if (text == QStringLiteral("launch")) {
                value = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
                return true;
            }
            return CColumnTraitDateTime::ParseDateTime(text, value);
        }
    };
    constexpr int kNamed = kLink + 1;
    auto named = std::make_unique<NamedDays>();
    NamedDays* trait = named.get();
    trait->SetFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    grid().InsertColumnTrait(kNamed, QStringLiteral("Named"), LVCFMT_LEFT, 200, -1, std::move(named));
    grid().SetItemText(0, kNamed, QStringLiteral("2024-05-06 07:08:09"));

    auto* picker = Open<CCellEditorDateTimeCtrl>(0, kNamed);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->OnUserString(QStringLiteral("launch")));
    EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    trait->SetParseDateTime(CColumnTraitDateTime::kParseDateOnly, QLocale::c());
    ASSERT_TRUE(picker->OnUserString(QStringLiteral("2025-01-02 03:04:05")));
    EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
    QTest::keyClick(picker, Qt::Key_Escape);
    Settle();
}

TEST_F(TextTraitsTest, OpeningTheCalendarDoesNotEndTheEditClosingItAwayDoes) {
    auto* picker = Open<CCellEditorDateTimeCtrl>(0, kWhen);
    ASSERT_NE(picker, nullptr);
    QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);  // opens the calendar
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(calendar->window()->isVisible(), 2000);
    Settle();
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(grid().IsCellEditorOpen());
    // The focus goes elsewhere, then the calendar closes: the edit ends.
    w.elsewhere->setFocus();
    calendar->window()->hide();
    Settle();
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(grid().IsCellEditorOpen());
}

TEST_F(TextTraitsTest, LinkCellsOpenAsEncodedWebLinksOnly) {
    auto* trait = static_cast<CColumnTraitHyperLink*>(grid().GetColumnTrait(kLink));
    std::vector<QUrl> opened;
    std::vector<QStringList> started;
    std::vector<QString> failures;
    trait->open_url_ = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    trait->start_program_ = [&](const QString& program, const QStringList& arguments) {
        started.push_back(QStringList{program} + arguments);
        return true;
    };
    trait->report_failure_ = [&](CTableListCtrl&, const QString& link) { failures.push_back(link); };

    // A click on the link text opens the encoded link.
    trait->SetShellFilePrefix(QStringLiteral("https://example.com/search?q="));
    const QRect text = trait->GetTextRect(grid(), 0, kLink, grid().GetItemText(0, kLink));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, text.center());
    Settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.com/search?q=motor%20..%2Fcurrent"));
    EXPECT_EQ(opened[0].host(), QStringLiteral("example.com"));
    EXPECT_FALSE(grid().IsCellEditorOpen());

    // Beside the text inside the cell: nothing.
    QRect label;
    grid().GetCellRect(0, kLink, LVIR_LABEL, label);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(label.right() - 4, label.center().y()));
    Settle();
    EXPECT_EQ(opened.size(), 1u);

    // A file link or a link without a web prefix opens nothing and is reported.
    for (const QString& prefix : {QStringLiteral("file:///etc/"), QString(), QStringLiteral("javascript:")}) {
        trait->SetShellFilePrefix(prefix);
        EXPECT_FALSE(trait->OnShellExecute(grid(), 0, kLink, QStringLiteral("passwd")));
    }
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(failures.size(), 3u);
    trait->SetShellFilePrefix(QStringLiteral("mailto:"));
    EXPECT_TRUE(trait->OnShellExecute(grid(), 0, kLink, QStringLiteral("service@example.com")));
    EXPECT_EQ(opened.back().scheme(), QStringLiteral("mailto"));

    // An application gets the link as its one argument, no shell.
    trait->SetShellFilePrefix(QStringLiteral("https://example.com/?q="));
    trait->SetShellApplication(QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_TRUE(trait->OnShellExecute(grid(), 0, kLink, QStringLiteral("a; rm -rf ~")));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (QStringList{QStringLiteral("/usr/bin/xdg-open"),
                                       QStringLiteral("https://example.com/?q=a%3B%20rm%20-rf%20~")}));
}

TEST_F(TextTraitsTest, LinkCellsDrawUnderlinedInTheLinkColours) {
    auto* trait = static_cast<CColumnTraitHyperLink*>(grid().GetColumnTrait(kLink));
    ListCustomDraw draw;
    COLORREF color = 0;
    EXPECT_TRUE(trait->GetCellTextColor(draw, color));
    EXPECT_EQ(color, Rgb(22, 74, 170));
    draw.uItemState = CDIS_HOT;
    EXPECT_TRUE(trait->GetCellTextColor(draw, color));
    EXPECT_EQ(color, Rgb(0, 85, 255));
    QFont font;
    EXPECT_TRUE(trait->OnCellFont(draw, font));
    EXPECT_TRUE(font.underline());
}
