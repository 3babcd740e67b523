#pragma once
// The parameter rows of the analysis methods as data: where each value
// editor sits in the method-parameter box, its caption, its choices, its
// first value and which of its events reach the parameter edits. The page
// creates one value editor per row, in order; the run reads them by index.
//
// Kinds of data: 0 and 2 a 2D field, 1 3D single points, 3 a value vector
// over time. Method numbers are the items of the kind's method list.
#include <string>
#include <vector>

class CMessfeld;
class TStringList;

struct MethodRow {
    int Left = 10;
    int Top = 20;
    int Width = 150;
    // 0: no caption (the label is hidden).
    int CaptionId = 0;
    // The choices: the list of a text id, or, with ListId 0, List itself
    // ('#'-separated).
    int ListId = 0;
    std::string List;
    // "index<n>" chooses item n ("index-1" none); anything else is the text.
    std::string Value;
    // OnChange always reaches the parameter edits; OnExit only when set.
    bool OnExit = false;
    bool Visible = true;
    bool ComboEnabled = true;
};

// A row at (left, top, width) with its caption, its choices (a text id, or
// the list itself with listId 0) and its first value.
MethodRow MethodRowAt(int left, int top, int width, int captionId, int listId, std::string list, std::string value,
                      bool onExit);

// Whether the rows of the method chosen now stay as they are, and the
// method index to remember. Choosing the same method of the same kind
// again keeps them, and so does the info screen (item 0): choosing it and
// then the former method again finds that method's rows and values intact.
struct MethodKeep {
    bool Keep = false;
    int LastMethod = -1;
};
MethodKeep KeepMethodRows(int method, int kind, int lastMethod, int lastKind);

// Degree of moisture. The saturation layout applies to absolute moisture
// layers (quantities 2, 3, 4, 48, 49, 50, 54, 55, 56) and to quantity 0 in
// a field of format version 300; every other field, also one without a
// current layer, gets the linear layout, prefilled with the current layer's
// minimum and maximum ("??" when it holds no value). The save row exists
// only for a project field (no archive) of version above 319 and kind 2;
// the saturation layout offers resultName (the name of the degree of
// moisture's quantity) there.
bool UsesSaturationLayout(const CMessfeld* field);
std::vector<MethodRow> MoistureRows(CMessfeld* field, bool archive, int kind, const std::string& resultName);

// The saved filters' names for the filter choice: each filter text's first
// word, a whole number standing for the text of that id; joined by '#'.
std::string FilterChoiceList(const TStringList& filterTexts);
// Whether a saved filter may take this name: not empty, no blank (the
// filter text is blank-separated), no '|' (it separates the fields of the
// step texts that name their filter) nor '#' (it separates the choice
// list), and no whole number (which reads back as a text id).
bool FilterNameValid(const std::string& name);
// Spatial filters; the save row offers "do not save" and the filter chosen
// in row 0 (chosenFilter, "" while none is).
std::vector<MethodRow> SpatialFilterRows(const TStringList& filterTexts, const CMessfeld* field, int kind,
                                         const std::string& chosenFilter);
std::vector<MethodRow> PatchSkipRows();
// The analysing sequence with stepCount steps.
std::vector<MethodRow> SequenceRows(int stepCount, const CMessfeld* field, int kind);
std::vector<MethodRow> ObjectCounterRows();

// Value vectors: the rows of the field that hold measured values (from row
// 3 when row 2 is a point in time, quantity 10, else from row 2; rows of
// information texts, quantity 25, left out).
std::vector<int> ValueVectorRows(const CMessfeld& field);
// Row 0: the value row to start with.
MethodRow ValueVectorChoiceRow(const CMessfeld& field);
// The rows after row 0 of method 1 (floating average), 2 (floating median)
// or 3 (PBA filter); none for the others.
std::vector<MethodRow> ValueVectorMethodRows(int method);
