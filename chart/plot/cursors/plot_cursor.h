#pragma once

// Chart cursors: lines that the chart draws over its picture at every paint,
// moved by the mouse and reported as axis values.
//   CPlotCrossHairCursor: a vertical and a horizontal line through the last
//     mouse position inside the plotting rectangle.
//   CPlotDragLineCursor: one line across the plotting rectangle, bound to an
//     axis, dragged with the right mouse button.
//
// Threads: the chart feeds and draws its cursors on the user-interface
// thread. The cross-hair's screen position is atomic, since page threads
// read it.

#include "chart/plot/geometry/plot_types.h"

#include <QColor>
#include <atomic>
#include <vector>

class CPlotAxis;
class CPlotCursor;
class PlotHost;
class QPainter;

// Told where a cursor moved, in axis values.
class CPlotCursorListener {
public:
    virtual ~CPlotCursorListener() = default;
    virtual void OnCursorMoved(CPlotCursor* cursor, double xValue, double yValue) = 0;
};

class CPlotCursor {
public:
    explicit CPlotCursor(PlotHost* parent);
    virtual ~CPlotCursor() = default;
    CPlotCursor(const CPlotCursor&) = delete;
    CPlotCursor& operator=(const CPlotCursor&) = delete;

    virtual void OnMouseMove(plot::PlotPoint point) = 0;
    virtual void OnMouseButtonDown(plot::PlotPoint) {}
    virtual void OnMouseButtonUp(plot::PlotPoint) {}
    virtual void Draw(QPainter* painter) = 0;
    // The chart replaced an axis: a cursor on the old one moves to the new one.
    virtual void ReplaceAxis(CPlotAxis*, CPlotAxis*) {}

    void SetColor(const QColor& colour);
    QColor GetColor() const { return colour_; }
    unsigned GetCursorId() const { return cursor_id_; }
    // Listeners are notified in registration order (twice when registered
    // twice); not owned.
    void RegisterListener(CPlotCursorListener* listener) { listeners_.push_back(listener); }

protected:
    void CursorMoved(double xValue, double yValue);
    // A 1-pixel line from `from` up to, not including, `to`.
    void DrawCursorLine(QPainter* painter, plot::PlotPoint from, plot::PlotPoint to) const;

    QColor colour_{0, 0, 0};
    PlotHost* host_;
    unsigned cursor_id_;
    std::vector<CPlotCursorListener*> listeners_;

private:
    // Ids of every cursor of the process.
    static std::atomic<unsigned> next_cursor_id_;
};

class CPlotCrossHairCursor : public CPlotCursor {
public:
    CPlotCrossHairCursor(PlotHost* parent, CPlotAxis* horizontalAxis, CPlotAxis* verticalAxis);

    void OnMouseMove(plot::PlotPoint point) override;
    void Draw(QPainter* painter) override;
    void ReplaceAxis(CPlotAxis* old, CPlotAxis* replacement) override;

    // The last mouse position that reached the cursor (0, 0 before any).
    int GetScreenX() const { return screen_x_.load(std::memory_order_relaxed); }
    int GetScreenY() const { return screen_y_.load(std::memory_order_relaxed); }
    CPlotAxis* GetHorizontalAxis() const { return horizontal_axis_; }
    CPlotAxis* GetVerticalAxis() const { return vertical_axis_; }

private:
    std::atomic<int> screen_x_{0};
    std::atomic<int> screen_y_{0};
    CPlotAxis* horizontal_axis_;
    CPlotAxis* vertical_axis_;
};

class CPlotDragLineCursor : public CPlotCursor {
public:
    CPlotDragLineCursor(PlotHost* parent, CPlotAxis* axis);

    // Moves the line to the value (drawn at the next paint; no report).
    void SetPosition(double value);
    int GetPosition() const { return position_; }
    bool IsDragging() const { return dragging_; }

    void OnMouseButtonDown(plot::PlotPoint point) override;
    void OnMouseMove(plot::PlotPoint point) override;
    void OnMouseButtonUp(plot::PlotPoint point) override;
    void Draw(QPainter* painter) override;
    void ReplaceAxis(CPlotAxis* old, CPlotAxis* replacement) override;

private:
    CPlotAxis* axis_;
    bool dragging_ = false;
    int position_ = 0;
};
