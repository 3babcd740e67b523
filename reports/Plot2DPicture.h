#pragma once
// The 2D plot's picture export: a dialog asks which parts of the plot to
// draw (grid, rulers, colour scale, values) and at which size, then the plot
// is drawn afresh into a picture for the clipboard or the next numbered
// "Export2DPlot" file. For the open field the dialog also offers its
// properties text ("ExportSignature" files).
#include "reports/PlotExport.h"
#include "views/Messfeld2DPlot.h"

#include <string>

class CFarbProfil;
class CMessfeld;

struct Plot2DPictureInput {
    CMessfeld2DPlot* Plot = nullptr; // the main window's 2D plot, or null
    CMessfeld* CurrentField = nullptr;
    CMessfeld* ResultField = nullptr;
    Plot2DViewOptions Options;
    // The settings' current colour profile (the open field is drawn with it).
    CFarbProfil* Profile = nullptr;
    PlotChangeCallback Callback = nullptr;
};

// The drawing of the chosen picture: the field with the drawing flags at
// the size, the profile's lowest band white while it is drawn.
QImage DrawPlot2DPicture(CMessfeld& field, int flags, QSize size, CFarbProfil& profile,
    PlotChangeCallback callback);

// withSource: the plot's picture was handed over (else a field of the
// device-data file without a picture). target "" for the clipboard, else
// the export folder (on success the written file's full path). False
// without a plot (message 5551), on Cancel or when nothing could be written.
bool Plot2DPictureToTarget(const Plot2DPictureInput& input, bool withSource, std::string& target);
