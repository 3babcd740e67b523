#pragma once
// The 2D plot branch of the export: the element's display options, the
// drawing flags and size chosen in the picture dialog, and the
// field-properties text.
#include <QSize>

#include <string>

class CMessfeld;
class CReportElement;
class TStringList;

// The plot2D settings read for an element and the picture dialog.
struct Plot2DViewOptions {
    bool Rulers = false;     // linealview
    bool Grid = false;       // rasterview
    bool Values = false;     // valueview
    bool ColourScale = false; // colorprofileview
};

// Parameter1 of a 2D element: 4 always, 2 rulers, 8 grid, 16 values, 32 colour scale.
int Plot2DElementOptions(const Plot2DViewOptions& options);

// The dialog's check boxes as bits (box 1 = 1 .. box 8 = 128).
// Drawing flags: 3, + 4 box 1 (grid) off, + 8 box 2 (rulers) off,
// + 16 box 3 (colour scale) on, + 64 box 4 (values) on.
int Plot2DExportFlags(int boxes);
// Picture size: box 6 VGA, box 7 XGA, box 8 SXGA, else the original.
QSize Plot2DPictureSize(int boxes, QSize original);
// The boxes checked at the start: the options, and box 5 (the original size).
int Plot2DInitialBoxes(const Plot2DViewOptions& options);

// A material's stored values (0 or less: none).
struct MaterialValues {
    double DryDensity = 0;
    double EquilibriumMoisture = 0;
    double SaturationMoisture = 0;
};

// The memo on one line: every part a "[NL]" marker ends, and the part after
// the last marker, follows a blank (" a b"); a memo without a marker stays
// as it is.
std::string JoinFieldMemo(const std::string& memo);

// The field-properties lines ("label:" TAB value). materialIndex is the
// material table's index of the field's material (-1 not found); lines 4 to
// 6 need format version 320 or higher and a material other than 12.
void FieldPropertiesLines(const CMessfeld& field, int materialIndex, const MaterialValues& material,
    TStringList& lines);

// The file name part of a caption: the project file's name without folder
// and extension, "" without a project file.
std::string CaptionFilePart(const std::string& projectFile);

// Fills a 2D element (kind 1) with a private copy of the field the plot
// shows (the current or the result field), kept to its current layer as
// layer 0, in a project file object of its own that is never written.
// Caption and attribute list come from the current field. The copy is read
// in the format version it was written in, the copied field's own. False,
// with the element untouched, when the copy finds no name in its project;
// a copy that cannot be made (no memory left) throws, the element untouched.
bool Plot2DToElement(CMessfeld& shown, const CMessfeld& current, const std::string& projectFile,
    const Plot2DViewOptions& options, CReportElement& element);
