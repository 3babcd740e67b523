#pragma once
// The built-in materials: ids 0 to 13 (0 no material, 12 the moisture index
// as a pseudo-material, 13 an undefined material or several materials), each
// with a German and an English name and four constants: 0 dry density in
// kg/dm3, 1 equilibrium moisture in %, 2 saturation moisture in %, 3 a fourth
// value. -1 in all four marks a material without constants.
#include <string>

struct MaterialTableEntry {
    int MaterialId;
    const char* German;
    const char* English;
    double Constants[4];
};

inline constexpr int MaterialTableCount = 14;
// The materials in the order of their ids; an id equals its position.
extern const MaterialTableEntry MaterialTable[MaterialTableCount];

// The material's name in a language (codes as in modules/TableLanguage.h):
// "??" for an id the table lacks or an unknown language; an empty name gives
// the id between question marks (material 0 always answers "?0?").
std::string LookupMaterialText(int material, int language);

// Constant 0 to 3 of a material; -1.0 for a material id of 14 or more or a
// constant index of 4 or more (negative arguments count as large).
double MaterialConstant(unsigned int material, unsigned int constant);

// Always 14.
int MaterialCount();
