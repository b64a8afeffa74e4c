#include "grid/traits/column_trait_hyper_link.h"

#include "grid/table_list_ctrl.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>

using namespace grid;

CColumnTraitHyperLink::CColumnTraitHyperLink()
    : m_OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_StartProgram([](const QString& program, const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      }),
      m_ReportFailure([](CTableListCtrl& grid, const QString& link) {
          QMessageBox::warning(&grid, QStringLiteral("Link"), QStringLiteral("The link cannot be opened:\n") + link);
      }),
      m_ShellFilePrefix(QStringLiteral("https://duckduckgo.com/?q=")) {}

CColumnTraitHyperLink::~CColumnTraitHyperLink() = default;

void CColumnTraitHyperLink::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

bool CColumnTraitHyperLink::GetCellTextColor(ListCustomDraw& draw, COLORREF& color) {
    color = (draw.uItemState & CDIS_HOT) ? m_LinkColorHot : m_LinkColor;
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
    return m_ShellFilePrefix + QString::fromLatin1(QUrl::toPercentEncoding(text)) + m_ShellFileSuffix;
}

bool CColumnTraitHyperLink::OnShellExecute(CTableListCtrl& grid, int, int, const QString& text) {
    const QString link = BuildLink(text);
    bool opened = false;
    if (!m_ShellApplication.isEmpty()) {
        opened = m_StartProgram && m_StartProgram(m_ShellApplication, {link});
    } else {
        const QUrl url = QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        const bool allowed = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                                               scheme == QLatin1String("mailto"));
        opened = allowed && m_OpenUrl && m_OpenUrl(url);
    }
    if (!opened && m_ReportFailure) m_ReportFailure(grid, link);
    return opened;
}
