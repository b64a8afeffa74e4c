#pragma once

// SPlotXYPoint: the point of every XY series. The tag travels with copies of
// the point; no ordering, search, extreme or drawing reads it.

struct SPlotXYPoint {
    SPlotXYPoint() = default;
    SPlotXYPoint(double x, double y) : X(x), Y(y) {}

    double GetX() const { return X; }
    double GetXMin() const { return X; }
    double GetXMax() const { return X; }
    double GetY() const { return Y; }
    double GetYMin() const { return Y; }
    double GetYMax() const { return Y; }

    double X = 0;
    double Y = 0;
    int Tag = 0;
};
