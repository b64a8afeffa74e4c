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

    QString GetFaceName() const { return face_name_; }
    int GetPointSize() const { return point_size_; }
    bool IsItalic() const { return italic_; }
    bool IsBold() const { return bold_; }
    bool IsUnderline() const { return underline_; }
    bool IsVertical() const { return vertical_; }
    // Whether the font must be made again before the next selection.
    bool IsDirty() const { return dirty_; }

private:
    QString face_name_;
    int point_size_;
    bool italic_ = false;
    bool bold_ = false;
    bool underline_ = false;
    bool vertical_ = false;
    QFont font_;
    bool dirty_ = true;
    std::optional<QFont> previous_font_;
};

// Gradient fills of rectangles: kind 0 horizontal (colour 1 left, colour 2
// right), 1 vertical (colour 1 top), 2 horizontal double and 3 (or any other
// kind) vertical double (colour 1 at both edges, colour 2 in the middle).
class CPlotGradient {
public:
    static void DrawGradient(QPainter* painter, const QRect& rect, const QColor& colour1, const QColor& colour2,
                             int kind);
};
