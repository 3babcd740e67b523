#pragma once
// The general options dialog: the root folder for data, the export folder,
// the external language file, the line settings of the main device port
// (port, baud rate, handshake, protocol), the switch that logs all port
// traffic into the debug vuz window and the pause after a send that expects
// no answer. It is created once at start-up, shown without being modal from
// the options menu, copies the settings into its controls when it is loaded,
// enables Save only after a change, and on Save writes the whole settings
// store and pushes the vuz switch and the pause to the open main port.
//
// The main window connects the main port with the items selected here: each
// combo box always has a valid item selected.
#include "platform/FormDialog.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// What the dialog needs of the main window and its main port. The main
// window installs it; without one the port counts as not connected and
// nothing is pushed.
class GeneralOptionHost {
public:
    virtual ~GeneralOptionHost() = default;
    // The main port is open (its line settings cannot change then).
    virtual bool MainPortConnected() const = 0;
    // Logging of all traffic of the main port, at once.
    virtual void SetMainPortTrafficVuz(bool on) = 0;
    // The main port's pause after a send without answer, in ms (never negative).
    virtual void SetMainPortDelayIfNoReceive(int milliseconds) = 0;
    // Shows the description of the port settings in the main window.
    virtual void ShowComPortString(const std::string& text) = 0;
    // Applies the language of a language menu item and relabels every
    // window, as a click on that item does.
    virtual void ApplyLanguageItem(QObject* menuItem) = 0;
};

class TGeneralOptionForm : public TFormDialog {
public:
    static constexpr int ClientWidth = 509;
    static constexpr int ClientHeight = 416;
    // Distance of the bottom buttons' top from the lower edge.
    static constexpr int ButtonsFromBottom = 32;
    // The pause stored for a text that is no whole number of milliseconds.
    static constexpr int DefaultDelayIfNoReceive = 20;

    explicit TGeneralOptionForm(QWidget* owner = nullptr);
    ~TGeneralOptionForm() override;

    GeneralOptionHost* Host = nullptr;

    // Copies the settings into the controls, rebuilds comportstring, shows
    // it in the main window and disables Save.
    void LoadOptions();

    // Handlers.
    void Button_SaveClick();
    void Button_AbbortClick();
    // Escape cancels as Button_Abbort does.
    void reject() override;
    void Button_Change_projectpathClick();
    void Button_exportpathClick();
    void Button_ExternLanguageClick();
    void FormActivate();
    void FormHide();
    // Any change of a port setting, the pause or the vuz switch.
    void SettingChanged();

    // The folder browser with caption; a chosen folder must pass the write
    // test (else text 1201 and the browser again). False when cancelled:
    // path is as it came in.
    bool ChooseWritableDirectory(const std::string& caption, std::string& path);
    static bool IsDirectoryWritable(const std::string& folder);

    // True while the cancel question is shown in the prompt box.
    bool PromptActive = false;
    // The description of the loaded port settings,
    // e.g. "COM3/57600baud [RTS-toggle] @ QEL V2.0".
    std::string comportstring;

    QLabel* Label1;
    QLineEdit* Edit_projectpath;
    QPushButton* Button_Change_projectpath;
    QLabel* Label2;
    QLineEdit* Edit_exportpath;
    QPushButton* Button_exportpath;
    QLabel* Label_externLanguagepath;
    QLineEdit* Edit_externLanguage;
    QPushButton* Button_ExternLanguage;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QComboBox* ComboBox_Port;
    QComboBox* ComboBox_Baud;
    QComboBox* ComboBox_handshake;
    QComboBox* ComboBox_Protocol;
    QLineEdit* Edit_delay_ifnoreceive;
    QLabel* Label8;
    QCheckBox* CheckBox_commonitor;

    // The calibration-pool section.
    QLabel* Label_CalibDataPool;
    QTreeWidget* Calibpool_TreeView;
    QPushButton* Button_CalibClear;
    QLabel* Label_Calibpool_load;
    QPushButton* Button_CalibFromFile;
    QPushButton* Button_CalibFromSensor;
    QLabel* Label_CalibFromSensorID;
    QLineEdit* Edit_SensorID;

    QPushButton* Button_Abbort;
    QPushButton* Button_Save;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The window frame's close only hides the dialog: nothing is saved or
    // reloaded, the edits and Save's state are found again when it shows.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enables the line settings and the vuz switch unless the port is open.
    void EnablePortControls();
    // The folder choice for a path edit, with the caption text id;
    // startWhenEmpty is where it starts while the edit names no folder.
    void ChooseFolderInto(QLineEdit* edit, int captionId, const std::string& startWhenEmpty = std::string());
    // A typed folder that differs from the stored one must be writable;
    // with mayBeEmpty an emptied edit is taken too.
    bool TypedFolderAccepted(QLineEdit* edit, const std::string& stored, bool mayBeEmpty = false);
    // The typed pause is no longer than a line can need; otherwise the
    // user is told the maximum and nothing is saved.
    bool TypedPauseAccepted();

    // The language file the edit last showed: the file is chosen from the
    // language menu too, so the edit is brought up to date at each showing
    // while nobody typed into it, and Save takes it only when it was typed.
    std::string shownLanguageFile_;
};

extern TGeneralOptionForm* GeneralOptionForm;
