/*
 * Connects the program with the desktop: it checks and registers the project file type and places
 * a link to the program. Both operations derive names and paths from the settings through the same
 * small helpers, and both change things only after AskInPromptBox has returned 1. The registration
 * first probes the registry, then compares what is there with the wanted association, and only
 * then asks.
 */
#include "app/ShellIntegration.h"

#include "app/Optionen.h"
#include "app/ProgramIcon.h"
#include "modules/CControlBoxForm.h"
#include "modules/FolderHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Shell.h"

namespace {

constexpr const char* kExtension = ".qel";
constexpr const char* kDefaultProgName = "KelmoTools";

std::string ProgramName(const COptionen& settings)
{
    return settings.ProgName.empty() ? std::string(kDefaultProgName) : settings.ProgName;
}

} // namespace

// Without a control box the answer is 0, which the callers below treat as a refusal because they
// go on only with 1.
int AskInPromptBox(const std::string& title, const std::string& message, const std::string& left,
                   const std::string& right)
{
    if (!ControlBox)
        return 0;
    ControlBox->SetTitle(title);
    ControlBox->SetTwoButtons(left, right, true, true);
    ControlBox->ShowText(message);
    return ControlBox->WaitForResult();
}

int AskInPromptBox(const std::string& title, const std::string& message, const std::string& left,
                   const std::string& middle, const std::string& right)
{
    if (!ControlBox)
        return 0;
    ControlBox->SetTitle(title);
    ControlBox->SetThreeButtons(left, middle, right, true, true, true);
    ControlBox->ShowText(message);
    return ControlBox->WaitForResult();
}

// Joins the folder from the settings with the running program's file name, so the result can
// differ from the path the program was started from.
std::string InstalledProgramFile(const COptionen& settings)
{
    return AddTrailingBackslash(settings.ProgPath) + ExtractFileName(ProgramFilePath());
}

FileAssociation ProjectFileAssociation(const COptionen& settings)
{
    FileAssociation association;
    association.extension = kExtension;
    // The type name comes from the text table and also forms the registry key of the open command.
    // If the text changes, the registered type no longer compares as current.
    association.typeName = settings.GetText(746);
    association.programFile = InstalledProgramFile(settings);
    association.programName = ProgramName(settings);
    return association;
}

// Returns true only with checkOnly, when the association is incomplete and the classes root can be
// written. Every other path returns false, a completed registration included, so the result does
// not tell whether registering worked.
bool RegisterProjectFileType(COptionen& settings, bool checkOnly)
{
    const FileAssociation association = ProjectFileAssociation(settings);
    const std::string extensionKey = std::string("\\") + kExtension;
    const std::string commandKey = "\\" + association.typeName + "\\shell\\open\\command";

    Registry registry(HKEY_CLASSES_ROOT);
    bool extensionOpened = false;
    bool typeCurrent = false;
    bool commandOpened = false;
    bool commandCurrent = false;
    bool writable = false;
    std::string reason;

    // The extension, and whether the classes root can be written at all.
    if (registry.KeyExists(extensionKey)) {
        if (registry.OpenKey(extensionKey, false)) {
            extensionOpened = true;
            typeCurrent = registry.ReadString("") == association.typeName;
            // Writing and deleting a trial value shows whether the key can be changed; both must
            // succeed, and success leaves no trace.
            if (registry.WriteString("writetest", "passed") && registry.DeleteValue("writetest"))
                writable = true;
            else
                reason = registry.LastErrorText();
        } else {
            reason = registry.LastErrorText();
        }
    } else if (registry.CreateKey(extensionKey)) {
        // The key was created only as a trial and is removed again, so that a mere check leaves no
        // empty extension key behind.
        registry.DeleteKey(extensionKey);
        writable = true;
    } else {
        reason = registry.LastErrorText();
    }
    registry.CloseKey();

    if (registry.KeyExists(commandKey) && registry.OpenKey(commandKey, false)) {
        commandOpened = true;
        // The comparison is exact: a program folder that has changed in the settings makes the
        // command count as outdated.
        commandCurrent = registry.ReadString("") == association.programFile + " %1";
    }
    registry.CloseKey();

    // On the desktop the association is the entry that opens the files.
    const bool desktopCurrent = DesktopEntryStarts(association);
    // All five must hold; a single missing or outdated part leads to a new registration of the
    // whole association.
    if (extensionOpened && typeCurrent && commandOpened && commandCurrent && desktopCurrent)
        return false;
    if (checkOnly)
        return writable;

    if (!writable) {
        // The association is the user's own: no other rights would help,
        // so the message names what could not be written and why.
        ShowMessage(settings.GetText(703) + " HKEY_CLASSES_ROOT" + extensionKey + "\r\n\r\n" + reason);
        return false;
    }

    // An extension key that could be opened selects the renewal texts, even if it names another
    // type.
    const bool renew = extensionOpened;
    const int answer = AskInPromptBox(settings.GetText(747), settings.GetText(renew ? 751 : 748),
                                      settings.GetText(renew ? 752 : 749), settings.GetText(745));
    if (answer != 1)
        return false;
    // A failure leaves what was written; a later check finds the
    // association incomplete and offers it again.
    RegisterFileAssociation(association);
    return false;
}

void CreateDesktopLink(COptionen& settings)
{
    std::string desktop;
    if (!GetSpecialFolderPath(SpecialFolder::Desktop, false, desktop) || !DirectoryExists(desktop))
        return;
    const std::string name = ProgramName(settings);
    const std::string linkPath = AddTrailingBackslash(desktop) + DesktopLinkFileName(name);
    // An existing file of that name is left untouched and no question is asked, so a link is never
    // replaced here.
    if (FileExists(linkPath))
        return;
    if (AskInPromptBox(settings.GetText(742), settings.GetText(743), settings.GetText(744), settings.GetText(745)) != 1)
        return;
    DesktopLink link;
    link.linkPath = linkPath;
    link.name = name;
    link.target = InstalledProgramFile(settings);
    link.workingFolder = settings.ProgPath;
    // The link shows the program's picture, written beside the program.
    const std::string icon = AddTrailingBackslash(settings.ProgPath) + name + ".png";
    // A picture already there is kept; otherwise one is saved. If that fails, or no program folder
    // is set, the link is still made, without an icon being assigned.
    if (!settings.ProgPath.empty() && (FileExists(icon) || SaveProgramIcon(icon)))
        link.icon = icon;
    ::CreateDesktopLink(link);
}
