#pragma once
// The shape of a recording as the settings give it: dim_x columns of dim_y
// values, their raster in mm, the columns two neighbouring ring windows
// share, and the visualisation, which also says into how many layers the
// dim_y values of a column fall. The archive files, the ring, the live image
// and the acquisition all read it from here, filled once from the settings.

class COptionen;

struct RecordingGeometry {
    int DimX = 10;
    int DimY = 2;
    int RasterX = 100;
    int RasterY = 100;
    int Overlap = 0;
    // The live view (recording/LiveViewKinds.h): one, two or three layers.
    int Visualisation = 0;

    static RecordingGeometry From(const COptionen& options);
};
