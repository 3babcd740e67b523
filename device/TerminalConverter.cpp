// The terminal converter object: construction, the entry point of a read
// and cancelling. The readers live in their own files by source.
#include "device/TerminalConverter.h"

#include "device/ComPortQEL2.h"
#include "device/TerminalImportSupport.h"
#include "modules/ErrorTexts.h"
#include "platform/Dialogs.h"

#include <exception>

// Runs one read at a time from the source that Mode fixes, and settles what becomes of the data
// when that read fails or is cancelled. Convert and ConvertText both go through RunReader, which
// resets the state of the previous read, calls the reader and turns an exception into a status.
// For a broken read, CommitPartial either takes over the working list at once or holds it back in
// partialPending_ until the caller runs OfferPartialResults. Cancel works beside a running read
// through the flags they share.
CTerminalConverter::CTerminalConverter(CComPortQEL2* mainPort, CComPortQEL2* secondPort, int mode,
                                       const CFarbProfil* colourSource, uint32_t lowColour, uint32_t highColour)
    : MainPort(mainPort), SecondPort(secondPort), Mode(mode), LowColour(lowColour), HighColour(highColour),
      ColourSource(colourSource)
{
    // A profile with entries overrides both colours passed in: its first entry gives the low one,
    // its last the high one. With a null or empty profile the arguments stand.
    if (colourSource && !colourSource->Entries.empty()) {
        LowColour = static_cast<uint32_t>(colourSource->Entries.front().Colour);
        HighColour = static_cast<uint32_t>(colourSource->Entries.back().Colour);
    }
}

CTerminalConverter::~CTerminalConverter() = default;

void CTerminalConverter::ClearWorkingList()
{
    WorkingList.clear();
    WorkingDataSets = -1;
}

template <typename Reader> bool CTerminalConverter::RunReader(Reader read)
{
    Status = ConverterReading;
    ProgressText.clear();
    Lost.clear();
    PartialResults = false;
    partialPending_ = false;
    // Cleared for each read, so a cancel of the last download cannot mark this one as declined.
    cancelled_ = false;
    downloading_ = true;
    bool result = false;
    try {
        result = read();
    } catch (const std::exception&) {
        // A reader that raised leaves nothing half-built behind.
        ClearWorkingList();
        Status = ConverterFailed;
        result = false;
    }
    // From here on Cancel does nothing.
    downloading_ = false;
    return result;
}

bool CTerminalConverter::Convert(TStringList* text)
{
    return RunReader([&] {
        switch (Mode) {
        case ConverterRawHandheld: return ReadRawStream(false);
        case ConverterFramedHandheld: return ReadHandheldDevice(false);
        case ConverterLabDevice: return ReadLabDevice(false);
        // Takes every mode but the three devices, so 9 reads a text table just as -1 does.
        default:
            if (text && text->Count() > 0)
                return ImportTextTable(text);
            Status = ConverterNothing;
            return false;
        }
    });
}

bool CTerminalConverter::ConvertText(std::string_view text)
{
    return RunReader([&] {
        if (Mode == ConverterRawHandheld || Mode == ConverterFramedHandheld || Mode == ConverterLabDevice) {
            Status = ConverterNothing;
            return false;
        }
        return ImportText(text);
    });
}

void CTerminalConverter::Cancel()
{
    if (!downloading_)
        return;
    // Set before the line is closed, so that a CommitPartial reached through the broken transfer
    // already reports ConverterDeclined instead of ConverterFailed.
    cancelled_ = true;
    // A raw stream is one long transaction: closing the line ends it now.
    if (Mode == ConverterRawHandheld && MainPort && MainPort->Connected)
        MainPort->Disconnect();
}

void CTerminalConverter::NoteLost(const std::string& what, int error)
{
    const std::string reason = error != 0 ? GetErrorText("", error) : std::string();
    Lost.push_back(reason.empty() ? what : what + ": " + reason);
}

bool CTerminalConverter::CommitPartial()
{
    if (WorkingList.empty())
        return false;
    const int failedStatus = cancelled_ ? ConverterDeclined : ConverterFailed;
    Status = failedStatus;
    if (!Results.empty() || ReplacesKeptData) {
        // Asking now would read like the question after a good download:
        // the caller reports the failure first and then offers what was
        // read whole.
        partialPending_ = true;
        return false;
    }
    TakeWorkingList();
    PartialResults = true;
    // Set again so that the failure stands whatever status the takeover left. The result stays
    // false; PartialResults alone tells the caller that fields were kept.
    Status = failedStatus;
    return false;
}

bool CTerminalConverter::OfferPartialResults(const std::string& failure)
{
    if (!partialPending_)
        return false;
    // Cleared before the question, so the same data are offered only once, whatever the answer.
    partialPending_ = false;
    const int failedStatus = Status;
    const std::string question = (failure.empty() ? std::string() : failure + "\n\n") + terminal::Text(760);
    if (MessageBox(question, terminal::Text(2042), MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes) {
        ClearWorkingList();
        return false;
    }
    TakeWorkingList();
    PartialResults = true;
    Status = failedStatus;
    return true;
}
