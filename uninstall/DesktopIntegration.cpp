/*
 * Finds, lists and removes the parts of the user's desktop that start one of an installation's
 * program files. FindDesktopIntegration decides what belongs to the installation and records it in
 * a DesktopIntegration, which has to be filled before the other functions have anything to work
 * on. DesktopIntegrationParts and RemoveDesktopIntegration take links and registry keys from that
 * record without comparing again what they start, so the record should be used soon after it was
 * taken.
 */
#include "uninstall/DesktopIntegration.h"

#include "modules/FolderHelpers.h"
#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/Registry.h"
#include "platform/Shell.h"

#include <algorithm>

namespace {

// The leading backslash lets the same text serve as a key path for Registry and as the tail of
// kClassesRoot, giving "Registry: HKEY_CLASSES_ROOT\.qel".
constexpr const char* kProjectExtensionKey = "\\.qel";
constexpr const char* kClassesRoot = "Registry: HKEY_CLASSES_ROOT";

// The match is exact: for /opt/a/prog only the command "/opt/a/prog %1" counts, while quotes
// around the path or a further argument make it foreign.
bool CommandStartsOneOf(const std::vector<std::string>& programFiles, const std::string& command)
{
    return std::any_of(programFiles.begin(), programFiles.end(),
                       [&](const std::string& program) { return command == program + " %1"; });
}

// What of the desktop's part of an association is there: its entry, its
// MIME type, and the user's list of defaults while it names the entry.
std::vector<std::string> AssociationFilesThere(const FileAssociation& association)
{
    std::vector<std::string> there;
    for (const std::string& path : {DesktopEntryFile(association), MimePackageFile(association)}) {
        if (FileExists(path))
            there.push_back(path);
    }
    // This file can hold the user's defaults for other types too, so its existence proves nothing;
    // the value for this MIME type decides.
    const std::string defaults = UserConfigFolder() + "/mimeapps.list";
    if (FileExists(defaults)
        && IniStore(defaults).ReadString("Default Applications", association.mimeType, "") == association.desktopId)
        there.push_back(defaults);
    return there;
}

} // namespace

int DesktopIntegration::FileCount() const
{
    // Links are counted as recorded, the entry and the MIME file only if they exist now: two links
    // and both files give 4.
    int count = static_cast<int>(Links.size());
    if (!AssociationProgram.empty()) {
        FileAssociation association;
        for (const std::string& path : {DesktopEntryFile(association), MimePackageFile(association)})
            count += FileExists(path) ? 1 : 0;
    }
    return count;
}

DesktopIntegration FindDesktopIntegration(const std::vector<std::string>& programFiles,
                                          const std::vector<std::string>& names)
{
    DesktopIntegration found;
    std::string desktop;
    if (GetSpecialFolderPath(SpecialFolder::Desktop, false, desktop)) {
        for (const std::string& name : names) {
            const std::string link = AddTrailingBackslash(desktop) + DesktopLinkFileName(name);
            // Two names can lead to the same link file; a second record of it would be counted and
            // deleted twice.
            if (std::find(found.Links.begin(), found.Links.end(), link) != found.Links.end())
                continue;
            for (const std::string& program : programFiles) {
                if (DesktopLinkStarts(link, program)) {
                    found.Links.push_back(link);
                    break;
                }
            }
        }
    }

    FileAssociation association;
    for (const std::string& program : programFiles) {
        association.programFile = program;
        if (DesktopEntryStarts(association)) {
            found.AssociationProgram = program;
            break;
        }
    }

    // The keys of the type that ".qel" names, when its command starts the
    // installation's program; the extension's key with them.
    Registry registry(HKEY_CLASSES_ROOT);
    if (registry.OpenKeyReadOnly(kProjectExtensionKey)) {
        const std::string type = registry.ReadString("");
        registry.CloseKey();
        // The type becomes part of a key that is deleted later. An empty type would give "\", the
        // root itself, and one with a backslash would reach into a nested key, so both are passed
        // over.
        if (!type.empty() && type.find('\\') == std::string::npos
            && registry.OpenKeyReadOnly("\\" + type + "\\shell\\open\\command")
            && CommandStartsOneOf(programFiles, registry.ReadString("")))
            found.ClassesKeys = {kProjectExtensionKey, "\\" + type};
        registry.CloseKey();
    }
    return found;
}

std::vector<std::string> DesktopIntegrationParts(const DesktopIntegration& found)
{
    std::vector<std::string> parts;
    for (const std::string& link : found.Links) {
        if (FileExists(link))
            parts.push_back(link);
    }
    if (!found.AssociationProgram.empty()) {
        FileAssociation association;
        association.programFile = found.AssociationProgram;
        for (const std::string& path : AssociationFilesThere(association))
            parts.push_back(path);
    }
    Registry registry(HKEY_CLASSES_ROOT);
    for (const std::string& key : found.ClassesKeys) {
        if (registry.KeyExists(key))
            parts.push_back(kClassesRoot + key);
    }
    return parts;
}

DesktopRemoval RemoveDesktopIntegration(const DesktopIntegration& found,
                                        const std::function<void(int, const std::optional<std::string>&)>& log)
{
    DesktopRemoval result;
    auto removedFile = [&](const std::string& path) {
        log(28, path);
        ++result.Files;
    };
    for (const std::string& link : found.Links) {
        if (DeleteFile(link))
            removedFile(link);
        else
            result.Remaining.push_back(link);
    }
    if (!found.AssociationProgram.empty()) {
        FileAssociation association;
        association.programFile = found.AssociationProgram;
        std::vector<std::string> removed;
        // Files that went are logged and counted before done is looked at, so a removal that
        // stopped halfway still reports them.
        const bool done = RemoveDesktopAssociation(association, removed);
        for (const std::string& path : removed)
            removedFile(path);
        // Named is what is still there, not what was meant to go.
        if (!done) {
            for (const std::string& path : AssociationFilesThere(association))
                result.Remaining.push_back(path);
        }
    }
    Registry registry(HKEY_CLASSES_ROOT);
    for (const std::string& key : found.ClassesKeys) {
        // A failed deletion counts as remaining only if the key still exists; a key that was gone
        // already is neither logged nor named.
        if (registry.DeleteKey(key)) {
            log(34, kClassesRoot + key);
            ++result.Keys;
        } else if (registry.KeyExists(key)) {
            result.Remaining.push_back(kClassesRoot + key);
        }
    }
    return result;
}
