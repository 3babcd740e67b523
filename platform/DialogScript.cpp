/*
 * Plays the user for dialogs in tests. The Answer methods fill a queue; each dialog method first
 * records its question, then has Take remove the front answer and check its kind, and hands the
 * content back as a real dialog would. Answers must therefore be queued before the code that asks
 * runs, in the order of its questions. Mismatches do not throw but gather as problems, which a
 * test has to look at itself.
 */
#include "platform/DialogScript.h"

#include <stdexcept>

namespace {

const char* KindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Message: return "message";
    case DialogKind::MessageBox: return "message box";
    case DialogKind::Input: return "input";
    case DialogKind::OpenFile: return "open dialog";
    case DialogKind::SaveFile: return "save dialog";
    case DialogKind::Folder: return "folder browser";
    case DialogKind::Colour: return "colour dialog";
    }
    // Reached only by a value outside the enumerators.
    return "dialog";
}

} // namespace

void DialogScript::AnswerButton(MsgAnswer answer)
{
    // The braces fill Answer by position, here and below: a field added or moved there changes
    // what these lines mean.
    answers_.push_back({AnswerKind::Button, answer, {}, 1});
}

void DialogScript::AnswerInput(const std::string& text)
{
    answers_.push_back({AnswerKind::Input, MsgAnswer::None, {text}, 1});
}

void DialogScript::AnswerFile(const std::string& path, int filterIndex)
{
    // The filter index counts from 1 and is handed back as given, not checked against the filters
    // of the request.
    answers_.push_back({AnswerKind::Files, MsgAnswer::None, {path}, filterIndex});
}

void DialogScript::AnswerFiles(const std::vector<std::string>& paths)
{
    answers_.push_back({AnswerKind::Files, MsgAnswer::None, paths, 1});
}

void DialogScript::AnswerFolder(const std::string& path)
{
    answers_.push_back({AnswerKind::Folder, MsgAnswer::None, {path}, 1});
}

void DialogScript::AnswerColour(int colour)
{
    answers_.push_back({AnswerKind::Colour, MsgAnswer::None, {}, 1, colour});
}

void DialogScript::AnswerCancel()
{
    answers_.push_back({AnswerKind::Cancel, MsgAnswer::Cancel, {}, 1});
}

const DialogRecord& DialogScript::Last() const
{
    // The reference returned points into the vector, so it holds only until the next dialog is
    // recorded or Clear is called.
    if (asked_.empty())
        throw std::logic_error("no dialog was shown");
    return asked_.back();
}

void DialogScript::Clear()
{
    answers_.clear();
    asked_.clear();
    problems_.clear();
}

bool DialogScript::Take(AnswerKind kind, const DialogRecord& record, Answer& answer)
{
    const std::string what = std::string(KindName(record.Kind)) + " \"" + record.Caption + "\" / \"" + record.Text + "\"";
    if (answers_.empty()) {
        problems_.push_back("no answer queued for " + what);
        return false;
    }
    answer = answers_.front();
    // Removed before its kind is checked: an answer that does not fit is used up, and the next
    // question gets the one after it.
    answers_.pop_front();
    // A queued cancel fits every kind of question and is not noted as a problem.
    if (answer.Kind == AnswerKind::Cancel)
        return false;
    if (answer.Kind != kind) {
        problems_.push_back("queued answer does not fit " + what);
        return false;
    }
    return true;
}

void DialogScript::ShowMessage(const std::string& text)
{
    DialogRecord record;
    record.Kind = DialogKind::Message;
    record.Text = text;
    asked_.push_back(record);
}

MsgAnswer DialogScript::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
    MsgIcon icon, MsgAnswer enter)
{
    DialogRecord record;
    record.Kind = DialogKind::MessageBox;
    record.Text = text;
    record.Caption = caption;
    record.Buttons = buttons;
    record.Icon = icon;
    record.Enter = enter;
    // Recorded before an answer is sought, so a question without one still shows in Asked().
    asked_.push_back(record);
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;

    Answer answer;
    const bool yesNoOnly = buttons == MsgButtons::YesNo;
    // A Yes/No box has no Cancel button, so a queued AnswerCancel comes out as No.
    const MsgAnswer refused = yesNoOnly ? MsgAnswer::No : MsgAnswer::Cancel;
    if (!Take(AnswerKind::Button, record, answer))
        return refused;
    const MsgAnswer a = answer.Button;
    const bool fits = (buttons == MsgButtons::OkCancel && (a == MsgAnswer::Ok || a == MsgAnswer::Cancel))
        || (buttons == MsgButtons::YesNo && (a == MsgAnswer::Yes || a == MsgAnswer::No))
        || (buttons == MsgButtons::YesNoCancel
            && (a == MsgAnswer::Yes || a == MsgAnswer::No || a == MsgAnswer::Cancel));
    // The kind was right, but the button is not in this box, such as Ok for a Yes/No box: noted,
    // and answered as refused.
    if (!fits) {
        problems_.push_back("queued button is not offered by message box \"" + caption + "\" / \"" + text + "\"");
        return refused;
    }
    return a;
}

bool DialogScript::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    DialogRecord record;
    record.Kind = DialogKind::Input;
    record.Caption = caption;
    record.Text = prompt;
    // Copied before the answer overwrites value, so the record keeps the proposal.
    record.Value = value;
    asked_.push_back(record);
    Answer answer;
    if (!Take(AnswerKind::Input, record, answer))
        return false;
    value = answer.Texts.front();
    return true;
}

// Shared by the open and save dialogs. On false choice stays untouched.
bool DialogScript::FileAnswer(DialogKind kind, const FileDialogRequest& request, FileChoice& choice)
{
    DialogRecord record;
    record.Kind = kind;
    record.Caption = request.Title;
    record.File = request;
    asked_.push_back(record);
    Answer answer;
    // An empty list of paths acts as a cancel, without a note.
    if (!Take(AnswerKind::Files, record, answer) || answer.Texts.empty())
        return false;
    choice.Files = answer.Texts;
    choice.FileName = answer.Texts.front();
    choice.FilterIndex = answer.FilterIndex;
    return true;
}

bool DialogScript::OpenFile(const FileDialogRequest& request, FileChoice& choice)
{
    return FileAnswer(DialogKind::OpenFile, request, choice);
}

bool DialogScript::SaveFile(const FileDialogRequest& request, FileChoice& choice)
{
    return FileAnswer(DialogKind::SaveFile, request, choice);
}

// BrowseForFolder asks a Yes/No box after this when the request has a CreatePrompt and the folder
// does not exist, so a test then queues a button after the folder. A No brings this question again
// and takes a further answer.
bool DialogScript::BrowseFolder(const FolderRequest& request, std::string& folder)
{
    DialogRecord record;
    record.Kind = DialogKind::Folder;
    record.Caption = request.Caption;
    record.Folder = request;
    asked_.push_back(record);
    Answer answer;
    if (!Take(AnswerKind::Folder, record, answer))
        return false;
    folder = answer.Texts.front();
    return true;
}

bool DialogScript::ChooseColor(int& colour)
{
    DialogRecord record;
    record.Kind = DialogKind::Colour;
    record.Colour = colour;
    asked_.push_back(record);
    Answer answer;
    if (!Take(AnswerKind::Colour, record, answer))
        return false;
    colour = answer.Colour;
    return true;
}

// The base class with its queue is complete before the script is installed, so it can answer at
// once.
ScopedDialogScript::ScopedDialogScript()
    : previous_(SetDialogProvider(this))
{
}

ScopedDialogScript::~ScopedDialogScript()
{
    // Scripts may nest but must end in reverse order, or a script already destroyed would be put
    // back as provider. A null previous_ brings back the Qt dialogs.
    SetDialogProvider(previous_);
}
