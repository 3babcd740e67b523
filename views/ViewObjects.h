#pragma once
// The view objects the main window builds for the open measurement field:
// the table view, the 2D colour map and the 3D view. Here only what the
// main window's shell relies on: each is created for one field on its sheet
// and deleted by the main window when it shows another field, when the
// field is closed or when its sheet is left in report display. Filling and
// drawing them is the table's and the plots' own work.
#include "views/MessfeldTable.h"

#include <string>

#include "views/ColorLegend.h"

class CFarbProfil;
class CMessfeld;
class QLabel;
class QWidget;

// What the three have in common: the sheet they draw on and their field
// (not owned: it belongs to its project file).
class CFieldView {
public:
    CFieldView(QWidget* sheet, CMessfeld* field) : Sheet(sheet), Field(field) {}
    virtual ~CFieldView() = default;
    CFieldView(const CFieldView&) = delete;
    CFieldView& operator=(const CFieldView&) = delete;

    QWidget* Sheet;
    CMessfeld* Field;
};

// The 2D colour map.
#include "views/Messfeld2DPlot.h"
// The 3D view.
#include "views/Messfeld3DPlot.h"
