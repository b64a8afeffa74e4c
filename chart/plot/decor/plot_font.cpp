#include "chart/plot/decor/plot_font.h"

#include "chart/plot/decor/plot_paint.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr int kMaxFaceLength = 30;

QString DefaultFace() { return QStringLiteral("Microsoft Sans Serif"); }

}  // namespace

CPlotFont::CPlotFont() : face_name_(DefaultFace()), point_size_(100) {}

CPlotFont::CPlotFont(const QString& faceName, int pointSize)
    : face_name_(faceName.left(kMaxFaceLength)), point_size_(pointSize) {}

CPlotFont::CPlotFont(const CPlotFont& other) : point_size_(other.point_size_) { *this = other; }

CPlotFont& CPlotFont::operator=(const CPlotFont& other) {
    if (this == &other) return *this;
    face_name_ = other.face_name_;
    point_size_ = other.point_size_;
    italic_ = other.italic_;
    bold_ = other.bold_;
    underline_ = other.underline_;
    vertical_ = other.vertical_;
    dirty_ = true;
    return *this;
}

CPlotFont::~CPlotFont() = default;

void CPlotFont::SetFont(const QString& faceName, int pointSize, bool italic, bool bold, bool underline) {
    face_name_ = faceName.left(kMaxFaceLength);
    point_size_ = pointSize;
    italic_ = italic;
    bold_ = bold;
    underline_ = underline;
    dirty_ = true;
}

void CPlotFont::SetVertical(bool vertical) {
    vertical_ = vertical;
    dirty_ = true;
}

void CPlotFont::SelectFont(QPainter* painter) {
    if (dirty_) {
        font_ = plot::PointFont(point_size_, face_name_, bold_, italic_, underline_);
        dirty_ = false;
    }
    if (!painter) return;
    previous_font_ = painter->font();
    painter->setFont(font_);
}

void CPlotFont::UnselectFont(QPainter* painter) {
    if (painter && previous_font_) painter->setFont(*previous_font_);
    previous_font_.reset();
}

void CPlotGradient::DrawGradient(QPainter* painter, const QRect& rect, const QColor& colour1, const QColor& colour2,
                                 int kind) {
    if (!plot::CanPaint(painter)) return;
    const int left = rect.left(), top = rect.top();
    const int right = left + rect.width(), bottom = top + rect.height();
    // One colour per column (or row) between two edges: c1 at `from`, c2 at `to`.
    auto ramp = [&](int from, int to, const QColor& c1, const QColor& c2, bool columns) {
        const int span = to - from;
        for (int i = 0; i < span; ++i) {
            const double t = span > 1 ? double(i) / (span - 1) : 0.0;
            const QColor c(static_cast<int>(std::lround(c1.red() + (c2.red() - c1.red()) * t)),
                           static_cast<int>(std::lround(c1.green() + (c2.green() - c1.green()) * t)),
                           static_cast<int>(std::lround(c1.blue() + (c2.blue() - c1.blue()) * t)));
            if (columns)
                painter->fillRect(QRect(from + i, top, 1, bottom - top), c);
            else
                painter->fillRect(QRect(left, from + i, right - left, 1), c);
        }
    };
    if (right <= left || bottom <= top) return;
    switch (kind) {
        case 0:
            ramp(left, right, colour1, colour2, true);
            break;
        case 1:
            ramp(top, bottom, colour1, colour2, false);
            break;
        case 2: {
            const int half = (right - left) / 2;
            ramp(left, left + half, colour1, colour2, true);
            ramp(left + half, left + 2 * half, colour2, colour1, true);
            break;
        }
        default: {
            const int half = (bottom - top) / 2;
            ramp(top, top + half, colour1, colour2, false);
            ramp(top + half, top + 2 * half, colour2, colour1, false);
            break;
        }
    }
}
