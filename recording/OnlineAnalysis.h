#pragma once
// The online analysis of a diagram recording: a sequence of steps that is
// evaluated in every displayed recording cycle over the newest value of
// each shown channel of the main chart. Steps of the optical alarm turn the
// value labels of the channels they flag red.
//
// The sequence is edited in a table on the recording page's online-analysis
// sheet, one row per step (row 0 is the header), with a combo box and an
// edit placed over the cell being edited. The step texts live in the
// settings, one line per step in sequence order; every change is written
// there and saved at once (an added step with its first change).
//
// The main window's recording part creates it in the box that the sheet
// shows for the diagram visualisation and serves what it needs of the
// diagram page and the settings (COnlineAnalysisHost).
#include "analysis/SequenceStep.h"
#include "modules/Array2D.h"

#include <QObject>

#include <functional>
#include <string>

class CChart;
class CChartSeries;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TStringGrid;
class TStringList;

// What the online analysis needs of the diagram page and the settings; every
// call does nothing (or finds nothing) unless overridden.
class COnlineAnalysisHost {
public:
    // The settings' step texts (null while there are no settings) and the
    // save of the whole settings store.
    virtual TStringList* StepTexts() { return nullptr; }
    virtual void SaveSteps() {}
    // The diagram page's main chart and the series of a channel panel (null
    // when the panel has none).
    virtual CChart* DiagramChart() { return nullptr; }
    virtual CChartSeries* ChannelCurve(int channel) { return nullptr; }
    // Colours a channel panel's value label red, or back.
    virtual void SetChannelAlarm(int channel, bool on) {}

protected:
    ~COnlineAnalysisHost() = default;
};

class COnlineAnalysis : public QObject {
public:
    static constexpr int ChannelCount = 8;
    // Rows the table shows at least: the header and 31 steps. It grows
    // with longer sequences.
    static constexpr int TableRows = 32;
    static constexpr int TableColumns = 7;

    // The table, its buttons and editors are placed in box.
    COnlineAnalysis(QWidget* box, COnlineAnalysisHost& host);
    ~COnlineAnalysis() override;
    COnlineAnalysis(const COnlineAnalysis&) = delete;
    COnlineAnalysis& operator=(const COnlineAnalysis&) = delete;

    // false: rebuilds the steps and the whole table from the step texts;
    // true: refills the row of the selected step. Both end editing.
    void RefreshOnlineAnalyse(bool onlyCurrentRow);
    // After a language switch: the steps are built anew from their texts,
    // so that operations and sources read in the new language.
    void LanguageChanged();
    // While editing, the table and both buttons are disabled.
    void SetOnlineStepEditing(bool on);
    // Appends a step and lets the user choose its operation.
    void Button_AddOnlineAnalyseMethodeClick();
    // Removes the last step, whatever row is selected.
    void Button_RemoveOnlineAnalyseMethodeClick();
    // Starts editing the selected cell when the step uses it.
    void OnlineAnalyseMethode_TableClick();
    // A choice from the combo box's list applies at once.
    void ComboBox_OnlineAnalyseParameterChange();
    // Enter and Escape in the two editors; other keys do nothing. True when
    // the key was used.
    bool OnlineAnalyseParameterKeyDown(QObject* sender, int key);
    // Evaluates the steps once over the newest chart values; only mode 1
    // does anything.
    void RunOnlineAnalyse(int mode);
    // The header row.
    void FillHeader();

    // Owned: the steps in order.
    CSequenceStepVector OnlineSteps;
    CSequenceStep* SelectedStep = nullptr;
    // 1 operation, 2 operand X, 3 operand Y, 4 to 6 parameters A to C.
    int StepEditColumn = 0;
    int SelectedStepIndex = -1;

    TStringGrid* OnlineAnalyseMethode_Table;
    QPushButton* Button_AddOnlineAnalyseMethode;
    QPushButton* Button_RemoveOnlineAnalyseMethode;
    QComboBox* ComboBox_OnlineAnalyseParameter;
    QLineEdit* Edit_OnlineAnalyseParameter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearSteps();
    CSequenceStepView EarlierSteps() const;
    int StepCount() const;
    void FillRow(int row, const CSequenceStep& step);
    void ClearRow(int row);
    void PlaceEditor(QWidget* editor, int column, int row);
    // Writes the selected step's text into its line and saves.
    void StoreSelectedStep();
    void SetOperand(int column, int index, std::string& text);
    void FillCombo(const TStringList& items, int selected);
    int VisibleRows() const;
    TStringList* StepTexts() const;

    QWidget* box_;
    COnlineAnalysisHost& host_;
    // Set while code fills the combo box, so that its change is no choice.
    bool filling_ = false;
    // The one-column grids of the evaluation, kept from the first one on.
    C2DArray inputGrid_;
    C2DArray secondGrid_;
};
