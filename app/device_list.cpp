#include "app/device_list.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

DeviceList::DeviceList(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {}

int DeviceList::SelectedDeviceRow() const {
    const QItemSelectionModel* selection = selectionModel();
    const int current = currentRow();
    if (current >= 0 && selection->isRowSelected(current, QModelIndex())) return current;
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (selection->isRowSelected(row, QModelIndex())) return row;
    }
    return -1;
}

QString DeviceList::SelectionText() const {
    const QItemSelectionModel* selection = selectionModel();
    std::vector<int> columns;
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(column)) columns.push_back(column);
    }
    auto line = [&](auto cell) {
        QString text;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) text += QLatin1Char('\t');
            text += cell(columns[i]);
        }
        return text;
    };
    QString text;
    for (int row = 0; row < rowCount(); ++row) {
        if (!selection->isRowSelected(row, QModelIndex())) continue;
        if (text.isEmpty()) {
            text = line([this](int column) {
                const QTableWidgetItem* heading = horizontalHeaderItem(column);
                return heading ? heading->text() : QString();
            });
        }
        text += QStringLiteral("\r\n");
        text += line([this, row](int column) {
            const QTableWidgetItem* cell = item(row, column);
            return cell ? cell->text() : QString();
        });
    }
    return text;
}

void DeviceList::SelectAllRows() {
    if (rowCount() == 0) return;
    // The row the window works on stays the current one; without one, the
    // first row becomes current.
    if (currentRow() < 0) selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    const QItemSelection all(model()->index(0, 0), model()->index(rowCount() - 1, columnCount() - 1));
    selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DeviceList::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        SelectAllRows();
        event->accept();
        return;
    }
    if (event == QKeySequence::Copy) {
        const QString text = SelectionText();
        if (!text.isEmpty()) QApplication::clipboard()->setText(text);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void DeviceList::paintEvent(QPaintEvent* event) {
    QTableWidget::paintEvent(event);
    // With a row chosen the row shows where the focus is; without one, a
    // dotted frame inside the list does.
    if (!hasFocus() || selectionModel()->hasSelection()) return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
}

void DeviceList::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    viewport()->update();
}

void DeviceList::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}

void DeviceList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableWidget::selectionChanged(selected, deselected);
    viewport()->update();
}
