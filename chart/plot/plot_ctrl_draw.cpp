// CPlotCtrl: the picture (background, title, legend, axes, frame, series),
// painting, resizing, printing, image export and dates.

#include "chart/plot/axes/plot_scroll_bar.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_ctrl.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

using plot::PlotRect;
using plot::PlotSize;

bool CPlotCtrl::RedrawImage() {
    const PlotRect client{0, 0, width(), height()};
    m_PlottingRect = client;
    // An empty client area has nothing to draw (and its axes no length).
    if (client.IsEmpty()) return false;
    if (m_Image.isNull() || m_Image.size() != size()) {
        m_Image = QImage(size(), QImage::Format_RGB32);
        m_Image.setDevicePixelRatio(1);
    }
    QPainter painter;
    if (!plot::BeginChartPainter(painter, m_Image)) return false;
    DrawBackground(&painter, client);
    DrawChart(&painter, client.Deflated(3));
    painter.end();
    for (auto& axis : m_Axes)
        if (axis) axis->PlaceScrollBar();
    return true;
}

void CPlotCtrl::DrawBackground(QPainter* painter, const PlotRect& rect) {
    if (!plot::CanPaint(painter)) return;
    if (m_BackGradient)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(rect), m_GradientColour1, m_GradientColour2, m_GradientKind);
    else
        plot::FillRect(painter, rect, m_BackColour);
    plot::DrawEdge(painter, rect, m_EdgeType);
}

void CPlotCtrl::DrawChart(QPainter* painter, PlotRect r) {
    PlotRect& p = m_PlottingRect;
    p = r;
    const PlotSize title = m_pTitle->GetSize(painter);
    m_pTitle->SetTitleRect({r.left, r.top, r.right, r.top + title.cy});
    r.top += title.cy;
    m_pTitle->Draw(painter);
    m_pLegend->ClipArea(r, painter);
    for (auto& axis : m_Axes) {
        if (!axis) continue;
        axis->SetAxisSize(r, p);
        axis->RecalcTicks();
        axis->ClipMargin(r, p, painter);
    }
    for (auto& axis : m_Axes) {
        if (!axis) continue;
        axis->SetAxisSize(r, p);
        axis->RecalcTicks();
        axis->Draw(painter);
    }
    painter->save();
    painter->setPen(plot::ThinPen(m_BorderColour));
    const plot::PlotPoint frame[] = {
        {p.left, p.top}, {p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom}, {p.left, p.top}};
    plot::DrawPolyline(painter, frame, 5);
    painter->restore();
    PlotRect seriesRect = p;
    seriesRect.right += 1;
    seriesRect.bottom += 1;
    for (auto& [id, series] : m_Series) {
        series->SetPlottingRect(seriesRect);
        series->DrawAll(painter);
    }
    painter->save();
    painter->setClipRect(plot::ToQRect(p));
    for (auto& [id, series] : m_Series) series->DrawLabels(painter);
    painter->restore();
    m_pLegend->Draw(painter);
}

void CPlotCtrl::DrawZoomRect(QPainter* painter) const {
    const PlotRect& z = m_ZoomRect;
    painter->setPen(plot::ThinPen(m_ZoomRectColour));
    const plot::PlotPoint corners[] = {
        {z.left, z.top}, {z.right, z.top}, {z.right, z.bottom}, {z.left, z.bottom}, {z.left, z.top}};
    plot::DrawPolyline(painter, corners, 5);
}

void CPlotCtrl::paintEvent(QPaintEvent*) {
    // The first paint draws the picture; so does the first paint after a pan.
    if (!m_FirstPaintDone || m_RedrawOnPaint || m_Image.isNull()) {
        m_FirstPaintDone = true;
        if (m_RefreshCounter < 1) {
            m_RefreshPending = true;
        } else if (RedrawImage()) {
            m_RedrawOnPaint = false;
        }
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_Image.isNull())
        painter.fillRect(rect(), m_BackColour);
    else
        painter.drawImage(0, 0, m_Image);
    if (m_ZoomEnabled && m_ZoomRectActive) DrawZoomRect(&painter);
    for (auto& [id, cursor] : m_Cursors) cursor->Draw(&painter);
}

void CPlotCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_Image = QImage();
    RefreshCtrl();
}

// ---- printing and image export ------------------------------------------------------------

bool CPlotCtrl::Print(const QString& title, QPrinter* printer) {
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(own.get(), this);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dialog.exec() != QDialog::Accepted) return false;
        printer = own.get();
    }
    printer->setDocName(title);
    QPainter painter;
    if (!painter.begin(printer)) return false;
    CPrintInfo info;
    info.drawRect = {0, 0, printer->width(), printer->height()};
    BeginPrinting(&painter, &info);
    bool good = true;
    for (int page = info.minPage; page <= info.maxPage && good; ++page) {
        if (page > info.minPage) good = printer->newPage();
        info.currentPage = page;
        if (good) PrintPage(&painter, &info);
    }
    EndPrinting(&painter, &info);
    if (!good) printer->abort();
    painter.end();
    return good;
}

void CPlotCtrl::BeginPrinting(QPainter* painter, CPrintInfo* info) {
    if (!painter || !info) return;
    QPaintDevice* device = painter->device();
    const int px = device->logicalDpiX(), py = device->logicalDpiY();
    constexpr int sx = 96, sy = 96;  // the chart image's pixels per inch
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    m_PrinterFont = font;
    m_PrinterPageSize = {device->width(), device->height()};
    m_LogicalPageSize = {sx * m_PrinterPageSize.cx / px * 3 / 4, sy * m_PrinterPageSize.cy / py * 3 / 4};
    info->maxPage = 1;
    info->currentPage = 1;
}

void CPlotCtrl::PrintPage(QPainter* painter, CPrintInfo* info) {
    if (!painter || !info) return;
    painter->save();
    if (m_PrinterFont) painter->setFont(*m_PrinterFont);
    painter->setWindow(0, 0, m_LogicalPageSize.cx, m_LogicalPageSize.cy);
    painter->setViewport(0, 0, m_PrinterPageSize.cx, m_PrinterPageSize.cy);
    info->drawRect = {0, 0, m_LogicalPageSize.cx, m_LogicalPageSize.cy};
    DrawChart(painter, info->drawRect);
    painter->restore();
}

void CPlotCtrl::EndPrinting(QPainter*, CPrintInfo*) {
    m_PrinterFont.reset();
    RefreshCtrl();
}

bool CPlotCtrl::SaveAsImage(const QString& fileName, const PlotRect& rect, int bitsPerPixel, const QByteArray& format) {
    PlotRect r = rect.IsEmpty() ? PlotRect{0, 0, width(), height()} : rect;
    if (r.IsEmpty()) return false;
    QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
    {
        QPainter painter;
        if (!plot::BeginChartPainter(painter, image)) return false;
        painter.translate(-r.left, -r.top);
        const PlotRect saved = m_PlottingRect;
        DrawBackground(&painter, r);
        DrawChart(&painter, r.Deflated(3));
        m_PlottingRect = saved;
    }
    // The axes were laid out for the image: back to the screen's layout.
    RefreshCtrl();
    switch (bitsPerPixel) {
        case 1:
            image = image.convertToFormat(QImage::Format_Mono);
            break;
        case 8:
            image = image.convertToFormat(QImage::Format_Indexed8);
            break;
        case 16:
            image = image.convertToFormat(QImage::Format_RGB16);
            break;
        case 24:
            image = image.convertToFormat(QImage::Format_RGB888);
            break;
        default:
            break;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, format);
    if (format.isEmpty()) writer.setFormat(QFileInfo(fileName).suffix().toLatin1());
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// ---- dates ------------------------------------------------------------------------------

double CPlotCtrl::DateAsAxisValue(const QDateTime& date) { return plot::DateAsAxisValue(date); }

QDateTime CPlotCtrl::AxisValueAsDate(double value) { return plot::AxisValueAsDate(value); }
