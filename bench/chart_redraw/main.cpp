// Chart redraw benchmark: a recording as the waveform page shows it, four
// channels of six traces with 20,000 samples each (one per millisecond),
// drawn in a chart whose plotting rectangle is 1000 x 500 pixels. Measured:
// a full refresh with the whole recording shown and with a quarter of it and
// 100 pan steps (each drawn at the next paint), against a reference that
// fills an equal image and draws the same visible points of every trace
// with one plain drawPolyline of a 1-pixel pen; and cursor moves (each a
// mouse move and a paint), against a plain widget of the same size that
// takes the same mouse moves and paints a cached image of the chart plus the
// two cursor lines. Each side of the cursor line runs at least 200 ms per
// round, and its figures are medians of the rounds.

#include "bench/support/bench_timing.h"
#include "chart/plot/plot_ctrl.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kChannels = 4;
constexpr int kTraces = 6;
constexpr int kSamples = 20000;
constexpr int kSteps = 100;

using Clock = std::chrono::steady_clock;

double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double MillisecondsPer(int runs, const std::function<void()>& step) {
    step();  // warm-up
    return Milliseconds([&] {
               for (int i = 0; i < runs; ++i) step();
           }) /
           runs;
}

// Six traces shaped like a motor recording: ramp position and velocity,
// encoder position and velocity (with quantisation and noise), position and
// velocity error; in device units before the page's scale and offset.
std::vector<double> Trace(int channel, int trace, std::mt19937& random) {
    std::normal_distribution<double> noise(0, 1);
    std::vector<double> y(kSamples);
    const double move = 4000.0 + 1500 * channel;  // ms per move
    for (int i = 0; i < kSamples; ++i) {
        const double t = std::fmod(i, move) / move;  // 0..1 within a move
        const double profile = t < 0.25 ? 8 * t * t : t < 0.75 ? 0.5 + (t - 0.25) * 2 - 0.5 : 1 - 8 * (1 - t) * (1 - t);
        const double velocity = t < 0.25 ? t * 4 : t < 0.75 ? 1 : (1 - t) * 4;
        switch (trace) {
            case 0:
                y[i] = 4 * profile - 2;
                break;
            case 1:
                y[i] = 3 * velocity - 1;
                break;
            case 2:
                y[i] = std::round((4 * profile - 2) * 200) / 200 + 0.01 * noise(random);
                break;
            case 3:
                y[i] = 3 * velocity - 1 + 0.15 * noise(random);
                break;
            case 4:
                y[i] = 0.3 * std::sin(i / 37.0) * velocity + 0.05 * noise(random) + 1.5;
                break;
            default:
                y[i] = 0.6 * noise(random) * velocity - 3 + (i % 997 == 0 ? 2 : 0);
                break;
        }
    }
    return y;
}

struct Recording {
    std::vector<double> x;
    std::vector<std::vector<double>> y;  // channel * kTraces + trace
};

Recording MakeRecording() {
    std::mt19937 random(42);
    Recording r;
    r.x.resize(kSamples);
    for (int i = 0; i < kSamples; ++i) r.x[i] = i;
    for (int c = 0; c < kChannels; ++c)
        for (int t = 0; t < kTraces; ++t) r.y.push_back(Trace(c, t, random));
    return r;
}

// The chart as the recording page sets it up.
void SetUp(CPlotCtrl& chart, const Recording& r, std::vector<CPlotLineSeries*>& series) {
    chart.EnableRefresh(false);
    chart.SetBackColor(QColor(255, 255, 255));
    chart.SetBorderColor(QColor(0, 0, 0));
    chart.SetZoomEnabled(false);
    CPlotStandardAxis* left = chart.CreateStandardAxis(LeftAxis);
    left->SetTickIncrement(false, 1);
    left->SetPanZoomEnabled(false);
    left->SetMinMax(-5, 5);
    left->GetGrid()->SetColor(QColor(200, 200, 200));
    CPlotStandardAxis* bottom = chart.CreateStandardAxis(BottomAxis);
    bottom->SetTickIncrement(false, 2000);
    bottom->SetMinMax(0, kSamples);
    bottom->GetGrid()->SetColor(QColor(200, 200, 200));
    chart.GetLegend()->SetVisible(true);
    chart.GetLegend()->SetBackgroundColor(QColor(255, 255, 255));
    chart.GetLegend()->UndockLegend(0, 0);
    chart.GetLegend()->EnableShadow(false);
    chart.CreateCrossHairCursor()->SetColor(QColor(255, 255, 255));
    for (int s = 0; s < kChannels * kTraces; ++s) {
        CPlotLineSeries* line = chart.CreateLineSeries();
        line->SetWidth(1);
        line->SetName(QStringLiteral("c%1 t%2").arg(s / kTraces + 1).arg(s % kTraces + 1));
        line->AddPointsScaledOffset(r.x.data(), r.y[std::size_t(s)].data(), 0, 1, 0, kSamples);
        series.push_back(line);
    }
    chart.EnableRefresh(true);
}

// The reference: an equal image filled, then every trace's visible points
// (one more on each side) through the same axes as one plain polyline.
void ReferenceDraw(QImage& image, const CPlotCtrl& chart, const std::vector<CPlotLineSeries*>& series,
                   std::vector<QPoint>& points) {
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    QPen pen(QColor(255, 0, 0), 1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    const plot::PlotRect p = chart.GetPlottingRect();
    painter.setClipRect(QRect(p.left, p.top, p.Width() + 1, p.Height() + 1));
    for (CPlotLineSeries* s : series) {
        unsigned first = 0, last = 0;
        if (!s->GetVisiblePoints(first, last)) continue;
        if (first > 0) --first;
        if (last + 1 < s->GetPointsCount()) ++last;
        const CPlotAxis* h = s->GetHorizontalAxis();
        const CPlotAxis* v = s->GetVerticalAxis();
        points.clear();
        for (unsigned i = first; i <= last; ++i)
            points.emplace_back(h->ValueToScreen(s->GetXPointValue(i)), v->ValueToScreen(s->GetYPointValue(i)));
        pen.setColor(s->GetColor());
        painter.setPen(pen);
        painter.drawPolyline(points.data(), int(points.size()));
    }
}

void SendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The cursor's reference: a widget that keeps a picture of the chart and, on
// each paint, copies it and draws a cross-hair over the plotting rectangle
// with a 1-pixel pen, where the mouse last moved.
class CachedImageView : public QWidget {
public:
    CachedImageView(QImage image, const plot::PlotRect& plot, QColor colour)
        : image_(std::move(image)), plot_(plot), colour_(colour) {
        // Like the chart: the picture covers the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        resize(image_.size());
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override { at_ = event->position().toPoint(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawImage(0, 0, image_);
        QPen pen(colour_, 1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(at_.x(), plot_.top, at_.x(), plot_.bottom);
        painter.drawLine(plot_.left, at_.y(), plot_.right, at_.y());
    }

private:
    QImage image_;
    plot::PlotRect plot_;
    QColor colour_;
    QPoint at_;
};

// Mouse moves over the plot, each followed by a paint.
bench::Side CursorMoves(QWidget& widget) {
    return {[&widget](long long moves) {
        for (long long i = 0; i < moves; ++i) {
            const int step = static_cast<int>(i % kSteps);
            SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(100 + 7 * step, 100 + 2 * step));
            widget.repaint();
        }
    }};
}

void Ratio(const char* what, double ours, double reference) {
    std::printf("  %-34s chart %9.3f ms   reference %9.3f ms   ratio %6.2f\n", what, ours, reference, ours / reference);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    const Recording recording = MakeRecording();
    CPlotCtrl chart;
    chart.resize(1064, 539);
    chart.show();
    QApplication::processEvents();
    std::vector<CPlotLineSeries*> series;
    SetUp(chart, recording, series);
    chart.RefreshCtrl();
    const plot::PlotRect p = chart.GetPlottingRect();
    if (p.Width() != 1000 || p.Height() != 500) {
        std::fprintf(stderr, "plotting rectangle %d x %d, expected 1000 x 500\n", p.Width(), p.Height());
        return 1;
    }
    QImage reference(chart.size(), QImage::Format_RGB32);
    std::vector<QPoint> points;
    CPlotAxis* bottom = chart.GetBottomAxis();

    std::printf("chart_redraw: %d series x %d points, plot %d x %d, %d runs\n", kChannels * kTraces, kSamples,
                p.Width(), p.Height(), runs);

    // Full refresh, whole recording (20 points per pixel column) and a quarter of it.
    for (auto [min, max, label] : {std::tuple{0.0, double(kSamples), "full refresh, 20000 ms shown"},
                                   std::tuple{5000.0, 10000.0, "full refresh, 5000 ms shown"}}) {
        bottom->SetMinMax(min, max);
        const double ours = MillisecondsPer(runs, [&] { chart.RefreshCtrl(); });
        const double ref = MillisecondsPer(runs, [&] { ReferenceDraw(reference, chart, series, points); });
        Ratio(label, ours, ref);
    }

    // Pan: 100 steps of 3 pixels with the left button held, each followed by a paint.
    bottom->SetMinMax(0, 5000);
    chart.RefreshCtrl();
    double refPan = 0;
    const QPoint start(800, 300);
    SendMouse(chart, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    const double pan = Milliseconds([&] {
        for (int i = 1; i <= kSteps; ++i) {
            SendMouse(chart, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start - QPoint(3 * i, 0));
            chart.repaint();
        }
    });
    SendMouse(chart, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, start - QPoint(3 * kSteps, 0));
    bottom->SetMinMax(0, 5000);
    refPan = Milliseconds([&] {
        for (int i = 1; i <= kSteps; ++i) {
            double a, b;
            bottom->GetMinMax(a, b);
            bottom->SetZoomMinMax(a + 15, b + 15);
            ReferenceDraw(reference, chart, series, points);
        }
    });
    Ratio("100 pan steps", pan, refPan);

    // Cursor: mouse moves over the plot, each followed by a paint; the
    // reference paints a picture of the same chart plus the cursor lines.
    chart.RefreshCtrl();
    CachedImageView view(chart.grab().toImage().convertToFormat(QImage::Format_RGB32), p, QColor(255, 255, 255));
    view.show();
    QApplication::processEvents();
    const bench::Comparison cursor = bench::Compare(CursorMoves(chart), CursorMoves(view));
    std::printf("  %-34s chart %9.3f ms   reference %9.3f ms   ratio %6.2f  (medians of %d rounds of >= %.0f ms)\n",
                "100 cursor moves", cursor.ours * kSteps * 1e3, cursor.reference * kSteps * 1e3, cursor.ratio,
                bench::kRounds, bench::kMinimumRun.count() * 1e3);
    return 0;
}
