#pragma once
// The one operation behind every entry of the copy-to menu: turns what a
// view handed over (CReportSource) into a report element, clipboard content
// or a numbered export file.
//   element set:      the element is filled; target "" for the current
//                     page, "[]" for the element pool (charts only);
//   element null:     target "" the clipboard, a folder an export file;
//                     target then holds the file's full path.
// False when nothing was done; the caller deletes its element then. No
// exception leaves it: a failure ends in a message.
#include "reports/DiagramExport.h"
#include "reports/PlotExport.h"

#include <functional>
#include <string>

class CMessfeld;
class CReportElement;
class CReportSource;
class QImage;
class QWidget;

// The target that sends a chart's element to the element pool.
inline constexpr const char* ExportPoolTarget = "[]";

struct ExportContext {
    CMessfeld* CurrentField = nullptr;
    CMessfeld* ResultField = nullptr;
    // The main window's 2D plot and the field it shows.
    bool HasPlot2D = false;
    const CMessfeld* PlotShows = nullptr;
    std::string ProjectFile; // "" without a project file
    Plot2DViewOptions ViewOptions;
    DiagramListSeries Listed;
    // The 3D plot panel's picture (one read-back of its framebuffer).
    std::function<QImage(QWidget* panel)> PanelPicture;
    // The 2D picture or properties export with its dialog (target as above).
    std::function<bool(bool withSource, std::string& target)> Plot2DExport;
};

bool ExportToReportElement(CReportSource& source, CReportElement* element, std::string& target,
    const ExportContext& context);
