#pragma once
// A dialog provider for tests: answers come from a queue filled by the test,
// and every question is recorded. Install it with ScopedDialogScript.
//
// Rules: a plain message and a message box with only an OK button are
// answered at once and take nothing from the queue; every other question
// takes the next answer. A question without a queued answer, or whose answer
// is of another kind, is answered with Cancel (No for Yes/No boxes, false for
// dialogs) and noted in Problems(), so a test sees it.
#include "platform/Dialogs.h"

#include <deque>
#include <string>
#include <vector>

enum class DialogKind { Message, MessageBox, Input, OpenFile, SaveFile, Folder, Colour };

struct DialogRecord {
    DialogKind Kind = DialogKind::Message;
    std::string Text;    // message, or the prompt of an input
    std::string Caption; // caption or title
    MsgButtons Buttons = MsgButtons::Ok;
    MsgIcon Icon = MsgIcon::None;
    MsgAnswer Enter = MsgAnswer::None; // message box: the answer Enter was to give
    FileDialogRequest File; // open and save dialogs
    FolderRequest Folder;   // folder browser
    std::string Value;      // input: the proposal shown
    int Colour = 0;         // colour dialog: the colour shown first
};

class DialogScript : public DialogProvider {
public:
    // Queued answers, taken in order.
    void AnswerButton(MsgAnswer answer);
    void AnswerInput(const std::string& text);
    void AnswerFile(const std::string& path, int filterIndex = 1);
    void AnswerFiles(const std::vector<std::string>& paths);
    void AnswerFolder(const std::string& path);
    void AnswerColour(int colour);
    // Cancels whatever dialog comes next.
    void AnswerCancel();

    const std::vector<DialogRecord>& Asked() const { return asked_; }
    const DialogRecord& Last() const;
    int PendingAnswers() const { return static_cast<int>(answers_.size()); }
    const std::vector<std::string>& Problems() const { return problems_; }
    void Clear();

    void ShowMessage(const std::string& text) override;
    MsgAnswer MessageBox(const std::string& text, const std::string& caption,
        MsgButtons buttons, MsgIcon icon, MsgAnswer enter) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool OpenFile(const FileDialogRequest& request, FileChoice& choice) override;
    bool SaveFile(const FileDialogRequest& request, FileChoice& choice) override;
    bool BrowseFolder(const FolderRequest& request, std::string& folder) override;
    bool ChooseColor(int& colour) override;

private:
    enum class AnswerKind { Button, Input, Files, Folder, Colour, Cancel };
    struct Answer {
        AnswerKind Kind;
        MsgAnswer Button = MsgAnswer::None;
        std::vector<std::string> Texts;
        int FilterIndex = 1;
        int Colour = 0;
    };
    // The next answer when it is of the expected kind; false for a cancel,
    // a missing answer or one of another kind (the last two noted).
    bool Take(AnswerKind kind, const DialogRecord& record, Answer& answer);
    bool FileAnswer(DialogKind kind, const FileDialogRequest& request, FileChoice& choice);

    std::deque<Answer> answers_;
    std::vector<DialogRecord> asked_;
    std::vector<std::string> problems_;
};

// Installs a script for the life of the object and restores the provider before it.
class ScopedDialogScript : public DialogScript {
public:
    ScopedDialogScript();
    ~ScopedDialogScript() override;
    ScopedDialogScript(const ScopedDialogScript&) = delete;
    ScopedDialogScript& operator=(const ScopedDialogScript&) = delete;

private:
    DialogProvider* previous_;
};
