#pragma once

// The chart as the desktop's accessibility interface reads it: a chart
// control with a name, a description of its traces and, as its text, the
// cursor's read-out.

#include <QString>

class CPlotCtrl;

// Makes every chart read through its own interface (once per process).
void InstallPlotCtrlAccessibility();

// Tells the accessibility interface that the chart's text changed; a screen
// reader speaks the new text while the chart has the focus.
void AnnouncePlotCtrlText(CPlotCtrl* chart, const QString& before, const QString& now);
