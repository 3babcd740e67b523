// The reports tree on the chooser sheet: the report folders below the
// settings' report folder, creating and deleting them, and choosing another
// report folder.
#include "reports/ReportPart.h"
#include "reports/ReportTextIds.h"
#include "reports/SystemReason.h"

#include "app/Optionen.h"
#include "modules/FolderHelpers.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/FileSteps.h"
#include "platform/Numbers.h"
#include "platform/SystemInfo.h"
#include "platform/Tags.h"
#include "platform/TreePicture.h"
#include "platform/WidgetText.h"

#include "modules/CControlBoxForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kMaxReportNumber = 9999;

std::string TreeReportFolder()
{
    return Optionen ? Optionen->ReportFolder : std::string();
}

std::string NodeFolderPath(const QTreeWidgetItem* node)
{
    return node ? QStringToAnsi(node->data(0, CReportPart::NodePathRole).toString()) : std::string();
}

// A report folder shows a folder, the open report an open one.
void SetNodeImage(QTreeWidgetItem* node, int image)
{
    node->setData(0, CReportPart::NodeImageRole, image);
    node->setIcon(0, StandardTreePicture(image == CReportPart::OpenReportImage ? StandardPicture::OpenFolder
                                                                                  : StandardPicture::Folder));
}

// Says text with each of paths on a line of its own and, where there is
// one, the reason why beneath them.
void TellPaths(std::string text, const std::vector<std::string>& paths, const std::string& why,
               const std::string& caption)
{
    for (const std::string& path : paths)
        text += "\r\n" + path;
    MessageBox(why.empty() ? text : text + "\r\n" + why, caption);
}

} // namespace

int ReportFolderNumber(const std::string& name)
{
    if (name.size() < 7)
        return -1;
    int number = -1;
    return TryStrToInt(name.substr(6, 4), number) ? number : -1;
}

std::string ReportNumberLabel(const std::string& folder)
{
    std::string path = folder;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    const std::string name = ExtractFileName(path);
    const std::size_t bar = name.find('_');
    // The "_" at position p (from 1) must have four characters before it.
    if (bar == std::string::npos || bar + 1 <= 4)
        return "???";
    const std::string digits = name.substr(bar - 4, 4);
    int number = 0;
    return TryStrToInt(digits, number) ? digits : "???";
}

bool FolderIsWritable(const std::string& folder)
{
    // A name of its own, created exclusively: a user's file is never
    // overwritten or deleted by the test.
    static std::atomic<int> serial{0};
    const std::string base = AddTrailingBackslash(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = base + "kelmo_write_test_" + IntToStr(static_cast<int>(::getpid())) + "_"
                                 + IntToStr(serial++) + ".txt";
        const int fd = disk::Open(NativePath(name), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        static const char line[] = "test\r\n";
        const bool written = disk::Write(fd, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1);
        const bool closed = ::close(fd) == 0;
        const bool deleted = disk::Remove(NativePath(name)) == 0;
        return written && closed && deleted;
    }
    return false;
}

void CReportPart::FillReportsTree()
{
    Reports_TreeView->clear();
    const std::string folder = TreeReportFolder();
    if (folder.empty() || !DirectoryExists(folder)) {
        QTreeWidgetItem* missing = AddNode(Reports_TreeView, "(" + folder + ")");
        SetNodeImage(missing, ReportImage);
        Reports_TreeViewClick();
        return;
    }
    // What saves that did not finish left is put right once per report
    // folder; what of it stays is named.
    if (folder != interruptedSavesLooked_) {
        interruptedSavesLooked_ = folder;
        CReport::InterruptedSaves found;
        CReport::FinishInterruptedSaves(folder, found);
        std::vector<std::string> completed;
        std::vector<std::string> undone = FinishInterruptedPoolSteps(folder, found, completed);
        // A change of the report folder that ended: what it left in the
        // other folder, and then the settings no longer name that one.
        if (!Optionen->ReportFolderChange.empty()) {
            const std::vector<std::string> other = FinishInterruptedPoolSteps(Optionen->ReportFolderChange, found, completed);
            undone.insert(undone.end(), other.begin(), other.end());
            Optionen->ReportFolderChange.clear();
            static_cast<void>(Optionen->Save(false, true));
        }
        if (!completed.empty())
            TellPaths(InterfaceText("Eine unterbrochene \xC4nderung des Reportordners wurde abgeschlossen; diese "
                                    "Dateien des vorigen Reportordners wurden entfernt:",
                                    "An interrupted change of the report folder was completed; these files of the "
                                    "former report folder were removed:"),
                      completed, "", Optionen->GetText(ReportTextId::ErrorCaption));
        if (!undone.empty())
            TellPaths(InterfaceText("Ein unterbrochener Schritt der Ablage der Reportelemente wurde zur\xFC"
                                    "ckgenommen; dies ist wieder wie zuvor:",
                                    "An interrupted step of the pool of report elements was taken back; this is as "
                                    "it was before:"),
                      undone, "", Optionen->GetText(ReportTextId::ErrorCaption));
        TellInterruptedSaves(found);
    }
    QTreeWidgetItem* root = AddNode(Reports_TreeView, folder);
    SetNodeImage(root, ReportImage);
    const std::string base = AddTrailingBackslash(folder);
    TStringList entries;
    ListSubDirs(folder, entries);
    TStringList reports;
    reports.SetCaseSensitive(false);
    reports.SetSorted(true);
    for (int i = 0; i < entries.Count(); ++i) {
        const std::string& name = entries[i];
        if (name == "." || name == "..")
            continue;
        if (DirectoryExists(base + name) && FileExists(base + name + "/" + CReport::RootFileName))
            reports.Add(name);
    }
    for (int i = 0; i < reports.Count(); ++i) {
        const std::string path = base + reports[i];
        QTreeWidgetItem* node = AddChildNode(root, reports[i]);
        node->setData(0, NodePathRole, AnsiToQString(path));
        const bool open = CurrentReport && CurrentReport->Folder == path;
        SetNodeImage(node, open ? OpenReportImage : ReportImage);
        if (open)
            Reports_TreeView->setCurrentItem(node);
    }
    if (entries.Count() > 0)
        Reports_TreeView->viewport()->update();
    Reports_TreeViewClick();
    root->setExpanded(true);
}

void CReportPart::Reports_TreeViewClick()
{
    const QTreeWidgetItem* node = Reports_TreeView->currentItem();
    const int action = node && node->parent() ? DeleteReportTag : NewReportTag;
    SetTag(Button_NewDeleteReport, action);
    Button_NewDeleteReport->setText(AnsiToQString(Optionen ? Optionen->GetText(action) : std::string()));
}

void CReportPart::Reports_TreeViewDblClick()
{
    QTreeWidgetItem* node = Reports_TreeView->currentItem();
    QTreeWidgetItem* root = Reports_TreeView->topLevelItem(0);
    if (!node || !node->parent()) {
        Reports_TreeView->setCurrentItem(nullptr);
        Reports_TreeView->clearSelection();
        if (root)
            root->setExpanded(true);
        return;
    }
    if (OpenReport(NodeFolderPath(node)))
        FillReportsTree();
}

bool CReportPart::TreeHoldsFolder(const std::string& folder) const
{
    const QTreeWidgetItem* root = Reports_TreeView->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (NodeFolderPath(root->child(i)) == folder)
            return true;
    return false;
}

std::string CReportPart::MakeReportFolder(const std::string& name, std::string& attempted)
{
    attempted.clear();
    // The numbers come from the disk as it is now, not from the tree as
    // last filled: another program (or a second copy) may have saved
    // reports since.
    const std::string base = AddTrailingBackslash(TreeReportFolder());
    int highest = 0;
    TStringList entries;
    ListSubDirs(TreeReportFolder(), entries);
    for (int i = 0; i < entries.Count(); ++i)
        if (entries[i] != "." && entries[i] != ".." && FileExists(base + entries[i] + "/" + CReport::RootFileName))
            highest = std::max(highest, ReportFolderNumber(entries[i]));
    for (int number = highest + 1; number <= kMaxReportNumber; ++number) {
        const std::string digits = "000" + IntToStr(number);
        attempted = base + "Report" + digits.substr(digits.size() - 4) + "_" + name;
        if (CreateDir(attempted))
            return attempted;
        // An empty folder of that name (left by a report whose first save
        // failed) lists as no report, so the number stays the next: it is
        // taken again, or no new report could ever be made. Only an empty
        // folder can be removed. A folder that holds something is another's:
        // the next number is tried. Any other failure is the reason.
        const int reason = GetLastOSError();
        if (RemoveDir(attempted) && CreateDir(attempted))
            return attempted;
        if (reason != EEXIST || !DirectoryExists(attempted)) {
            if (!DirectoryExists(attempted))
                SetLastOSError(reason);
            return {};
        }
    }
    attempted.clear();
    return {};
}

void CReportPart::TellFolderNotWritten(const std::string& folder) const
{
    MessageBox(Optionen->GetText(ReportTextId::FolderNotCreated) + folder + ReasonLine(),
               Optionen->GetText(ReportTextId::ErrorCaption));
}

void CReportPart::TellReportNotSaved(const std::string& target) const
{
    const CReport& report = *CurrentReport;
    std::string text;
    switch (report.Problem) {
    case CReport::SaveProblem::FolderIsLink:
        text = InterfaceText("Der Report wurde nicht gespeichert: sein Verzeichnis ist eine Verkn\xFCpfung auf ein anderes "
                       "Verzeichnis, das beim Speichern geleert w\xFCrde.",
                       "The report was not saved: its folder is a link to another folder, which saving would empty.")
               + "\r\n" + report.ProblemPath;
        break;
    case CReport::SaveProblem::ChangedOnDisk:
        text = InterfaceText("Der Report wurde nicht gespeichert: ein anderes Programm hat ihn ge\xE4ndert, seit er "
                       "ge\xF6" "ffnet oder gespeichert wurde. Schlie\xDF" "en Sie ihn ohne zu speichern und "
                       "\xF6" "ffnen Sie ihn erneut.",
                       "The report was not saved: another program changed it since it was opened or saved. Close "
                       "it without saving and open it again.")
               + "\r\n" + report.ProblemPath;
        break;
    case CReport::SaveProblem::FolderRenamed:
        text = InterfaceText("Der Report wurde nicht gespeichert: ein anderer Benutzer oder ein anderes Programm hat sein "
                            "Verzeichnis umbenannt, seit er ge\xF6" "ffnet oder gespeichert wurde. Schlie\xDF" "en Sie "
                            "ihn ohne zu speichern und \xF6" "ffnen Sie ihn dort, wo er jetzt liegt:",
                            "The report was not saved: another user or program renamed its folder since it was opened "
                            "or saved. Close it without saving and open it where it lies now:")
               + "\r\n" + report.ProblemPath;
        break;
    case CReport::SaveProblem::FolderGone:
        text = InterfaceText("Der Report wurde nicht gespeichert: sein Verzeichnis wurde umbenannt oder entfernt, seit er "
                            "ge\xF6" "ffnet oder gespeichert wurde, und ist nicht mehr zu finden:",
                            "The report was not saved: its folder was renamed or removed since it was opened or saved, "
                            "and it cannot be found any more:")
               + "\r\n" + report.ProblemPath;
        break;
    case CReport::SaveProblem::ResourceNotRead:
        text = InterfaceText("Der Report wurde nicht gespeichert: diese seiner Dateien lie\xDF sich nicht lesen (keine "
                             "gew\xF6hnliche Datei oder kein Leserecht), und das Speichern verw\xFC" "rfe den Inhalt ihres "
                             "Elements:",
                             "The report was not saved: this file of it could not be read (no plain file, or no right "
                             "to read it), and saving would drop its element's content:")
               + "\r\n" + report.ProblemPath;
        break;
    case CReport::SaveProblem::FolderRenamedToName:
        text = Optionen->GetText(ReportTextId::FolderRenamedToName) + "\r\n" + report.ProblemPath;
        break;
    case CReport::SaveProblem::NotStored:
        // A new report whose folder never held a save: to the user, the
        // report folder could not be made.
        if (!FileExists(AddTrailingBackslash(report.Folder) + CReport::RootFileName)) {
            TellFolderNotWritten(target);
            return;
        }
        text = InterfaceText("Der Report konnte nicht gespeichert werden; sein Verzeichnis bleibt, wie es war:",
                       "The report could not be saved; its folder stays as it was:")
               + "\r\n" + report.ProblemPath + ReasonLine();
        break;
    default:
        if (report.ProblemPath.empty()) {
            TellFolderNotWritten(target);
            return;
        }
        text = InterfaceText("Die Datei konnte nicht geschrieben werden:", "The file could not be written:") + "\r\n"
               + report.ProblemPath + ReasonLine();
        break;
    }
    // A save that could not put every former file back keeps them, named.
    if (!report.LeftBehind.empty()) {
        text += "\r\n" + InterfaceText("Dies lie\xDF sich nicht zur\xFC" "cksetzen und bleibt aufbewahrt:",
                                      "This could not be put back and is kept:");
        for (const std::string& path : report.LeftBehind)
            text += "\r\n" + path;
    }
    MessageBox(text, Optionen->GetText(ReportTextId::ErrorCaption));
}

void CReportPart::TellInterruptedSaves(const CReport::InterruptedSaves& found) const
{
    const std::string caption = Optionen->GetText(ReportTextId::ErrorCaption);
    if (!found.PutBack.empty())
        TellPaths(InterfaceText("Das Speichern dieser Reports wurde unterbrochen; sie haben wieder ihren Stand von vorher:",
                                "The save of these reports was interrupted; they have their former state back:"),
                  found.PutBack, "", caption);
    if (!found.Untouched.empty())
        TellPaths(InterfaceText("Dies sieht aus wie der Rest eines unterbrochenen Speicherns, l\xE4\xDF" "t sich aber nicht "
                                "als solcher nachweisen, oder der Report wurde seither ge\xE4ndert; es wurde nicht "
                                "angetastet. Sehen Sie es durch und entfernen Sie es selbst, wenn Sie es nicht brauchen:",
                                "This looks like what an interrupted save left, but cannot be proved to be that, or the "
                                "report was changed since; it was left untouched. Look through it and remove it yourself "
                                "if you do not need it:"),
                  found.Untouched, "", caption);
    if (!found.Left.empty())
        TellPaths(InterfaceText("Ein unterbrochenes Speichern hat dies hinterlassen; es lie\xDF sich nicht entfernen:",
                                "A save that was interrupted left this behind; it could not be removed:"),
                  found.Left, SystemReasonText(found.Reason, GermanInterface()), caption);
}

void CReportPart::TellFormerStateLeft() const
{
    const CReport& report = *CurrentReport;
    // The former folder that stays for files that were not the report's
    // (the user's own beside it) is named too, unless what is named of it
    // already says where it is.
    std::vector<std::string> left = report.LeftBehind;
    const std::string inside = AddTrailingBackslash(report.KeptFolder);
    if (!report.KeptFolder.empty()
        && std::none_of(left.begin(), left.end(), [&](const std::string& path) {
               return path == report.KeptFolder || path.rfind(inside, 0) == 0
                      || path.rfind(report.KeptFolder + " (", 0) == 0;
           }))
        left.push_back(report.KeptFolder);
    if (left.empty())
        return;
    TellPaths(Optionen->GetText(ReportTextId::FormerStateLeft), left,
              SystemReasonText(report.LeftBehindReason, GermanInterface()), "");
}

void CReportPart::TellNotDeleted(const std::string& folder, const std::vector<std::string>& left,
                                 const std::string& why) const
{
    // While root.rpt stays, the report stays whole and listed; once it
    // went, what stayed is no report any more.
    const std::string root = AddTrailingBackslash(folder) + CReport::RootFileName;
    TellPaths(FileExists(root) ? InterfaceText("Der Report konnte nicht gel\xF6scht werden und bleibt, wie er war:",
                                               "The report could not be deleted and stays as it was:")
                               : InterfaceText("Der Report wurde gel\xF6scht; dies lie\xDF sich nicht entfernen:",
                                               "The report was deleted; this could not be removed:"),
              left, why, Optionen->GetText(ReportTextId::ErrorCaption));
}

void CReportPart::ForgetUnfilledFolder(const std::string& folder)
{
    if (folder.empty() || !CurrentReport || CurrentReport->Folder != folder
        || FileExists(AddTrailingBackslash(folder) + CReport::RootFileName))
        return;
    if (RemoveDir(folder))
        CurrentReport->Folder.clear();
}

void CReportPart::Button_NewDeleteReportClick()
{
    if (GetTag(Button_NewDeleteReport) == NewReportTag) {
        if (CurrentReport) {
            Button_CloseReportClick(nullptr);
            // A report that could not be saved stays open.
            if (CurrentReport)
                return;
        }
        auto report = std::make_unique<CReport>([this](int) { return ReportElementChanged(); });
        std::string attempted;
        SetLastOSError(0);
        const std::string folder = MakeReportFolder(report->Name, attempted);
        if (folder.empty()) {
            if (!attempted.empty())
                TellFolderNotWritten(attempted);
            return;
        }
        report->Folder = folder;
        CurrentReport = std::move(report);
        ShowReport(0);
        if (!SaveReport())
            ForgetUnfilledFolder(folder);
        return;
    }

    QTreeWidgetItem* node = Reports_TreeView->currentItem();
    if (!node || !node->parent())
        return;
    const std::string path = NodeFolderPath(node);
    if (FileExists(AddTrailingBackslash(path) + CReport::RootFileName)) {
        if (CurrentReport && CurrentReport->Folder == path)
            return;
        // What the user is asked about is the report as it is now.
        const std::vector<AskedFile> asked = CReport::AskedFiles(path);
        if (MessageBox(Optionen->GetText(ReportTextId::AskDeleteReport), Optionen->GetText(DeleteReportTag), MsgButtons::YesNo)
            != MsgAnswer::Yes)
            return;
        // Only the report's own files go; a user's other files keep the
        // folder (it then no longer counts as a report).
        std::vector<std::string> left;
        std::string reason;
        if (!CReport::DeleteFolder(path, asked, left, reason)) {
            FillReportsTree();
            TellNotDeleted(path, left, reason);
            return;
        }
    } else {
        SetLastOSError(0);
        if (!RemoveDir(path) && DirectoryExists(path)) {
            const int reason = GetLastOSError();
            FillReportsTree();
            TellNotDeleted(path, {path}, SystemReasonText(reason, GermanInterface()));
            return;
        }
    }
    FillReportsTree();
}

void CReportPart::ReportFolderClick()
{
    if (!ControlBox)
        return;
    const std::string current = TreeReportFolder();
    std::string working = current;
    ControlBox->SetTitle(Optionen->GetText(ReportTextId::FolderTitle));
    ControlBox->SetThreeButtons(Optionen->GetText(ReportTextId::SelectFolder), Optionen->GetText(ReportTextId::Accept),
                                Optionen->GetText(ReportTextId::Cancel), true, false, true);
    // The folder is shown as a line of input: a path may hold '#', which
    // would make a choice list of it.
    auto showFolder = [&](const std::string& message) {
        ControlBox->AskInput(message, "", 0);
        SetText(ControlBox->StringInput, working);
    };
    showFolder(Optionen->GetText(ReportTextId::FolderMessage));
    for (;;) {
        const int result = AskPrompt();
        if (result == 1) {
            FolderRequest request;
            request.Caption = Optionen->GetText(ReportTextId::FolderMessage);
            request.Root = "/";
            std::string chosen;
            if (BrowseForFolder(request, chosen)) {
                if (FolderIsWritable(chosen)) {
                    working = chosen;
                    ControlBox->EnableThreeButtons(true, true, true);
                } else {
                    working = current;
                    ControlBox->EnableThreeButtons(true, false, true);
                }
            } else {
                // Accept follows the folder shown: the current one is
                // always acceptable, a refused choice is not.
                ControlBox->EnableThreeButtons(true, true, true);
            }
            showFolder(Optionen->GetText(ReportTextId::FolderMessage) + "\r\n\r\n" + working);
            continue;
        }
        if (result == 2) {
            // The pool's contents lie in the report folder: they go along,
            // in one step with the settings that name the folder.
            ChangeReportFolder(working);
            FillReportsTree();
        }
        return;
    }
}
