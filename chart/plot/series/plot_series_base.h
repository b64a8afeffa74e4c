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
    explicit CPlotSeriesBase(PlotHost* parent) : CPlotSeries(parent), m_Points(kInitialCapacity) {}
    ~CPlotSeriesBase() override = default;

    unsigned GetPointsCount() const override { return m_Points.GetPointsCount(); }

    plot::PlotPoint GetPointScreenCoord(unsigned index) const override {
        plot::PlotPoint p;
        ValueToScreen(m_Points[index].GetX(), m_Points[index].GetY(), p);
        return p;
    }

    bool GetSeriesYMinMax(double& min, double& max) const override {
        return m_Visible && m_Points.GetYMinMax(min, max);
    }
    bool GetSeriesXMinMax(double& min, double& max) const override {
        return m_Visible && m_Points.GetXMinMax(min, max);
    }

    bool GetVisibleXMinMax(double& min, double& max, unsigned& minIndex, unsigned& maxIndex) const override {
        unsigned first = 0, last = 0;
        if (!m_Visible || !GetVisiblePoints(first, last)) return false;
        min = m_Points[first].GetXMin();
        max = m_Points[first].GetXMax();
        minIndex = maxIndex = first;
        for (unsigned i = first; i < last; ++i) {
            if (m_Points[i].GetXMin() < min) {
                min = m_Points[i].GetXMin();
                minIndex = i;
            }
            if (m_Points[i].GetXMax() > max) {
                max = m_Points[i].GetXMax();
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
        if (!m_Visible || m_Points.GetOrdering() != poXOrdering || !GetVisiblePoints(first, last)) return false;
        min = m_Points[first].GetYMin();
        max = m_Points[first].GetYMax();
        minIndex = maxIndex = first;
        for (unsigned i = first; i < last; ++i) {
            if (m_Points[i].GetYMin() < min) {
                min = m_Points[i].GetYMin();
                minIndex = i;
            }
            if (m_Points[i].GetYMax() > max) {
                max = m_Points[i].GetYMax();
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
        const unsigned count = m_Points.GetPointsCount();
        if (!m_Visible || count == 0) return false;
        unsigned first = 0, last = count - 1;
        if (visibleOnly) {
            if (!xValues && m_Points.GetOrdering() != poXOrdering) return false;
            if (!GetVisiblePoints(first, last)) return false;
            // As the visible extremes: the point at last is not examined.
            if (last > first) --last;
        } else {
            // All extremes above 0: they are the answer.
            double lo = 0, hi = 0;
            const bool known = xValues ? m_Points.GetXMinMax(lo, hi) : m_Points.GetYMinMax(lo, hi);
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
            const T& p = m_Points[i];
            take(xValues ? p.GetXMin() : p.GetYMin());
            take(xValues ? p.GetXMax() : p.GetYMax());
        }
        return any;
    }

    bool GetVisiblePoints(unsigned& first, unsigned& last) const override {
        const unsigned count = m_Points.GetPointsCount();
        if (count == 0) return false;
        double min = 0, max = 0;
        switch (m_Points.GetOrdering()) {
            case poNoOrdering:
                first = 0;
                last = count - 1;
                return true;
            case poXOrdering:
                if (!m_pHorizontalAxis) return false;
                m_pHorizontalAxis->GetMinMax(min, max);
                return m_Points.GetVisiblePoints(min, max, first, last);
            case poYOrdering:
                if (!m_pVerticalAxis) return false;
                m_pVerticalAxis->GetMinMax(min, max);
                return m_Points.GetVisiblePoints(min, max, first, last);
        }
        return false;
    }

    void DrawLabels(QPainter* painter) override {
        for (auto& [index, label] : m_Labels) label->Draw(painter, index);
    }

    bool OnMouseEvent(int event, const plot::PlotPoint& screenPoint) override {
        if (!m_pMouseListener) return false;
        if (event == 0 ? !m_NotifyMouseMove : !m_NotifyMouseClick) return false;
        unsigned index = 0;
        if (!IsPointOnSeries(screenPoint, index)) return false;
        m_pMouseListener->OnMouseEventSeries(event, screenPoint, this, index);
        return true;
    }

    virtual void SetSeriesOrdering(PointOrdering ordering) { m_Points.SetOrdering(ordering); }

    void AddPoint(const T& p) {
        m_Points.AddPoint(p);
        RefreshAutoAxes(false);
        DrawNewPointsIntoChart();
    }
    void AddPoints(const T* points, unsigned count) {
        m_Points.AddPoints(points, count);
        RefreshAutoAxes(false);
        DrawNewPointsIntoChart();
    }
    void SetPoints(const T* points, unsigned count) {
        m_Points.SetPoints(points, count);
        RefreshAutoAxes(true);
    }
    void ClearSeries() {
        m_Points.Clear();
        m_Labels.clear();
        m_LastDrawnIndex = 0;
        RefreshAutoAxes(true);
    }

    // No bounds check: callers keep the index below the count.
    T& GetPoint(unsigned index) { return m_Points[index]; }
    const T& GetPoint(unsigned index) const { return m_Points[index]; }

    // Mouse events on the points reach this listener (not owned).
    void SetMouseListener(SeriesMouseListener* listener) { m_pMouseListener = listener; }
    const CPlotPointsArray<T>& GetPointsArray() const { return m_Points; }
    unsigned GetLastDrawnIndex() const { return m_LastDrawnIndex; }

protected:
    static constexpr unsigned kInitialCapacity = 1000;

    CPlotPointsArray<T> m_Points;
    // How far the series's picture in the chart reaches.
    unsigned m_LastDrawnIndex = 0;
    std::map<unsigned, std::unique_ptr<CPlotPointLabel>> m_Labels;
    SeriesMouseListener* m_pMouseListener = nullptr;
};
