// Reducing a series to the first, lowest, highest and last point of each
// pixel column draws exactly the pixels of the full polyline, on recordings
// of several shapes; incremental drawing adds the same pixels as a full
// refresh.

#include "tests/chart/plot/chart_fixture.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/geometry/line_raster.h"

#include <QPainter>
#include <cstdint>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace chart_test;
using plot::PlotRect;

namespace {

constexpr int kPoints = 20000;

struct Shape {
    const char* name;
    std::function<double(int, std::mt19937&)> y;
};

std::vector<Shape> Shapes() {
    std::uniform_real_distribution<double> unit(-1, 1);
    return {
        {"sine", [](int i, std::mt19937&) { return 4 * std::sin(i / 700.0); }},
        {"noisy sine", [unit](int i, std::mt19937& r) mutable { return 3 * std::sin(i / 300.0) + 0.8 * unit(r); }},
        {"steps", [](int i, std::mt19937&) { return double((i / 1500) % 7) - 3; }},
        {"spikes", [](int i, std::mt19937&) { return i % 997 == 0 ? 4.5 : (i % 501 == 0 ? -4.5 : 0.1); }},
        {"random walk",
         [unit, v = 0.0](int, std::mt19937& r) mutable { return v = std::clamp(v + 0.05 * unit(r), -6.0, 6.0); }},
        {"square wave", [](int i, std::mt19937&) { return (i / 37) % 2 ? 2.0 : -2.0; }},
        {"constant", [](int, std::mt19937&) { return 1.0; }},
        {"white noise beyond the range", [unit](int, std::mt19937& r) mutable { return 9 * unit(r); }},
    };
}

// The full polyline of the widened visible range, every point a vertex,
// drawn the way the chart draws 1-pixel lines.
QImage FullPolyline(CPlotLineSeries& s, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    unsigned first = 0, last = 0;
    if (!s.GetVisiblePoints(first, last)) return image;
    if (first > 0) --first;
    if (last < s.GetPointsCount() - 1) ++last;
    std::vector<plot::PlotPoint> points;
    for (unsigned i = first; i <= last; ++i) points.push_back(s.GetPointScreenCoord(i));
    const plot::PixelBuffer buffer{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                                   int(image.bytesPerLine() / 4)};
    plot::RasterPolyline(buffer, s.GetPlottingRect(), points.data(), points.size(), s.GetColor().rgb());
    return image;
}

QImage Drawn(CPlotLineSeries& s, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter;
    plot::BeginChartPainter(painter, image);
    s.DrawAll(&painter);
    return image;
}

}  // namespace

TEST_F(ChartTest, ReducedColumnsDrawThePixelsOfTheFullPolyline) {
    auto chart = MakeChart(1064, 539);  // a plotting rectangle of 1000 x 500
    ASSERT_EQ(chart->GetPlottingRect().Width(), 1000);
    CPlotLineSeries* s = chart->CreateLineSeries();
    std::mt19937 random(17);
    std::vector<double> x(kPoints), y(kPoints);
    for (int i = 0; i < kPoints; ++i) x[i] = i;
    for (const Shape& shape : Shapes()) {
        for (int i = 0; i < kPoints; ++i) y[i] = shape.y(i, random);
        s->ClearSeries();
        s->AddPoints(x.data(), y.data(), kPoints);
        // The whole recording (20 points a column, reduced), a part of it
        // (reduced) and a narrow window (not reduced).
        for (auto [min, max] : {std::pair{0.0, 20000.0}, {3333.3, 11111.1}, {5000.0, 5900.0}, {-500.0, 400.0}}) {
            chart->GetBottomAxis()->SetMinMax(min, max);
            const QImage full = FullPolyline(*s, chart->size());
            const QImage reduced = Drawn(*s, chart->size());
            EXPECT_EQ(DifferentPixels(full, reduced), 0) << shape.name << " over " << min << ".." << max;
        }
    }
}

TEST_F(ChartTest, IncrementalDrawingAddsWhatAFullRefreshDraws) {
    auto chart = MakeChart(1064, 539);
    CPlotLineSeries* s = chart->CreateLineSeries();
    chart->GetBottomAxis()->SetMinMax(0, 20000);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(-1, 1);
    double v = 0;
    std::vector<double> x, y;
    for (int batch = 0; batch < 10; ++batch) {
        x.clear();
        y.clear();
        for (int i = 0; i < 2000; ++i) {
            x.push_back(batch * 2000 + i);
            y.push_back(v = std::clamp(v + 0.1 * unit(random), -5.0, 5.0));
        }
        s->AddPoints(x.data(), y.data(), 2000);
    }
    s->AddPoint(20000, std::nan(""));  // skipped when drawn
    const QImage incremental = chart->GetMemoryDC()->copy();
    chart->RefreshCtrl();
    EXPECT_EQ(DifferentPixels(incremental, *chart->GetMemoryDC()), 0);
}
