#pragma once
// What the data model needs from the layers above it: the settings (current
// language, material lookup) and the user (a message, a Yes/No question).
// The settings object installs an implementation at start-up; without one the
// defaults below apply (German catalogue texts, no dialogs: messages go
// nowhere and questions are answered Yes).
#include <string>

class DataServices {
public:
    virtual ~DataServices() = default;

    // Index of the current language: 0 default, 1 English, 2 German, 3 file.
    virtual int Language() const { return 2; }
    // Text of the measured-quantity catalogue in the current language
    // (field 1 name, 2 unit, 3 description).
    virtual std::string QuantityText(int quantity, int field) const;
    // Index of a material by its name as the settings resolve it; 12 is the
    // moisture-index pseudo-material; -1 when none matches.
    virtual int FindMaterial(const std::string& name) const;

    // A plain message box.
    virtual void ShowMessage(const std::string& text) const;
    // A message box with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) const;
};

// The installed services stay owned by the caller; nullptr restores the defaults.
void SetDataServices(const DataServices* services);
const DataServices& DataEnv();
