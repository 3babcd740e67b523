#pragma once
// The modal dialog of the table recording, with two faces in one window:
// - the save face, when the user pauses: the properties of the recorded
//   field, the project file that receives it (a linked project, or a new one
//   in a chosen folder) and the buttons clear only (result 7), save only (6),
//   save and clear (1) and abort (3);
// - the line-input face, after a measured line whose table layout asks for
//   extra inputs: a label and an edit or choice box per input, accept (1)
//   and abort (3).
// One instance lives from start-up to the end of the program (created after
// the main window and the settings).
//
// Ownership: the field and the table handed to FillSaveDialog stay the
// caller's; clear only (or save and clear) lets go of them (Field and Table
// null), which tells the caller to free them. A save writes a copy of the
// field into the project file, so the caller's field never changes owner.
// The column layout of the line inputs belongs to the table. The built input
// controls and labels are the dialog's until the next ShowLineInputs.
#include "modules/OwningVector.h"
#include "platform/StringList.h"

#include "platform/FormDialog.h"

#include <array>
#include <utility>
#include <vector>

class CMessfeld;
class CMessfeldTable;
class CTablePatcher;
struct CTableConstraint;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

class TMonitorControlForm : public TFormDialog {
public:
    static constexpr int ResultSavedAndCleared = 1;
    static constexpr int ResultAborted = 3;
    static constexpr int ResultSaved = 6;
    static constexpr int ResultCleared = 7;

    explicit TMonitorControlForm(QWidget* owner = nullptr);
    ~TMonitorControlForm() override;

    // Prepares the save face; projectPaths null: the settings' linked files.
    void FillSaveDialog(bool archiving, CMessfeld* field, CMessfeldTable* table, uint32_t headId,
                        const TStringList* projectPaths);
    // The field or the table (and its layout) is about to be freed: the
    // dialog forgets whichever of them it holds.
    void LetGo(const CMessfeld* field, const CMessfeldTable* table);
    // Prepares the line-input face for the last records of layout.
    void ShowLineInputs(CMessfeld* field, CTablePatcher* layout);
    // Copies the property inputs into the field and the settings; false
    // (nothing copied, the faulty input red) when a measured condition is no
    // number or a header text holds '|' or '#'.
    bool ReadBackFieldProperties();

    void Button_clear_onlyClick();
    void Button_save_onlyClick();
    void Button_saveandclearClick();
    void CB_ProjectChange();
    void Button_choose_FolderClick();
    void Button_AceptInputClick();
    // While the user types into an edit: a text that is no number turns
    // red. A choice taken from a choice box's list moves the focus on.
    void LineInputChange(QWidget* input);
    // The finished input (Enter, the focus leaving it, accept): a number
    // outside the record's range becomes the nearest bound.
    void LineInputFinished(QLineEdit* edit);
    // True when the key moved the focus (Enter).
    bool LineInputKeyDown(QWidget* input, int key);
    // Escape aborts as the face's abort button does, and only while that
    // button is enabled: at the end of a recording the user must choose.
    void reject() override;

    // The result the last button handler set (0: the dialog stays open).
    int LastResult = 0;

    CMessfeld* Field = nullptr;
    CMessfeldTable* Table = nullptr;
    uint32_t HeadId = 0;
    TStringList ProjectNames;
    TStringList ProjectFolders;
    CTablePatcher* LinePatcher = nullptr;
    // An edit, a choice box or null per visited record with a column.
    OwningVector<QWidget> InputControls;
    OwningVector<QLabel> InputLabels;
    // The texts of InputControls as accepted, one per input (empty for none).
    std::vector<std::string> LineInputTexts;

    QGroupBox* GB_MF_Props;
    QLineEdit* Edit_temperatur;
    QCheckBox* CheckBox_temperatur_nicht_gemessen;
    QLineEdit* Edit_oftemperatur;
    QCheckBox* CheckBox_oberflaechentemperatur_nicht_gemessen;
    QLineEdit* Edit_luftfeuchte;
    QCheckBox* CheckBox_luftfeuchte_nicht_gemessen;
    QLineEdit* Edit_ort;
    QDateEdit* DatePicker;
    QTimeEdit* TimePicker;
    QLineEdit* Edit_firma;
    QLineEdit* Edit_bearbeiter;
    QLineEdit* Edit_name;
    QGroupBox* GB_Prj_Choose;
    QComboBox* CB_Project;
    QLineEdit* Edit_Ablageort;
    QPushButton* Button_choose_Folder;
    QWidget* GB_Save_MF;
    QPushButton* Button_clear_only;
    QPushButton* Button_save_only;
    QPushButton* Button_saveandclear;
    QPushButton* Button_abort;
    QGroupBox* GB_MF_Line_Inputs;
    QWidget* GB_Save_Line_Inputs;
    QPushButton* Button_AceptInput;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Room temperature, surface temperature and air humidity: each edit
    // with its "not measured" box.
    std::array<std::pair<QLineEdit*, QCheckBox*>, 3> ConditionInputs() const;
    void Finish(int result);
    void ClearLineInputs();
    void MoveFocusAfter(QWidget* input);
    // False, with the reason told and the input focused, when the input
    // holds the separator of a row's texts.
    bool LineInputSeparatorFree(QWidget* input);
    // The record's range of a visible line-input edit, or null.
    const CTableConstraint* LineInputRule(QLineEdit* edit) const;
    // The project file of the current choice, or empty (the input red).
    bool ProjectPath(std::string& path);
    // The index of the project chosen in CB_Project; below 0 for a typed name.
    int ChosenProject() const;
    void ShowSaveFace(bool on);
};

extern TMonitorControlForm* MonitorControlForm;
