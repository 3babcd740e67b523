#pragma once
// What the main window tells each feature part (the field views, recording,
// offline analysis, reports, device setup). The main window places the
// parts' pages in its page controls; the controls inside those pages are the
// part's own. Each call does nothing unless the part has something to do.
class CMessfeld;
class QObject;
class QWidget;

// The sheets the parts hand to the main window's page controls, by what
// they show: the control sheets, the view sheets and the chooser sheets.
enum class FeatureSheet {
    Monitor,
    OfflineAnalyse,
    Report,
    DeviceSetupControl,
    Table,
    Plot2D,
    Plot3D,
    Diagram,
    PrintView,
    DeviceSetupVisualisation,
    ReportChoose,
    DeviceSetupChoose,
    Count
};

// Takes the parts' sheets into the main window's page controls.
class CSheetHost {
public:
    virtual void PlaceSheet(FeatureSheet which, QWidget* sheet) = 0;

protected:
    ~CSheetHost() = default;
};

class CFeaturePart {
public:
    virtual ~CFeaturePart() = default;

    // Hands each of the part's sheets to the main window, which puts them in
    // its page controls.
    virtual void PlaceSheets(CSheetHost& host) {}
    // Whether control is the part's button that closes the view on sheet
    // (the main window's close command tells the views apart by it).
    virtual bool ClosesView(const QObject* control, FeatureSheet sheet) const { return false; }

    // Once, when the main window has built its controls and menus.
    virtual void Prepare() {}
    // Once, after the main window's first paint: the settings are read, the
    // language is set and the other windows exist.
    virtual void Start() {}
    // The main window entered a mode (0 start, 1 record, 2 analyse,
    // 3 report, 4 device setup).
    virtual void ModeEntered(int mode) {}
    // The views closed the open field.
    virtual void FieldClosed() {}
    // The main window changed its size (before its views are rebuilt).
    virtual void Resized() {}
    // Every window was relabelled in a new language.
    virtual void LanguageChanged() {}
};
