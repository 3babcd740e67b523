#pragma once
// The uninstaller's own bilingual text table. Its texts are addressed by id
// from 1; an id without text (0, the unused ids, anything beyond the table)
// gives the empty text, which the window shows as the id between two
// question marks.
#include "modules/TextLookup.h"

#include <string>

inline constexpr int kUninstallTextCount = 47;

// german false: the English text.
std::string UninstallText(int id, bool german);

// The table as the text provider of the code below the uninstaller
// (modules/TextLookup.h), in the language the window shows: the system's
// reasons that the platform puts into a message (a vuz that could not be
// saved) speak that language too.
class UninstallTextProvider : public TextProvider {
public:
    void SetGerman(bool german) { german_ = german; }
    // language: 0 the current one, 1 English, 2 German; an id without text
    // gives the id between two question marks.
    std::string GetText(int id, int language) const override;
    int CurrentLanguage() const override { return german_ ? 2 : 1; }

private:
    bool german_ = true;
};
