#include "grid/traits/column_trait_hyper_link.h"

#include "grid/table_list_ctrl.h"
#include "platform/qt/message_box.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>

using namespace grid;

CColumnTraitHyperLink::CColumnTraitHyperLink()
    : open_url_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      start_program_([](const QString& program, const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      }),
      report_failure_([](CTableListCtrl& grid, const QString& link) {
          platform::OpenMessageBox({"The link cannot be opened:\n" + link.toStdString(), "Link",
                                    platform::BoxButtons::Ok, platform::BoxIcon::Warning, 0},
                                   &grid);
      }),
      shell_file_prefix_(QStringLiteral("https://duckduckgo.com/?q=")) {}

CColumnTraitHyperLink::~CColumnTraitHyperLink() = default;

void CColumnTraitHyperLink::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

bool CColumnTraitHyperLink::GetCellTextColor(ListCustomDraw& draw, COLORREF& color) {
    color = (draw.uItemState & CDIS_HOT) ? link_color_hot_ : link_color_;
    return true;
}

bool CColumnTraitHyperLink::OnCellFont(ListCustomDraw& draw, QFont& font) {
    if (draw.hdc) font = draw.hdc->font();
    font.setUnderline(true);
    return true;
}

QRect CColumnTraitHyperLink::GetTextRect(CTableListCtrl& grid, int row, int column, const QString& text) {
    QFont font = grid.GetCellFont();
    font.setUnderline(true);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    QRect rect;
    grid.GetCellRect(row, column, LVIR_LABEL, rect);
    const int format = grid.GetColumnFormat(column);
    if (column != 0 && format != LVCFMT_CENTER) {
        if (format == LVCFMT_RIGHT)
            rect.translate(-7, 0);
        else
            rect.translate(4, 0);
    }
    if (format == LVCFMT_CENTER) {
        const int shrink = std::max(0, (rect.width() - width) / 2);
        rect.adjust(shrink, 0, -shrink, 0);
    } else if (format == LVCFMT_RIGHT) {
        rect.setLeft(rect.right() + 1 - width);
    } else {
        rect.setWidth(width);
    }
    return rect;
}

int CColumnTraitHyperLink::OnClickEditStart(CTableListCtrl& grid, int row, int column, QPoint point, bool dblClick) {
    const int answer = CColumnTraitImage::OnClickEditStart(grid, row, column, point, dblClick);
    if (answer == 0) return 0;
    QRect label;
    if (!grid.GetCellRect(row, column, LVIR_LABEL, label) || !label.contains(point)) return answer;
    return GetTextRect(grid, row, column, grid.GetItemText(row, column)).contains(point) ? answer : 0;
}

QWidget* CColumnTraitHyperLink::OnEditBegin(CTableListCtrl& grid, int row, int column) {
    OnShellExecute(grid, row, column, grid.GetItemText(row, column));
    // No editor: an empty end of the edit closes the grid's edit state.
    ListItemRecord record;
    SendEndLabelEdit(grid, row, column, record);
    return nullptr;
}

QString CColumnTraitHyperLink::BuildLink(const QString& text) const {
    // The cell text is data: encoded, it cannot change the address around it.
    return shell_file_prefix_ + QString::fromLatin1(QUrl::toPercentEncoding(text)) + shell_file_suffix_;
}

bool CColumnTraitHyperLink::OnShellExecute(CTableListCtrl& grid, int, int, const QString& text) {
    const QString link = BuildLink(text);
    bool opened = false;
    if (!shell_application_.isEmpty()) {
        opened = start_program_ && start_program_(shell_application_, {link});
    } else {
        const QUrl url = QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        const bool allowed = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                                               scheme == QLatin1String("mailto"));
        opened = allowed && open_url_ && open_url_(url);
    }
    if (!opened && report_failure_) report_failure_(grid, link);
    return opened;
}
