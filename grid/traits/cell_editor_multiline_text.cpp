#include "grid/traits/cell_editor_multiline_text.h"

#include "grid/cell_editor.h"
#include "grid/table_list_ctrl.h"
#include "grid/traits/cell_editor_text.h"
#include "grid/traits/edit_styles.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>

using namespace grid;

CCellEditorMultilineText::CCellEditorMultilineText(int row, int column) : row_(row), column_(column) {}

CCellEditorMultilineText::~CCellEditorMultilineText() {
    if (!completed_ && grid_) Finish(false, true);
}

bool CCellEditorMultilineText::Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid) {
    grid_ = &grid;
    style_ = style;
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
    const bool multiline = (style_ & ES_MULTILINE) != 0;
    // The notification of the initial text already counts as a change here.
    if (initial_update_ && multiline) initial_update_ = false;
    QString text = toPlainText();
    if (limit_ >= 0 && text.size() > limit_) {
        // Typing beyond the limit is refused.
        QTextCursor cursor = textCursor();
        const int position = cursor.position();
        text.truncate(limit_);
        const QSignalBlocker block(this);
        setPlainText(text);
        cursor = textCursor();
        cursor.setPosition(std::min(position, static_cast<int>(text.size())));
        setTextCursor(cursor);
    }
    if (max_lines_ > 1 && multiline && line_height_ > 0) {
        int breaks = static_cast<int>(text.count(QLatin1Char('\n')));
        if (breaks > 0) breaks = std::min(breaks, max_lines_ - 1);
        const int lines = height() / line_height_;
        if (lines != breaks + 1) {
            QRect rect = geometry();
            rect.setBottom(rect.bottom() + (breaks - lines + 1) * line_height_);
            setGeometry(rect);
            update();
        }
    }
    if (initial_update_)
        initial_update_ = false;
    else
        modified_ = true;
}

bool CCellEditorMultilineText::event(QEvent* event) {
    const EditorKey key = EditorKeyOf(*event);
    const bool new_line = key == EditorKey::Enter && (style_ & ES_WANTRETURN) != 0;
    if (!new_line && EndEditOnKey(key, [this](bool success) { EndEdit(success); })) return true;
    return QPlainTextEdit::event(event);
}

void CCellEditorMultilineText::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    EndEdit(true);
}

void CCellEditorMultilineText::EndEdit(bool success) { Finish(success, false); }

void CCellEditorMultilineText::Finish(bool success, bool destroying) {
    if (completed_ || !grid_) return;
    completed_ = true;
    grid::detail::ReportTextEdit(*grid_, *this, row_, column_, success, modified_, toPlainText(), destroying);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_cell_editor_multiline_text.cpp"  // NOLINT(bugprone-suspicious-include)
