// Axes, series and cursors on a stand-in host, with no chart window: what
// they ask of the chart that holds them, and their geometry.

#include "chart/plot/axes/plot_grid.h"
#include "chart/plot/axes/plot_standard_axis.h"
#include "chart/plot/cursors/plot_cursor.h"
#include "chart/plot/plot_host.h"
#include "chart/plot/series/plot_line_series.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using plot::PlotPoint;
using plot::PlotRect;

namespace {

// Records what the parts ask, in order; holds redraws back like the chart.
class FakeHost : public PlotHost {
public:
    std::vector<std::string> calls;
    PlotRect plotting{40, 10, 240, 110};
    QImage image;
    std::vector<CPlotSeries*> series;

    int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }

    void RefreshCtrl() override { calls.emplace_back("refresh"); }
    void EnableRefresh(bool enable) override {
        held_ += enable ? -1 : 1;
        calls.emplace_back(enable ? "release" : "hold");
    }
    bool IsRefreshDeferred() const override { return held_ > 0; }
    void RefreshScreenAutoAxes() override { calls.emplace_back("screen auto axes"); }
    void Invalidate() override { calls.emplace_back("invalidate"); }
    PlotRect GetPlottingRect() const override { return plotting; }
    QImage* GetMemoryDC() override { return image.isNull() ? nullptr : &image; }
    QWidget* GetWindow() override { return nullptr; }
    void GoToFirstSeries() override { next_ = 0; }
    CPlotSeries* GetNextSeries() override { return next_ < series.size() ? series[next_++] : nullptr; }
    std::vector<CPlotSeries*> GetAllSeries() const override { return series; }
    void OnHScroll(int, int, CPlotScrollBar*) override { calls.emplace_back("scroll"); }

private:
    int held_ = 0;
    std::size_t next_ = 0;
};

int PixelsOf(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

struct Moves : CPlotCursorListener {
    std::vector<std::pair<double, double>> at;
    void OnCursorMoved(CPlotCursor*, double x, double y) override { at.emplace_back(x, y); }
};

// A horizontal (bottom) and a vertical (left) axis on the host's plotting
// rectangle, 0..100 across 200 pixels and 0..50 up 100 pixels.
struct Axes {
    CPlotStandardAxis bottom;
    CPlotStandardAxis left;

    explicit Axes(FakeHost& host) {
        bottom.SetHorizontal(true);
        left.SetHorizontal(false);
        for (CPlotStandardAxis* axis : {&bottom, &left}) {
            axis->SetParent(&host);
            axis->SetAxisSize({0, 0, 300, 150}, host.plotting);
        }
        bottom.SetMinMax(0, 100);
        left.SetMinMax(0, 50);
    }
};

}  // namespace

TEST(PlotHost, AxisMapsItsRangeAndAsksTheHostToRedraw) {
    FakeHost host;
    Axes axes(host);
    host.calls.clear();

    // Each change that alters the picture asks for one redraw.
    axes.bottom.SetMinMax(0, 200);
    axes.bottom.SetInverted(true);
    axes.bottom.SetInverted(false);
    axes.bottom.GetGrid()->SetColor(QColor(200, 200, 200));
    axes.left.GetLabel()->SetText(QStringLiteral("V"));
    EXPECT_EQ(host.calls, std::vector<std::string>(5, "refresh"));

    // Geometry: the horizontal axis runs left to right over the plotting
    // rectangle, the vertical one bottom to top.
    const struct {
        CPlotAxis* axis;
        double value;
        int screen;
    } cases[] = {
        {&axes.bottom, 0, 40}, {&axes.bottom, 200, 240}, {&axes.bottom, 50, 90},
        {&axes.left, 0, 110},  {&axes.left, 50, 10},     {&axes.left, 25, 60},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.axis->ValueToScreen(c.value), c.screen) << c.value;
        EXPECT_DOUBLE_EQ(c.axis->ScreenToValue(c.screen), c.value) << c.screen;
    }

    // A zoom moves the range without a redraw (the chart redraws once for
    // all axes); a scroll step moves it by tenths and asks every axis to
    // follow its shown points.
    host.calls.clear();
    axes.bottom.SetZoomMinMax(10, 60);
    EXPECT_TRUE(host.calls.empty());
    axes.bottom.SetAxisToScrollStep(0, 2, false);
    double min = 0, max = 0;
    axes.bottom.GetMinMax(min, max);
    EXPECT_DOUBLE_EQ(min, 20);
    EXPECT_DOUBLE_EQ(max, 70);
    EXPECT_EQ(host.calls, std::vector<std::string>{"screen auto axes"});
}

TEST(PlotHost, SeriesDataBringsTheAutomaticAxesAlongInOneBracket) {
    FakeHost host;
    Axes axes(host);
    axes.bottom.SetAutomatic(true);
    axes.left.SetAutomatic(true);
    CPlotLineSeries series(&host);
    series.SetHorizontalAxis(&axes.bottom);
    series.SetVerticalAxis(&axes.left);
    axes.bottom.RegisterSeries(&series);
    axes.left.RegisterSeries(&series);
    host.series = {&series};
    host.calls.clear();

    // New data: both automatic axes take the new range inside one
    // EnableRefresh bracket, then the new points are drawn into the host's
    // picture (none here) and the screen invalidated.
    const SPlotXYPoint points[] = {{10, -4}, {30, 6}};
    series.AddPoints(points, 2);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hold", "refresh", "refresh", "release", "invalidate"}));
    double min = 0, max = 0;
    axes.bottom.GetMinMax(min, max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(10.0, 30.0));
    axes.left.GetMinMax(min, max);
    EXPECT_EQ(std::make_pair(min, max), std::make_pair(-4.0, 6.0));

    // A point inside the range moves no axis: no redraw, only the new
    // point drawn into the picture, here into the host's image.
    host.image = QImage(300, 150, QImage::Format_RGB32);
    host.image.fill(Qt::white);
    series.SetColor(QColor(255, 0, 0));
    host.calls.clear();
    series.AddPoint({20, 0});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hold", "release", "invalidate"}));
    // Kept in X order: the new point is the second.
    EXPECT_EQ(series.GetPointScreenCoord(1), (PlotPoint{140, 70}));
    EXPECT_GT(PixelsOf(host.image, QColor(255, 0, 0)), 100);

    // While the host holds redraws back, new points wait for the full
    // redraw: the series asks for it instead of drawing.
    host.EnableRefresh(false);
    host.calls.clear();
    host.image.fill(Qt::white);
    series.AddPoint({25, 1});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hold", "release", "refresh", "invalidate"}));
    EXPECT_EQ(PixelsOf(host.image, QColor(255, 0, 0)), 0);

    // Appearance changes ask for a redraw.
    host.calls.clear();
    series.SetName(QStringLiteral("I"));
    series.SetVisible(false);
    EXPECT_EQ(host.calls, std::vector<std::string>(2, "refresh"));
}

TEST(PlotHost, CursorsReportValuesAndDrawAcrossThePlottingRectangle) {
    FakeHost host;
    Axes axes(host);
    host.calls.clear();

    CPlotCrossHairCursor cross(&host, &axes.bottom, &axes.left);
    CPlotDragLineCursor line(&host, &axes.bottom);
    Moves moves;
    cross.RegisterListener(&moves);
    line.RegisterListener(&moves);
    cross.SetColor(QColor(0, 0, 255));
    EXPECT_EQ(host.calls, std::vector<std::string>{"refresh"});

    // The cross-hair reports the values under the mouse.
    cross.OnMouseMove({90, 60});
    ASSERT_EQ(moves.at.size(), 1u);
    EXPECT_DOUBLE_EQ(moves.at[0].first, 25);
    EXPECT_DOUBLE_EQ(moves.at[0].second, 25);

    // The drag line is caught within 3 pixels of its place and follows the
    // mouse along its axis until released.
    line.SetPosition(50);
    EXPECT_EQ(line.GetPosition(), 140);
    line.OnMouseButtonDown({144, 80});
    EXPECT_FALSE(line.IsDragging());
    line.OnMouseButtonDown({143, 80});
    ASSERT_TRUE(line.IsDragging());
    line.OnMouseMove({190, 20});
    line.OnMouseButtonUp({190, 20});
    line.OnMouseMove({60, 20});
    EXPECT_EQ(line.GetPosition(), 190);
    ASSERT_EQ(moves.at.size(), 2u);
    EXPECT_DOUBLE_EQ(moves.at[1].first, 75);

    // Both draw across the host's plotting rectangle, up to its far edge.
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        cross.Draw(&painter);
        line.Draw(&painter);
    }
    const QColor blue(0, 0, 255), black(0, 0, 0), white(Qt::white);
    EXPECT_EQ(image.pixelColor(90, 10), blue);
    EXPECT_EQ(image.pixelColor(90, 109), blue);
    EXPECT_EQ(image.pixelColor(90, 110), white);
    EXPECT_EQ(image.pixelColor(40, 60), blue);
    EXPECT_EQ(image.pixelColor(240, 60), white);
    EXPECT_EQ(image.pixelColor(190, 10), black);
    EXPECT_EQ(image.pixelColor(190, 109), black);
    EXPECT_EQ(image.pixelColor(190, 9), white);
}
