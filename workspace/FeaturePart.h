#pragma once
// What the main window tells each feature part (the field views, recording,
// offline analysis, reports, device setup). The main window places the
// parts' pages in its page controls; the controls inside those pages are the
// part's own. Each call does nothing unless the part has something to do.
class CMessfeld;

class CFeaturePart {
public:
    virtual ~CFeaturePart() = default;

    // Once, when the main window has built its controls and menus.
    virtual void Prepare() {}
    // Once, after the main window's first paint: the settings are read, the
    // language is set and the other windows exist.
    virtual void Start() {}
    // The main window left mode and entered another (0 start, 1 record,
    // 2 analyse, 3 report, 4 device setup).
    virtual void ModeLeft(int mode) {}
    virtual void ModeEntered(int mode) {}
    // The open field is shown on the views, or the views closed it.
    virtual void FieldShown(const CMessfeld& field) {}
    virtual void FieldClosed() {}
    // The main window changed its size (before its views are rebuilt).
    virtual void Resized() {}
    // Every window was relabelled in a new language.
    virtual void LanguageChanged() {}
};
