#include "tests/chart/plot/chart_fixture.h"

#include "tests/support/qt_app.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

namespace chart_test {

void ChartTest::SetUp() { test_support::App(); }

std::unique_ptr<CPlotCtrl> ChartTest::MakeChart(int width, int height, bool withAxes) {
    auto chart = std::make_unique<CPlotCtrl>();
    chart->resize(width, height);
    if (withAxes) {
        CPlotStandardAxis* left = chart->CreateStandardAxis(LeftAxis);
        left->SetTickIncrement(false, 1);
        left->SetMinMax(-5, 5);
        CPlotStandardAxis* bottom = chart->CreateStandardAxis(BottomAxis);
        bottom->SetTickIncrement(false, 10);
        bottom->SetMinMax(0, 100);
    }
    chart->show();
    QApplication::processEvents();
    chart->RefreshCtrl();
    return chart;
}

namespace {

void SendMouse(CPlotCtrl& chart, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at) {
    QMouseEvent event(type, QPointF(at), chart.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&chart, &event);
}

}  // namespace

void Press(CPlotCtrl& chart, Qt::MouseButton button, QPoint at) {
    SendMouse(chart, QEvent::MouseButtonPress, button, button, at);
}

void Move(CPlotCtrl& chart, QPoint to, Qt::MouseButtons held) {
    SendMouse(chart, QEvent::MouseMove, Qt::NoButton, held, to);
}

void Release(CPlotCtrl& chart, Qt::MouseButton button, QPoint at) {
    SendMouse(chart, QEvent::MouseButtonRelease, button, Qt::NoButton, at);
}

void Wheel(CPlotCtrl& chart, int delta) {
    const QPointF at(20, 20);
    QWheelEvent event(at, chart.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &event);
}

QImage Screen(CPlotCtrl& chart) { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

int DifferentPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

}  // namespace chart_test
