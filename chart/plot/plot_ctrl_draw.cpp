// CPlotCtrl: the picture (background, title, legend, axes, frame, series),
// painting, resizing, printing, image export and dates.

#include "chart/plot/axes/plot_scroll_bar.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_ctrl.h"
#include "platform/qt/window_modality.h"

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
    plotting_rect_ = client;
    // An empty client area has nothing to draw (and its axes no length).
    if (client.IsEmpty()) return false;
    // The picture has the screen's pixels: the Parts' geometry in the
    // widget's units, drawn at the screen's device pixel ratio (fractional
    // too), so that lines and texts are as sharp as the screen allows.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
    if (image_.isNull() || image_.size() != pixels || image_.devicePixelRatio() != ratio) {
        image_ = QImage(pixels, QImage::Format_RGB32);
        image_.setDevicePixelRatio(ratio);
    }
    QPainter painter;
    if (!plot::BeginChartPainter(painter, image_)) return false;
    DrawBackground(&painter, client);
    DrawChart(&painter, client.Deflated(3));
    painter.end();
    for (auto& axis : axes_)
        if (axis) axis->PlaceScrollBar();
    return true;
}

void CPlotCtrl::DrawBackground(QPainter* painter, const PlotRect& rect) {
    if (!plot::CanPaint(painter)) return;
    if (back_gradient_)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(rect), gradient_colour1_, gradient_colour2_, gradient_kind_);
    else
        plot::FillRect(painter, rect, back_colour_);
    plot::DrawEdge(painter, rect, edge_type_);
}

void CPlotCtrl::DrawChart(QPainter* painter, PlotRect r) {
    PlotRect& p = plotting_rect_;
    p = r;
    const PlotSize title = title_->GetSize(painter);
    title_->SetTitleRect({r.left, r.top, r.right, r.top + title.cy});
    r.top += title.cy;
    title_->Draw(painter);
    legend_->ClipArea(r, painter);
    for (auto& axis : axes_) {
        if (!axis) continue;
        axis->SetAxisSize(r, p);
        axis->RecalcTicks();
        axis->ClipMargin(r, p, painter);
    }
    for (auto& axis : axes_) {
        if (!axis) continue;
        axis->SetAxisSize(r, p);
        axis->RecalcTicks();
        axis->Draw(painter);
    }
    painter->save();
    painter->setPen(plot::ThinPen(border_colour_));
    const plot::PlotPoint frame[] = {
        {p.left, p.top}, {p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom}, {p.left, p.top}};
    plot::DrawPolyline(painter, frame, 5);
    painter->restore();
    PlotRect seriesRect = p;
    seriesRect.right += 1;
    seriesRect.bottom += 1;
    for (auto& [id, series] : series_) {
        series->SetPlottingRect(seriesRect);
        series->DrawAll(painter);
    }
    painter->save();
    painter->setClipRect(plot::ToQRect(p));
    for (auto& [id, series] : series_) series->DrawLabels(painter);
    painter->restore();
    legend_->Draw(painter);
}

void CPlotCtrl::DrawZoomRect(QPainter* painter) const {
    const PlotRect& z = zoom_rect_;
    painter->setPen(plot::ThinPen(zoom_rect_colour_));
    const plot::PlotPoint corners[] = {
        {z.left, z.top}, {z.right, z.top}, {z.right, z.bottom}, {z.left, z.bottom}, {z.left, z.top}};
    plot::DrawPolyline(painter, corners, 5);
}

void CPlotCtrl::paintEvent(QPaintEvent*) {
    // The first paint draws the picture; so does the first paint after a pan.
    if (!first_paint_done_ || redraw_on_paint_ || image_.isNull()) {
        first_paint_done_ = true;
        if (refresh_counter_ < 1) {
            refresh_pending_ = true;
        } else if (RedrawImage()) {
            redraw_on_paint_ = false;
        }
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (image_.isNull())
        painter.fillRect(rect(), back_colour_);
    else
        painter.drawImage(0, 0, image_);
    if (zoom_enabled_ && zoom_rect_active_) DrawZoomRect(&painter);
    // The focus mark goes under the cursors, which stay whole over it.
    if (hasFocus()) DrawFocusMark(&painter);
    for (auto& [id, cursor] : cursors_) cursor->Draw(&painter);
}

void CPlotCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    image_ = QImage();
    RefreshCtrl();
}

// ---- printing and image export ------------------------------------------------------------

void CPlotCtrl::Print(const QString& title, std::function<void(bool printed)> done) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), this);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    platform::OpenOwnedDialog(dialog, this, [this, title, printer, done = std::move(done)](int result) {
        const bool printed = result == QDialog::Accepted && Print(title, printer.get());
        if (done) done(printed);
    });
}

bool CPlotCtrl::Print(const QString& title, QPrinter* printer) {
    if (!printer) return false;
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
    printer_font_ = font;
    printer_page_size_ = {device->width(), device->height()};
    logical_page_size_ = {sx * printer_page_size_.cx / px * 3 / 4, sy * printer_page_size_.cy / py * 3 / 4};
    info->maxPage = 1;
    info->currentPage = 1;
}

void CPlotCtrl::PrintPage(QPainter* painter, CPrintInfo* info) {
    if (!painter || !info) return;
    painter->save();
    if (printer_font_) painter->setFont(*printer_font_);
    painter->setWindow(0, 0, logical_page_size_.cx, logical_page_size_.cy);
    painter->setViewport(0, 0, printer_page_size_.cx, printer_page_size_.cy);
    info->drawRect = {0, 0, logical_page_size_.cx, logical_page_size_.cy};
    DrawChart(painter, info->drawRect);
    painter->restore();
}

void CPlotCtrl::EndPrinting(QPainter*, CPrintInfo*) {
    printer_font_.reset();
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
        const PlotRect saved = plotting_rect_;
        DrawBackground(&painter, r);
        DrawChart(&painter, r.Deflated(3));
        plotting_rect_ = saved;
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
