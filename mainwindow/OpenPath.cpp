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
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/WidgetText.h"
#include "views/IsoBandPainter.h"

#include <QTreeWidget>

#include <cerrno>
#include <optional>
#include <new>

namespace {

constexpr int kLoadedIntoDeviceViewTextId = 1053;
constexpr int kLoseLoadedDataTextId = 2021;
constexpr int kReadingDataTextId = 2009;
constexpr int kCanceledTextId = 2020;
// "Die Datei konnte nicht gespeichert werden: ".
constexpr int kFileNotSavedTextId = 6212;
// The text gives no table.
// Any converter mode other than the devices' is a text table.
constexpr int kTextTableMode = 9;
// "No valid archive/file was chosen!": a file whose first line is no
// project file's.
constexpr int kNoValidFileTextId = 1246;
// The reader's code for text that does not convert into a number.
constexpr int kConvertError = 10048;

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

// A project file as reading gave it (null with errorCode and reason when
// it could not be read), checked: null, with the reason in message, when
// nothing of it was read: it cannot be read, its first line is no number
// (random bytes, no project file), or none of its fields reads. Otherwise
// unread names in one text the fields that could not be read (empty when
// all were read).
std::unique_ptr<CQelDatei> CheckedProjectFile(std::unique_ptr<CQelDatei> file, int error, const std::string& reason,
                                              std::string& message, std::string& unread)
{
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

// A project file read without letting a damaged file end the program; as
// CheckedProjectFile says.
std::unique_ptr<CQelDatei> ReadProjectFile(const std::string& path, std::string& message, std::string& unread)
{
    int error = 0;
    std::string reason;
    std::unique_ptr<CQelDatei> file(CQelDatei::Open(path, error, &reason, CQelDatei::UnreadReport::Keep));
    return CheckedProjectFile(std::move(file), error, reason, message, unread);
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

std::unique_ptr<CQelDatei> TMainForm::ImportTextTable(std::string text, std::string& message, std::string& unread)
{
    const std::string& buffer = Optionen->TerminalBuffer;
    if (const TextTableImporter& import = InstalledImporter()) {
        // A stand-in for the converter cannot tell whether the table
        // converts: the user is asked before it runs.
        if (HoldsImportedData() && !AskReplaceImportedData()) {
            message = Optionen->GetText(kCanceledTextId);
            return nullptr;
        }
        TStringList lines;
        lines.SetText(text);
        std::string().swap(text);
        if (!import(lines, buffer))
            return nullptr;
        return ReadProjectFile(buffer, message, unread);
    }
    // The table goes through a converter of the import dialog's kind, which
    // asks, as the import dialog's own does, only once the table has
    // converted whether it may replace the data imported before. The
    // converter then holds its results and status as after an import of
    // its own; one that failed or was declined leaves the earlier one.
    auto converter = std::make_unique<CTerminalConverter>(MainPort, SecondPort, kTextTableMode, CurrentDrawProfile, 0, 0);
    converter->ReplacesKeptData = HoldsImportedData();
    bool converted;
    {
        // The text is read in place and goes once its values are taken.
        const ProgressSpan converting(0, 40);
        converted = converter->ConvertText(text);
        std::string().swap(text);
    }
    if (!converted) {
        // The converter names what it refused: text that gives no table, a
        // table far larger than its text.
        if (converter->Status == ConverterDeclined)
            message = Optionen->GetText(kCanceledTextId);
        else if (converter->Status == ConverterNothing)
            message = EmptyTableText();
        else
            message = converter->ProgressText;
        return nullptr;
    }
    std::unique_ptr<CTerminalConverter>& kept = TerminalForm ? TerminalForm->Converter : textTableConverter_;
    kept = std::move(converter);
    const ProgressSpan storing(40, 100);
    if (kept->Results.empty())
        return ReadProjectFile(buffer, message, unread);
    // A buffer file holding what was not read is kept as a copy first. One
    // that could not be written (the user was told which file and why)
    // would show the previous import as if it were this one: the message
    // says that the buffer file, not the table, failed.
    bool written = false;
    int error = 0;
    std::string reason;
    std::unique_ptr<CQelDatei> file =
        kept->StoreAndReadBack(buffer, DeviceFile(), written, error, &reason, CQelDatei::UnreadReport::Keep);
    if (!written) {
        message = Optionen->GetText(kFileNotSavedTextId) + buffer;
        return nullptr;
    }
    return CheckedProjectFile(std::move(file), error, reason, message, unread);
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
                // Every record is read once, as the archive tree does, so
                // that each one passed over (at either end or between) is
                // named with its cause.
                const int check = archive->State < 0 ? archive->State : archive->CheckFiles();
                const std::string skipped = archive->UntoldSkippedText();
                if (check < 0) {
                    // Not an archive, or one whose records do not read or
                    // disagree (said so, with the files left out): the
                    // offline analysis is left without one.
                    if (archive->State >= 0 || !skipped.empty())
                        message = Optionen->GetText(ArchiveStateTextId(check))
                                  + (skipped.empty() ? std::string() : "\r\n\r\n" + skipped);
                    Workspace.CloseArchive();
                } else {
                    result = true;
                    message = skipped;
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
            // Reading a big table, converting it, writing the buffer file and
            // reading that back take a while, and so do reading a big project
            // file and listing its fields: the status line shows how far the
            // work is, the window answers in between, and the user's clicks
            // and keys are held back.
            std::optional<StepProgress> step;
            if (MayReplaceDeviceFile() && (table || extension == ".QEL"))
                step.emplace(ReadingStepText(path));
            if (!MayReplaceDeviceFile()) {
            } else if (table) {
                std::string text;
                bool read = false;
                {
                    const ProgressSpan reading(0, 15);
                    try {
                        read = ReadWholeFile(path, text);
                        if (read)
                            text = TextFileToAnsi(std::move(text));
                        else
                            message = FileFailureText(errno);
                    } catch (const std::bad_alloc&) {
                        read = false;
                        message = FileFailureText(ENOMEM);
                    }
                }
                if (read) {
                    const ProgressSpan importing(15, 95);
                    if (auto file = ImportTextTable(std::move(text), message, unread)) {
                        SetDeviceFile(std::move(file));
                        result = true;
                    }
                }
            } else if (extension == ".QEL") {
                std::unique_ptr<CQelDatei> file;
                {
                    const ProgressSpan reading(0, 95);
                    file = ReadProjectFile(path, message, unread);
                }
                if (file) {
                    // One file, one loaded copy: nodes of the project tree
                    // that hold it let it go, so no older copy writes over
                    // what is changed here.
                    ProjectTree->ReleaseCopiesOf(path);
                    SetDeviceFile(std::move(file));
                    result = true;
                }
            }
            if (result) {
                const ProgressSpan listing(95, 100);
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
            step.reset();
        }
        if (result || pass == 1 || UpperCase1252(ExtractFileExt(path)) != ".RPT")
            break;
        // A file of a report folder stands for its folder.
        path = ExtractFilePath(path);
    }
    return result;
}
