#include "grid/traits/column_trait_date_time.h"

#include "grid/table_list_ctrl.h"
#include "grid/traits/cell_editor_date_time.h"

#include <QStringList>

using namespace grid;

CColumnTraitDateTime::CColumnTraitDateTime() : m_ParseLocale(QLocale::system()) {}

CColumnTraitDateTime::~CColumnTraitDateTime() = default;

void CColumnTraitDateTime::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

QDateTime CColumnTraitDateTime::Epoch() { return QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0)); }

bool CColumnTraitDateTime::ParseDateTime(const QString& text, QDateTime& value) const {
    value = Epoch();
    const QString t = text.simplified();
    if (t.isEmpty()) return false;
    static const QStringList kDateTimes = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),     QStringLiteral("yyyy-MM-dd H:mm"),
        QStringLiteral("yyyy/M/d H:mm:ss"),        QStringLiteral("yyyy/M/d H:mm"),
        QStringLiteral("d.M.yyyy H:mm:ss"),        QStringLiteral("d.M.yyyy H:mm"),
        QStringLiteral("M/d/yyyy H:mm:ss"),        QStringLiteral("M/d/yyyy h:mm:ss AP"),
        QStringLiteral("M/d/yyyy H:mm"),
    };
    static const QStringList kDates = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d"),
                                       QStringLiteral("d.M.yyyy"), QStringLiteral("M/d/yyyy")};
    static const QStringList kTimes = {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"), QStringLiteral("h:mm:ss AP"),
                                       QStringLiteral("h:mm AP")};
    const QLocale c = QLocale::c();
    QDateTime found;
    // The parse locale's own forms first, then the fixed forms.
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        if (!found.isValid()) found = m_ParseLocale.toDateTime(t, type);
        if (!found.isValid()) {
            const QDate date = m_ParseLocale.toDate(t, type);
            if (date.isValid()) found = QDateTime(date, QTime(0, 0));
        }
    }
    for (const QString& format : kDateTimes) {
        if (found.isValid()) break;
        found = c.toDateTime(t, format);
    }
    for (const QString& format : kDates) {
        if (found.isValid()) break;
        const QDate date = c.toDate(t, format);
        if (date.isValid()) found = QDateTime(date, QTime(0, 0));
    }
    for (const QString& format : kTimes) {
        if (found.isValid()) break;
        const QTime time = c.toTime(t, format);
        // A time alone lies on the day that the zero date value stands for.
        if (time.isValid()) found = QDateTime(QDate(1899, 12, 30), time);
    }
    if (!found.isValid()) return false;
    if (m_ParseFlags & kParseDateOnly) found.setTime(QTime(0, 0));
    if (m_ParseFlags & kParseTimeOnly) found.setDate(QDate(1899, 12, 30));
    value = found;
    return true;
}

int CColumnTraitDateTime::OnSortRows(const QString& first, const QString& second, bool ascending) {
    QDateTime a;
    QDateTime b;
    ParseDateTime(first, a);
    ParseDateTime(second, b);
    if (a > b) return ascending ? 1 : -1;
    if (a < b) return ascending ? -1 : 1;
    return 0;
}

QWidget* CColumnTraitDateTime::OnEditBegin(CTableListCtrl& grid, int row, int column) {
    const QString text = grid.GetItemText(row, column);
    QDateTime value;
    ParseDateTime(text, value);
    const QRect rect = GetCellEditRect(grid, row, column);
    std::uint32_t style = m_PickerStyle;
    if (grid.GetColumnFormat(column) == LVCFMT_RIGHT) style |= DTS_RIGHTALIGN;
    auto* editor = static_cast<CCellEditorDateTimeCtrl*>(CreateEditor(grid, row, column, style, rect));
    if (!editor) return nullptr;
    editor->setFont(grid.GetCellFont());
    editor->setDisplayFormat(m_Format.isEmpty() ? m_ParseLocale.dateFormat(QLocale::ShortFormat) : m_Format);
    editor->setDateTime(value);
    // A text the picker shows differently opens at the zero time instead.
    if (editor->text() != text) editor->setDateTime(Epoch());
    editor->StartWatching();
    return editor;
}

QWidget* CColumnTraitDateTime::CreateEditor(CTableListCtrl& grid, int row, int column, std::uint32_t style,
                                            const QRect& rect) {
    auto* editor = new CCellEditorDateTimeCtrl(row, column, this);
    if (!editor->Create(style, rect, grid)) {
        delete editor;
        return nullptr;
    }
    return editor;
}
