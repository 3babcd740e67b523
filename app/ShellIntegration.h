#pragma once
// Ties an installation into the user's desktop: the association of project
// files (".qel") with the program and a link to the program on the desktop.
// Both are per user and need no administrator: the association is a
// freedesktop MIME type with a ".desktop" entry that opens such a file with
// the program (the file's path as one argument), plus the registry keys
// under HKEY_CLASSES_ROOT that the check reads back; the link is a
// ".desktop" file on the user's desktop. Both ask through the prompt box.
#include <string>

class COptionen;
struct FileAssociation;

// The program file of the installation: the program folder and the name of
// the running program.
std::string InstalledProgramFile(const COptionen& settings);
// The association as it is written for the current language (the type name
// is text 746).
FileAssociation ProjectFileAssociation(const COptionen& settings);

// With checkOnly: true when the association is missing or not current and
// could be written (something to do and possible), false when it is
// complete and current or cannot be written. Without: asks the user to
// create or renew a missing or outdated association and writes it; always
// false. A registry that cannot be written is told with text 703 and the
// reason, never with a request for other rights.
bool RegisterProjectFileType(COptionen& settings, bool checkOnly);

// Asks whether to put a link to the program on the desktop and creates it,
// unless the desktop folder is missing or a link file of that name exists.
void CreateDesktopLink(COptionen& settings);

// Shows a question in the prompt box with two or three buttons and waits
// for the answer: the position of the pressed button from the left, from 1
// (0 when there is no prompt box).
int AskInPromptBox(const std::string& title, const std::string& message, const std::string& left,
                   const std::string& right);
int AskInPromptBox(const std::string& title, const std::string& message, const std::string& left,
                   const std::string& middle, const std::string& right);
