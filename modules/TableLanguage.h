#pragma once
// Choosing the column of a bilingual reference table by a language code as
// the settings keep it: 0 and 2 German, 1 English, 3 an external language
// file. The reference tables carry no texts of their own for a language
// file, so language 3 answers with the German text, as the text lookup does
// for a line the file lacks.

// The text for the language, or nullptr for any other code.
inline const char* SelectLanguageText(const char* german, const char* english, int language)
{
    switch (language) {
    case 0:
    case 2:
    case 3:
        return german;
    case 1:
        return english;
    default:
        return nullptr;
    }
}
