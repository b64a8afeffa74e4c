#include "chart/plot/decor/plot_paint.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>

namespace plot {

bool CanPaint(const QPainter* painter) { return painter && painter->isActive(); }

bool BeginChartPainter(QPainter& painter, QImage& image) {
    if (image.isNull() || !painter.begin(&image)) return false;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    return true;
}

QRect ToQRect(const PlotRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

PlotRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QPen ThinPen(const QColor& colour) {
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

bool DirectTarget(QPainter* painter, PixelBuffer& buffer, PlotRect& clip) {
    auto* image = dynamic_cast<QImage*>(painter->device());
    if (!image || !image->isDetached() || !painter->deviceTransform().isIdentity()) return false;
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    buffer.bits = reinterpret_cast<std::uint32_t*>(image->bits());
    buffer.width = image->width();
    buffer.height = image->height();
    buffer.stride = int(image->bytesPerLine() / 4);
    clip = {0, 0, buffer.width, buffer.height};
    if (painter->hasClipping()) {
        const QRegion region = painter->clipRegion();
        if (region.rectCount() > 1) return false;
        const QRect r = region.boundingRect();
        clip = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return true;
}

namespace {

// Whether the pen draws 1-pixel solid lines.
bool IsThinSolid(const QPen& pen) {
    return pen.style() == Qt::SolidLine && (pen.isCosmetic() || pen.widthF() <= 1) && pen.widthF() <= 1 &&
           pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255;
}

}  // namespace

void DrawLine(QPainter* painter, PlotPoint from, PlotPoint to) {
    DrawPolyline(painter, std::array{from, to}.data(), 2);
}

void DrawPolyline(QPainter* painter, const PlotPoint* points, int count) {
    PixelBuffer buffer;
    PlotRect clip;
    if (IsThinSolid(painter->pen()) && DirectTarget(painter, buffer, clip)) {
        RasterPolyline(buffer, clip, points, std::size_t(std::max(count, 0)), painter->pen().color().rgb());
        return;
    }
    for (int i = 1; i < count; ++i) painter->drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

void FillRect(QPainter* painter, const PlotRect& r, const QColor& colour) {
    if (r.IsEmpty()) return;
    painter->fillRect(ToQRect(r), colour);
}

int PointFontPixels(int tenths) {
    // Points to pixels at 96 per inch, rounded like the system's MulDiv.
    const long long n = static_cast<long long>(tenths) * 96;
    const long long pixels = (n >= 0 ? n + 360 : n - 360) / 720;
    return static_cast<int>(pixels);
}

QFont PointFont(int tenths, const QString& face, bool bold, bool italic, bool underline) {
    QFont font(face);
    font.setPixelSize(std::max(1, std::abs(PointFontPixels(tenths))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

PlotSize TextExtent(const QPainter* painter, const QString& text) {
    const QFontMetrics metrics = painter->fontMetrics();
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void TextOut(QPainter* painter, int x, int y, const QString& text) {
    painter->drawText(x, y + painter->fontMetrics().ascent(), text);
}

void TextOutVertical(QPainter* painter, int x, int y, const QString& text) {
    painter->save();
    painter->translate(x, y);
    painter->rotate(-90);
    painter->drawText(0, painter->fontMetrics().ascent(), text);
    painter->restore();
}

namespace {

// Top and left lines in one colour, bottom and right in another, along the
// inside of r.
void FrameLines(QPainter* painter, const PlotRect& r, const QColor& topLeft, const QColor& bottomRight) {
    if (r.IsEmpty()) return;
    painter->fillRect(QRect(r.left, r.top, r.Width(), 1), topLeft);
    painter->fillRect(QRect(r.left, r.top, 1, r.Height()), topLeft);
    painter->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), bottomRight);
    painter->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), bottomRight);
}

}  // namespace

void DrawEdge(QPainter* painter, const PlotRect& r, unsigned edge) {
    const QPalette palette = QGuiApplication::palette();
    const QColor light = palette.color(QPalette::Midlight);
    const QColor darkShadow = palette.color(QPalette::Shadow);
    const QColor highlight = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Dark);
    if (edge & kBdrRaisedOuter)
        FrameLines(painter, r, light, darkShadow);
    else if (edge & kBdrSunkenOuter)
        FrameLines(painter, r, shadow, highlight);
    const PlotRect inner = r.Deflated(1);
    if (edge & kBdrRaisedInner)
        FrameLines(painter, inner, highlight, shadow);
    else if (edge & kBdrSunkenInner)
        FrameLines(painter, inner, darkShadow, light);
}

QColor ButtonFaceColour() { return QGuiApplication::palette().color(QPalette::Button); }

}  // namespace plot
