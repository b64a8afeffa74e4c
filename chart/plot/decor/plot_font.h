#pragma once

// CPlotFont: the description of a chart font (face, size in tenths of a
// point, style flags, turned text) and the font made from it on demand.

#include <QFont>
#include <QString>
#include <optional>

class QPainter;

class CPlotFont {
public:
    CPlotFont();
    CPlotFont(const QString& faceName, int pointSize);
    CPlotFont(const CPlotFont& other);
    CPlotFont& operator=(const CPlotFont& other);
    ~CPlotFont();

    // Face (at most 30 characters are kept), size and style; the vertical
    // flag stays.
    void SetFont(const QString& faceName, int pointSize, bool italic = false, bool bold = false,
                 bool underline = false);
    void SetVertical(bool vertical);

    // Makes the font again when it changed, selects it into the painter and
    // keeps the font it replaced; UnselectFont puts that one back.
    void SelectFont(QPainter* painter);
    void UnselectFont(QPainter* painter);

    QString GetFaceName() const { return m_FaceName; }
    int GetPointSize() const { return m_PointSize; }
    bool IsItalic() const { return m_Italic; }
    bool IsBold() const { return m_Bold; }
    bool IsUnderline() const { return m_Underline; }
    bool IsVertical() const { return m_Vertical; }
    // Whether the font must be made again before the next selection.
    bool IsDirty() const { return m_Dirty; }

private:
    QString m_FaceName;
    int m_PointSize;
    bool m_Italic = false;
    bool m_Bold = false;
    bool m_Underline = false;
    bool m_Vertical = false;
    QFont m_Font;
    bool m_Dirty = true;
    std::optional<QFont> m_PreviousFont;
};

// Gradient fills of rectangles: kind 0 horizontal (colour 1 left, colour 2
// right), 1 vertical (colour 1 top), 2 horizontal double and 3 (or any other
// kind) vertical double (colour 1 at both edges, colour 2 in the middle).
class CPlotGradient {
public:
    static void DrawGradient(QPainter* painter, const QRect& rect, const QColor& colour1, const QColor& colour2,
                             int kind);
};
