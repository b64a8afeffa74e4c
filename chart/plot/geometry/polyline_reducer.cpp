#include "chart/plot/geometry/polyline_reducer.h"

namespace plot {

void PolylineReducer::Clear() {
    m_Out.clear();
    m_InColumn = false;
    m_Count = 0;
}

void PolylineReducer::Emit(PlotPoint p) {
    if (m_Out.empty() || !(m_Out.back() == p)) m_Out.push_back(p);
}

void PolylineReducer::Add(PlotPoint p) {
    if (!m_ReduceColumns) {
        Emit(p);
        return;
    }
    if (m_InColumn && p.x == m_First.x) {
        ++m_Count;
        if (p.y < m_Low.y) {
            m_Low = p;
            m_LowFirst = false;  // the new lowest comes after the highest
        }
        if (p.y > m_High.y) {
            m_High = p;
            m_LowFirst = true;
        }
        m_Last = p;
        return;
    }
    FlushColumn();
    m_InColumn = true;
    m_Count = 1;
    m_First = m_Low = m_High = m_Last = p;
    m_LowFirst = true;
}

void PolylineReducer::FlushColumn() {
    if (!m_InColumn) return;
    Emit(m_First);
    if (m_Count > 1) {
        if (m_LowFirst) {
            Emit(m_Low);
            Emit(m_High);
        } else {
            Emit(m_High);
            Emit(m_Low);
        }
        Emit(m_Last);
    }
    m_InColumn = false;
    m_Count = 0;
}

const std::vector<PlotPoint>& PolylineReducer::Finish() {
    FlushColumn();
    return m_Out;
}

}  // namespace plot
