#pragma once
// What the offline-analysis part asks of the main window beyond its mode
// (CModeHost): the sources under analysis, the open field with its tree
// node, the view sheets, the diagram and the window's lock during a run.
// The main window implements it; a test implements what it watches (every
// call does nothing unless overridden).
#include "analysis/DiagramChannelView.h"
#include "data/QelDatei.h"

#include <QPoint>

#include <string>

class CMessfeld;
class CQelArchiv;
class QWidget;

// The view sheets of the main window, as far as the analysis tells them
// apart.
enum class AnalysisViewSheet { Other, Plot2D, Plot3D, Table, Diagram };

class CAnalysisHost {
public:
    // A line of the status memo.
    virtual void Vuz(const std::string& line) {}
    // The archive under analysis and, without one, the project file of the
    // open field.
    virtual CQelArchiv* AnalysedArchive() const { return nullptr; }
    virtual CQelDatei* AnalysedProjectFile() const { return nullptr; }
    // Forgets the archive under analysis.
    virtual void ForgetArchive() {}
    // The shown field's tree node gets its pictures back (field, layers,
    // empty layers with their size) and is forgotten with the field.
    virtual void ReleaseFieldNode() {}
    // The field shown on the views.
    virtual void ShowAnalysedField(CMessfeld* field) {}
    // Lays the window out again (deferred view rebuild).
    virtual void Relayout() {}
    // The active view sheet, and making one active.
    virtual AnalysisViewSheet ActiveViewSheet() const { return AnalysisViewSheet::Other; }
    virtual void ShowViewSheet(AnalysisViewSheet sheet) {}
    // The views of the current field: the 2D map (view mode 3 for a project
    // field, 4 for a run's result, 5 for an archive record), a new 3D view,
    // a new table with its view options.
    virtual void ShowAnalysisMap(int viewMode) {}
    // The same, where the page does not show that map already.
    virtual void KeepOrShowAnalysisMap(int viewMode) { ShowAnalysisMap(viewMode); }
    virtual void BuildAnalysis3DView() {}
    virtual void BuildAnalysisTable(int options) {}
    // The report menu's "properties of the data" entry.
    virtual void ShowPropsOfData(bool on) {}
    // The diagram sheet: channel n's series cleared or given a point, the
    // channel panels laid out, the chart brought up to date.
    virtual void ClearChannel(int channel) {}
    virtual void AddChannelPoint(int channel, double x, double y) {}
    virtual void LayoutDiagramPage() {}
    virtual void AddDiagramValues() {}
    // Channel panel n of the diagram sheet; false when there is no such
    // panel.
    virtual bool ReadDiagramChannel(int channel, CDiagramChannelView& view) { return false; }
    // The height of the main window's control panel.
    virtual void SetControlPanelHeight(int height) {}
    // A control of the page becomes the report-element menu's source and
    // the menu pops up at a screen position.
    virtual void OfferAnalysisSource(QWidget* source, QPoint at) {}
    // Whether the analysed field has a node in the project tree.
    virtual bool HasFieldNode() const { return false; }
    // The field a run's result is shown in (view mode 4), null for none; a
    // view of the former one goes first.
    virtual void SetResultField(CMessfeld* field) {}
    // Writes a project file (a record file of the archive, or the project
    // of the analysed field); false, with the message told, when it was not
    // written.
    virtual bool SaveProjectFile(CQelDatei& file) { return file.Save(""); }
    // A layer was saved into the analysed field: the field's tree node (when
    // it has one) shows the layers the field holds now.
    virtual void LayerSaved(CMessfeld& field) {}
    // While a run goes (true) the rest of the window takes no input that
    // could load, unload or switch the data under it: menus, mode buttons,
    // the file trees and the sheet tabs.
    virtual void LockWindow(bool locked) {}
    // The run has ended and the page is no longer locked: a close of the
    // analysed field that had to wait for it is carried out now.
    virtual void AnalysisRunEnded() {}

protected:
    ~CAnalysisHost() = default;
};
