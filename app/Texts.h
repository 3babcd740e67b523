#pragma once
// Text lookup by text id and the language of the user interface.
//
// CTexts answers every text of the main program from the text table
// (app/TextTable.h) in the current language: German, English, or the lines
// of an external language file, which address the table by position. It also
// names materials and measured quantities, finds a material by its name and
// gives the unit text of the configured length unit. The settings object
// holds one CTexts, sets Language from the store, points the lookups at the
// settings they read (device-setup patches, material records, length unit)
// and saves through a LanguageHost when the language changes.
//
// Language numbers: 0 "[default]" (German texts), 1 English, 2 German,
// 3 the language file. A lookup's language argument 0 means "the current one".
#include "modules/TextLookup.h"
#include "platform/LongMap.h"
#include "platform/StringList.h"

#include <string>

class CCalDataVector;

// What the language operations need of the settings object.
class LanguageHost {
public:
    virtual ~LanguageHost() = default;
    // The program folder, where the choice of a language file starts.
    virtual std::string ProgramFolder() const = 0;
    // The ordinary save of all settings; it stores the language number and
    // the path of the language file with every other key.
    virtual void SaveSettings() = 0;
};

enum class LanguageFileChoice {
    Chosen,    // the file was read; LanguageFilePath and LanguageFileLines hold it
    Cancelled, // the dialog was cancelled; nothing changed
    Unreadable // LanguageFilePath names the chosen file, which could not be read;
               // the lines loaded before stay; the user was told
};

class CTexts : public TextProvider {
public:
    static constexpr int DefaultLanguage = 0;
    static constexpr int English = 1;
    static constexpr int German = 2;
    static constexpr int LanguageFile = 3;

    // Builds the language list and fills the three id maps.
    CTexts();
    ~CTexts() override;
    CTexts(const CTexts&) = delete;
    CTexts& operator=(const CTexts&) = delete;

    // Makes this object the text provider of the code below the settings
    // (modules/TextLookup.h); it stays installed until it is destroyed.
    void Install();
    // The table installed with Install, or nullptr.
    static const CTexts* Installed();

    // --- lookups
    // The text of an id. An id without text gives the id between question
    // marks ("?602?"). Ids from 10000 on are first looked up in the
    // device-setup patches, whose text wins in every language.
    std::string GetText(int id, int language = 0) const override;
    int CurrentLanguage() const override { return Language; }
    // The text of the first table position holding id. Only id 826 stands
    // twice: GetText answers with its second text (the name message), this
    // with its first (the number message).
    std::string GetFirstText(int id, int language = 0) const;
    // The name of a material of the material table; "?id?" when it has none.
    std::string GetMaterialName(int material, int language = 0) const;
    // Field 1 to 5 of a measured quantity (name, unit, description, raw
    // width, applicability code); "??" for a negative key, "?key?" for a key
    // without text.
    std::string GetQuantityText(int quantity, int field, int language = 0) const;
    // The position of the material named name (blanks and control characters
    // at either end ignored, case counts) among the material records, or -1.
    // German and English names of the built-in materials are searched; a
    // user's material record of that name wins.
    int FindMaterial(const std::string& name) const;
    // "[mm]", "[cm]", "[m]" or "[Zoll]"/"[inch]" by the configured length
    // unit; "[??]" for any other unit size.
    std::string GetLengthUnitText() const;

    // --- language (see Languages.cpp)
    // Lets the user choose a language file and reads it. The settings are
    // not written here.
    LanguageFileChoice ChooseLanguageFile();
    // Makes language the current language and writes the settings. Choosing
    // the language file while none is loaded reads LanguageFilePath, or when
    // that file is gone shows text 1209 and asks for a file; cancelling
    // leaves German (2). Relabels nothing. False when a language file could
    // not be read: the user was told, Language is unchanged and nothing was
    // written.
    bool SetLanguage(int language);
    // Makes Qt's own texts (standard buttons, file choosers, context menus
    // of edits) follow Language: German for 0 and 2, Qt's English for 1 and
    // for a language file, whose language Qt cannot know. SetLanguage calls
    // it; the settings call it once the stored language is read.
    void ApplyToolkitLanguage() const;

    // --- language state
    // "[default]", "english", "deutsch", "[other...]": the position of an
    // entry is its language number. The main window attaches its language
    // menu items as the entries' objects.
    TStringList LanguageList;
    int Language = German;
    std::string LanguageFilePath;
    // The lines of the loaded language file; empty while none is loaded.
    TStringList LanguageFileLines;

    // --- id maps: text id to table position, material id to material
    // table position, quantity key to catalogue position. Ids that a map
    // lacks fall to position 0.
    CLongMap TextIndexMap;
    CLongMap MaterialIndexMap;
    CLongMap QuantityIndexMap;

    // --- settings the lookups read; they belong to the settings object.
    // nullptr: none (no patches, only built-in materials, unknown length unit).
    // Lines "id=text" that replace catalogue records in every language.
    const TStringList* DeviceSetupPatches = nullptr;
    const CCalDataVector* MaterialRecords = nullptr;
    // Size of the length unit in 0.1 mm: 10 mm, 100 cm, 254 inch, 10000 m.
    const int* DimFactor100mym = nullptr;
    LanguageHost* Host = nullptr;

private:
    void FillMaps();
    // The text a language file gives for a table position (a line exists).
    std::string FileText(int position) const;
    int EffectiveLanguage(int language) const;
    // The text at a table position in the language; the id between question
    // marks when it is empty.
    std::string PositionText(int position, int id, int language) const;

    bool installed_ = false;
};
