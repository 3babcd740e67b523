#pragma once
// Message boxes and the common dialogs, behind one provider that tests
// replace. In the program the provider shows Qt dialogs; a test installs a
// DialogScript (platform/DialogScript.h), queues the answers and reads back
// what was asked. All texts are Windows-1252.
#include <string>
#include <vector>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
// None: the box was closed without an answer (treated as Cancel or No by callers).
enum class MsgAnswer { None, Ok, Cancel, Yes, No };

// Open and save dialogs. The filter is a '|'-separated list of description and
// pattern pairs, several patterns of one pair separated by ';'
// ("Bilder|*.jpg;*.bmp|*.*|*.*").
struct FileDialogRequest {
    std::string Title;
    std::string Filter;
    int FilterIndex = 1;     // 1-based, the pair shown first
    std::string InitialDir;  // empty: the dialog's own default
    std::string FileName;    // proposed name; a full path sets the folder too
    std::string DefaultExt;  // without the point; added to a typed name that has none (save)
    bool MultiSelect = false; // open: several files may be chosen
    bool MustExist = false;   // open: only existing files are accepted
};

struct FileChoice {
    std::string FileName;           // the (first) chosen file, full path
    std::vector<std::string> Files; // every chosen file, full paths
    int FilterIndex = 1;            // the filter pair in force when the user accepted
};

// The folder browser: file-system folders only, starting at Root (empty: the
// file system's root) and not leaving it.
struct FolderRequest {
    std::string Caption;
    std::string Root;
    std::string InitialDir; // empty: Root
    // Not empty: the user may type a folder that does not exist yet; it is
    // created (with its missing parents) once the user answers this question
    // with Yes. Without it only existing folders can be chosen.
    std::string CreatePrompt;
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // Plain message: the text and an OK button; the caption is the program's title.
    virtual void ShowMessage(const std::string& text) = 0;
    // enter: the answer Enter gives (see the shorthand MessageBox below).
    virtual MsgAnswer MessageBox(const std::string& text, const std::string& caption,
        MsgButtons buttons, MsgIcon icon, MsgAnswer enter) = 0;
    // One line of input; value holds the proposal and, after OK, the input.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    virtual bool OpenFile(const FileDialogRequest& request, FileChoice& choice) = 0;
    virtual bool SaveFile(const FileDialogRequest& request, FileChoice& choice) = 0;
    // folder: the chosen folder without a trailing separator (the root stays "/").
    virtual bool BrowseFolder(const FolderRequest& request, std::string& folder) = 0;
    // The colour dialog: colour holds the colour shown first (a Windows
    // colour value: red in the low byte) and, after OK, the one chosen.
    // A provider without colours answers as if cancelled.
    virtual bool ChooseColor(int& /*colour*/) { return false; }
};

class QWidget;

// Whether a modal window other than window (a message box, a file dialog, a
// question) is open: the program waits inside it. A timer that would hide or
// close window waits until it is gone, since a box over a hidden window never
// comes on the screen and freezes the program behind it. Every box of this
// provider goes over a window on the screen.
bool ModalBoxOpen(const QWidget* window);

// The provider in force: the Qt dialogs unless a test installed another.
DialogProvider& Dialogs();
// Installs a provider (the caller keeps ownership); nullptr restores the Qt
// dialogs. Returns the provider installed before (nullptr for the Qt dialogs).
DialogProvider* SetDialogProvider(DialogProvider* provider);

// Shorthands for the provider in force.
void ShowMessage(const std::string& text);
// A question's Enter gives its refusing answer (No, or Cancel where it is
// offered): a key never deletes, overwrites, discards or sends. A question
// whose refusal is what loses something names the answer that keeps it as
// enter.
MsgAnswer MessageBox(const std::string& text, const std::string& caption,
    MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None, MsgAnswer enter = MsgAnswer::None);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
bool OpenFileDialog(const FileDialogRequest& request, FileChoice& choice);
bool SaveFileDialog(const FileDialogRequest& request, FileChoice& choice);
bool BrowseForFolder(const FolderRequest& request, std::string& folder);
bool ChooseColorDialog(int& colour);

// The filter in Qt's form: "Bilder (*.jpg *.bmp);;*.* (*.*)".
std::string QtFileFilter(const std::string& filter);
