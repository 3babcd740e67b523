#pragma once
// Looking up a user-visible text by its text id. The settings object's text
// table installs itself here at start-up, so that code below it (the data
// model, the device layer) can ask for texts without knowing the settings.
// Without a table, or for an id without text, the answer is the id between
// two question marks ("?1234?").
#include <string>

class TextProvider {
public:
    virtual ~TextProvider() = default;
    // language: 0 the current one, 1 English, 2 German, 3 the loaded language file.
    virtual std::string GetText(int id, int language) const = 0;
    // The current language as the settings keep it (0 default, 1 English,
    // 2 German, 3 the loaded language file); German unless told otherwise.
    virtual int CurrentLanguage() const { return 2; }
};

// The provider stays owned by the caller; nullptr removes it.
void SetTextProvider(const TextProvider* provider);
// The provider installed now, or nullptr.
const TextProvider* InstalledTextProvider();
std::string GetText(int id, int language = 0);
// The installed provider's current language; -1 without a provider.
int CurrentTextLanguage();
