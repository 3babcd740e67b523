#pragma once
// Small pieces shared by the readers of the terminal converter: texts of the
// current language, the settings they take over (editor, company, pool of
// colour profiles), the colour profile of a new layer and the processing of
// window messages between device commands.
#include "data/FarbProfil.h"
#include "data/Messfeld.h"

#include <string>

namespace terminal {

// The text without blanks at either end.
std::string TrimBlanks(const std::string& text);

// Text of a text id in the current language.
std::string Text(int id);
// Field 1 name, 2 unit, 3 description of a quantity; language 0 is the
// current language, else 1 English, 2 German, 3 the third column.
std::string QuantityText(int quantity, int field, int language = 0);
// A material's name in the current language.
std::string MaterialName(int material);
// The material index of a material name as the settings resolve it; -1 none.
int FindMaterial(const std::string& name);

// Settings the import takes over (empty without settings).
std::string DefaultUserName();
std::string DefaultCompanyName();
bool CommunicationVuz();
std::string TerminalBufferPath();
// The settings' colour-profile pool: its size and entry index (null outside).
int ProfilePoolSize();
const CFarbProfil* ProfilePoolEntry(int index);

// Editor and company from the settings, no room temperature or air humidity.
void InitDeviceField(CMessfeld& field);
// Gives every layer the quantity's name, unit and description (language 0 current).
void SetLayerQuantity(CLayer& layer, int quantity, int language = 0);

// Lets the window messages flow (timers of the import dialog, a cancel button).
void ProcessMessages();

} // namespace terminal
