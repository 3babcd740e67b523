#pragma once
// The pure rules of painting a report element, apart from the painting:
// the margin, the 2D plot's draw flags, a kept picture's place and the
// rows of a properties block.
#include "reports/ReportElement.h"

#include <functional>

class CMessfeld2DPlot;
class QPainter;

// Rect reduced by the page margin (index 0 to 3: 0, 5, 10 and 15 per cent).
TRect MarginRect(const TRect& rect, int marginIndex);
// The flags CMessfeld2DPlot::Draw gets for a 2D element's display options.
int Plot2DDrawFlags(int parameter1);
// Where a picture of width x height goes in target: the whole target, or
// with the aspect ratio kept (keepAspect) centred in it; outside is the
// element's rectangle, whose shape chooses the direction. False for a
// picture without height.
bool PictureTarget(const TRect& outside, const TRect& target, int width, int height, bool keepAspect, TRect& placed);
// Rows of a properties block of count items in columns columns.
int PropertyRows(int count, int columns);
// Draws the picture of a map a band of rows at a time: draw paints the
// whole picture of plot on canvas, which is clipped to each band of the
// picture's height in turn; between the bands the window answers
// (platform/MessagePulse.h). The map's cells are painted only where the clip
// reaches, and its values are placed as for the whole picture once, band by
// band, so a big map with its values costs no more in bands than whole.
void DrawInBands(QPainter& canvas, int width, int height, CMessfeld2DPlot& plot, const std::function<void()>& draw);
