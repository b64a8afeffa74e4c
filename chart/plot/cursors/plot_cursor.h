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
    QColor GetColor() const { return m_Colour; }
    unsigned GetCursorId() const { return m_CursorId; }
    // Listeners are notified in registration order (twice when registered
    // twice); not owned.
    void RegisterListener(CPlotCursorListener* listener) { m_Listeners.push_back(listener); }

protected:
    void CursorMoved(double xValue, double yValue);
    // A 1-pixel line from `from` up to, not including, `to`.
    void DrawCursorLine(QPainter* painter, plot::PlotPoint from, plot::PlotPoint to) const;

    QColor m_Colour{0, 0, 0};
    PlotHost* m_pParent;
    unsigned m_CursorId;
    std::vector<CPlotCursorListener*> m_Listeners;

private:
    // Ids of every cursor of the process.
    static std::atomic<unsigned> s_NextCursorId;
};

class CPlotCrossHairCursor : public CPlotCursor {
public:
    CPlotCrossHairCursor(PlotHost* parent, CPlotAxis* horizontalAxis, CPlotAxis* verticalAxis);

    void OnMouseMove(plot::PlotPoint point) override;
    void Draw(QPainter* painter) override;
    void ReplaceAxis(CPlotAxis* old, CPlotAxis* replacement) override;

    // The last mouse position that reached the cursor (0, 0 before any).
    int GetScreenX() const { return m_ScreenX.load(std::memory_order_relaxed); }
    int GetScreenY() const { return m_ScreenY.load(std::memory_order_relaxed); }
    CPlotAxis* GetHorizontalAxis() const { return m_pHorizontalAxis; }
    CPlotAxis* GetVerticalAxis() const { return m_pVerticalAxis; }

private:
    std::atomic<int> m_ScreenX{0};
    std::atomic<int> m_ScreenY{0};
    CPlotAxis* m_pHorizontalAxis;
    CPlotAxis* m_pVerticalAxis;
};

class CPlotDragLineCursor : public CPlotCursor {
public:
    CPlotDragLineCursor(PlotHost* parent, CPlotAxis* axis);

    // Moves the line to the value (drawn at the next paint; no report).
    void SetPosition(double value);
    int GetPosition() const { return m_Position; }
    bool IsDragging() const { return m_Dragging; }

    void OnMouseButtonDown(plot::PlotPoint point) override;
    void OnMouseMove(plot::PlotPoint point) override;
    void OnMouseButtonUp(plot::PlotPoint point) override;
    void Draw(QPainter* painter) override;
    void ReplaceAxis(CPlotAxis* old, CPlotAxis* replacement) override;

private:
    CPlotAxis* m_pAxis;
    bool m_Dragging = false;
    int m_Position = 0;
};
