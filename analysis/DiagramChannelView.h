#pragma once
// A channel panel of the diagram sheet as the value-vector filters read it:
// the channel's curve, the chart it lies in and its colour, whether its
// display mode shows it, and its measurand name.
#include <QColor>

#include <string>
#include <vector>

class CChart;

struct CDiagramChannelView {
    std::vector<double> X;
    std::vector<double> Y;
    CChart* Chart = nullptr;
    QColor Colour;
    bool Shown = false;
    std::string Name;
};
