#pragma once
// Qt's own texts (the buttons of message boxes, the file and folder
// choosers, the context menus of edits) in the language of the user
// interface. Qt ships its texts in English; other languages come from its
// translation catalogues (Debian package qt6-translations-l10n).
#include <string>

// Makes Qt's own texts speak the language of a two-letter code ("de"), or
// English for an empty code. The catalogue loaded before is removed first.
// False when the catalogue of that language is not installed: Qt's texts
// are then English. Without an application object nothing changes.
bool UseQtTranslations(const std::string& languageCode);

// The code of the catalogue in use; empty while Qt speaks English.
std::string QtTranslationsLanguage();
