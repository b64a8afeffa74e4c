#include "grid/traits/cell_editor_date_time.h"

#include "grid/cell_editor.h"
#include "grid/table_list_ctrl.h"
#include "grid/traits/cell_editor_text.h"
#include "grid/traits/edit_styles.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

using namespace grid;

CCellEditorDateTimeCtrl::CCellEditorDateTimeCtrl(int row, int column, TextParser parse)
    : parse_(std::move(parse)), row_(row), column_(column) {}

CCellEditorDateTimeCtrl::~CCellEditorDateTimeCtrl() {
    if (!completed_ && grid_) Finish(false, true);
}

bool CCellEditorDateTimeCtrl::Create(std::uint32_t style, const QRect& rect, CTableListCtrl& grid) {
    grid_ = &grid;
    AdoptCellEditor(*this, grid);
    setCalendarPopup(true);
    if (style & DTS_RIGHTALIGN) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without visual styles the picker gets a thin frame.
    if (!grid.UsingVisualStyle()) setFrame(false);
    setGeometry(rect);
    if (QCalendarWidget* calendar = calendarWidget()) calendar->window()->installEventFilter(this);
    return true;
}

void CCellEditorDateTimeCtrl::StartWatching() {
    if (watching_) return;
    watching_ = true;
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { modified_ = true; });
}

bool CCellEditorDateTimeCtrl::CalendarOpen() const {
    const QCalendarWidget* calendar = calendarWidget();
    return calendar && calendar->window()->isVisible();
}

bool CCellEditorDateTimeCtrl::OnUserString(const QString& text) {
    QDateTime value;
    if (parse_ && parse_(text, value)) {
        setDateTime(value);
        has_value_ = true;
        return true;
    }
    has_value_ = false;
    return false;
}

bool CCellEditorDateTimeCtrl::event(QEvent* event) {
    const EditorKey key = EditorKeyOf(*event);
    if (key == EditorKey::Enter && lineEdit() && !lineEdit()->hasAcceptableInput()) {
        // A typed text that the display format does not take goes to the trait's parser.
        OnUserString(lineEdit()->text());
    }
    if (key == EditorKey::Other && event->type() == QEvent::KeyPress &&
        TypesCharacter(static_cast<const QKeyEvent&>(*event))) {
        modified_ = true;
    }
    if (EndEditOnKey(key, [this](bool success) { EndEdit(success); })) return true;
    return QDateTimeEdit::event(event);
}

bool CCellEditorDateTimeCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && calendarWidget() && watched == calendarWidget()->window()) OnCloseUp();
    return QDateTimeEdit::eventFilter(watched, event);
}

void CCellEditorDateTimeCtrl::OnCloseUp() {
    // The calendar closed while the focus had left the picker: the edit ends.
    QWidget* focus = QApplication::focusWidget();
    if (focus != this && !isAncestorOf(focus)) EndEdit(true);
}

void CCellEditorDateTimeCtrl::focusOutEvent(QFocusEvent* event) {
    QDateTimeEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) return;
    OnKillFocus(QApplication::focusWidget());
}

void CCellEditorDateTimeCtrl::OnKillFocus(QWidget* newFocus) {
    if (CalendarOpen()) return;
    if (newFocus && newFocus->parentWidget() == this) return;
    EndEdit(true);
}

void CCellEditorDateTimeCtrl::EndEdit(bool success) { Finish(success, false); }

void CCellEditorDateTimeCtrl::Finish(bool success, bool destroying) {
    if (completed_ || !grid_) return;
    completed_ = true;
    const QString text = has_value_ ? this->text() : QString();
    if (!destroying && calendarWidget()) calendarWidget()->window()->hide();
    grid::detail::ReportTextEdit(*grid_, *this, row_, column_, success, modified_, text, destroying);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_cell_editor_date_time.cpp"  // NOLINT(bugprone-suspicious-include)
