#pragma once

// A shown chart in the offscreen platform, with the recording page's kind of
// axes, and mouse helpers that send the chart its events directly.

#include "chart/plot/plot_ctrl.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <memory>

namespace chart_test {

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A shown chart of the size; with axes, a left axis over -5..5 (fixed
    // increment 1) and a bottom axis over 0..100 (fixed increment 10).
    std::unique_ptr<CPlotCtrl> MakeChart(int width = 400, int height = 300, bool withAxes = true);
};

void Press(CPlotCtrl& chart, Qt::MouseButton button, QPoint at);
void Move(CPlotCtrl& chart, QPoint to, Qt::MouseButtons held = Qt::NoButton);
void Release(CPlotCtrl& chart, Qt::MouseButton button, QPoint at);
void Wheel(CPlotCtrl& chart, int delta);
// What the screen shows: the chart's paint into an image.
QImage Screen(CPlotCtrl& chart);

// Points where the two images differ (same size assumed).
int DifferentPixels(const QImage& a, const QImage& b);

}  // namespace chart_test
