/*
 * Puts the settings object and the text and data services behind free functions, so that callers
 * need not test for missing settings. Nothing is kept here between calls: the settings getters
 * look at Optionen each time and fall back to an empty, false or zero result when it is null.
 * InitDeviceField and SetLayerQuantity fill fields and layers through these getters.
 */
#include "device/TerminalImportSupport.h"

#include "app/Optionen.h"
#include "data/DataServices.h"
#include "modules/MaterialTable.h"
#include "platform/Application.h"
#include "modules/QuantityCatalogue.h"
#include "modules/TextLookup.h"

#include <QCoreApplication>

namespace terminal {

std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    // Text of blanks alone must leave here, as first would be no valid start for substr.
    if (first == std::string::npos)
        return {};
    // For "  ab " first is 2 and the last non-blank 3, so 2 characters are kept.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Text(int id)
{
    return GetText(id);
}

std::string QuantityText(int quantity, int field, int language)
{
    if (language == 0)
        return DataEnv().QuantityText(quantity, field);
    return LookupQuantityText(quantity, field, language);
}

std::string MaterialName(int material)
{
    // Without settings the name still comes from the text lookup, in the data environment's
    // language.
    if (Optionen)
        return Optionen->GetMaterialName(material);
    return LookupMaterialText(material, DataEnv().Language());
}

int FindMaterial(const std::string& name)
{
    return DataEnv().FindMaterial(name);
}

std::string DefaultUserName()
{
    return Optionen ? Optionen->DefaultUserName : std::string();
}

std::string DefaultCompanyName()
{
    return Optionen ? Optionen->DefaultCompanyName : std::string();
}

bool CommunicationVuz()
{
    return Optionen && Optionen->ComMonitor;
}

std::string TerminalBufferPath()
{
    return Optionen ? Optionen->TerminalBuffer : std::string();
}

int ProfilePoolSize()
{
    return Optionen ? static_cast<int>(Optionen->ColorProfiles.size()) : 0;
}

const CFarbProfil* ProfilePoolEntry(int index)
{
    // With three profiles, indices 0 to 2 pass and 3 gives null.
    if (!Optionen || index < 0 || index >= ProfilePoolSize())
        return nullptr;
    // The pool keeps ownership; callers must not delete the profile.
    return Optionen->ColorProfiles[static_cast<size_t>(index)].get();
}

void InitDeviceField(CMessfeld& field)
{
    field.Editor = DefaultUserName();
    field.Company = DefaultCompanyName();
    field.RoomTemperature = MF_NO_VALUE;
    field.AirHumidity = MF_NO_VALUE;
}

void SetLayerQuantity(CLayer& layer, int quantity, int language)
{
    layer.Quantity = quantity;
    layer.QuantityName = QuantityText(quantity, 1, language);
    layer.QuantityUnit = QuantityText(quantity, 2, language);
    layer.QuantityDescription = QuantityText(quantity, 3, language);
}

void ProcessMessages()
{
    // Handlers run inside this call, so a loop must test its cancel flag again afterwards.
    ProcessPendingMessages();
}

} // namespace terminal
