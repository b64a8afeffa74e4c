#include "chart/plot/decor/plot_font.h"

#include "chart/plot/decor/plot_paint.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr int kMaxFaceLength = 30;

QString DefaultFace() { return QStringLiteral("Microsoft Sans Serif"); }

}  // namespace

CPlotFont::CPlotFont() : m_FaceName(DefaultFace()), m_PointSize(100) {}

CPlotFont::CPlotFont(const QString& faceName, int pointSize)
    : m_FaceName(faceName.left(kMaxFaceLength)), m_PointSize(pointSize) {}

CPlotFont::CPlotFont(const CPlotFont& other) : m_PointSize(other.m_PointSize) { *this = other; }

CPlotFont& CPlotFont::operator=(const CPlotFont& other) {
    if (this == &other) return *this;
    m_FaceName = other.m_FaceName;
    m_PointSize = other.m_PointSize;
    m_Italic = other.m_Italic;
    m_Bold = other.m_Bold;
    m_Underline = other.m_Underline;
    m_Vertical = other.m_Vertical;
    m_Dirty = true;
    return *this;
}

CPlotFont::~CPlotFont() = default;

void CPlotFont::SetFont(const QString& faceName, int pointSize, bool italic, bool bold, bool underline) {
    m_FaceName = faceName.left(kMaxFaceLength);
    m_PointSize = pointSize;
    m_Italic = italic;
    m_Bold = bold;
    m_Underline = underline;
    m_Dirty = true;
}

void CPlotFont::SetVertical(bool vertical) {
    m_Vertical = vertical;
    m_Dirty = true;
}

void CPlotFont::SelectFont(QPainter* painter) {
    if (m_Dirty) {
        m_Font = plot::PointFont(m_PointSize, m_FaceName, m_Bold, m_Italic, m_Underline);
        m_Dirty = false;
    }
    if (!painter) return;
    m_PreviousFont = painter->font();
    painter->setFont(m_Font);
}

void CPlotFont::UnselectFont(QPainter* painter) {
    if (painter && m_PreviousFont) painter->setFont(*m_PreviousFont);
    m_PreviousFont.reset();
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
