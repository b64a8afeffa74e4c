// The logarithmic and the date-time axis in a chart: decade positions and
// ticks, automatic ranges over series holding 0 and negative values, pan
// and scroll by factors; automatic date spacing and labels, reference
// ticks, discrete mode and far dates.

#include "tests/chart/plot/chart_fixture.h"

#include "chart/plot/axes/plot_grid.h"

#include <QDateTime>
#include <cmath>
#include <vector>

using namespace chart_test;

namespace {

// A chart with a standard left axis and the given bottom axis kind, whose
// plotting rectangle is 600 pixels wide.
std::unique_ptr<CPlotCtrl> WideChart(ChartTest&, bool logarithmic, CPlotAxis*& bottom) {
    auto chart = std::make_unique<CPlotCtrl>();
    chart->resize(664, 300);
    CPlotStandardAxis* left = chart->CreateStandardAxis(LeftAxis);
    left->SetTickIncrement(false, 1);
    left->SetMinMax(-5, 5);
    if (logarithmic)
        bottom = chart->CreateLogarithmicAxis(BottomAxis);
    else
        bottom = chart->CreateDateTimeAxis(BottomAxis);
    chart->show();
    return chart;
}

std::vector<QString> TickLabels(const CPlotAxis* axis) {
    std::vector<QString> labels;
    double v = axis->GetFirstTickValue(), next = 0;
    labels.push_back(axis->GetTickLabel(v));
    while (labels.size() < 200 && axis->GetNextTickValue(v, next)) labels.push_back(axis->GetTickLabel(v = next));
    return labels;
}

double At(int y, int m, int d, int hh = 0, int mm = 0) {
    return CPlotCtrl::DateAsAxisValue(QDateTime(QDate(y, m, d), QTime(hh, mm)));
}

}  // namespace

TEST_F(ChartTest, LogarithmicAxisPlacesDecadesEvenly) {
    CPlotAxis* axis = nullptr;
    auto chart = WideChart(*this, true, axis);
    axis->SetMinMax(1, 1000);
    ASSERT_EQ(axis->GetAxisLength(), 600);
    const int start = axis->GetStartPos();
    for (int k = 0; k <= 3; ++k) EXPECT_EQ(axis->ValueToScreen(std::pow(10, k)), start + 200 * k);
    EXPECT_EQ(axis->GetGrid()->GetTicks(), (std::vector<int>{start, start + 200, start + 400, start + 600}));

    axis->SetMinMax(0.05, 50);
    EXPECT_EQ(TickLabels(axis), (std::vector<QString>{"0.1", "1", "10"}));
    EXPECT_EQ(axis->GetGrid()->GetTicks().size(), 3u);

    // Discrete: the middle of the decade holding the value.
    axis->SetMinMax(1, 1000);
    axis->SetDiscrete(true);
    EXPECT_EQ(axis->ValueToScreen(35), start + 300);
    EXPECT_EQ(TickLabels(axis).front(), "0.1");
}

TEST_F(ChartTest, LogarithmicAxisPansAndScrollsByFactors) {
    CPlotAxis* axis = nullptr;
    auto chart = WideChart(*this, true, axis);
    axis->SetMinMax(1, 1000);
    const int start = axis->GetStartPos();
    // Dragging the data one decade to the left shows the next decade up.
    axis->PanAxis(start + 200, start);
    double min = 0, max = 0;
    axis->GetMinMax(min, max);
    EXPECT_NEAR(min, 10, 1e-9);
    EXPECT_NEAR(max, 10000, 1e-6);
    axis->UndoZoom();
    axis->SetAxisToScrollStep(0, 10, false);
    axis->GetMinMax(min, max);
    EXPECT_NEAR(min, 1000, 1e-9);
    axis->SetAxisToScrollStep(10, 0, true);
    axis->GetMinMax(min, max);
    EXPECT_NEAR(min, 1e6, 1e-3);
}

TEST_F(ChartTest, LogarithmicAutomaticRangeSkipsZeroAndNegatives) {
    auto chart = MakeChart(400, 300, false);
    CPlotStandardAxis* bottom = chart->CreateStandardAxis(BottomAxis);
    bottom->SetMinMax(0, 5);
    CPlotLogarithmicAxis* left = chart->CreateLogarithmicAxis(LeftAxis);
    left->SetAutomatic(true);
    CPlotLineSeries* s = chart->CreateLineSeries();
    s->SetColor(QColor(255, 0, 0));
    const double x[] = {1, 2, 3, 4}, y[] = {0, 10, -5, 1000};
    s->AddPoints(x, y, 4);
    double min = 0, max = 0;
    left->GetMinMax(min, max);
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 1000);
    EXPECT_EQ(TickLabels(left), (std::vector<QString>{"10", "100", "1000"}));

    // The points of 0 and below are left out: the line runs from X = 2 on.
    chart->RefreshCtrl();
    const QImage image = Screen(*chart);
    const int from = bottom->ValueToScreen(2);
    int leftmost = image.width();
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx)
            if (image.pixel(xx, yy) == QColor(255, 0, 0).rgb()) leftmost = std::min(leftmost, xx);
    EXPECT_EQ(leftmost, from);

    // A series of 0 and negatives only gives an empty range; drawing ends.
    s->ClearSeries();
    const double y2[] = {0, -1, -2, 0};
    s->AddPoints(x, y2, 4);
    left->GetMinMax(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    // A fixed range without a logarithm draws every value in the middle.
    left->SetAutomatic(false);
    left->SetMinMax(0, 1000);
    chart->RefreshCtrl();
    EXPECT_EQ(left->ValueToScreen(10), left->ValueToScreen(1000));
    int steps = 0, current = 0;
    left->GetScrollbarSteps(steps, current);
    EXPECT_EQ(steps, 1);
}

TEST_F(ChartTest, DateTimeAxisChoosesItsSpacing) {
    CPlotAxis* axis = nullptr;
    auto chart = WideChart(*this, false, axis);
    auto* dates = static_cast<CPlotDateTimeAxis*>(axis);
    struct Case {
        double min, max;
        int interval, multiplier;
        const char* format;
        const char* first;
    };
    for (const Case c : {
             Case{At(2026, 3, 7), At(2026, 3, 8), plot::dtiHours, 6, "%H:00", "00:00"},
             Case{At(2026, 3, 7, 10, 0), At(2026, 3, 7, 10, 1), plot::dtiSeconds, 10, "%H:%M:%S", "10:00:00"},
             Case{At(2000, 1, 1), At(2010, 1, 1), plot::dtiYears, 2, "%Y", "2000"},
             Case{At(1700, 6, 1), At(1710, 6, 1), plot::dtiYears, 2, "%Y", "1700"},
             Case{At(2150, 1, 10), At(2150, 2, 1), plot::dtiDays, 7, "%d %b", "10 Jan"},
         }) {
        dates->SetMinMax(c.min, c.max);
        ASSERT_EQ(dates->GetAxisLength(), 600);
        EXPECT_EQ(dates->GetTickInterval(), c.interval) << c.format;
        EXPECT_EQ(dates->GetMultiplier(), c.multiplier) << c.format;
        EXPECT_EQ(dates->GetTickLabelFormat(), c.format);
        EXPECT_EQ(TickLabels(dates).front(), c.first) << c.format;
    }
    // One day: ticks every six hours, the last at the end of the range.
    dates->SetMinMax(At(2026, 3, 7), At(2026, 3, 8));
    EXPECT_EQ(TickLabels(dates), (std::vector<QString>{"00:00", "06:00", "12:00", "18:00", "00:00"}));
    EXPECT_EQ(dates->GetGrid()->GetTicks().size(), 5u);
}

TEST_F(ChartTest, DateTimeAxisFixedSpacingReferenceAndDiscreteMode) {
    CPlotAxis* axis = nullptr;
    auto chart = WideChart(*this, false, axis);
    auto* dates = static_cast<CPlotDateTimeAxis*>(axis);
    dates->SetTickIncrement(false, plot::dtiDays, 7);
    dates->SetMinMax(At(2000, 1, 10, 12), At(2000, 2, 10));
    EXPECT_EQ(dates->GetFirstTick(), At(2000, 1, 8));

    // Monthly from the 31st: the short months end the month, the long ones
    // come back to the 31st.
    dates->SetTickIncrement(false, plot::dtiMonths, 1);
    dates->SetTickLabelFormat(false, "%d.%m.");
    dates->SetReferenceTick(QDateTime(QDate(2000, 1, 31), QTime(0, 0)));
    dates->SetMinMax(At(2000, 1, 31), At(2000, 5, 31));
    EXPECT_EQ(TickLabels(dates), (std::vector<QString>{"31.01.", "29.02.", "31.03.", "30.04.", "31.05."}));

    // Discrete: the first tick drawn lies one spacing before the first tick,
    // and a value sits in the middle of its month.
    dates->SetDiscrete(true);
    EXPECT_EQ(TickLabels(dates).front(), "31.12.");
    const int a = dates->ValueToScreenStandard(At(2000, 2, 29));
    const int b = dates->ValueToScreenStandard(At(2000, 3, 31));
    EXPECT_EQ(dates->ValueToScreen(At(2000, 3, 10)), a + (b - a) / 2);
}
