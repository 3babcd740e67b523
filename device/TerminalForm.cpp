// The import dialog: controls, the terminal buffer file, the data sources
// and the timers. Connecting, loading and erasing are in TerminalFormLoad.cpp.
#include "device/TerminalForm.h"

#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "device/TerminalConverter.h"
#include "device/TerminalImportSupport.h"
#include "modules/BasisDefs.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/Registry.h"
#include "platform/SerialPortList.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/Tags.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <exception>

TTerminalForm* TerminalForm = nullptr;

namespace {

TTerminalForm::PortListReader& PortReader()
{
    static TTerminalForm::PortListReader reader;
    return reader;
}

bool ReadRegistryPorts(std::vector<std::pair<std::string, std::string>>& values)
{
    Registry registry(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"))
        return false;
    TStringList names;
    registry.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i)
        values.emplace_back(names[i], registry.ReadString(names[i]));
    return true;
}

} // namespace

void TTerminalForm::SetPortListReader(PortListReader reader)
{
    PortReader() = std::move(reader);
}

TTerminalForm::TTerminalForm(QWidget* owner)
    : TFormDialog(owner)
{
    setObjectName("TerminalForm");
    SetTag(this, 2042);
    setWindowTitle(AnsiToQString(terminal::Text(2042)));
    BuildControls();
    OpenDeviceFile();
}

TTerminalForm::~TTerminalForm()
{
    if (TerminalForm == this)
        TerminalForm = nullptr;
}

void TTerminalForm::BuildControls()
{
    auto* grid = new QGridLayout(this);
    Label_DataSource = new QLabel(this);
    Label_DataSource->setObjectName("Label_DataSource");
    SetTag(Label_DataSource, 2001);
    Label_DataSource->setText(AnsiToQString(terminal::Text(2001)));
    ComboBox_TerminalPort = new QComboBox(this);
    ComboBox_TerminalPort->setObjectName("ComboBox_TerminalPort");
    // The sources are listed anew at each showing, in the language then
    // chosen (FormShow): the box measures them all.
    ComboBox_TerminalPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label_DeviceType = new QLabel(this);
    Label_DeviceType->setObjectName("Label_DeviceType");
    SetTag(Label_DeviceType, 2000);
    Label_DeviceType->setText(AnsiToQString(terminal::Text(2000)));
    ComboBox_Terminaltype = new QComboBox(this);
    ComboBox_Terminaltype->setObjectName("ComboBox_Terminaltype");
    SetTag(ComboBox_Terminaltype, 2004);
    TStringList types;
    SplitString(terminal::Text(2004), '#', types);
    for (int i = 0; i < types.Count(); ++i)
        ComboBox_Terminaltype->addItem(AnsiToQString(types[i]), ConverterRawHandheld + i);
    ComboBox_Terminaltype->setCurrentIndex(-1);
    Button_load = new QPushButton(this);
    Button_load->setObjectName("Button_load");
    SetTag(Button_load, 2002);
    Button_load->setText(AnsiToQString(terminal::Text(2002)));
    Button_load->setEnabled(false);
    Button_clear = new QPushButton(this);
    Button_clear->setObjectName("Button_clear");
    SetTag(Button_clear, 2003);
    Button_clear->setText(AnsiToQString(terminal::Text(2003)));
    Button_clear->setEnabled(false);
    MemoTerminalState = new QPlainTextEdit(this);
    MemoTerminalState->setObjectName("MemoTerminalState");
    MemoTerminalState->setReadOnly(true);

    grid->addWidget(Label_DataSource, 0, 0);
    grid->addWidget(ComboBox_TerminalPort, 0, 1);
    grid->addWidget(Label_DeviceType, 1, 0);
    grid->addWidget(ComboBox_Terminaltype, 1, 1);
    grid->addWidget(Button_load, 2, 0);
    grid->addWidget(Button_clear, 2, 1);
    grid->addWidget(MemoTerminalState, 3, 0, 1, 2);

    AutoHide = CurrentClock().NewTimer([this] { AutoHideTimer(); });
    AskForProgress = CurrentClock().NewTimer([this] { AskForProgressTimer(); });

    connect(ComboBox_TerminalPort, &QComboBox::activated, this, [this] { ComboBox_TerminalTypeOrPortChange(); });
    connect(ComboBox_Terminaltype, &QComboBox::activated, this, [this] { ComboBox_TerminalTypeOrPortChange(); });
    connect(Button_load, &QPushButton::clicked, this, [this] { Button_loadClick(Button_load); });
    connect(Button_clear, &QPushButton::clicked, this, [this] { Button_clearClick(); });
}

void TTerminalForm::SetPorts(CComPortQEL2* mainPort, CComPortQEL2* secondPort)
{
    MainPort = mainPort;
    SecondPort = secondPort;
}

// ---- the terminal buffer file

void TTerminalForm::ReplaceDeviceFile(std::unique_ptr<CQelDatei> file)
{
    if (DeviceFile && DeviceFileGoing)
        DeviceFileGoing(DeviceFile.get());
    DeviceFile = std::move(file);
}

void TTerminalForm::OpenDeviceFile()
{
    ReplaceDeviceFile(nullptr);
    if (!Optionen)
        return;
    int error = 0;
    ReplaceDeviceFile(CQelDatei::Open(Optionen->TerminalBuffer, error));
    if (!DeviceFile)
        RelocateBufferFile();
}

void TTerminalForm::RelocateBufferFile()
{
    TStringList empty;
    empty.Add("322 0");
    std::string path = Optionen->TerminalBuffer;

    if (!FileExists(path)) {
        std::string folder;
        if (GetSpecialFolderPath(SpecialFolder::AppData, false, folder)) {
            folder += "/Quendra/KelmoTools";
            if (!ForceDirectories(folder))
                folder.clear();
        } else {
            folder.clear();
        }
        if (folder.empty())
            folder = Optionen->ProjectPath;
        if (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        const std::string oldFolder = ExtractFilePath(path);
        const std::string name = ExtractFileName(path);
        path = folder + "/" + name;
        Optionen->TerminalBuffer = path;
        Optionen->Save(false);
        ShowMessage(terminal::Text(2057) + name + terminal::Text(2051) + "\n\n" + oldFolder + "\n\n" +
                    terminal::Text(2052) + "\n\n" + path);
    } else if (!KeepUnreadableBuffer(path)) {
        return; // nothing is overwritten without its copy
    }

    // A file that cannot be made, or not read once made, is named with the
    // system's reason.
    int error = 0;
    std::string reason;
    if (empty.SaveToFile(path, &reason))
        ReplaceDeviceFile(CQelDatei::Open(path, error, &reason));
    if (!DeviceFile)
        ShowMessage(terminal::Text(2058) + "\n\n" + path + (reason.empty() ? "" : "\n\n" + reason));
}

bool TTerminalForm::StoreResults()
{
    if (!Converter || Converter->Results.empty() || !Optionen)
        return false;
    const std::string path = Optionen->TerminalBuffer;
    // The conversion's text and working copies are gone; the buffer file's
    // text takes fresh memory of its own, so theirs goes back first.
    ReturnFreeMemory();
    bool written = false;
    int error = 0;
    std::unique_ptr<CQelDatei> file =
        Converter->StoreAndReadBack(path, DeviceFile.get(), written, error, nullptr, CQelDatei::UnreadReport::Show);
    if (!file)
        return false;
    ReplaceDeviceFile(std::move(file));
    ++imports_;
    resultsStored_ = true;
    BufferStoredInProject = false;
    if (ResultsStored)
        ResultsStored();
    return true;
}

bool TTerminalForm::BufferHoldsUnstoredData() const
{
    // A project file that the open routine loaded here is stored already;
    // only the terminal buffer file is overwritten by an import.
    return DeviceFile && !DeviceFile->Fields.empty() && Optionen && DeviceFile->FileName == Optionen->TerminalBuffer
           && !BufferStoredInProject;
}

// ---- showing and choosing

void TTerminalForm::showEvent(QShowEvent* event)
{
    TFormDialog::showEvent(event);
    // The window system shows the dialog again by itself when the user
    // restores it or comes back to its desktop: that showing finds it as it
    // was (its sources, its memo and a download that may be running); only
    // the program's own showing starts it afresh.
    if (!event->spontaneous())
        FormShow();
}

void TTerminalForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TTerminalForm::reject()
{
    // Closing while a download runs stops the download; the dialog closes
    // once it has ended, so that its results are kept and reported.
    if (busy_) {
        CancelDownload();
        return;
    }
    QDialog::reject();
}

void TTerminalForm::CancelDownload()
{
    if (!busy_)
        return;
    // Asked while the device is still being connected, the cancel stops the
    // download before it starts.
    cancelAsked_ = true;
    if (Converter)
        Converter->Cancel();
}

bool TTerminalForm::ShowModal()
{
    if (isVisible()) {
        // A dialog already running (or loading) is not run a second time
        // inside itself: it only comes to the front.
        if (busy_ || isModal()) {
            raise();
            activateWindow();
            return false;
        }
        // Shown without a loop of its own: it runs modally from the start.
        const bool load = LoadOnShow;
        hide();
        LoadOnShow = load;
    }
    return exec() == QDialog::Accepted;
}

void TTerminalForm::FormShow()
{
    DeviceText.clear();
    MemoClear();
    MemoAdd(terminal::Text(2007));
    int chosen = 0;
    if (ComboBox_TerminalPort->currentIndex() >= 0) {
        SourceText = QStringToAnsi(ComboBox_TerminalPort->currentText());
        chosen = ChosenSource();
    }
    FillSources();
    // The box, and with it the dialog, takes the width the longest source
    // needs in the language shown.
    ComboBox_TerminalPort->setMinimumWidth(ComboBox_TerminalPort->sizeHint().width());

    int found = SourceText.empty() ? -1 : ComboBox_TerminalPort->findText(AnsiToQString(SourceText));
    // After a change of language the chosen item is listed under a text of
    // the new language: it is found by its port number or text source.
    if (found < 0 && chosen != 0)
        found = ComboBox_TerminalPort->findData(chosen);
    if (found >= 0)
        SourceText = QStringToAnsi(ComboBox_TerminalPort->itemText(found));
    ComboBox_TerminalPort->setCurrentIndex(found);
    if (found < 0)
        ComboBox_TerminalPort->setEditText(QString());

    ComboBox_TerminalTypeOrPortChange();
    const int source = ChosenSource();
    const bool ready = (source > 0 && ChosenMode() != 0) || source < 0;
    Button_load->setEnabled(ready);
    if (!ready)
        Button_clear->setEnabled(false);

    setResult(0);
    // The load runs from the dialog's own loop, once the dialog is on screen
    // (and modal when shown so): its progress shows, and the windows behind
    // it wait.
    if (LoadOnShow)
        QTimer::singleShot(0, this, [this] { LoadWhenShown(); });
}

void TTerminalForm::LoadWhenShown()
{
    if (!LoadOnShow || !isVisible())
        return;
    if (windowHandle() && !windowHandle()->isExposed()) {
        QTimer::singleShot(ExposeRetryMs, this, [this] { LoadWhenShown(); });
        return;
    }
    Button_loadClick(this);
}

void TTerminalForm::FormHide()
{
    LoadOnShow = false;
}

void TTerminalForm::FillSources()
{
    const QSignalBlocker blocker(ComboBox_TerminalPort);
    ComboBox_TerminalPort->clear();
    const std::string device = terminal::Text(2038);
    std::vector<std::pair<std::string, std::string>> values;
    bool readable = true;
    try {
        if (PortReader() ? PortReader()(values) : ReadRegistryPorts(values)) {
            for (const auto& [name, data] : values) {
                int number = 0;
                if (data.find("COM") == std::string::npos || data.size() < 4 ||
                    !TryStrToInt(data.substr(3), number))
                    continue;
                std::string text = device + data;
                if (name.find("VCP") != std::string::npos)
                    text += " " + terminal::Text(2053);
                ComboBox_TerminalPort->addItem(AnsiToQString(text), number);
                if (SourceText.empty() && Optionen && number == Optionen->PortIndex + 1) {
                    SourceText = text;
                    LoadOnShow = false;
                }
            }
        }
    } catch (const std::exception&) {
        readable = false;
    }
    if (!readable) {
        ComboBox_TerminalPort->clear();
        for (int n = 1; n <= 8; ++n)
            ComboBox_TerminalPort->addItem(AnsiToQString(device + "COM" + IntToStr(n)), n);
    }
    // A port that the map puts on a path that is gone is not offered: the
    // memo says which, and where it pointed.
    for (const MissingMappedPort& missing : MissingMappedPorts())
        MemoAdd(MissingMappedPortText(missing));
    ComboBox_TerminalPort->addItem(AnsiToQString(terminal::Text(2037)), SourceTextFile);
    ComboBox_TerminalPort->addItem(AnsiToQString(terminal::Text(2036)), SourceClipboard);
    // The drop-down shows every source at once.
    ComboBox_TerminalPort->setMaxVisibleItems(ComboBox_TerminalPort->count());
}

int TTerminalForm::ChosenSource() const
{
    const int index = ComboBox_TerminalPort->currentIndex();
    return index < 0 ? 0 : ComboBox_TerminalPort->itemData(index).toInt();
}

int TTerminalForm::ChosenMode() const
{
    const int index = ComboBox_Terminaltype->currentIndex();
    return index < 0 ? 0 : ConverterRawHandheld + index;
}

void TTerminalForm::NewConverter(int mode)
{
    Converter.reset();
    const CFarbProfil* colours = Optionen ? Optionen->ActiveColorProfile.get() : nullptr;
    Converter = std::make_unique<CTerminalConverter>(MainPort, SecondPort, mode, colours, 0, 0);
}

void TTerminalForm::ComboBox_TerminalTypeOrPortChange()
{
    MemoClear();
    const int source = ChosenSource();
    if (source > 0) {
        if (ChosenMode() != 0) {
            NewConverter(ChosenMode());
            Button_load->setEnabled(true);
        } else {
            ComboBox_Terminaltype->setEnabled(true);
            Label_DeviceType->setEnabled(true);
            Button_load->setEnabled(false);
        }
        // An erase is offered only after this converter downloaded the
        // device's data: a fresh one has nothing to compare the device with.
        Button_clear->setEnabled(false);
    } else if (source < 0) {
        ComboBox_Terminaltype->setCurrentIndex(-1);
        ComboBox_Terminaltype->setEnabled(false);
        Label_DeviceType->setEnabled(false);
        NewConverter(ConverterTextTable);
        Button_load->setEnabled(true);
        Button_clear->setEnabled(false);
    }
}

// ---- timers

void TTerminalForm::AskForProgressTimer()
{
    if (Converter)
        MemoSetLast(terminal::Text(2009) + " " + Converter->ProgressText);
    AskForProgress->Start(ProgressMs);
}

void TTerminalForm::AutoHideTimer()
{
    AutoHide->Stop();
    // A load or erase that runs, or a box open over the dialog, keeps it on
    // the screen: hidden under them, the dialog would take the box out of
    // sight with it. It closes a moment after they are done.
    if (busy_ || ModalBoxOpen(this)) {
        AutoHide->Start(AutoHideMs);
        return;
    }
    setResult(QDialog::Accepted);
    hide(); // ends a modal run with the result OK
}

// ---- the status memo

std::vector<std::string> TTerminalForm::MemoLines() const
{
    std::vector<std::string> lines;
    const QString text = MemoTerminalState->toPlainText();
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(QStringToAnsi(line));
    return lines;
}

void TTerminalForm::MemoClear()
{
    MemoTerminalState->clear();
}

void TTerminalForm::MemoAdd(const std::string& line)
{
    MemoTerminalState->appendPlainText(AnsiToQString(line));
}

void TTerminalForm::MemoSetLast(const std::string& line)
{
    QTextDocument* document = MemoTerminalState->document();
    if (document->isEmpty()) {
        MemoAdd(line);
        return;
    }
    QTextCursor cursor(document->lastBlock());
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(AnsiToQString(line));
}
