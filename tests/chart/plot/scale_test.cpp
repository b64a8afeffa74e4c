// The chart on a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2, set for
// this program by ctest): its picture is drawn at the screen's pixels, not at
// half of them and doubled.

#include "chart/plot/series/plot_line_series.h"
#include "tests/chart/plot/chart_fixture.h"

#include <QApplication>
#include <cmath>
#include <vector>

using namespace chart_test;

namespace {

// A crop that shrunk to half and grown again is the same had every 2 x 2
// block of its pixels one colour: a picture drawn at half and doubled.
int ChangedByHalving(const QImage& crop) {
    const QImage half = crop.scaled(crop.size() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage again = half.scaled(crop.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return DifferentPixels(crop.convertToFormat(QImage::Format_RGB32), again.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ChartTest, AtRatioTwoThePictureIsDrawnAtTheScreensPixels) {
    auto chart = MakeChart(400, 300);
    ASSERT_DOUBLE_EQ(chart->devicePixelRatioF(), 2.0) << "QT_SCALE_FACTOR=2 expected";
    chart->GetTitle()->AddString(QStringLiteral("Speed 1234 rpm"));
    CPlotLineSeries* series = chart->CreateLineSeries();
    std::vector<double> x, y;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(i);
        y.push_back(4 * std::sin(i / 7.0));
    }
    series->AddPoints(x.data(), y.data(), unsigned(x.size()));
    chart->RefreshCtrl();
    QApplication::processEvents();

    const QImage* image = chart->GetMemoryDC();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->devicePixelRatio(), 2.0);
    EXPECT_EQ(image->size(), QSize(800, 600));
    // The screen: the chart's paint at ratio 2; a crop over the title, the
    // axis and the curve.
    const QImage screen = chart->grab().toImage();
    ASSERT_EQ(screen.size(), QSize(800, 600));
    EXPECT_GT(ChangedByHalving(screen.copy(0, 0, 800, 600)), 1000);
    EXPECT_GT(ChangedByHalving(screen.copy(86, 28, 672, 522)), 200) << "the curve";
}

}  // namespace
