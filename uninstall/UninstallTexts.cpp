/*
 * Holds the uninstaller's wording as one constant table with a German and an English text per id,
 * and answers lookups by id and language. A lookup walks the table to the first row with the id
 * and yields an empty string when there is none. The provider sits on top: it turns a language
 * number into one of the two columns and an empty result into a visible marker. The only state is
 * the provider's german_ flag; the table itself never changes.
 */
#include "uninstall/UninstallTexts.h"

namespace {

// Callers join some texts to a value, so blanks at the end count: 36 carries its own blank because
// the file count follows directly, while 45 to 47 have none because the form adds it.
struct TextRow {
    int id;
    // Umlauts are single bytes such as \xE4, not UTF-8. The literal is split after each escape
    // because a hex escape takes in every hex digit that follows, so a letter from a to f would
    // become part of it.
    const char* german;
    // Neither column may be null, since UninstallText builds a std::string from the pointer.
    const char* english;
};

// Ids 3 to 6 and 18 carry no text. 35 to 44 describe what a removal will
// do before it starts, and why an install location is refused; 45 to 47
// say what the count of deleted items is made of; 48 why nothing is removed
// while the program runs.
constexpr TextRow kRows[] = {
    {1, "Quendra Deinstallation", "Quendra Uninstall"},
    {2, "Es wurde keine Quendra Installation in der Windows-Registry gefunden.", "No Quendra installation was found in registry"},
    {7, "Installation im Startverzeichnis gefunden ...", "Installation found in start dirctory ...."},
    {8, "Keine Installation im Startverzeichnis gefunden ...", "No installation found in start dirctory ...."},
    {9, "Bitte w\xE4""hle eine der Quendra Installationen zum Deinstallieren aus!", "Select an Quendra installation found in registry for uninstall!"},
    {10, "Installationseigenschaften:", "installation properties:"},
    {11, "Protokoll:", "protocol:"},
    {12, "Sprachauswahl", "Language selection"},
    {13, "starte Deinstallation", "start uninstall"},
    {14, "Beenden", "close"},
    {15, "Sprache = deutsch", "language = english"},
    {16, "Protokoll speichern unter...", "Save protocoll in file ..."},
    {17, "Installation wurde gew\xE4""hlt in Windows Registrierung:", "Installation was selected in registry:"},
    {19, "Programmname: ", "programname: "},
    {20, "Version: ", "version: "},
    {21, "Installationspfad:", "install location: "},
    {22, "[keine Angabe]", "[ not set ]"},
    {23, "Exportverzeichnis: ", "export directory: "},
    {24, "Projekt-/ Arbeitsverzeichnis: ", "project / root directory: "},
    {25, "Wollen sie die Deinstallation folgenden Programms wirklich durchf\xFC""hren?", "Do you realy want to deinstall the following program?"},
    {26, "Starte Deinstallation ...", "Start deinstall ..."},
    {27, "[Installation ausw\xE4""hlen]", "[select installation]"},
    {28, "l\xF6""sche Datei ...", "erase file ..."},
    {29, "gel\xF6""schte Dateien:", "deleted files:"},
    {30, "nicht l\xF6""schbar / weiter nutzbare Daten:", "not eraseable / furthermore usable data:"},
    {31, "Deinstallation beendet! ", "Unistall finished!"},
    {32, "Verbliebene Dateien/Verzeichnisse sind im Protokoll aufgelistet!", "Remaining files listed in protocol!"},
    {33, "Windows-Registry Eintrag entfernt:", "removed registry entry:"},
    {34, "l\xF6""sche Registy Eintrag ...", "remove registry entry..."},
    {35, "zu l\xF6""schende Verzeichnisse:", "folders to be deleted:"},
    {36, "zu l\xF6""schende Dateien: ", "files to be deleted: "},
    {37, "zu entfernende Registry-Eintr\xE4""ge:", "registry entries to be removed:"},
    {38, "bleibt erhalten:", "kept:"},
    {39, "Der Installationspfad wird nicht gel\xF6""scht:", "The install location is not removed:"},
    {40, "kein vollst\xE4""ndiger Pfad", "not a full path"},
    {41, "die Wurzel, ein Systemverzeichnis oder ein Verzeichnis des Benutzers", "the root, a system folder or a folder of the user"},
    {42, "das Programm liegt nicht in diesem Verzeichnis", "the program is not in this folder"},
    {43, "Das Protokoll konnte nicht gespeichert werden:", "The protocol could not be saved:"},
    {44, "es hat sich nach der Frage ge\xE4""ndert, nichts wurde gel\xF6""scht", "it changed after the question, nothing was removed"},
    {45, "Dateien:", "files:"},
    {46, "Verzeichnisse:", "folders:"},
    {47, "Registry-Eintr\xE4""ge:", "registry entries:"},
    {48, "das Programm l\xE4""uft noch aus dieser Installation; bitte beenden Sie es und starten Sie die Deinstallation dann erneut, nichts wurde gel\xF6""scht", "the program of this installation is still running; please end it, then start the uninstall again, nothing was removed"},
};

} // namespace

std::string UninstallText(int id, bool german)
{
    for (const TextRow& row : kRows) {
        // The first match wins, so a second row with the same id would never be reached.
        if (row.id == id)
            return german ? row.german : row.english;
    }
    return {};
}

std::string UninstallTextProvider::GetText(int id, int language) const
{
    // 0 and 3 follow the flag, 2 is German and any other number is English. The form passes 2 or
    // 1, so its own texts do not depend on the flag.
    const bool german = language == 0 || language == 3 ? german_ : language == 2;
    std::string text = UninstallText(id, german);
    // Id 3 has no row and gives "?3?"; a row with an empty text would show the same way.
    if (text.empty())
        text = "?" + std::to_string(id) + "?";
    return text;
}
