#pragma once
// The measured-quantity catalogue: every quantity the program knows, with
// five texts each (name, unit, description, raw width, applicability code),
// German and English. Devices name the quantity of each channel and record
// field by its quantity id (0 to 85); readers of device records learn the
// byte width of a raw value from field 4.
//
// The catalogue is a fixed table in key order: position 0 holds key 0 with
// empty texts, then five entries per quantity with the keys
// quantity id * 10 + 1 to quantity id * 10 + 5. Texts are Windows-1252.
#include <string>

struct QuantityCatalogueEntry {
    int Key;
    const char* German;
    const char* English;
};

// Number of entries, key 0 included.
inline constexpr int QuantityCatalogueCount = 431;
// The entries in ascending key order.
extern const QuantityCatalogueEntry QuantityCatalogue[QuantityCatalogueCount];

// One field of a quantity (1 name, 2 unit, 3 description, 4 raw width,
// 5 applicability code): the key is quantity * 10 + field, and only the key
// counts (quantity 1 with field 11 is field 1 of quantity 2). A negative key,
// a key the catalogue lacks (key 0 included) or an unknown language gives
// "??" (language codes as in modules/TableLanguage.h); an empty text gives the key between question marks ("?725?").
std::string LookupQuantityText(int quantity, int field, int language);

// Field 4 of a quantity read as a byte count; -1 when the text is no whole
// number ("double", "|", empty) or the quantity is unknown.
int QuantityRawWidth(int quantity);
