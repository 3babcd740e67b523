// The general open routine for a path handed to the program: a report
// folder goes to the reports, a recording archive folder to the offline
// analysis, a text table is imported into the terminal buffer file and a
// project file becomes the import dialog's device file; the last two end in
// the device-data tree.
#include "mainwindow/MainForm.h"

#include "analysis/OfflineAnalysePart.h"
#include "reports/ReportPart.h"

#include "app/Optionen.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "device/TerminalConverter.h"
#include "device/TerminalForm.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "modules/ErrorTexts.h"
#include "modules/FolderHelpers.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/InputHold.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/WidgetText.h"
#include "views/IsoBandPainter.h"

#include <QTreeWidget>

#include <cerrno>
#include <new>

namespace {

constexpr int kLoadedIntoDeviceViewTextId = 1053;
constexpr int kLoseLoadedDataTextId = 2021;
constexpr int kReadingDataTextId = 2009;
constexpr int kCanceledTextId = 2020;
// The text gives no table.
constexpr int kNoTableTextId = 2045;
// Any converter mode other than the devices' is a text table.
constexpr int kTextTableMode = 9;
// "No valid archive/file was chosen!": a file whose first line is no
// project file's.
constexpr int kNoValidFileTextId = 1246;
// The reader's code for text that does not convert into a number.
constexpr int kConvertError = 10048;
// How often the window gets its turn while a table is opened.
constexpr uint32_t kOpenPulseIntervalMs = 50;

TextTableImporter& InstalledImporter()
{
    static TextTableImporter importer;
    return importer;
}

// Blanks and control characters at either end removed.
std::string TrimPath(const std::string& path)
{
    std::size_t first = 0;
    std::size_t last = path.size();
    while (first < last && static_cast<unsigned char>(path[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(path[last - 1]) <= ' ')
        --last;
    return path.substr(first, last - first);
}

// A project file read without letting a damaged file end the program. Null,
// with the reason in message, when nothing of it was read: it cannot be read,
// its first line is no number (random bytes, no project file), or none of its
// fields reads. Otherwise unread names in one text the fields that could not
// be read (empty when all were read).
std::unique_ptr<CQelDatei> ReadProjectFile(const std::string& path, std::string& message, std::string& unread)
{
    int error = 0;
    std::string reason;
    std::unique_ptr<CQelDatei> file(CQelDatei::Open(path, error, &reason, CQelDatei::UnreadReport::Keep));
    // A file whose numbers do not read, or whose first line is none, is no
    // project file: the message says so (the detail names what did not read).
    if (!file) {
        // Any other failure (a file that cannot be read, one too large for
        // the memory) has its reason in the interface's language.
        if (error == kConvertError)
            message = Optionen->GetText(kNoValidFileTextId) + (reason.empty() ? "" : "\r\n" + reason);
        else
            message = reason.empty() ? GetErrorText("", error) : reason;
        return nullptr;
    }
    if (!file->FirstLineRead) {
        message = Optionen->GetText(kNoValidFileTextId);
        return nullptr;
    }
    unread = file->UnreadFieldsText();
    if (file->Fields.empty() && !unread.empty()) {
        message = unread;
        return nullptr;
    }
    return file;
}

bool AskReplaceImportedData()
{
    return MessageBox(Optionen->GetText(kLoseLoadedDataTextId), Optionen->GetText(kReadingDataTextId), MsgButtons::YesNo,
                      MsgIcon::Question)
           == MsgAnswer::Yes;
}

} // namespace

void SetTextTableImporter(TextTableImporter importer)
{
    InstalledImporter() = std::move(importer);
}

bool TMainForm::ImportTextTable(const TStringList& lines, std::string* reason)
{
    if (const TextTableImporter& import = InstalledImporter()) {
        // A stand-in for the converter cannot tell whether the table
        // converts: the user is asked before it runs.
        if (HoldsImportedData() && !AskReplaceImportedData()) {
            if (reason)
                *reason = Optionen->GetText(kCanceledTextId);
            return false;
        }
        return import(lines, Optionen->TerminalBuffer);
    }
    // The table goes through a converter of the import dialog's kind, which
    // asks, as the import dialog's own does, only once the table has
    // converted whether it may replace the data imported before. The
    // converter then holds its results and status as after an import of
    // its own; one that failed or was declined leaves the earlier one.
    auto converter = std::make_unique<CTerminalConverter>(MainPort, SecondPort, kTextTableMode, CurrentDrawProfile, 0, 0);
    converter->ReplacesKeptData = HoldsImportedData();
    TStringList table = lines;
    if (!converter->Convert(&table)) {
        // The converter names what it refused: text that gives no table, a
        // table far larger than its text.
        if (reason) {
            if (converter->Status == ConverterDeclined)
                *reason = Optionen->GetText(kCanceledTextId);
            else
                *reason = converter->ProgressText.empty() ? Optionen->GetText(kNoTableTextId) : converter->ProgressText;
        }
        return false;
    }
    std::unique_ptr<CTerminalConverter>& kept = TerminalForm ? TerminalForm->Converter : textTableConverter_;
    kept = std::move(converter);
    // A buffer file that could not be written (the user was told why) would
    // show the previous import as if it were this one.
    return kept->Results.empty() || kept->SaveToFile(Optionen->TerminalBuffer);
}

bool TMainForm::HoldsImportedData() const
{
    const CQelDatei* device = DeviceFile();
    const bool bufferHoldsFields = device && !device->Fields.empty() && device->FileName == Optionen->TerminalBuffer;
    const CTerminalConverter* converter = TerminalForm ? TerminalForm->Converter.get() : textTableConverter_.get();
    return bufferHoldsFields || (converter && !converter->Results.empty());
}

bool TMainForm::OpenCommandLineFile(const std::string& given, std::string& message)
{
    std::string path = TrimPath(given);
    if (path.empty())
        return false;
    message.clear();
    bool result = false;
    std::string unread;

    for (int pass = 0; pass < 2; ++pass) {
        if (DirectoryExists(path)) {
            if (FileExists(AddTrailingBackslash(path) + CReport::RootFileName)) {
                // A report that then fails to load has said so itself.
                result = true;
                Reports->OpenReport(path);
            } else {
                // The archive's name is its folder's own name.
                std::string folder = path;
                while (folder.size() > 1 && folder.back() == kPathDelimiter)
                    folder.pop_back();
                auto archive = std::make_unique<CQelArchiv>(folder);
                if (archive->State < 0) {
                    // Not an archive: the offline analysis is left without one.
                    Workspace.CloseArchive();
                } else {
                    result = true;
                    openedArchive_ = std::move(archive);
                    Workspace.OpenArchive(openedArchive_.get());
                    Analyse->LoadOfflineAnalyse(0, 0);
                }
            }
        } else if (FileExists(path)) {
            const std::string extension = UpperCase1252(ExtractFileExt(path));
            const bool table = extension == ".TXT" || extension == ".CSV";
            // An analysis running over a field of the device file walks
            // that field: the file stays until the run ends, and nothing is
            // opened. A table is imported into the import buffer; a project
            // file is only shown in the device-data tree and leaves the
            // buffer alone.
            if (!MayReplaceDeviceFile()) {
            } else if (table) {
                // Reading a big table, converting it, writing the buffer file
                // and reading that back take a while: the window repaints in
                // between and the device-data tree's first line shows how far
                // the work is, while the user's input waits for its end.
                // A tree without a first line gets one for the time of the work.
                QTreeWidgetItem* first = Terminal_TreeView->topLevelItem(0);
                const std::string caption = first ? GetNodeText(first) : std::string();
                QTreeWidgetItem* progressLine = nullptr;
                if (!first) {
                    progressLine = new QTreeWidgetItem;
                    Terminal_TreeView->addTopLevelItem(progressLine);
                }
                {
                    const UserInputHold hold;
                    const MessagePulse pulse(kOpenPulseIntervalMs, [this](int percent) {
                        if (QTreeWidgetItem* shown = Terminal_TreeView->topLevelItem(0))
                            SetNodeText(shown, Optionen->GetText(kReadingDataTextId) + " " + IntToStr(percent) + " %");
                    });
                    TStringList lines;
                    bool imported = false;
                    {
                        const ProgressSpan reading(0, 30);
                        std::string bytes;
                        try {
                            imported = ReadWholeFile(path, bytes);
                            if (imported)
                                lines.SetText(TextFileToAnsi(std::move(bytes)));
                            else
                                message = FileFailureText(errno);
                        } catch (const std::bad_alloc&) {
                            imported = false;
                            message = FileFailureText(ENOMEM);
                        }
                    }
                    if (imported) {
                        const ProgressSpan converting(30, 75);
                        imported = ImportTextTable(lines, &message);
                    }
                    lines.Clear();
                    if (imported) {
                        const ProgressSpan rereading(75, 100);
                        if (auto file = ReadProjectFile(Optionen->TerminalBuffer, message, unread)) {
                            SetDeviceFile(std::move(file));
                            result = true;
                        }
                    }
                }
                // The tree may have been rebuilt meanwhile, the line with it.
                if (progressLine) {
                    if (Terminal_TreeView->indexOfTopLevelItem(progressLine) >= 0)
                        delete progressLine;
                } else if (QTreeWidgetItem* shown = Terminal_TreeView->topLevelItem(0); shown && !result) {
                    SetNodeText(shown, caption);
                }
            } else if (extension == ".QEL") {
                if (auto file = ReadProjectFile(path, message, unread)) {
                    // One file, one loaded copy: nodes of the project tree
                    // that hold it let it go, so no older copy writes over
                    // what is changed here.
                    ProjectTree->ReleaseCopiesOf(path);
                    SetDeviceFile(std::move(file));
                    result = true;
                }
            }
            if (result) {
                FillDeviceDataTree();
                if (QTreeWidgetItem* first = Terminal_TreeView->topLevelItem(0)) {
                    SetNodeKind(first, TreeNodeKind::ProjectFile, TreeNodeState::Loaded);
                    SetNodeText(first, ExtractFileName(DeviceFile()->FileName));
                }
                // What was loaded, and in the same message what was not.
                message = Optionen->GetText(kLoadedIntoDeviceViewTextId);
                if (!unread.empty())
                    message += "\r\n\r\n" + unread;
            }
        }
        if (result || pass == 1 || UpperCase1252(ExtractFileExt(path)) != ".RPT")
            break;
        // A file of a report folder stands for its folder.
        path = ExtractFilePath(path);
    }
    return result;
}
