#pragma once
// Pieces of the field display that need no window: the draw flags of the 2D
// map and the diagram points of a time-related vector.
#include <string>
#include <utility>
#include <vector>

class CMessfeld;

// The flags the rebuild hands to the 2D map's drawing, from the plot2D
// settings: 1 and 2 always; 4 when the raster is off (rasterview 0); 8 when
// the ruler is off (linealview 0); 64 when values are shown (valueview > 0).
int Plot2DDrawFlags(int valueView, int rasterView, int linealView);

// The diagram of a time-related vector: up to eight channels, one per data
// row, each with its name, unit and (x, value) points. Rows 0 and 1 hold the
// date and the time of day, or row 2 a point in time (quantity 10), in which
// case the data start at row 3; a last row of information texts (quantity
// 25) is no channel's data. A column gives no point for a row when the x
// cells or the value cell are empty or marked empty.
struct TimeVectorChannel {
    std::string Name;
    std::string Unit;
    std::vector<std::pair<double, double>> Points;
};
std::vector<TimeVectorChannel> TimeVectorDiagram(const CMessfeld& field);
