#include "grid/traits/cell_editor_multiline_text.h"

#include "grid/cell_editor.h"
#include "grid/table_list_ctrl.h"
#include "grid/traits/cell_editor_text.h"
#include "grid/traits/edit_styles.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>

using namespace grid;

CCellEditorMultilineText::CCellEditorMultilineText(int row, int column) : m_Row(row), m_Column(column) {}

CCellEditorMultilineText::~CCellEditorMultilineText() {
    if (!m_Completed && m_Grid) Finish(false, true);
}

bool CCellEditorMultilineText::Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid) {
    m_Grid = &grid;
    m_Style = style;
    AdoptCellEditor(*this, grid);
    setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setGeometry(rect);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { OnTextChange(); });
    return true;
}

void CCellEditorMultilineText::OnTextChange() {
    const bool multiline = (m_Style & ES_MULTILINE) != 0;
    // The notification of the initial text already counts as a change here.
    if (m_InitialUpdate && multiline) m_InitialUpdate = false;
    QString text = toPlainText();
    if (m_Limit >= 0 && text.size() > m_Limit) {
        // Typing beyond the limit is refused.
        QTextCursor cursor = textCursor();
        const int position = cursor.position();
        text.truncate(m_Limit);
        const QSignalBlocker block(this);
        setPlainText(text);
        cursor = textCursor();
        cursor.setPosition(std::min(position, static_cast<int>(text.size())));
        setTextCursor(cursor);
    }
    if (m_MaxLines > 1 && multiline && m_LineHeight > 0) {
        int breaks = static_cast<int>(text.count(QLatin1Char('\n')));
        if (breaks > 0) breaks = std::min(breaks, m_MaxLines - 1);
        const int lines = height() / m_LineHeight;
        if (lines != breaks + 1) {
            QRect rect = geometry();
            rect.setBottom(rect.bottom() + (breaks - lines + 1) * m_LineHeight);
            setGeometry(rect);
            update();
        }
    }
    if (m_InitialUpdate)
        m_InitialUpdate = false;
    else
        m_Modified = true;
}

bool CCellEditorMultilineText::event(QEvent* event) {
    const EditorKey key = EditorKeyOf(*event);
    const bool new_line = key == EditorKey::Enter && (m_Style & ES_WANTRETURN) != 0;
    if (!new_line && EndEditOnKey(key, [this](bool success) { EndEdit(success); })) return true;
    return QPlainTextEdit::event(event);
}

void CCellEditorMultilineText::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    EndEdit(true);
}

void CCellEditorMultilineText::EndEdit(bool success) { Finish(success, false); }

void CCellEditorMultilineText::Finish(bool success, bool destroying) {
    if (m_Completed || !m_Grid) return;
    m_Completed = true;
    grid::detail::ReportTextEdit(*m_Grid, *this, m_Row, m_Column, success, m_Modified, toPlainText(), destroying);
}
