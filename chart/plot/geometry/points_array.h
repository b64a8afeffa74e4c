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
        : items_(Allocate(initialCapacity)), capacity_(initialCapacity), growth_step_(initialCapacity) {}
    CPlotPointsArray(const CPlotPointsArray&) = delete;
    CPlotPointsArray& operator=(const CPlotPointsArray&) = delete;

    // Appends (or, while ordered, inserts after every point with an equal
    // key) one point. A full block doubles.
    void AddPoint(const T& p) {
        if (count_ == capacity_) Grow(std::uint64_t(count_) + 1);
        WidenExtremes(p);
        if (ordering_ == poNoOrdering)
            items_[count_++] = p;
        else
            InsertPointOrdered(p);
    }

    // Adds n points one after the other; the block grows at most once, to
    // the exact size needed or to twice its size, whichever is larger.
    void AddPoints(const T* points, unsigned n) {
        if (std::uint64_t(capacity_) < std::uint64_t(count_) + n) Grow(std::uint64_t(count_) + n);
        for (unsigned i = 0; i < n; ++i) AddPoint(points[i]);
    }

    // Replaces the points by n points in the given order (not sorted).
    void SetPoints(const T* points, unsigned n) {
        if (capacity_ < n) {
            items_.reset();
            capacity_ = 0;
            count_ = 0;
            items_ = Allocate(n);
            capacity_ = n;
        }
        count_ = n;
        std::copy(points, points + n, items_.get());
        RefreshMinMax();
    }

    // Back to an empty block of the initial capacity; ordering kept.
    void Clear() {
        items_.reset();
        capacity_ = 0;
        count_ = 0;
        items_ = Allocate(growth_step_);
        capacity_ = growth_step_;
    }

    // Inserts p after the last point whose key is not above p's key.
    void InsertPointOrdered(const T& p) {
        if (count_ == capacity_) Grow(std::uint64_t(count_) + 1);
        if (count_ == 0 || !(Key(p) < Key(items_[count_ - 1]))) {
            items_[count_++] = p;
            return;
        }
        // The lowest index whose key is above p's key.
        const T* first = items_.get();
        const T* at =
            std::upper_bound(first, first + count_, p, [this](const T& a, const T& b) { return Key(a) < Key(b); });
        InsertPointAt(static_cast<unsigned>(at - first), p);
        ++count_;
    }

    // Moves points index..count-1 one place up and stores p at index (the
    // caller counts the new point).
    void InsertPointAt(unsigned index, const T& p) {
        std::move_backward(items_.get() + index, items_.get() + count_, items_.get() + count_ + 1);
        items_[index] = p;
    }

    void RefreshMinMax() {
        if (count_ == 0) return;
        x_min_ = items_[0].GetXMin();
        x_max_ = items_[0].GetXMax();
        y_min_ = items_[0].GetYMin();
        y_max_ = items_[0].GetYMax();
        for (unsigned i = 0; i < count_; ++i) WidenWith(items_[i]);
    }

    void SetOrdering(PointOrdering ordering) {
        ordering_ = ordering;
        ReorderPoints();
    }
    PointOrdering GetOrdering() const { return ordering_; }

    // Sorts by the key of the ordering (equal keys in no particular order).
    void ReorderPoints() {
        if (ordering_ != poXOrdering && ordering_ != poYOrdering) return;
        // NaN keys sort last, so the order stays a strict weak one.
        std::sort(items_.get(), items_.get() + count_, [this](const T& a, const T& b) {
            const double ka = Key(a), kb = Key(b);
            return !std::isnan(ka) && (std::isnan(kb) || ka < kb);
        });
    }

    unsigned GetPointsCount() const { return count_; }
    unsigned GetCapacity() const { return capacity_; }

    bool GetXMinMax(double& min, double& max) const {
        if (count_ == 0) return false;
        min = x_min_;
        max = x_max_;
        return true;
    }
    bool GetYMinMax(double& min, double& max) const {
        if (count_ == 0) return false;
        min = y_min_;
        max = y_max_;
        return true;
    }

    // The index range of the points between min and max: found by
    // BinarySearch while ordered, all points otherwise.
    bool GetVisiblePoints(double min, double max, unsigned& first, unsigned& last) const {
        if (count_ == 0) return false;
        if (ordering_ == poXOrdering || ordering_ == poYOrdering) {
            first = BinarySearch(0, count_ - 1, min);
            last = BinarySearch(first, count_ - 1, max);
        } else {
            first = 0;
            last = count_ - 1;
        }
        return true;
    }

    // Halves [a, b] towards the value: the result is the last point whose
    // key is at or below the value or the first point above it, depending on
    // the path (the callers widen by one point).
    unsigned BinarySearch(unsigned a, unsigned b, double value) const {
        for (;;) {
            const unsigned c = a + (b - a) / 2;
            const double key = Key(items_[c]);
            if (value < key) {
                if (a >= c) return a;
                b = c - 1;
            } else {
                if (c >= b) return b;
                a = c + 1;
            }
        }
    }

    T& operator[](unsigned index) { return items_[index]; }
    const T& operator[](unsigned index) const { return items_[index]; }
    T* GetInternalBuffer() { return items_.get(); }
    const T* GetInternalBuffer() const { return items_.get(); }

private:
    double Key(const T& p) const { return ordering_ == poYOrdering ? p.GetY() : p.GetX(); }

    // new[] refuses a block whose byte size does not fit (bad_array_new_length).
    static std::unique_ptr<T[]> Allocate(unsigned n) { return std::unique_ptr<T[]>(new T[n]()); }

    void Grow(std::uint64_t needed) {
        constexpr std::uint64_t kMax = std::numeric_limits<unsigned>::max();
        if (needed > kMax) throw std::length_error("CPlotPointsArray: too many points");
        const std::uint64_t wanted = std::min(kMax, std::max(needed, 2 * std::uint64_t(capacity_)));
        std::unique_ptr<T[]> block = Allocate(static_cast<unsigned>(wanted));
        std::copy(items_.get(), items_.get() + count_, block.get());
        items_ = std::move(block);
        capacity_ = static_cast<unsigned>(wanted);
    }

    void WidenExtremes(const T& p) {
        if (count_ == 0) {
            x_min_ = p.GetXMin();
            x_max_ = p.GetXMax();
            y_min_ = p.GetYMin();
            y_max_ = p.GetYMax();
        } else {
            WidenWith(p);
        }
    }
    void WidenWith(const T& p) {
        x_max_ = std::max(x_max_, p.GetXMax());
        x_min_ = std::min(x_min_, p.GetXMin());
        y_max_ = std::max(y_max_, p.GetYMax());
        y_min_ = std::min(y_min_, p.GetYMin());
    }

    double x_min_ = 0;
    double x_max_ = 0;
    double y_min_ = 0;
    double y_max_ = 0;
    std::unique_ptr<T[]> items_;
    unsigned capacity_ = 0;
    unsigned count_ = 0;
    unsigned growth_step_ = 0;
    PointOrdering ordering_ = poXOrdering;
};
