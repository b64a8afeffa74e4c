#pragma once

// CPlotPointsArray: the growable block of points of one series, with cached
// extremes and an optional order by X or by Y.
//
// T provides GetX, GetY, GetXMin, GetXMax, GetYMin and GetYMax, a default
// constructor and a copy.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

// The order of a series's points: 0 insertion order, 1 ascending X, 2
// ascending Y.
enum PointOrdering : int { poNoOrdering = 0, poXOrdering = 1, poYOrdering = 2 };

template <typename T>
class CPlotPointsArray {
public:
    explicit CPlotPointsArray(unsigned initialCapacity)
        : m_Items(Allocate(initialCapacity)), m_Capacity(initialCapacity), m_GrowthStep(initialCapacity) {}
    CPlotPointsArray(const CPlotPointsArray&) = delete;
    CPlotPointsArray& operator=(const CPlotPointsArray&) = delete;

    // Appends (or, while ordered, inserts after every point with an equal
    // key) one point. A full block doubles.
    void AddPoint(const T& p) {
        if (m_Count == m_Capacity) Grow(std::uint64_t(m_Count) + 1);
        WidenExtremes(p);
        if (m_Ordering == poNoOrdering)
            m_Items[m_Count++] = p;
        else
            InsertPointOrdered(p);
    }

    // Adds n points one after the other; the block grows at most once, to
    // the exact size needed or to twice its size, whichever is larger.
    void AddPoints(const T* points, unsigned n) {
        if (std::uint64_t(m_Capacity) < std::uint64_t(m_Count) + n) Grow(std::uint64_t(m_Count) + n);
        for (unsigned i = 0; i < n; ++i) AddPoint(points[i]);
    }

    // Replaces the points by n points in the given order (not sorted).
    void SetPoints(const T* points, unsigned n) {
        if (m_Capacity < n) {
            m_Items.reset();
            m_Capacity = 0;
            m_Count = 0;
            m_Items = Allocate(n);
            m_Capacity = n;
        }
        m_Count = n;
        std::copy(points, points + n, m_Items.get());
        RefreshMinMax();
    }

    // Back to an empty block of the initial capacity; ordering kept.
    void Clear() {
        m_Items.reset();
        m_Capacity = 0;
        m_Count = 0;
        m_Items = Allocate(m_GrowthStep);
        m_Capacity = m_GrowthStep;
    }

    // Inserts p after the last point whose key is not above p's key.
    void InsertPointOrdered(const T& p) {
        if (m_Count == m_Capacity) Grow(std::uint64_t(m_Count) + 1);
        if (m_Count == 0 || !(Key(p) < Key(m_Items[m_Count - 1]))) {
            m_Items[m_Count++] = p;
            return;
        }
        // The lowest index whose key is above p's key.
        const T* first = m_Items.get();
        const T* at =
            std::upper_bound(first, first + m_Count, p, [this](const T& a, const T& b) { return Key(a) < Key(b); });
        InsertPointAt(static_cast<unsigned>(at - first), p);
        ++m_Count;
    }

    // Moves points index..count-1 one place up and stores p at index (the
    // caller counts the new point).
    void InsertPointAt(unsigned index, const T& p) {
        std::move_backward(m_Items.get() + index, m_Items.get() + m_Count, m_Items.get() + m_Count + 1);
        m_Items[index] = p;
    }

    void RefreshMinMax() {
        if (m_Count == 0) return;
        m_XMin = m_Items[0].GetXMin();
        m_XMax = m_Items[0].GetXMax();
        m_YMin = m_Items[0].GetYMin();
        m_YMax = m_Items[0].GetYMax();
        for (unsigned i = 0; i < m_Count; ++i) WidenWith(m_Items[i]);
    }

    void SetOrdering(PointOrdering ordering) {
        m_Ordering = ordering;
        ReorderPoints();
    }
    PointOrdering GetOrdering() const { return m_Ordering; }

    // Sorts by the key of the ordering (equal keys in no particular order).
    void ReorderPoints() {
        if (m_Ordering != poXOrdering && m_Ordering != poYOrdering) return;
        // NaN keys sort last, so the order stays a strict weak one.
        std::sort(m_Items.get(), m_Items.get() + m_Count, [this](const T& a, const T& b) {
            const double ka = Key(a), kb = Key(b);
            return !std::isnan(ka) && (std::isnan(kb) || ka < kb);
        });
    }

    unsigned GetPointsCount() const { return m_Count; }
    unsigned GetCapacity() const { return m_Capacity; }

    bool GetXMinMax(double& min, double& max) const {
        if (m_Count == 0) return false;
        min = m_XMin;
        max = m_XMax;
        return true;
    }
    bool GetYMinMax(double& min, double& max) const {
        if (m_Count == 0) return false;
        min = m_YMin;
        max = m_YMax;
        return true;
    }

    // The index range of the points between min and max: found by
    // BinarySearch while ordered, all points otherwise.
    bool GetVisiblePoints(double min, double max, unsigned& first, unsigned& last) const {
        if (m_Count == 0) return false;
        if (m_Ordering == poXOrdering || m_Ordering == poYOrdering) {
            first = BinarySearch(0, m_Count - 1, min);
            last = BinarySearch(first, m_Count - 1, max);
        } else {
            first = 0;
            last = m_Count - 1;
        }
        return true;
    }

    // Halves [a, b] towards the value: the result is the last point whose
    // key is at or below the value or the first point above it, depending on
    // the path (the callers widen by one point).
    unsigned BinarySearch(unsigned a, unsigned b, double value) const {
        for (;;) {
            const unsigned c = a + (b - a) / 2;
            const double key = Key(m_Items[c]);
            if (value < key) {
                if (a >= c) return a;
                b = c - 1;
            } else {
                if (c >= b) return b;
                a = c + 1;
            }
        }
    }

    T& operator[](unsigned index) { return m_Items[index]; }
    const T& operator[](unsigned index) const { return m_Items[index]; }
    T* GetInternalBuffer() { return m_Items.get(); }
    const T* GetInternalBuffer() const { return m_Items.get(); }

private:
    double Key(const T& p) const { return m_Ordering == poYOrdering ? p.GetY() : p.GetX(); }

    // new[] refuses a block whose byte size does not fit (bad_array_new_length).
    static std::unique_ptr<T[]> Allocate(unsigned n) { return std::unique_ptr<T[]>(new T[n]()); }

    void Grow(std::uint64_t needed) {
        constexpr std::uint64_t kMax = std::numeric_limits<unsigned>::max();
        if (needed > kMax) throw std::length_error("CPlotPointsArray: too many points");
        const std::uint64_t wanted = std::min(kMax, std::max(needed, 2 * std::uint64_t(m_Capacity)));
        std::unique_ptr<T[]> block = Allocate(static_cast<unsigned>(wanted));
        std::copy(m_Items.get(), m_Items.get() + m_Count, block.get());
        m_Items = std::move(block);
        m_Capacity = static_cast<unsigned>(wanted);
    }

    void WidenExtremes(const T& p) {
        if (m_Count == 0) {
            m_XMin = p.GetXMin();
            m_XMax = p.GetXMax();
            m_YMin = p.GetYMin();
            m_YMax = p.GetYMax();
        } else {
            WidenWith(p);
        }
    }
    void WidenWith(const T& p) {
        m_XMax = std::max(m_XMax, p.GetXMax());
        m_XMin = std::min(m_XMin, p.GetXMin());
        m_YMax = std::max(m_YMax, p.GetYMax());
        m_YMin = std::min(m_YMin, p.GetYMin());
    }

    double m_XMin = 0;
    double m_XMax = 0;
    double m_YMin = 0;
    double m_YMax = 0;
    std::unique_ptr<T[]> m_Items;
    unsigned m_Capacity = 0;
    unsigned m_Count = 0;
    unsigned m_GrowthStep = 0;
    PointOrdering m_Ordering = poXOrdering;
};
