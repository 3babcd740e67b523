#pragma once
// What a first run put into the user's desktop for an installation: the link
// to the program on the desktop and the association of project files (the
// desktop's entry with its MIME type and the user's default for the type, and
// the registry keys the program reads back). It goes with the installation
// whose program it starts; what starts the program of another installation
// stays as it is.
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DesktopIntegration {
    std::vector<std::string> Links;        // link files on the desktop
    std::string AssociationProgram;        // the program file the desktop's entry starts, or empty
    std::vector<std::string> ClassesKeys;  // keys under HKEY_CLASSES_ROOT, each with its leading '\'

    bool Empty() const { return Links.empty() && AssociationProgram.empty() && ClassesKeys.empty(); }
    // The files that go with it, as the confirmation counts them.
    int FileCount() const;
};

// What of the user's desktop starts one of programFiles (the paths the
// installation's program may have); names are the program names a link may
// be named after.
DesktopIntegration FindDesktopIntegration(const std::vector<std::string>& programFiles,
                                          const std::vector<std::string>& names);

// What of found is there, as the vuz names what remains: the link files, the
// desktop's entry and MIME type, the user's list of defaults while it names
// the entry, and the registry keys ("Registry: HKEY_CLASSES_ROOT\...").
std::vector<std::string> DesktopIntegrationParts(const DesktopIntegration& found);

struct DesktopRemoval {
    int Files = 0;
    int Keys = 0;
    std::vector<std::string> Remaining;
};

// Removes what was found, logging each file (text 28) and key (text 34) as
// the rest of the removal does; what cannot go is named among the remaining.
DesktopRemoval RemoveDesktopIntegration(const DesktopIntegration& found,
                                        const std::function<void(int, const std::optional<std::string>&)>& log);
