#pragma once

// CPlotCtrl: the chart control. It draws up to four axes, any number of
// series, a legend and a title into one off-screen RGB32 image, copies that
// image to the screen and draws the zoom rectangle and the cursors over it.
// The left mouse button pans the chart, a rectangle drawn with the right
// button zooms it (dragged to the left or upwards it restores the ranges).
//
// Redrawing: every change that alters the picture ends with RefreshCtrl,
// which redraws the image at once unless an EnableRefresh(false) bracket is
// open (then the redraw happens when the last bracket closes). A pan moves
// the axes at once and redraws the image at the next paint, so several mouse
// moves between two frames cost one redraw; a cursor move only repaints.
//
// Keyboard: the chart takes the focus by Tab and click and shows it with a
// dotted frame; Left and Right move its cursors across the plotting
// rectangle (Shift for larger steps), Home and End to its ends.
//
// Accessibility (plot_ctrl_access.h): the chart is read as a chart with a
// name (its accessible name), a description of its traces and, as its text,
// the cursor's read-out, which a page may supply; a changed read-out is
// announced.
//
// Page fields: WheelCount, the four one-shot button flags and DefaultXSpan
// are read by page threads. The flags and counters are atomics: a page
// consumes a flag with exchange(false) and copies WheelCount into
// WheelCountSeen after acting on a difference.
//
// Threads: everything else runs on the user-interface thread.

#include "chart/plot/axes/plot_axis.h"
#include "chart/plot/axes/plot_date_time_axis.h"
#include "chart/plot/axes/plot_grid.h"
#include "chart/plot/axes/plot_logarithmic_axis.h"
#include "chart/plot/axes/plot_standard_axis.h"
#include "chart/plot/cursors/plot_cursor.h"
#include "chart/plot/decor/plot_legend.h"
#include "chart/plot/geometry/plot_types.h"
#include "chart/plot/plot_host.h"
#include "chart/plot/series/plot_bar_series.h"
#include "chart/plot/series/plot_candlestick_series.h"
#include "chart/plot/series/plot_gantt_series.h"
#include "chart/plot/series/plot_line_series.h"
#include "chart/plot/series/plot_points_series.h"
#include "chart/plot/series/plot_surface_series.h"
#include "chart/plot/series/plot_series.h"
#include "platform/language.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <array>
#include <atomic>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CPlotScrollBar;
class QPainter;
class QPrinter;

// Where an axis lies: 1 and 3 are horizontal, 2 and 3 secondary.
enum AxisPosition : int { LeftAxis = 0, BottomAxis = 1, RightAxis = 2, TopAxis = 3 };

// The code that comes with every mouse notification.
enum ChartMouseEvent : int {
    MouseMoveEvent = 0,
    LeftButtonUp = 1,
    LeftButtonDown = 2,
    LeftButtonDoubleClick = 3,
    RightButtonUp = 4,
    RightButtonDown = 5,
    RightButtonDoubleClick = 6,
};

// Told of mouse events on the parts of a chart.
class ChartMouseListener {
public:
    virtual ~ChartMouseListener() = default;
    virtual void OnTitleMouseEvent(int event, plot::PlotPoint point) = 0;
    virtual void OnAxisMouseEvent(int event, plot::PlotPoint point, CPlotAxis* axis) = 0;
    virtual void OnLegendMouseEvent(int event, plot::PlotPoint point) = 0;
    virtual void OnPlotAreaMouseEvent(int event, plot::PlotPoint point) = 0;
};

// The page set-up of a printout.
struct CPrintInfo {
    plot::PlotRect drawRect;
    int minPage = 1;
    int maxPage = 1;
    int currentPage = 1;
};

class CPlotCtrl : public QWidget, public PlotHost {
public:
    explicit CPlotCtrl(QWidget* parent = nullptr);
    ~CPlotCtrl() override;

    // ---- page fields ----------------------------------------------------------
    int DefaultXSpan = 20000;
    std::atomic<int> WheelCount{0};
    std::atomic<int> WheelCountSeen{0};
    std::atomic<bool> LeftButtonUpEvent{false};
    std::atomic<bool> RightButtonUpEvent{false};
    std::atomic<bool> RightButtonDownEvent{false};
    std::atomic<bool> LeftButtonDownEvent{false};

    // ---- window ---------------------------------------------------------------
    // Nothing needs to be registered before a chart is created: always true;
    // kept for the callers.
    static bool RegisterWindowClass() { return true; }
    // Places the chart in a parent (object name = the control id), shows it
    // and draws it.
    bool Create(QWidget* parent, const QRect& rect, int controlId);

    // ---- axes -----------------------------------------------------------------
    CPlotStandardAxis* CreateStandardAxis(int position);
    CPlotLogarithmicAxis* CreateLogarithmicAxis(int position);
    CPlotDateTimeAxis* CreateDateTimeAxis(int position);
    // The chart owns the axis from now on; the axis that held the position
    // is deleted, and the series and cursors that used it move to the new one.
    void AttachCustomAxis(CPlotAxis* axis, int position);
    CPlotAxis* GetLeftAxis() const { return axes_[LeftAxis].get(); }
    CPlotAxis* GetBottomAxis() const { return axes_[BottomAxis].get(); }
    CPlotAxis* GetRightAxis() const { return axes_[RightAxis].get(); }
    CPlotAxis* GetTopAxis() const { return axes_[TopAxis].get(); }

    // ---- series ---------------------------------------------------------------
    CPlotLineSeries* CreateLineSeries(bool secondaryHorizontal = false, bool secondaryVertical = false);
    CPlotPointsSeries* CreatePointsSeries(bool secondaryHorizontal = false, bool secondaryVertical = false);
    CPlotSurfaceSeries* CreateSurfaceSeries(bool secondaryHorizontal = false, bool secondaryVertical = false);
    CPlotBarSeries* CreateBarSeries(bool secondaryHorizontal = false, bool secondaryVertical = false);
    CPlotCandlestickSeries* CreateCandlestickSeries(bool secondaryHorizontal = false, bool secondaryVertical = false);
    CPlotGanttSeries* CreateGanttSeries(bool secondaryHorizontal = false, bool secondaryVertical = false);
    void AddSeries(CPlotSeries* series, bool secondaryHorizontal, bool secondaryVertical);
    CPlotSeries* GetSeries(unsigned id) const;
    void RemoveSeries(unsigned id);
    void RemoveAllSeries();
    unsigned GetSeriesCount() const { return unsigned(series_.size()); }
    // Every series of this chart in ascending id order (the order they were
    // made), without touching the enumeration of GetNextSeries.
    std::vector<CPlotSeries*> GetAllSeries() const override;
    void GoToFirstSeries() override;
    CPlotSeries* GetNextSeries() override;

    // ---- cursors --------------------------------------------------------------
    CPlotCrossHairCursor* CreateCrossHairCursor(bool secondaryHorizontal = false, bool secondaryVertical = false);
    CPlotDragLineCursor* CreateDragLineCursor(int position);
    void AttachCustomCursor(CPlotCursor* cursor);
    void RemoveCursor(unsigned id);
    void ShowMouseCursor(bool show);

    // ---- appearance and switches ------------------------------------------------
    void SetBackColor(const QColor& colour);
    void SetBorderColor(const QColor& colour);
    void SetBackGradient(const QColor& colour1, const QColor& colour2, int kind);
    void SetPanEnabled(bool enabled) { pan_enabled_ = enabled; }
    void SetZoomEnabled(bool enabled) { zoom_enabled_ = enabled; }
    bool GetPanEnabled() const { return pan_enabled_; }
    bool GetZoomEnabled() const { return zoom_enabled_; }
    CPlotLegend* GetLegend() const { return legend_.get(); }
    CPlotTitle* GetTitle() const { return title_.get(); }
    plot::PlotRect GetPlottingRect() const override { return plotting_rect_; }
    // The off-screen picture (null before the first drawing).
    QImage* GetMemoryDC() override { return image_.isNull() ? nullptr : &image_; }
    QWidget* GetWindow() override { return this; }
    void SetMouseListener(ChartMouseListener* listener) { mouse_listener_ = listener; }

    // ---- redrawing ---------------------------------------------------------------
    void RefreshCtrl() override;
    void EnableRefresh(bool enable) override;
    void UndoPanZoom();
    void RefreshScreenAutoAxes() override;
    // Whether an EnableRefresh(false) bracket holds redraws back.
    bool IsRefreshDeferred() const override { return refresh_counter_ < 1; }
    void Invalidate() override { update(); }
    int GetRefreshCounter() const { return refresh_counter_; }
    bool IsRefreshPending() const { return refresh_pending_; }

    // ---- drawing --------------------------------------------------------------
    virtual void DrawChart(QPainter* painter, plot::PlotRect rect);
    virtual void DrawBackground(QPainter* painter, const plot::PlotRect& rect);

    // ---- output -----------------------------------------------------------------
    // Prints the chart on the printer.
    virtual bool Print(const QString& title, QPrinter* printer);
    // Asks with a print dialog modal to the chart's window and returns; when
    // the person accepts, prints there. `done` gets whether it printed.
    void Print(const QString& title, std::function<void(bool printed)> done);
    virtual void BeginPrinting(QPainter* painter, CPrintInfo* info);
    virtual void PrintPage(QPainter* painter, CPrintInfo* info);
    virtual void EndPrinting(QPainter* painter, CPrintInfo* info);
    // Draws background and chart (no cursors) into an image of the rectangle
    // (the client area when empty) and saves it; format "png", "bmp", ...,
    // or empty to go by the file name's extension.
    bool SaveAsImage(const QString& fileName, const plot::PlotRect& rect, int bitsPerPixel,
                     const QByteArray& format = {});

    // Dates as axis values: days since 30 December 1899, the fraction the time of day.
    static double DateAsAxisValue(const QDateTime& date);
    static QDateTime AxisValueAsDate(double value);

    // ---- message handlers -------------------------------------------------------
    void OnMouseMove(plot::PlotPoint point);
    void OnLButtonDown(plot::PlotPoint point);
    void OnLButtonUp(plot::PlotPoint point);
    void OnLButtonDblClk(plot::PlotPoint point);
    void OnRButtonDown(plot::PlotPoint point);
    void OnRButtonUp(plot::PlotPoint point);
    void OnRButtonDblClk(plot::PlotPoint point);
    void OnMouseWheel(int delta);
    void OnHScroll(int code, int position, CPlotScrollBar* bar) override;
    void OnVScroll(int code, int position, CPlotScrollBar* bar) { OnHScroll(code, position, bar); }
    void DispatchMouseEvent(int event, plot::PlotPoint point);

    // ---- keyboard and accessibility ------------------------------------------------
    // The language of the description and of the default read-out.
    void SetAccessibleLanguage(Language language) { language_ = language; }
    Language AccessibleLanguage() const { return language_; }
    // The read-out the accessibility interface reads as the chart's text;
    // without one, the cursor's position in axis values.
    void SetReadoutProvider(std::function<QString()> provider) { readout_provider_ = std::move(provider); }
    QString ReadoutText() const;
    // The traces' names, time span and value range in words.
    QString TracesDescription() const;
    // Announces the read-out when it differs from the one last announced.
    void AnnounceReadout();
    // Moves every cursor to column `x` of the plotting rectangle, as a mouse
    // move there does, and announces the read-out.
    void MoveCursorsToColumn(int x);

    bool IsZoomRectActive() const { return zoom_rect_active_; }
    plot::PlotRect GetZoomRect() const { return zoom_rect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool HasWindow() const;
    // Draws the whole picture into the image (steps of RefreshCtrl without
    // the invalidation); false when there is nothing to draw into.
    bool RedrawImage();
    void DrawZoomRect(QPainter* painter) const;
    void DrawFocusMark(QPainter* painter) const;

    bool left_button_held_ = false;
    bool zoom_rect_active_ = false;
    plot::PlotPoint pan_anchor_;
    int refresh_counter_ = 1;
    bool refresh_pending_ = false;
    QImage image_;
    bool first_paint_done_ = false;
    // A pan moved the axes: the next paint redraws the image first.
    bool redraw_on_paint_ = false;
    bool back_gradient_ = false;
    QColor gradient_colour1_;
    QColor gradient_colour2_;
    int gradient_kind_ = 1;
    QColor back_colour_;
    QColor border_colour_{0, 0, 0};
    unsigned edge_type_ = 5;
    plot::PlotRect plotting_rect_;
    std::map<unsigned, std::unique_ptr<CPlotSeries>> series_;
    std::array<std::unique_ptr<CPlotAxis>, 4> axes_;
    std::unique_ptr<CPlotLegend> legend_;
    std::unique_ptr<CPlotTitle> title_;
    bool pan_enabled_ = true;
    bool zoom_enabled_ = true;
    plot::PlotRect zoom_rect_;
    QColor zoom_rect_colour_{158, 168, 255};
    std::optional<QFont> printer_font_;
    plot::PlotSize logical_page_size_;
    plot::PlotSize printer_page_size_;
    std::map<unsigned, std::unique_ptr<CPlotCursor>> cursors_;
    ChartMouseListener* mouse_listener_ = nullptr;
    bool mouse_cursor_shown_ = true;
    // The last point the cursors were moved to (by mouse or key), if any.
    std::optional<plot::PlotPoint> cursor_point_;
    Language language_ = Language::Chinese;
    std::function<QString()> readout_provider_;
    QString announced_readout_;
    // Id of the series that GetNextSeries returns next.
    std::optional<unsigned> series_enum_next_;
};
