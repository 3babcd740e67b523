/*
 * Takes a by-value snapshot of six settings, so a geometry already made keeps its numbers when the
 * settings change later.
 */
#include "recording/RecordingGeometry.h"

#include "app/Optionen.h"

RecordingGeometry RecordingGeometry::From(const COptionen& options)
{
    RecordingGeometry g;
    g.DimX = options.DimX;
    g.DimY = options.DimY;
    g.RasterX = options.RasterX;
    g.RasterY = options.RasterY;
    g.Overlap = options.Overlap;
    g.Visualisation = options.Visualisation;
    return g;
}
