#include "chart/plot/geometry/polyline_reducer.h"

namespace plot {

void PolylineReducer::Clear() {
    out_.clear();
    in_column_ = false;
    count_ = 0;
}

void PolylineReducer::Emit(PlotPoint p) {
    if (out_.empty() || !(out_.back() == p)) out_.push_back(p);
}

void PolylineReducer::Add(PlotPoint p) {
    if (!reduce_columns_) {
        Emit(p);
        return;
    }
    if (in_column_ && p.x == first_.x) {
        ++count_;
        if (p.y < low_.y) {
            low_ = p;
            low_first_ = false;  // the new lowest comes after the highest
        }
        if (p.y > high_.y) {
            high_ = p;
            low_first_ = true;
        }
        last_ = p;
        return;
    }
    FlushColumn();
    in_column_ = true;
    count_ = 1;
    first_ = low_ = high_ = last_ = p;
    low_first_ = true;
}

void PolylineReducer::FlushColumn() {
    if (!in_column_) return;
    Emit(first_);
    if (count_ > 1) {
        if (low_first_) {
            Emit(low_);
            Emit(high_);
        } else {
            Emit(high_);
            Emit(low_);
        }
        Emit(last_);
    }
    in_column_ = false;
    count_ = 0;
}

const std::vector<PlotPoint>& PolylineReducer::Finish() {
    FlushColumn();
    return out_;
}

}  // namespace plot
