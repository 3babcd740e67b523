#pragma once
// What the feature parts ask of the main window about its mode and its page
// controls. The main window implements it; a part's test implements what it
// watches (every call does nothing unless overridden).
#include "workspace/FeaturePart.h"

class CModeHost {
public:
    // The main window's mode (0 start, 1 record, 2 analyse, 3 report,
    // 4 device setup), and entering one.
    virtual int WindowMode() const { return 0; }
    virtual void EnterMode(int mode) {}
    // Makes a part's sheet the active one of its page control; nothing else
    // follows.
    virtual void ShowSheet(FeatureSheet sheet) {}
    // Makes a part's sheet active as the user's tab click would: the sheets
    // and mode buttons that depend on it follow. A control sheet whose tab
    // is hidden stays as it is.
    virtual void ChooseSheet(FeatureSheet sheet) {}
    // Enables or disables the file-choice pages.
    virtual void EnableFileChoice(bool enabled) {}

protected:
    ~CModeHost() = default;
};
