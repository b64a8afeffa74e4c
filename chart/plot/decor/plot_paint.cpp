#include "chart/plot/decor/plot_paint.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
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

void DrawLine(QPainter* painter, PlotPoint from, PlotPoint to) { painter->drawLine(from.x, from.y, to.x, to.y); }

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
