#pragma once

// CPlotSeriesBase<T>: a series that stores points of type T in a
// CPlotPointsArray (ordered by X unless told otherwise), finds the index
// range that the axes show, reports the extremes that automatic axes use,
// keeps point labels, and draws newly added points into the chart's picture.
// Instantiated for the XY point here; other point kinds follow the same
// template (T needs GetX, GetY, GetXMin, GetXMax, GetYMin, GetYMax).

#include "chart/plot/axes/plot_axis.h"
#include "chart/plot/geometry/points_array.h"
#include "chart/plot/series/plot_series.h"

#include <cmath>
#include <map>
#include <memory>

// A label drawn at one point of a series.
class CPlotPointLabel {
public:
    virtual ~CPlotPointLabel() = default;
    virtual void Draw(QPainter* painter, unsigned pointIndex) = 0;
};

// Told of mouse events on the points of a series.
class SeriesMouseListener {
public:
    virtual ~SeriesMouseListener() = default;
    virtual void OnMouseEventSeries(int event, plot::PlotPoint screenPoint, CPlotSeries* series,
                                    unsigned pointIndex) = 0;
};

template <typename T>
class CPlotSeriesBase : public CPlotSeries {
public:
    explicit CPlotSeriesBase(PlotHost* parent) : CPlotSeries(parent), points_(kInitialCapacity) {}
    ~CPlotSeriesBase() override = default;

    unsigned GetPointsCount() const override { return points_.GetPointsCount(); }

    plot::PlotPoint GetPointScreenCoord(unsigned index) const override {
        plot::PlotPoint p;
        ValueToScreen(points_[index].GetX(), points_[index].GetY(), p);
        return p;
    }

    bool GetSeriesYMinMax(double& min, double& max) const override { return visible_ && points_.GetYMinMax(min, max); }
    bool GetSeriesXMinMax(double& min, double& max) const override { return visible_ && points_.GetXMinMax(min, max); }

    bool GetVisibleXMinMax(double& min, double& max, unsigned& minIndex, unsigned& maxIndex) const override {
        unsigned first = 0, last = 0;
        if (!visible_ || !GetVisiblePoints(first, last)) return false;
        min = points_[first].GetXMin();
        max = points_[first].GetXMax();
        minIndex = maxIndex = first;
        for (unsigned i = first; i < last; ++i) {
            if (points_[i].GetXMin() < min) {
                min = points_[i].GetXMin();
                minIndex = i;
            }
            if (points_[i].GetXMax() > max) {
                max = points_[i].GetXMax();
                maxIndex = i;
            }
        }
        return true;
    }
    bool GetVisibleXMinMax(double& min, double& max) const override {
        unsigned a = 0, b = 0;
        return GetVisibleXMinMax(min, max, a, b);
    }

    bool GetVisibleYMinMax(double& min, double& max, unsigned& minIndex, unsigned& maxIndex) const override {
        unsigned first = 0, last = 0;
        if (!visible_ || points_.GetOrdering() != poXOrdering || !GetVisiblePoints(first, last)) return false;
        min = points_[first].GetYMin();
        max = points_[first].GetYMax();
        minIndex = maxIndex = first;
        for (unsigned i = first; i < last; ++i) {
            if (points_[i].GetYMin() < min) {
                min = points_[i].GetYMin();
                minIndex = i;
            }
            if (points_[i].GetYMax() > max) {
                max = points_[i].GetYMax();
                maxIndex = i;
            }
        }
        return true;
    }
    bool GetVisibleYMinMax(double& min, double& max) const override {
        unsigned a = 0, b = 0;
        return GetVisibleYMinMax(min, max, a, b);
    }

    bool GetPositiveMinMax(bool xValues, bool visibleOnly, double& min, double& max) const override {
        const unsigned count = points_.GetPointsCount();
        if (!visible_ || count == 0) return false;
        unsigned first = 0, last = count - 1;
        if (visibleOnly) {
            if (!xValues && points_.GetOrdering() != poXOrdering) return false;
            if (!GetVisiblePoints(first, last)) return false;
            // As the visible extremes: the point at last is not examined.
            if (last > first) --last;
        } else {
            // All extremes above 0: they are the answer.
            double lo = 0, hi = 0;
            const bool known = xValues ? points_.GetXMinMax(lo, hi) : points_.GetYMinMax(lo, hi);
            if (known && lo > 0 && std::isfinite(lo) && std::isfinite(hi)) {
                min = lo;
                max = hi;
                return true;
            }
        }
        bool any = false;
        auto take = [&](double v) {
            if (!(v > 0) || !std::isfinite(v)) return;
            if (!any || v < min) min = v;
            if (!any || v > max) max = v;
            any = true;
        };
        for (unsigned i = first; i <= last; ++i) {
            const T& p = points_[i];
            take(xValues ? p.GetXMin() : p.GetYMin());
            take(xValues ? p.GetXMax() : p.GetYMax());
        }
        return any;
    }

    bool GetVisiblePoints(unsigned& first, unsigned& last) const override {
        const unsigned count = points_.GetPointsCount();
        if (count == 0) return false;
        double min = 0, max = 0;
        switch (points_.GetOrdering()) {
            case poNoOrdering:
                first = 0;
                last = count - 1;
                return true;
            case poXOrdering:
                if (!horizontal_axis_) return false;
                horizontal_axis_->GetMinMax(min, max);
                return points_.GetVisiblePoints(min, max, first, last);
            case poYOrdering:
                if (!vertical_axis_) return false;
                vertical_axis_->GetMinMax(min, max);
                return points_.GetVisiblePoints(min, max, first, last);
        }
        return false;
    }

    void DrawLabels(QPainter* painter) override {
        for (auto& [index, label] : labels_) label->Draw(painter, index);
    }

    bool OnMouseEvent(int event, const plot::PlotPoint& screenPoint) override {
        if (!mouse_listener_) return false;
        if (event == 0 ? !notify_mouse_move_ : !notify_mouse_click_) return false;
        unsigned index = 0;
        if (!IsPointOnSeries(screenPoint, index)) return false;
        mouse_listener_->OnMouseEventSeries(event, screenPoint, this, index);
        return true;
    }

    virtual void SetSeriesOrdering(PointOrdering ordering) { points_.SetOrdering(ordering); }

    void AddPoint(const T& p) {
        points_.AddPoint(p);
        RefreshAutoAxes(false);
        DrawNewPointsIntoChart();
    }
    void AddPoints(const T* points, unsigned count) {
        points_.AddPoints(points, count);
        RefreshAutoAxes(false);
        DrawNewPointsIntoChart();
    }
    void SetPoints(const T* points, unsigned count) {
        points_.SetPoints(points, count);
        RefreshAutoAxes(true);
    }
    void ClearSeries() {
        points_.Clear();
        labels_.clear();
        last_drawn_index_ = 0;
        RefreshAutoAxes(true);
    }

    // No bounds check: callers keep the index below the count.
    T& GetPoint(unsigned index) { return points_[index]; }
    const T& GetPoint(unsigned index) const { return points_[index]; }

    // Mouse events on the points reach this listener (not owned).
    void SetMouseListener(SeriesMouseListener* listener) { mouse_listener_ = listener; }
    const CPlotPointsArray<T>& GetPointsArray() const { return points_; }
    unsigned GetLastDrawnIndex() const { return last_drawn_index_; }

protected:
    static constexpr unsigned kInitialCapacity = 1000;

    CPlotPointsArray<T> points_;
    // How far the series's picture in the chart reaches.
    unsigned last_drawn_index_ = 0;
    std::map<unsigned, std::unique_ptr<CPlotPointLabel>> labels_;
    SeriesMouseListener* mouse_listener_ = nullptr;
};
