#pragma once
// Colour profile: a step function from a measured value to a colour. Each
// entry holds the lower threshold of a value band and the band's colour; the
// first entry's threshold is the lowest finite real, so every value falls
// into a band. Fields and layers embed one each, the settings keep a pool.
//
// The profile's one-line text form (ToText / FromText) is what the settings
// store and the project files carry; copies go through it (Assign), so a copy
// holds the thresholds rounded to two decimals.
#include <cstdint>
#include <string>
#include <vector>

struct CFarbProfilEintrag {
    double Threshold = 0; // lower bound of the band (inclusive)
    int Colour = 0;       // Windows colour value: red in the low byte, then green, blue
};

class CFarbProfil {
public:
    static constexpr int White = 16777215;

    // One entry: the lowest threshold, colour white.
    CFarbProfil();

    // Index of the last entry whose threshold is at most value (0 .. Count-1).
    int FindLevel(double value) const;
    int GetColor(double value) const;
    // The entry at index, or the last entry for an index beyond it.
    CFarbProfilEintrag& GetEntry(unsigned index);
    void SetEntryColor(unsigned index, int colour);
    // New entry before the first entry with a strictly greater threshold.
    void InsertThreshold(double threshold, int colour);
    void DeleteEntry(int index);
    // Colours of entries a+1 .. b stepped from entry a's colour to entry b's
    // by threshold distance.
    void InterpolateColors(int a, int b);
    // Fits the profile to the range minimum .. maximum (see the .cpp).
    void AutoScale(double minimum, double maximum, int lowColour, int highColour);
    void RebuildThresholds();

    // "[name|]colour0 t1 c1 t2 c2 ... " with the user's decimal separator.
    std::string ToText() const;
    // Replaces the profile by the one the text describes. Throws
    // EConvertError for a token that is not a number (also an empty token
    // from a leading blank or two blanks in a row, or no token at all); the
    // profile is then left as it was.
    void FromText(const std::string& text);
    // A copy through the text form, plus the background colour.
    void Assign(const CFarbProfil& source);

    std::string Name;
    std::string PoolKey;
    std::vector<CFarbProfilEintrag> Entries;
    std::vector<double> Thresholds; // entry thresholds plus a +max sentinel
    int BackgroundColour = White;
    std::uint32_t Count = 1;
};
