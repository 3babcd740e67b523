/*
 * Holds the fixed list of materials and answers queries for names and constants.
 * LookupMaterialText searches the rows for the id, while MaterialConstant uses the id directly as
 * the array index, so a row out of id order would still get its right name but wrong constants.
 */
#include "modules/MaterialTable.h"

#include "modules/TableLanguage.h"

const MaterialTableEntry MaterialTable[MaterialTableCount] = {
    {0, "", "", {-1.0, -1.0, -1.0, -1.0}},
    {1, "Weichholz", "soft wood", {0.53, 12.0, 60.0, 60.0}},
    {2, "Anhydritestrich", "anhy. floor", {2.12, 0.5, 8.7, 8.0}},
    {3, "Zementestrich", "cement floor", {2.37, 2.5, 6.4, 6.6}},
    {4, "Kalksandstein", "calc. sandstone", {1.91, 2.7, 14.9, 13.0}},
    {5, "Sandstein", "sandstone", {1.92, 0.8, 6.4, 6.0}},
    {6, "Mauerziegel", "bricks", {1.78, 1.3, 14.9, 13.0}},
    {7, "Altziegel", "bricks old", {1.25, 2.0, 25.0, 20.0}},
    {8, "Porenbeton", "porous concrete", {0.4, 4.8, 75.4, 43.0}},
    {9, "Mauerklinker", "clinker", {2.16, 0.8, 14.9, 13.0}},
    {10, "Beton C20/25", "concret C20/25", {2.23, 2.4, 8.7, 8.0}},
    {11, "Beton C30/37", "concret C30/37", {2.27, 1.8, 7.5, 7.0}},
    {12, "Feuchteindex", "Moist.-Index", {-1.0, -1.0, -1.0, -1.0}},
    {13, "[unbestimmt/ mehrere Stoffe]", "[undefined/several materials]", {-1.0, -1.0, -1.0, -1.0}},
};

std::string LookupMaterialText(int material, int language)
{
    if (material < 0)
        return "??";
    for (const MaterialTableEntry& entry : MaterialTable) {
        if (entry.MaterialId != material)
            continue;
        const char* text = SelectLanguageText(entry.German, entry.English, language);
        // Must precede the test for an empty name, which dereferences the pointer.
        if (!text)
            return "??";
        if (*text == '\0')
            return "?" + std::to_string(material) + "?";
        return text;
    }
    return "??";
}

double MaterialConstant(unsigned int material, unsigned int constant)
{
    // The arguments are unsigned, so -1 arrives as a huge number and the upper bounds alone catch
    // it.
    if (material >= static_cast<unsigned int>(MaterialTableCount) || constant >= 4)
        return -1.0;
    // Material 8 with constant 0 gives 0.4. Material 12 gives -1.0 from its row, which a caller
    // cannot tell from a refused index.
    return MaterialTable[material].Constants[constant];
}

int MaterialCount()
{
    return MaterialTableCount;
}
