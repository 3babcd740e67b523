// The import dialog's work: connecting and identifying the device, loading
// from a device, a text file or the clipboard, erasing a raw-stream handheld,
// the question before imported fields are deleted and the calibration read.
#include "device/TerminalForm.h"

#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "device/ComPortQEL2.h"
#include "device/TerminalConverter.h"
#include "device/TerminalImportSupport.h"
#include "platform/BusyControl.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"
#include "platform/StringList.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <new>

namespace {

// How long the window may go unanswered while a load reads or writes a big file.
constexpr uint32_t PulseIntervalMs = 50;

} // namespace

namespace {

// "(S-Nr:", the serial number, ")@COM" and the port number.
std::string SerialAndPort(uint32_t serial, int port)
{
    return "(S-Nr:" + IntToStr(static_cast<long long>(serial)) + ")@COM" + IntToStr(port);
}

} // namespace

bool TTerminalForm::ConnectTerminalDevice()
{
    if (!MainPort)
        return false;
    if (MainPort->Connected) {
        ShowMessage(terminal::Text(2013));
        return false;
    }
    MemoClear();
    MemoAdd(terminal::Text(2007));
    const int port = ChosenSource();
    const int mode = ChosenMode();
    if (port <= 0 || mode == 0)
        return false;
    const int baud = mode == ConverterFramedHandheld ? 57600 : 9600;
    if (!MainPort->Connect(port, ProtocolKindQEL2, 0, baud)) {
        ShowMessage(terminal::Text(1213));
        MainPort->Disconnect();
        return false;
    }
    MemoAdd(terminal::Text(2014));
    const std::string deviceType = QStringToAnsi(ComboBox_Terminaltype->currentText());
    bool connected = false;

    if (mode == ConverterRawHandheld) {
        MainPort->TransmitPayload[0] = CTerminalConverter::RawIdentifyRequest;
        MainPort->SendReceive(1, 3, 2000, TransactionUnwrapped);
        const int count = MainPort->GetReceivedCount();
        if (count <= 0) {
            MemoAdd(terminal::Text(2012));
        } else if (!CTerminalConverter::IsRawHandheldAnswer(MainPort->ReceiveBuffer, count)) {
            MemoAdd(terminal::Text(2011));
        } else {
            DeviceText = deviceType + "@COM" + IntToStr(port);
            connected = true;
        }
    } else {
        if (MainPort->Codec)
            MainPort->Codec->SetPeerId(1);
        int error = 0;
        if (mode == ConverterFramedHandheld) {
            std::string version;
            uint32_t serial = 0;
            if (MainPort->ReadVersion(error, version) && MainPort->ReadSerialNumber(error, serial)) {
                DeviceText = version + SerialAndPort(serial, port);
                connected = true;
            } else if (error == ErrorCode::Timeout) {
                ShowMessage(terminal::Text(1272));
                MemoAdd(terminal::Text(2012));
            } else {
                if (error == ErrorCode::FrameCrc || error == ErrorCode::FrameChecksum)
                    ShowMessage(terminal::Text(1273));
                MemoAdd(terminal::Text(2011));
            }
        } else {
            std::string text;
            switch (CTerminalConverter::IdentifyLabDevice(*MainPort, text, error)) {
            case CTerminalConverter::LabIdentity::Recognised: {
                DeviceText = text;
                uint32_t serial = 0;
                int serialError = 0;
                if (MainPort->ReadSerialNumber(serialError, serial))
                    DeviceText += SerialAndPort(serial, port);
                connected = true;
                break;
            }
            case CTerminalConverter::LabIdentity::Incompatible: MemoAdd(terminal::Text(2035)); break;
            case CTerminalConverter::LabIdentity::Failed:
                MemoAdd(terminal::Text(2012));
                MemoAdd(terminal::Text(error == ErrorCode::Timeout ? 2012 : 2011));
                break;
            }
        }
    }
    if (!connected)
        MainPort->Disconnect();
    return connected;
}

void TTerminalForm::Button_loadClick(QObject* sender)
{
    LoadOnShow = false;
    // The dialog that closes itself after an earlier import stays while this
    // load runs and says how it went.
    AutoHide->Stop();
    const int source = ChosenSource();
    if (busy_ || source == 0 || (source > 0 && ChosenMode() == 0)) {
        if (sender)
            MemoAdd(terminal::Text(2029));
        return;
    }
    if (!Converter)
        NewConverter(source < 0 ? ConverterTextTable : ChosenMode());
    // Every showing and every source choice makes a fresh converter, so its
    // own results cannot tell whether an earlier import would be lost: the
    // buffer file does.
    Converter->ReplacesKeptData = BufferHoldsUnstoredData();

    bool clearEnabled = Button_clear->isEnabled();
    const bool typeEnabled = ComboBox_Terminaltype->isEnabled();
    // The button pressed keeps the focus for its return: none of its
    // neighbours (which act on the device too) takes the next key.
    for (QWidget* control : {static_cast<QWidget*>(Button_load), static_cast<QWidget*>(Button_clear),
                             static_cast<QWidget*>(ComboBox_TerminalPort), static_cast<QWidget*>(ComboBox_Terminaltype)})
        GreyWhileBusy(control);
    MemoClear();
    busy_ = true;
    cancelAsked_ = false;
    // Reading the table file, writing the buffer file and reading it back
    // let messages through every PulseIntervalMs; the dialog stays locked
    // (busy) meanwhile, so no second load starts.
    const MessagePulse pulse(PulseIntervalMs);
    calibrationRead_ = false;

    // DeviceText names the device whose data the device file holds, for the
    // device-data tree: a text import names none, and an attempt that
    // stored nothing leaves the name of what the file still holds.
    const std::string shownDevice = DeviceText;
    resultsStored_ = false;
    bool finished = false;
    if (source < 0)
        LoadText(source, finished);
    else
        LoadDevice(finished, clearEnabled);
    if (!resultsStored_)
        DeviceText = shownDevice;
    else if (source < 0)
        DeviceText.clear();

    busy_ = false;
    if (finished)
        AutoHide->Start(AutoHideMs);
    else
        AutoHide->Stop();
    Button_load->setEnabled(true);
    ComboBox_TerminalPort->setEnabled(true);
    Button_clear->setEnabled(clearEnabled && Converter && Converter->CanClearDevice());
    ComboBox_Terminaltype->setEnabled(typeEnabled);
}

void TTerminalForm::LoadText(int source, bool& finished)
{
    std::string text;
    bool haveText = false;
    if (source == SourceTextFile) {
        MemoAdd(terminal::Text(2039));
        FileDialogRequest request;
        request.Filter = "*.*|*.*|*.txt|*.txt|*.csv|*.csv";
        request.InitialDir = TextFolder == "\\" ? std::string() : TextFolder;
        request.MustExist = true;
        FileChoice choice;
        if (OpenFileDialog(request, choice)) {
            TextFolder = ExtractFilePath(choice.FileName);
            // Only a regular file the user may read is read; anything else
            // (a pipe, a device, a file without read right, one too large
            // for the memory) is refused with the file's own reason, as the
            // command line gives it.
            int error = 0;
            try {
                haveText = ReadWholeFile(choice.FileName, text);
                error = errno;
            } catch (const std::bad_alloc&) {
                haveText = false;
                error = ENOMEM;
            }
            if (!haveText)
                MemoAdd(FileFailureText(error));
            else
                text = TextFileToAnsi(std::move(text));
        } else {
            MemoAdd(terminal::Text(2020));
        }
    } else {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QString clipboardText = clipboard ? clipboard->text() : QString();
        if (!clipboardText.isEmpty()) {
            text = QStringToAnsi(clipboardText);
            haveText = true;
        } else {
            MemoAdd(terminal::Text(2049));
            MemoAdd(terminal::Text(2020));
        }
    }
    if (!haveText)
        return;

    // A big table takes a while: the memo shows how far the import is.
    MemoAdd(terminal::Text(2009));
    AskForProgress->Start(ProgressMs);
    const bool read = Converter->ConvertText(text);
    AskForProgress->Stop();
    std::string().swap(text); // the text is no longer needed while the results are written
    if (read) {
        MemoClear();
        MemoAdd(Converter->ProgressText);
        if (!Converter->Results.empty()) {
            // Writing the buffer file and reading it back take a while with a
            // big table: meanwhile the last line shows how far they are.
            MemoAdd(terminal::Text(2009) + " 0 %");
            terminal::ProcessMessages();
            const MessagePulse storing(PulseIntervalMs, [this](int percent) {
                MemoSetLast(terminal::Text(2009) + " " + IntToStr(percent) + " %");
            });
            finished = StoreResults();
            // Results that could not be stored (the user was told why) are
            // no successful import: the reading line says so instead.
            MemoSetLast(finished ? terminal::Text(2010) : terminal::Text(6212) + terminal::TerminalBufferPath());
        } else {
            MemoAdd(terminal::Text(2010));
            finished = true;
        }
        return;
    }
    // What failed takes the place of the reading line.
    switch (Converter->Status) {
    case ConverterNoTable: MemoSetLast(Converter->ProgressText); break;
    case ConverterDeclined: MemoSetLast(terminal::Text(2020)); break;
    case ConverterNothing:
        // A text without a line: the clipboard holds no data, or the file
        // is empty.
        MemoSetLast(source == SourceClipboard ? terminal::Text(2049) : EmptyTableText());
        break;
    default: MemoSetLast(terminal::Text(2011)); break;
    }
}

void TTerminalForm::LoadDevice(bool& finished, bool& clearEnabled)
{
    MemoAdd(terminal::Text(2008));
    if (!ConnectTerminalDevice()) {
        setResult(0);
        return;
    }
    MemoAdd(terminal::Text(2033));
    if (cancelAsked_) {
        // Cancelled while the device was being connected: nothing is read.
        MemoAdd(terminal::Text(2020));
    } else if (TargetCalibrationSet) {
        MemoAdd(terminal::Text(2030));
        if (Converter->ReadSensorCalibration(TargetCalibrationSet)) {
            MemoAdd(terminal::Text(2010));
            calibrationRead_ = true;
            finished = true;
        } else if (Converter->Status == ConverterNoCalibration) {
            MemoAdd(terminal::Text(2032));
        } else {
            MemoAdd(terminal::Text(2031));
        }
    } else {
        MemoAdd(terminal::Text(2009));
        AskForProgress->Start(ProgressMs);
        const bool read = Converter->Convert(nullptr);
        AskForProgress->Stop();
        // A raw stream that ended before every announced data set arrived
        // gave only the data sets read whole: they are kept, but the
        // download failed, the user is told so (never that it succeeded),
        // and the dialog stays open.
        const bool cut = read && Converter->Mode == ConverterRawHandheld && !Converter->LastStreamComplete;
        if (cut) {
            MemoSetLast(terminal::Text(2009) + " ?? %");
            StoreResults();
            MemoAdd(terminal::Text(2011));
            for (const std::string& lost : Converter->Lost)
                MemoAdd(lost);
        } else if (read) {
            finished = StoreResults();
            // Results that could not be stored (the user was told why) are
            // no successful download.
            MemoSetLast(terminal::Text(2009) + (finished ? " 100 %" : " ?? %"));
            if (finished)
                MemoAdd(terminal::Text(2010));
        } else {
            MemoSetLast(terminal::Text(2009) + " ?? %");
            std::string failure;
            switch (Converter->Status) {
            case ConverterNoTable: failure = Converter->ProgressText; break;
            case ConverterNothing: failure = terminal::Text(2015); break;
            case ConverterDeclined:
                failure = terminal::Text(2020);
                // The earlier results were kept; the device may be erased
                // now, when this converter has a download to compare it with
                // (a dialog shown again starts without one).
                clearEnabled = Converter->HasDownloadToCompare();
                break;
            default: failure = terminal::Text(2011); break;
            }
            // The failure is told first; what the failed or cancelled read
            // received whole is then kept like a successful read's results,
            // and where it would replace earlier results the user is asked,
            // under the failure.
            MemoAdd(failure);
            // What the failure cost, named.
            for (const std::string& lost : Converter->Lost)
                MemoAdd(lost);
            terminal::ProcessMessages();
            if (Converter->PartialResultsPending())
                Converter->OfferPartialResults(failure);
            // What was taken is said under the failure: the user sees how
            // many data sets the buffer file now holds.
            if (Converter->PartialResults && StoreResults())
                MemoAdd(InterfaceText("\xDC" "bernommene vollst\xE4ndig gelesene Datens\xE4tze: ",
                                      "Data sets read completely and taken over: ")
                        + IntToStr(static_cast<long long>(Converter->ResultDataSets)));
        }
    }
    if (MainPort->Connected)
        MainPort->Disconnect();
    terminal::ProcessMessages();
}

void TTerminalForm::Button_clearClick()
{
    AutoHide->Stop();
    if (busy_ || !Converter || !Converter->CanClearDevice())
        return;
    // The button pressed keeps the focus for its return: none of its
    // neighbours (which act on the device too) takes the next key.
    for (QWidget* control : {static_cast<QWidget*>(Button_load), static_cast<QWidget*>(Button_clear),
                             static_cast<QWidget*>(ComboBox_TerminalPort), static_cast<QWidget*>(ComboBox_Terminaltype)})
        GreyWhileBusy(control);
    busy_ = true;
    bool clearEnabled = false;
    if (ConnectTerminalDevice()) {
        MemoAdd(terminal::Text(2018));
        if (Converter->ClearDevice(-1)) {
            AutoHide->Start(AutoHideMs);
            MemoAdd(terminal::Text(2019));
        } else {
            switch (Converter->Status) {
            case ConverterEraseNotSent:
                if (Converter->EraseRefused) {
                    // Not to be tried again before a download of its own.
                    MemoAdd(terminal::Text(2017));
                    break;
                }
                MemoAdd(terminal::Text(2011));
                clearEnabled = true;
                break;
            case ConverterFieldsRead:
                MemoAdd(terminal::Text(2011));
                clearEnabled = true;
                break;
            case ConverterDeclined:
                MemoAdd(terminal::Text(2020));
                clearEnabled = true;
                break;
            default: break; // nothing to erase: already reported
            }
        }
        if (MainPort->Connected)
            MainPort->Disconnect();
    } else {
        clearEnabled = true; // the device could not be reached: the user may try again
    }
    busy_ = false;
    Button_load->setEnabled(true);
    Button_clear->setEnabled(clearEnabled);
    ComboBox_TerminalPort->setEnabled(true);
    ComboBox_Terminaltype->setEnabled(true);
}

bool TTerminalForm::AskClearDevice()
{
    if (!Converter)
        return true;
    if (!Converter->CanClearDevice() || ChosenMode() != ConverterRawHandheld)
        return false;
    if (MessageBox(terminal::Text(2022) + terminal::Text(2016), terminal::Text(2018), MsgButtons::YesNo,
                   MsgIcon::Question) != MsgAnswer::Yes)
        return false;
    Button_clearClick();
    if (Converter->Status == ConverterNothing)
        return true;
    const unsigned imports = imports_;
    const bool closedWithOk = ShowModal();
    return closedWithOk && imports_ == imports;
}

bool TTerminalForm::LoadSensorCalibration(SensorCalibrationTarget* set)
{
    TargetCalibrationSet = set;
    bool read = false;
    if (Button_load->isEnabled()) {
        Button_loadClick(Button_load);
        read = calibrationRead_;
    }
    if (!read)
        read = ShowModal();
    TargetCalibrationSet = nullptr;
    return read;
}
