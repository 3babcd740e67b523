#pragma once
// The import dialog: reads measurement fields from a device on a COM port, a
// text file or the clipboard through the terminal converter, reports every
// step in its status memo, writes the result list as the terminal buffer
// file and reloads that file as DeviceFile. It also erases a raw-stream
// handheld after a download and reads a sensing head's calibration set.
//
// One instance lives for the whole run (created at start-up as the last
// form). The main window hands it its two device ports (SetPorts), shows it
// and reads DeviceFile, Converter and DeviceText for its device-data tree.
#include "platform/FormDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CComPortQEL2;
class CQelDatei;
class CTerminalConverter;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ClockTimer;
class SensorCalibrationTarget;

class TTerminalForm : public TFormDialog {
public:
    // Item numbers of the two text sources in the source combo (a COM port
    // item carries its port number).
    static constexpr int SourceTextFile = -1;
    static constexpr int SourceClipboard = -2;

    explicit TTerminalForm(QWidget* owner = nullptr);
    ~TTerminalForm() override;

    // The main window's device ports: the main port is the one the dialog
    // opens; both go to every new converter.
    void SetPorts(CComPortQEL2* mainPort, CComPortQEL2* secondPort);

    // Event handlers.
    void FormShow();
    void FormHide();
    void ComboBox_TerminalTypeOrPortChange();
    // sender null: called from code (nothing happens without a complete choice).
    void Button_loadClick(QObject* sender);
    void Button_clearClick();
    void AutoHideTimer();
    void AskForProgressTimer();

    // Opens the main port for the chosen device type and identifies the
    // device; false (port closed) when that fails.
    bool ConnectTerminalDevice();
    // Asked before the imported fields are deleted: true when the device may
    // be considered cleared. False as well when the dialog, shown meanwhile,
    // imported anew: the fields asked about went with the file that held them.
    bool AskClearDevice();
    // Counts the imports that replaced DeviceFile: whoever holds a field of
    // it across a showing of the dialog can tell whether it is still there.
    unsigned ImportCount() const { return imports_; }
    // Fills set from the sensing head behind a framed handheld.
    bool LoadSensorCalibration(SensorCalibrationTarget* set);
    // Shows the dialog modally; true when it closes with OK.
    bool ShowModal();
    // Asks a running download to stop (the close button or Escape while a
    // download runs); what arrived whole is kept.
    void CancelDownload();
    // Escape and the close button: while a download runs, they cancel it.
    void reject() override;
    bool Busy() const { return busy_; }

    // The status memo's lines.
    std::vector<std::string> MemoLines() const;

    // The values of the registry's list of serial ports (name, data) in the
    // order of their names. False: the key could not be opened. A reader
    // that throws counts as a list that could not be read. Tests install
    // their own; empty restores the registry.
    using PortListReader = std::function<bool(std::vector<std::pair<std::string, std::string>>& values)>;
    static void SetPortListReader(PortListReader reader);

    // Controls.
    QLabel* Label_DataSource = nullptr;
    QComboBox* ComboBox_TerminalPort = nullptr;
    QLabel* Label_DeviceType = nullptr;
    QComboBox* ComboBox_Terminaltype = nullptr;
    QPushButton* Button_load = nullptr;
    QPushButton* Button_clear = nullptr;
    QPlainTextEdit* MemoTerminalState = nullptr;
    // Closes the dialog a while after a successful import, and shows the
    // converter's progress while a download or a big text import runs; both
    // on the program's clock.
    static constexpr uint32_t AutoHideMs = 1000;
    static constexpr uint32_t ProgressMs = 750;
    std::unique_ptr<ClockTimer> AutoHide;
    std::unique_ptr<ClockTimer> AskForProgress;

    // Members read and written by the main window and the open routine.
    SensorCalibrationTarget* TargetCalibrationSet = nullptr;
    std::string TextFolder = "\\";
    std::string SourceText;
    bool LoadOnShow = false;
    // Called once an import's results are the new device file, so that the
    // device-data tree lists them while the dialog stays open.
    std::function<void()> ResultsStored;
    std::string DeviceText;
    std::unique_ptr<CTerminalConverter> Converter;
    // Read here; replaced only through ReplaceDeviceFile.
    std::unique_ptr<CQelDatei> DeviceFile;
    // Told before the device file goes (an import, a file opened in its
    // place), while it is still whole: whatever shows or holds one of its
    // fields lets go of it then.
    std::function<void(CQelDatei* going)> DeviceFileGoing;
    // The one way the device file is replaced (null: none): the holders of
    // the old one are told first.
    void ReplaceDeviceFile(std::unique_ptr<CQelDatei> file);
    // The main window sets this when it has stored the terminal buffer
    // file's fields in a project; a new import then replaces them without a
    // question. Every import that stores new fields clears it.
    bool BufferStoredInProject = false;

    CComPortQEL2* MainPort = nullptr;
    CComPortQEL2* SecondPort = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Starts the load asked for by LoadOnShow once the dialog is on screen.
    void LoadWhenShown();
    static constexpr int ExposeRetryMs = 20;
    void BuildControls();
    void OpenDeviceFile();
    void RelocateBufferFile();
    void FillSources();
    // The number of the chosen source item; 0 when none is chosen.
    int ChosenSource() const;
    // The converter mode of the chosen device type; 0 when none is chosen.
    int ChosenMode() const;
    void NewConverter(int mode);
    // Writes the result list as the terminal buffer file and reloads it.
    bool StoreResults();
    // The terminal buffer file holds imported fields that are not stored
    // in a project: a new import would lose them.
    bool BufferHoldsUnstoredData() const;
    void LoadText(int source, bool& finished);
    void LoadDevice(bool& finished, bool& clearEnabled);

    void MemoClear();
    void MemoAdd(const std::string& line);
    void MemoSetLast(const std::string& line);

    bool busy_ = false;
    // The user asked to cancel the load that runs.
    bool cancelAsked_ = false;
    bool calibrationRead_ = false;
    // The last load wrote its results and reloaded the device file.
    bool resultsStored_ = false;
    unsigned imports_ = 0;
};

extern TTerminalForm* TerminalForm;
