// Switching the language of the user interface and reading language files.
#include "app/Texts.h"

#include "modules/FolderHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Translations.h"

namespace {

constexpr int TextChooseLanguageFile = 1208;
constexpr int TextLanguageFileMissing = 1209;
constexpr int TextLanguageFileUnreadable = 1204;

} // namespace

// Cancelling changes neither the path nor the lines. An unreadable file already has its path
// stored, but the lines read earlier stay, because loading goes into a local list first.
LanguageFileChoice CTexts::ChooseLanguageFile()
{
    const std::string programFolder = Host ? Host->ProgramFolder() : std::string();
    FileDialogRequest request;
    request.Title = GetText(TextChooseLanguageFile);
    request.Filter = "*.language|*.language";
    request.InitialDir = programFolder;
    request.FileName = !LanguageFilePath.empty() ? LanguageFilePath
                                                 : AddTrailingBackslash(programFolder) + "*.language";
    FileChoice choice;
    if (!OpenFileDialog(request, choice))
        return LanguageFileChoice::Cancelled;
    LanguageFilePath = choice.FileName;
    TStringList lines;
    if (!lines.LoadFromFile(LanguageFilePath)) {
        ShowMessage(GetText(TextLanguageFileUnreadable) + "\r\n" + LanguageFilePath);
        return LanguageFileChoice::Unreadable;
    }
    LanguageFileLines = lines;
    return LanguageFileChoice::Chosen;
}

// The last entry of LanguageList is the one whose texts come from a file, so only that entry may
// need loading, and only while no lines are held. A false result leaves Language as it was;
// cancelling the file choice counts as success, with German selected.
bool CTexts::SetLanguage(int language)
{
    if (language == LanguageList.Count() - 1 && LanguageFileLines.Count() == 0) {
        if (!LanguageFilePath.empty() && FileExists(LanguageFilePath)) {
            TStringList lines;
            if (!lines.LoadFromFile(LanguageFilePath)) {
                ShowMessage(GetText(TextLanguageFileUnreadable) + "\r\n" + LanguageFilePath);
                return false;
            }
            LanguageFileLines = lines;
        } else {
            // The message must not be looked up in the language file that is
            // missing: while it shows, a current language 3 counts as German.
            const int remembered = Language;
            if (Language == LanguageFile)
                Language = German;
            ShowMessage(GetText(TextLanguageFileMissing));
            const LanguageFileChoice choice = ChooseLanguageFile();
            // Put back before the outcome is looked at, so that the early return for an unreadable
            // file does not leave the temporary German behind.
            Language = remembered;
            if (choice == LanguageFileChoice::Unreadable)
                return false;
            if (choice == LanguageFileChoice::Cancelled) {
                // With the path emptied, the next request for the file language asks again, and
                // the dialog then starts with the *.language pattern in the program folder.
                LanguageFilePath.clear();
                language = German;
            }
        }
    }
    // Must come before ApplyToolkitLanguage, which takes the language from this member.
    Language = language;
    ApplyToolkitLanguage();
    if (Host)
        Host->SaveSettings();
    return true;
}

void CTexts::ApplyToolkitLanguage() const
{
    UseQtTranslations(Language == English || Language == LanguageFile ? "" : "de");
}
