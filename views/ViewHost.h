#pragma once
// What the views' sheets ask of the main window, which owns the views of the
// open field (the 2D map, the table, the 3D view) and the report-element
// menu. The views part (and the recording part for its diagram sheet, the
// report part for its close button) wires its own buttons and calls these.
// Every call does nothing unless overridden.
class CMessfeld3DPlot;
class QObject;
class QWidget;

class CViewHost {
public:
    // A view's close button was pressed: that view of the open field closes.
    virtual void CloseFieldView(QObject* closeButton) {}
    // The 2D sheet's full-view box changed: the map is drawn again as it was
    // last asked for.
    virtual void FullViewChanged() {}
    // The 2D sheet's box took another size: the map is to be drawn again at
    // it.
    virtual void Plot2DSheetResized() {}
    // The colour legend or the colour button was clicked.
    virtual void ColorProfileClicked() {}
    // The export buttons of the 2D and the table sheet.
    virtual void Export2DPlot(QObject* button) {}
    virtual void ExportTable() {}
    // The open 3D view, or null.
    virtual CMessfeld3DPlot* Open3DView() const { return nullptr; }
    // A right click on a view offers source to the report-element menu
    // (for a field of the project tree only).
    virtual void OfferViewForReport(QWidget* source) {}

protected:
    ~CViewHost() = default;
};
