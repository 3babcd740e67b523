#include "uninstall/UninstallForm.h"

#include "modules/FolderHelpers.h"
#include "platform/Application.h"
#include "platform/BusyControl.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SingleInstance.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "platform/Translations.h"
#include "platform/WidgetText.h"
#include "uninstall/InstallationFiles.h"
#include "uninstall/Removal.h"
#include "uninstall/UninstallTexts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int kGridRows = 5;
constexpr int kRowTextIds[kGridRows] = {19, 20, 21, 23, 24};
constexpr int kLabelColumnWidth = 140;
constexpr const char* kVersionSuffix = " V1.1";
constexpr const char* kDetailIndent = "        ";
constexpr int kStatusLineHeight = 16;
constexpr int kMinMemoHeight = 40;
// "The program of this installation is still running ..."
constexpr int kProgramRunsTextId = 48;

int ReasonTextId(FolderRefusal refusal)
{
    switch (refusal) {
    case FolderRefusal::NotAFullPath:
        return 40;
    case FolderRefusal::ProtectedFolder:
        return 41;
    default:
        return 42;
    }
}

// A name may hold line breaks and other control characters; shown, they
// would start lines of their own that look like the vuz's. Each shows as '?'.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
            c = '?';
    }
    return text;
}

std::string WithoutLeadingBackslash(const std::string& key)
{
    return !key.empty() && key.front() == '\\' ? key.substr(1) : key;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? AddTrailingBackslash(home) : std::string("/");
}

} // namespace

TUninstallForm::TUninstallForm(QWidget* parent)
    : TFormDialog(parent), localFiles_(std::make_unique<LocalInstallationFiles>()), files_(localFiles_.get())
{
    setObjectName("MainForm");
    // No close box: the close button is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ClientWidth, ClientHeight);
    SetCaption(this, "Quendra Uninstall");
    SetTextProvider(&texts_);
    BuildControls();
    // The first vuz entry is the language's own.
    RB_Deutsch->setChecked(true);
    LanguageChange();
    ScanInstallations();
}

TUninstallForm::~TUninstallForm()
{
    // A window opened after this one keeps its own.
    if (InstalledTextProvider() == &texts_)
        SetTextProvider(nullptr);
}

void TUninstallForm::BuildControls()
{
    GB_Language = NewControl<QGroupBox>(this, "GB_Language", 12, 8, 4, 419, 44);
    RB_Deutsch = NewControl<QRadioButton>(GB_Language, "RB_Deutsch", 0, 16, 18, 120, 20);
    SetCaption(RB_Deutsch, "deutsch");
    RB_English = NewControl<QRadioButton>(GB_Language, "RB_English", 0, 160, 18, 120, 20);
    SetCaption(RB_English, "english");
    for (QRadioButton* button : {RB_Deutsch, RB_English}) {
        connect(button, &QRadioButton::clicked, this, [this] { LanguageChange(); });
    }

    const QString red = QStringLiteral("color: #FF0000;");
    Comment = NewControl<QLabel>(this, "Comment", 0, 8, 52, 419, 16);
    Comment->setStyleSheet(red);
    Comment_adds = NewControl<QLabel>(this, "Comment_adds", 0, 8, 68, 419, 16);
    Comment_adds->setStyleSheet(red);
    // A long status (a reason with a path) wraps onto further lines; the
    // controls below move down and the vuz gives up the room.
    for (QLabel* label : {Comment, Comment_adds}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    CB_ProgSelect = NewControl<QComboBox>(this, "CB_ProgSelect", 0, 8, 88, 419, 22);
    CB_ProgSelect->setEnabled(false);
    connect(CB_ProgSelect, QOverload<int>::of(&QComboBox::activated), this, [this] { CB_ProgSelectChange(); });

    Label1 = NewControl<QLabel>(this, "Label1", 10, 8, 116, 419, 16);
    Table_Proginfos = NewControl<TStringGrid>(this, "Table_Proginfos", 0, 8, 134, 419, 112);
    Table_Proginfos->SetSize(2, kGridRows);
    Table_Proginfos->SetFixedCols(1);
    Table_Proginfos->SetFixedRows(0);
    Table_Proginfos->SetDefaultRowHeight(21);
    Table_Proginfos->SetScrollBars(TScrollStyle::None);
    Table_Proginfos->SetColWidth(0, kLabelColumnWidth);
    // The value column takes the rest of the grid, inside its frame.
    Table_Proginfos->SetColWidth(1, Table_Proginfos->width() - 2 * Table_Proginfos->frameWidth() - kLabelColumnWidth);

    Button_StartUninstall = NewControl<QPushButton>(this, "Button_StartUninstall", 13, 8, 252, 419, 25);
    Button_StartUninstall->setEnabled(false);
    connect(Button_StartUninstall, &QPushButton::clicked, this, [this] { Button_StartUninstallClick(); });

    Label2 = NewControl<QLabel>(this, "Label2", 11, 8, 282, 419, 16);
    Memo_Protokoll = NewControl<QPlainTextEdit>(this, "Memo_Protokoll", 0, 8, 300, 419, 86);
    Memo_Protokoll->setReadOnly(true);
    Memo_Protokoll->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Protokoll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Protokoll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Button_Abort = NewControl<QPushButton>(this, "Button_Abort", 14, 8, 392, 419, 25);
    connect(Button_Abort, &QPushButton::clicked, this, [this] { Button_AbortClick(); });

    for (QWidget* below : std::initializer_list<QWidget*>{CB_ProgSelect, Label1, Table_Proginfos,
                                                          Button_StartUninstall, Label2, Memo_Protokoll})
        belowStatus_.push_back({below, below->geometry()});
}

void TUninstallForm::SetStatus(const std::string& text, const std::string& detail)
{
    SetCaption(Comment, OneLine(text));
    SetCaption(Comment_adds, OneLine(detail));
    const QRect comment = Comment->geometry();
    const int commentHeight = std::max(kStatusLineHeight, Comment->heightForWidth(comment.width()));
    const int addsHeight = std::max(kStatusLineHeight, Comment_adds->heightForWidth(comment.width()));
    Comment->setGeometry(comment.x(), comment.y(), comment.width(), commentHeight);
    Comment_adds->setGeometry(comment.x(), comment.y() + commentHeight, comment.width(), addsHeight);
    // The vuz keeps a few lines whatever the status needs.
    const QRect memo = belowStatus_.back().second;
    const int shift = std::clamp(commentHeight + addsHeight - 2 * kStatusLineHeight, 0, memo.height() - kMinMemoHeight);
    for (const auto& [widget, place] : belowStatus_) {
        if (widget == Memo_Protokoll)
            widget->setGeometry(place.x(), place.y() + shift, place.width(), place.height() - shift);
        else
            widget->move(place.x(), place.y() + shift);
    }
}

void TUninstallForm::SetInstallationFiles(InstallationFiles* files)
{
    files_ = files ? files : localFiles_.get();
}

std::string TUninstallForm::GetLangText(int id) const
{
    return texts_.GetText(id, RB_Deutsch->isChecked() ? 2 : 1);
}

void TUninstallForm::AppendMemoLine(const std::string& line)
{
    // A new block each time: the memo keeps the empty line it starts with.
    QTextCursor cursor(Memo_Protokoll->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(DisplayText(OneLine(line)));
    // The newest line in view from its start: the date and time that begin
    // it stay readable; a long line's end is reached with the scroll bar.
    cursor.movePosition(QTextCursor::StartOfBlock);
    Memo_Protokoll->setTextCursor(cursor);
    Memo_Protokoll->verticalScrollBar()->setValue(Memo_Protokoll->verticalScrollBar()->maximum());
    Memo_Protokoll->horizontalScrollBar()->setValue(0);
}

void TUninstallForm::AddProtocolLine(const std::string& text, const std::optional<std::string>& detail)
{
    AppendMemoLine(DateTimeToStr(Now()) + " " + text);
    if (detail)
        AppendMemoLine(kDetailIndent + *detail);
    SetStatus(text, detail.value_or(""));
}

void TUninstallForm::LanguageChange()
{
    SetCaption(this, GetLangText(1) + kVersionSuffix);
    SetCaption(Label1, GetLangText(10));
    SetCaption(Label2, GetLangText(11));
    SetCaption(GB_Language, GetLangText(12));
    SetCaption(Button_StartUninstall, GetLangText(13));
    SetCaption(Button_Abort, GetLangText(14));
    for (int row = 0; row < kGridRows; ++row)
        Table_Proginfos->SetCell(0, row, GetLangText(kRowTextIds[row]));
    // The empty choice asks in the language chosen.
    CB_ProgSelect->setPlaceholderText(DisplayText(GetLangText(27)));
    // The values stay as read; only "not set" is a text of the window and
    // follows the language (none are shown once the removal emptied them).
    if (record_ && !UninstallDone)
        ShowRecordValues();
    // Qt's own buttons (OK, Cancel) and dialogs speak the chosen language
    // too, and so do the system's reasons the platform names.
    UseQtTranslations(RB_Deutsch->isChecked() ? "de" : "");
    texts_.SetGerman(RB_Deutsch->isChecked());
    AddProtocolLine(GetLangText(15));
}

void TUninstallForm::ScanInstallations()
{
    CB_ProgSelect->clear();
    installations_.clear();
    const InstallationScan scan = ::ScanInstallations();
    installations_ = scan.Items;
    for (const Installation& item : installations_)
        AddItem(CB_ProgSelect, item.Caption());
    FoundInRegistry = !installations_.empty();
    StartDirectory = ExtractFilePath(ProgramFilePath());
    if (!FoundInRegistry) {
        if (scan.VersionQueried)
            AddProtocolLine(GetLangText(2));
        CB_ProgSelect->setEnabled(false);
        Button_StartUninstall->setEnabled(false);
        return;
    }
    CB_ProgSelect->setCurrentIndex(0);
    const int found = FindInstallationInFolder(installations_, StartDirectory, *files_);
    if (found >= 0) {
        AddProtocolLine(GetLangText(7), StartDirectory);
        CB_ProgSelect->setCurrentIndex(found);
        // Started from an installation's own folder: only that one can go.
        CB_ProgSelect->setEnabled(false);
        CB_ProgSelectChange();
    } else {
        CB_ProgSelect->setEnabled(true);
        CB_ProgSelect->setPlaceholderText(DisplayText(GetLangText(27)));
        CB_ProgSelect->setCurrentIndex(-1);
        AddProtocolLine(GetLangText(8), StartDirectory);
        AddProtocolLine(GetLangText(9));
    }
}

void TUninstallForm::CB_ProgSelectChange()
{
    const int index = CB_ProgSelect->currentIndex();
    if (index < 0 || index >= static_cast<int>(installations_.size()))
        return;
    const Installation& item = installations_[static_cast<std::size_t>(index)];
    AddProtocolLine(GetLangText(17), "HKEY_CURRENT_USER\\" + item.Key);
    record_ = ReadInstallationRecord(item.Key);
    ShowRecordValues();
    Button_StartUninstall->setEnabled(true);
}

void TUninstallForm::ShowRecordValues()
{
    const std::string* values[kGridRows] = {&record_->ProgName, &record_->Version, &record_->ProgPath,
                                            &record_->ExportPath, &record_->ProjectPath};
    for (int row = 0; row < kGridRows; ++row)
        Table_Proginfos->SetCell(1, row, values[row]->empty() ? GetLangText(22) : *values[row]);
}

std::string TUninstallForm::DescribePlan(const RemovalPlan& plan) const
{
    std::string text;
    auto line = [&text](const std::string& part, const char* indent = "") {
        text += '\n';
        text += indent;
        text += part;
    };
    auto section = [&](int heading, const std::vector<std::string>& items) {
        if (items.empty())
            return;
        line(GetLangText(heading));
        for (const std::string& item : items)
            line(OneLine(item), "   ");
    };
    section(35, plan.Folders);
    line(GetLangText(36) + std::to_string(plan.FileCount));
    section(37, plan.RegistryKeys);
    section(38, plan.Kept);
    if (plan.FolderKept != FolderRefusal::None) {
        line(GetLangText(39));
        line(GetLangText(ReasonTextId(plan.FolderKept)) + ": " + OneLine(plan.RefusedPath), "   ");
    }
    return text;
}

namespace {

// A copy of the program of any user runs from the installation: another
// user's copy, whose lock lies in that user's own folder, is seen only by
// its hold on the program file.
bool AnyCopyRunsFrom(const RemovalPlan& plan)
{
    for (const std::string& programFile : plan.ProgramFiles)
        if (ProgramFileInUse(programFile))
            return true;
    return false;
}

} // namespace

bool TUninstallForm::RunsFromInstallation(const RemovalPlan& plan) const
{
    if (AnyCopyRunsFrom(plan))
        return true;
    const std::string lockFolder = UserLockFolder();
    std::string holderFolder;
    std::string holderStore;
    if (lockFolder.empty()
        || !InstanceLock::HeldElsewhere(lockFolder, plan.Target.Program, &holderFolder, &holderStore))
        return false;
    // A copy that has not said yet what it writes may write anything.
    if (holderFolder.empty() || plan.Folder.empty())
        return true;
    // A copy whose settings are this installation's record writes all of it
    // back at its next save, whichever folder it was started from.
    if (!holderStore.empty() && SameTextCI(WithoutLeadingBackslash(holderStore), WithoutLeadingBackslash(plan.Target.Key)))
        return true;
    return files_->Canonical(holderFolder) == plan.Folder;
}

void TUninstallForm::TellProgramRuns()
{
    AddProtocolLine(GetLangText(39), GetLangText(kProgramRunsTextId));
    ShowMessage(GetLangText(39) + "\n" + GetLangText(kProgramRunsTextId));
}

void TUninstallForm::Button_StartUninstallClick()
{
    const int index = CB_ProgSelect->currentIndex();
    if (UninstallDone || !record_ || index < 0 || index >= static_cast<int>(installations_.size()))
        return;
    const Installation& item = installations_[static_cast<std::size_t>(index)];
    // The record is read again: it is what the removal must follow.
    const RemovalPlan plan = PlanRemoval(item, ReadInstallationRecord(item.Key), *files_, ForbiddenInstallFolders());
    if (plan.Refusal != FolderRefusal::None) {
        const std::string reason = GetLangText(ReasonTextId(plan.Refusal)) + ": " + plan.RefusedPath;
        AddProtocolLine(GetLangText(39), reason);
        ShowMessage(GetLangText(39) + "\n" + reason);
        return;
    }
    if (RunsFromInstallation(plan)) {
        TellProgramRuns();
        return;
    }
    const std::string question = GetLangText(25) + " " + item.Caption() + "\n" + DescribePlan(plan);
    // The status of an earlier attempt does not stand beside the new question.
    SetStatus("", "");
    if (MessageBox(question, GetLangText(26), MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok)
        return;
    // The program's own lock is held while the removal runs, so that no copy
    // of it starts in between; a copy that started while the question was
    // open stops the removal.
    const std::string lockFolder = UserLockFolder();
    InstanceLock hold(lockFolder, item.Program);
    const bool lockedOut = !lockFolder.empty() && !hold.TryTake("");
    if ((lockedOut && RunsFromInstallation(plan)) || AnyCopyRunsFrom(plan)) {
        TellProgramRuns();
        return;
    }

    UninstallDone = true;
    const bool listWasEnabled = CB_ProgSelect->isEnabled();
    GreyWhileBusy(Button_StartUninstall);
    CB_ProgSelect->setEnabled(false);
    RemainingItems.Clear();
    if (plan.FolderKept != FolderRefusal::None)
        AddProtocolLine(GetLangText(39), GetLangText(ReasonTextId(plan.FolderKept)) + ": " + plan.RefusedPath);
    const RemovalResult result = RemoveInstallation(plan, *files_, [this](int id, const std::optional<std::string>& detail) {
        AddProtocolLine(GetLangText(id), detail);
    });
    if (result.Changed) {
        // Nothing was removed: the user may look and start again.
        UninstallDone = false;
        CB_ProgSelect->setEnabled(listWasEnabled);
        Button_StartUninstall->setEnabled(true);
        AddProtocolLine(GetLangText(39), GetLangText(44) + ": " + plan.Folder);
        ShowMessage(GetLangText(39) + "\n" + GetLangText(44) + ": " + plan.Folder);
        return;
    }
    for (const std::string& remaining : result.Remaining)
        RemainingItems.Add(remaining);
    // The count goes on its detail line with what it counts; a count of 0
    // has no detail line.
    if (result.Count == 0)
        AddProtocolLine(GetLangText(29));
    else
        AddProtocolLine(GetLangText(29), std::to_string(result.Count) + " (" + GetLangText(45) + " " +
                                             std::to_string(result.Files) + ", " + GetLangText(46) + " " +
                                             std::to_string(result.Folders) + ", " + GetLangText(47) + " " +
                                             std::to_string(result.Keys) + ")");
    if (!RemainingItems.Empty()) {
        AddProtocolLine(GetLangText(30));
        for (int i = 0; i < RemainingItems.Count(); ++i)
            AddProtocolLine(RemainingItems[i]);
    }
    AddProtocolLine(GetLangText(31));
    if (!RemainingItems.Empty())
        SetStatus(GetCaption(Comment), GetLangText(32));
    for (int row = 0; row < kGridRows; ++row)
        Table_Proginfos->SetCell(1, row, "");
}

void TUninstallForm::Button_AbortClick()
{
    if (UninstallDone) {
        FileDialogRequest request;
        request.Title = GetLangText(16);
        request.Filter = std::string(ProtocolFileName) + "|" + ProtocolFileName;
        request.InitialDir = HomeFolder();
        request.FileName = ProtocolFileName;
        FileChoice choice;
        std::string reason;
        if (SaveFileDialog(request, choice) && !GetLines(Memo_Protokoll).SaveToFile(choice.FileName, &reason)) {
            // The vuz stays on screen: the user can close again and choose another place.
            ShowMessage(GetLangText(43) + "\n" + choice.FileName + "\n" + reason);
            return;
        }
    }
    closing_ = true;
    Application->Terminate();
    close();
}

void TUninstallForm::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        QDialog::closeEvent(event);
        return;
    }
    // Closed from outside (the window manager): the same way out as the button.
    event->ignore();
    Button_AbortClick();
}

void TUninstallForm::reject()
{
    // Escape does nothing; the dialog's own close ends here once closing is decided.
    if (closing_)
        QDialog::reject();
}
