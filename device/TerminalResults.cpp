// What every read ends with: the hand-over of the working list into the
// result list with unique names, the terminal buffer file, and the erase of
// a raw-stream handheld after its data were downloaded and saved.
#include "device/TerminalConverter.h"

#include "data/FieldTextRules.h"
#include "device/ComPortQEL2.h"
#include "device/TerminalImportSupport.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"

#include <algorithm>

namespace {

// Keeps a copy of a buffer file that could not be read whole before it is
// replaced: it may still hold an earlier import. The copy takes the first
// free name of path ".bak", ".bak2", ... Returns the copy's path; empty
// when no copy could be made, with the reason in reason.
std::string KeepCopy(const std::string& path, std::string& reason)
{
    std::string keep = path + ".bak";
    for (int n = 2; FileExists(keep) && n < 1000; ++n)
        keep = path + ".bak" + IntToStr(n);
    if (!FileExists(keep) && CopyFile(path, keep, true))
        return keep;
    const int code = FileExists(keep) ? 0 : GetLastOSError();
    reason = terminal::Text(6212) + keep + (code != 0 ? "\n\n" + SystemErrorText(static_cast<unsigned>(code)) : "");
    return std::string();
}

} // namespace

bool CTerminalConverter::CommitFields()
{
    if (WorkingList.empty()) {
        Status = ConverterNothing;
        return false;
    }
    if ((!Results.empty() || ReplacesKeptData)
        && MessageBox(terminal::Text(2021), terminal::Text(2009), MsgButtons::YesNo, MsgIcon::Question)
               != MsgAnswer::Yes) {
        Status = ConverterDeclined; // both lists stay as they are
        return false;
    }
    TakeWorkingList();
    return true;
}

void CTerminalConverter::TakeWorkingList()
{
    ResultDataSets = WorkingDataSets >= 0 ? WorkingDataSets : static_cast<int>(WorkingList.size());
    WorkingDataSets = -1;
    Results = std::move(WorkingList);
    WorkingList.clear();
    ResultsSaved = false;
    Status = ConverterFieldsRead;

    // Every pass renames all fields of one repeated name, so each pass
    // removes that name for good; the bound only guards against surprises.
    const size_t maxPasses = Results.size() * Results.size() + 1;
    for (size_t pass = 0; pass < maxPasses; ++pass) {
        const std::string name = FindDuplicateName();
        if (name.empty())
            break;
        int number = 1;
        for (CMessfeld* field : Results) {
            if (field->Name == name) {
                field->Name += '-';
                field->Name += IntToStr(number++);
            }
        }
    }
}

std::string CTerminalConverter::FindDuplicateName() const
{
    for (size_t i = 1; i < Results.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (Results[j]->Name == Results[i]->Name)
                return Results[i]->Name;
        }
    }
    return {};
}

bool CTerminalConverter::SaveToFile(const std::string& path)
{
    // The index in the head names the line where each field starts, which
    // follows from the line counts of the fields before it: those are
    // composed first, each into a text of its own; the last field (for a
    // text import the only one, and a big one) goes into the file piece by
    // piece as it is composed, never held whole.
    const size_t count = Results.size();
    const FileContent content = [&](const FilePiece& put) {
        const double share = 100.0 / static_cast<double>(std::max<size_t>(count, 1));
        std::vector<std::string> texts(count > 0 ? count - 1 : 0);
        std::string index;
        int line = 2;
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                index += '|';
            index += PieceText(Results[i]->Name) + "|" + IntToStr(line);
            if (i + 1 < count) {
                const ProgressSpan span(share * static_cast<double>(i), share * static_cast<double>(i + 1));
                int lineCount = 0;
                Results[i]->AppendText(texts[i], lineCount);
                line += lineCount;
            }
        }
        const int version = Results.empty() ? 322 : Results.front()->Version;
        put(IntToStr(version) + " " + IntToStr(static_cast<long long>(count)) + "\r\n" + index + "\r\n");
        for (std::string& text : texts) {
            put(text);
            std::string().swap(text);
        }
        if (count > 0) {
            const ProgressSpan span(share * static_cast<double>(count - 1), 100);
            Results.back()->StreamText([&put](std::string& piece) {
                put(piece);
                piece.clear();
            });
        }
    };

    // Written beside the old file and renamed over it: a failed write leaves
    // the previous buffer file whole. The system's reason is put into words
    // here, in the interface's language.
    if (!WriteFileAtomic(path, content, 0)) {
        // Which file could not be written, and why.
        const std::string error = terminal::Text(6212) + path + "\r\n\r\n" + SystemReasonPhrase(GetLastOSError());
        MessageBox(error, "WindowsInternalError", MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    ResultsSaved = true;
    return true;
}

bool KeepUnreadableBuffer(const std::string& path)
{
    // The file may still hold an earlier import: it is replaced only once a
    // copy of it is kept, and the user learns where that copy is, or why
    // none could be made (then the file stays as it is).
    std::string reason;
    const std::string copy = KeepCopy(path, reason);
    if (copy.empty()) {
        ShowMessage(terminal::Text(2058) + "\n\n" + path + "\n\n" + reason);
        return false;
    }
    ShowMessage(terminal::Text(2058) + "\n\n" + path + "\n\n" + terminal::Text(2052) + "\n\n" + copy);
    return true;
}

std::unique_ptr<CQelDatei> CTerminalConverter::StoreAndReadBack(const std::string& path, const CQelDatei* loaded,
                                                               bool& written, int& errorCode, std::string* reason,
                                                               CQelDatei::UnreadReport report)
{
    errorCode = 0;
    written = false;
    // A buffer file that is there but was not read (or not read whole) is
    // kept as a copy before the results replace it.
    const bool unread = !loaded || (loaded->FileName == path && loaded->HoldsUnread());
    if (unread && FileExists(path) && !KeepUnreadableBuffer(path))
        return nullptr;
    // Writing and reading back a big import take a while each, about as
    // long: the window answers in between.
    {
        const ProgressSpan span(0, 50);
        written = SaveToFile(path);
    }
    if (!written)
        return nullptr;
    PulseMessages();
    // Once written, the results are the file's content: they let go of
    // their tables before the file is read back, so that a big import
    // never holds its table more than twice. Should the reading fail, the
    // file still holds them.
    for (CMessfeld* field : Results)
        field->ReleaseValues();
    const ProgressSpan span(50, 100);
    return CQelDatei::Open(path, errorCode, reason, report);
}

bool CTerminalConverter::CheckDevice()
{
    SameDevice = false;
    switch (Mode) {
    case ConverterRawHandheld:
        // The device must be the one read last and hold exactly what was
        // downloaded: its memory is compared with the downloaded stream.
        if (!ReadRawStream(true))
            return false;
        return !downloadedStream_.empty() && checkedStream_ == downloadedStream_;
    case ConverterFramedHandheld: return ReadHandheldDevice(true);
    default: return false;
    }
}

bool CTerminalConverter::ConfirmDeviceForErase()
{
    checkFailed_ = false;
    if (CheckDevice())
        return true;
    if (Mode != ConverterRawHandheld || downloadedStream_.empty())
        return false;
    if (checkedStream_.empty()) {
        checkFailed_ = true; // no whole answer to the check
        return false;
    }
    if (static_cast<int8_t>(checkedStream_[0]) <= 0)
        return false; // the device reported no data sets
    // The raw stream carries no check sum: an answer that differs from the
    // download may have been spoiled on the line. A second reading tells:
    // the same answer again is what the device holds, another one means the
    // line cannot be trusted.
    const std::vector<uint8_t> first = checkedStream_;
    if (CheckDevice())
        return true;
    checkFailed_ = checkedStream_.empty() || checkedStream_ != first;
    return false;
}

void CTerminalConverter::RefuseErase(const std::string& reason)
{
    Status = ConverterEraseNotSent;
    EraseRefused = true;
    MessageBox(terminal::Text(2017) + "\r\n\r\n" + reason, terminal::Text(2003), MsgButtons::Ok, MsgIcon::None);
}

bool CTerminalConverter::ClearDevice(int /*dataSet: every value erases all data sets*/)
{
    EraseRefused = false;
    // Only the raw-stream handheld has an erase command; nothing is offered
    // where it cannot work.
    if (!CanClearDevice() || !MainPort || !MainPort->Connected) {
        Status = ConverterEraseNotSent;
        return false;
    }
    // Data that were downloaded but not saved are never erased (a download
    // that was not complete keeps no stream to compare, see CheckDevice). A
    // download whose replacing the user declined left nothing of its own
    // unsaved: the results kept are the buffer file's.
    if (!downloadedStream_.empty() && !ResultsSaved && !Results.empty()) {
        RefuseErase(InterfaceText("Die geladenen Daten sind noch nicht gespeichert.",
                                  "The data downloaded have not been saved yet."));
        return false;
    }
    if (!ConfirmDeviceForErase()) {
        // Without a whole download of its own (none yet, or one that broke
        // off) the converter cannot compare; it says the device is empty only
        // when the device itself reported no data sets.
        const bool reportedEmpty = !checkedStream_.empty() && static_cast<int8_t>(checkedStream_[0]) <= 0;
        if (checkFailed_ && !reportedEmpty) {
            // A check that could not be read says nothing about what the
            // device holds: the erase is not sent, and the user learns that
            // the communication failed, never that the device is empty.
            Status = ConverterEraseNotSent;
            MessageBox(terminal::Text(2011), terminal::Text(2003), MsgButtons::Ok, MsgIcon::None);
            return false;
        }
        if (downloadedStream_.empty() && !reportedEmpty) {
            // Nothing of its own to compare the device with: the erase is
            // not sent, and the user learns that it was broken off and why.
            RefuseErase(InterfaceText("Es liegt kein vollst\xE4ndiger Download vor, mit dem das Handger\xE4t verglichen "
                                      "werden kann; laden Sie die Daten zuerst.",
                                      "There is no complete download to compare the handheld with; download its data "
                                      "first."));
            return false;
        }
        if (!reportedEmpty) {
            // The handheld holds other data than the download it is compared
            // with (another sensing head, a measurement added since): they
            // would be erased unread.
            RefuseErase(InterfaceText("Das Handger\xE4t enth\xE4lt andere Daten als der letzte Download; laden Sie sie "
                                      "zuerst.",
                                      "The handheld holds other data than the last download; download them first."));
            return false;
        }
        Status = ConverterNothing;
        MessageBox(terminal::Text(2015), terminal::Text(2003), MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    if (MessageBox(terminal::Text(2016), terminal::Text(2003), MsgButtons::YesNo, MsgIcon::Question)
        != MsgAnswer::Yes) {
        Status = ConverterDeclined;
        return false;
    }
    Status = ConverterErasing;
    if (!SendClearCommand()) {
        Status = ConverterEraseNotSent;
        return false;
    }
    // Erased only when the device answers with an empty memory; a device
    // that does not answer may still hold its data.
    int count = 0;
    RequestRawStream(RawStreamRequest, count);
    const bool answered = count > 0 && MainPort->LastError == ErrorCode::Timeout;
    const int8_t left = static_cast<int8_t>(ReceiveBuffer[0]);
    if (answered && left <= 0) {
        Status = ConverterNothing;
        downloadedStream_.clear();
        LastStreamComplete = false;
    } else {
        Status = ConverterFieldsRead;
    }
    return Status == ConverterNothing;
}
