#pragma once
// The main window's offline-analysis part: the control sheet
// PageOfflineAnalyse, on which an archive (one record per file) or one
// field of a project file is loaded for analysis, a record or a range of
// records is chosen with the track bar and the range button, the analysed
// field is shown on the active view sheet, and a method is chosen with its
// parameter rows.
//
// The main window holds the sources (OfflineArchive, CurrentProjectFile)
// and the views; the part reaches them, the diagram's channels and the
// project tree's node only through its Shell. It owns the record file it
// loads from an archive (the archive's LoadedFile), the parameter editors
// and the steps of the analysing sequence.
//
// Its parts are split by subject:
//   OfflineAnalysePart.cpp     the sheet, loading and unloading
//   OfflineAnalyseRecords.cpp  the track bar, the range and the views
//   OfflineAnalyseMethods.cpp  the method list and the parameter rows
//   OfflineAnalyseResults.cpp  result layers shown and saved by a run
//   OfflinePatchSkips.cpp, OfflineObjectCount.cpp, OfflineVectorFilters.cpp
//                              the methods of those names within a run
#include "analysis/AnalysisHost.h"
#include "analysis/DiagramChannelView.h"
#include "analysis/SequenceStep.h"
#include "platform/StringList.h"
#include "workspace/FeaturePart.h"
#include "workspace/ModeHost.h"

#include <QColor>
#include <QPoint>
#include <Qt>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CChart;
class CChartSeries;
class CInputValue;
class CLayer;
class CMessfeld;
class CQelArchiv;
class CQelDatei;
class CTrackBar;
class QComboBox;
class QGroupBox;
class QLabel;
class QObject;
class QPushButton;
class QTableWidget;
class QWidget;
struct MethodRow;

class COfflineAnalysePart : public CFeaturePart {
public:
    // A value vector of so many records or more is drawn and filtered as a
    // step with progress.
    static constexpr int LongVectorRecords = 100000;
    using ViewSheet = AnalysisViewSheet;

    using DiagramChannelView = CDiagramChannelView;

    // Statistics of the layer shown on the 2D sheet.
    struct Statistics {
        double Mean = 0;
        int Count = 0;
        double Minimum = 0;
        double Maximum = 0;
        double StdDev = 0;
        std::vector<double> ClassCounts;
        std::vector<double> GroupCounts;
    };

    // The main window: its mode and sheets (modes), and what else the
    // analysis reaches of it (host). Both outlive the part.
    COfflineAnalysePart(CModeHost& modes, CAnalysisHost& host);
    ~COfflineAnalysePart() override;
    COfflineAnalysePart(const COfflineAnalysePart&) = delete;
    COfflineAnalysePart& operator=(const COfflineAnalysePart&) = delete;

    // --- loading (OfflineAnalysePart.cpp)
    // Loads the main window's archive or, without one, its project file:
    // the record at startRecord (-1 the middle) and the field fieldIndex.
    // True when the data is loaded and shown (analyse mode).
    bool LoadOfflineAnalyse(int startRecord, int fieldIndex);
    // Resets the sheet. With a sender (its button, the archive menu,
    // leaving the mode, closing the field) it also forgets the source and
    // stays in the analyse mode; without one it keeps the source and goes
    // to mode 0.
    void Button_UnloadOfflineAnalyseClick(QObject* sender);
    // As its button.
    void Unload();
    void ComboBox_ShowLayerChange(QObject* sender);

    // --- records and views (OfflineAnalyseRecords.cpp)
    void OfflineAnalyse_TrackBarChange(QObject* sender);
    void set_OfflineAnalyseRange(QObject* sender);
    void Button_ChooseOfflineAnalyseMinusClick(QObject* sender);
    void Button_ChooseOfflineAnalysePlusClick(QObject* sender);
    // Loads the record at the track bar (or the project's field) and
    // rebuilds the active view sheet with its method list.
    void Button_ChooseOfflineAnalyseClick(QObject* sender);

    // --- methods (OfflineAnalyseMethods.cpp)
    // Without a sender only forgets the last method and data kind.
    void OfflineAnalyse_ComboboxMethodesChange(QObject* sender);

    // --- the step table and the saved filters (OfflineStepTable.cpp)
    // A mouse button went down over cell (column, row) of the step table.
    void StepTableClick(int column, int row);
    // Deletes the chosen saved filter, or saves the edited one under a new
    // name, by the button's role (its text id).
    void Button_SaveNewAlgoClick(QObject* sender);

    // --- report sources (OfflineReportSources.cpp)
    // A right click offers the info panel's texts (ReportText, five lines)
    // or, for a field with a tree node, the chart.
    void OfflineAnalyse_InfoPanelMouseDown(QObject* sender, Qt::MouseButton button, QPoint at);
    void OfflineAnalyse_ChartMouseDown(QObject* sender, Qt::MouseButton button, QPoint at);
    TStringList InfoPanelLines() const;
    // Whether source offers the page's text (ReportText) rather than a
    // picture of itself: the info panel does.
    bool OffersText(const QWidget* source) const;
    // The text the info panel offered last.
    TStringList ReportText;

    // --- the run (AnalysisRun.h)
    // Runs the chosen method over the loaded data; the page is locked
    // meanwhile (Running), so that nothing unloads the record under it.
    void Button_StartOfflineAnalyseClick(QObject* sender);
    bool Running = false;
    // The three result labels show "---" in blue, red and green, and no
    // result texts are kept.
    void ClearInfoLabels();
    // Writes the result lines (and the chart's marks) of the last run in the
    // program's language; the run sets it, a switch of language calls it.
    std::function<void()> ResultTexts;
    // Shows record r as the track bar and the choose button would, so that
    // the user sees each record a run goes through on the 2D map. False when
    // the record's file could not be read: the field of the record shown
    // before stays on view, and a run must not take it for record r.
    bool VisitRecord(int record);
    CQelArchiv* Archive() const;
    ViewSheet ActiveViewSheet() const;

    // --- results of a run (OfflineAnalyseResults.cpp)
    // Shows layer in a field of its own that carries the header and rulers
    // of the analysed field and nothing else (view mode 4). The field
    // stays on view until the next result or until the page is unloaded.
    void ShowResultLayer(std::unique_ptr<CLayer> layer);
    // Draws the result field of the last showing again (after a run has
    // visited the measured records once more).
    void ShowResultField();
    // Appends layer to the analysed field, writes the file the field lies
    // in (the archive's record file or the project file) and adds the
    // layer's tree node. A name another layer of the field bears gets the
    // first free number in parentheses, as a field's name in its file does.
    // False when the file was not written.
    bool SaveResultLayer(std::unique_ptr<CLayer> layer);
    // Writes the file of the analysed field again (after rescaling). False
    // when it was not written: the reason is told, or, for a file that no
    // longer holds the analysed field, the field's close says it.
    bool SaveAnalysedFile();
    // The file the analysed field lies in (the archive's record file or the
    // project file), or its name as loaded when the project file has gone.
    std::string AnalysedFileName() const;
    CMessfeld* ResultField() const { return resultField_.get(); }
    // Whether parameter row exists and is offered (a hidden save row is
    // not).
    bool RowShown(size_t row) const;
    // --- methods within a run (OfflinePatchSkips.cpp, OfflineObjectCount.cpp,
    // OfflineVectorFilters.cpp)
    // Corrects the skips of the shown record and, when the user agrees,
    // writes the correction into it and, with an archive, into every record
    // of the range, saving each record's file.
    void RunPatchSkips();
    // Counts the linked objects over records first..last and draws their
    // size distribution.
    void RunObjectCounter(int first, int last);
    // Filters the chosen diagram channel with the method (1 floating
    // average, 2 floating median, 3 PBA filter) and draws the result into
    // the channel's chart.
    void RunVectorFilter(int method);

    // --- parameter edits (OfflineParamEdits.cpp)
    // A parameter row (its combo box, sender) changed or was left: checks
    // the rows, follows with the start button and carries the value into
    // the chosen filter or the selected sequence step.
    void OfflineParamEditChange(QObject* sender);
    // A row's entry confirmed by Enter or left: a number row whose text is
    // no number says so, in the program's language.
    void OfflineParamEditLeft(QObject* sender);
    // Marks the "bis" row of a fixed colour range that ends below its "von".
    void CheckFixedColourRange(int method);

    // The control sheet.
    void PlaceSheets(CSheetHost& host) override;
    // The method choice's table heads, the chart and the labels.
    void Prepare() override;
    // Puts the headings of the step table, the shown record number and the
    // source's data kind back in the new language.
    void LanguageChanged() override;

    // The vuz text of an archive state below 0.
    static int ArchiveStateTextId(int state);

    bool Loaded() const { return OfflineDataKind >= 0; }
    CMessfeld* CurrentField() const { return currentField_; }

    // -1 nothing loaded; else the MessfeldType of the data: 0 or 2 a 2D
    // field, 1 3D single points, 3 a value vector over time.
    int OfflineDataKind = -1;
    int AnalysisFieldIndex = 0;
    Statistics LayerStatistics;
    // The rows of the chosen method, row i at i.
    std::vector<std::unique_ptr<CInputValue>> ParamEditors;
    // The steps of the analysing sequence.
    CSequenceStepVector OfflineSteps;
    // The saved filter chosen for the spatial-filter method, as edited.
    std::unique_ptr<CFilter> CurrentFilter;
    // The step whose table cell is being edited (row 4 of the sequence
    // rows), its index in OfflineSteps and the column edited.
    CSequenceStep* SelectedStep = nullptr;
    int SelectedStepIndex = -1;
    int StepEditColumn = 0;

    QWidget* PageOfflineAnalyse;
    QPushButton* Button_UnloadOfflineAnalyse;
    QComboBox* OfflineAnalyse_ComboboxMethodes;
    QPushButton* Button_StartOfflineAnalyse;
    QLabel* Label_Bereich;
    QPushButton* Button_RangeOfflineAnalyse;
    QLabel* Label_Einzeldateiauswahl;
    QPushButton* Button_ChooseOfflineAnalyseMinus;
    QPushButton* Button_ChooseOfflineAnalyse;
    QPushButton* Button_ChooseOfflineAnalysePlus;
    QComboBox* ComboBox_ShowLayer;
    QPushButton* Button_SaveNewAlgo;
    QWidget* OfflineAnalyse_DiagramPanel;
    CChart* OfflineAnalyse_Chart;
    std::unique_ptr<CChartSeries> Series_MW;
    std::unique_ptr<CChartSeries> Series_MIN;
    std::unique_ptr<CChartSeries> Series_MAX;
    std::unique_ptr<CChartSeries> Series_Marker;
    std::unique_ptr<CChartSeries> Series10;
    QGroupBox* OfflineAnalyse_MethodParams;
    QTableWidget* OfflineAnalyseMethode_Table;
    QWidget* OfflineAnalyse_InfoPanel;
    QLabel* Label_AttribBez;
    QLabel* Label_ArchivAttributes;
    QLabel* Label_LocBez;
    QLabel* Label_ArchivLocation;
    QLabel* Label_Blue;
    QLabel* Label_Red;
    QLabel* Label_Green;
    QLabel* Label_Diagramlegende;
    QWidget* OfflineAnalyse_SlideBarPanel;
    CTrackBar* OfflineAnalyse_TrackBar;
    QLabel* Label_showindex;
    QLabel* Label_showindexend;

private:
    // The row and text last refused on leaving a number row.
    std::pair<QObject*, std::string> refusedEntry_;
    // Label_ArchivAttributes: the source's four texts and the text id of
    // its data kind (0: none), and the caption they gave, which a language
    // switch composes anew while the label still shows it.
    void ShowAttributes(const std::string& values, int kindTextId);
    std::string attributeValues_;
    int attributeKindTextId_ = 0;
    std::string attributesShown_;
    CQelDatei* ProjectFile() const;
    // The file SaveAnalysedFile writes: the record file or the project file.
    CQelDatei* AnalysedFile() const;
    void SetField(CMessfeld* field);
    // A control shows the text of textId and keeps the id for relabelling.
    static void ShowTextId(QWidget* control, int textId);
    static void SetBold(QWidget* control, bool bold);
    // Places the panels, their result lines and the slide bar across the
    // page's width.
    void LayoutPanels();
    // The empty sheet: buttons off, track bar at 0..1, no record file.
    // Clears the result curves and puts back into the page's own chart those
    // a filter run drew into a channel's chart.
    void TakeBackSeries();
    void ResetSheet();
    void Vuz(const std::string& sourceName, const std::string& texts);
    void Refuse(int messageTextId);
    // Reads the archive's record file at position into LoadedFile and
    // shows its field; false (and the record stays unloaded) when the file
    // is gone, does not read or lacks the analysed field.
    // With tell, an unreadable record is told at once; without, the caller
    // tells it (TellUnreadableRecord) once the page shows what stays.
    bool LoadRecord(int position, bool tell = true);
    // Tells the record the last LoadRecord could not show: its file and why.
    void TellUnreadableRecord();
    std::string unreadableRecord_;
    // Label_Einzeldateiauswahl: text 1823 with the chosen record's number.
    // Moves the track bar without running its change handler.
    void MoveTrackBar(int position);
    // The record step of "<" (-1) and ">" (+1).
    void StepRecord(int step);
    void SetMarker(int position);
    void FillMethodList(int listId);
    // The method list of a view sheet, item 0 chosen, as choosing a record
    // offers it; a run's own record visits keep the list as it is.
    void OfferMethods(int listId);
    void ChooseOn2DSheet(bool archive);
    void ChooseOn3DSheet(bool methods);
    void ChooseOnTable(int options, bool propsOfData);
    void FillValueVectorDiagram();
    void AddValueVectorPoints(const CMessfeld& field);
    // Parameter rows.
    void RemoveRows(size_t keep = 0);
    void CreateRows(const std::vector<MethodRow>& rows);
    bool RowHoldsNumber(size_t row) const;
    void ShowPanel(QWidget* panel);
    void BuildSequence();
    // The headings of the step table's row 0.
    void WriteStepTableHeads();
    // The single-file label: the record shown (archive), or the text alone.
    void ShowRecordCaption();
    void FillSequenceRow(int row, const CSequenceStep& step, bool last);
    void ChangeMethodOfField(int method, bool keep);
    void ChangeMethodOfVector(int method, bool keep);
    // Parameter edits.
    void EditSpatialFilter(int row);
    void CreateFilterEditors(bool withKind);
    // The rows of the chosen filter: its formula (withKind), parameters
    // and mask weights.
    std::vector<MethodRow> FilterEditorRows(bool withKind) const;
    // The rows whose choices are composed of texts get them in the
    // program's language (a list of one text id is relabelled by the window).
    void RelabelComposedRows();
    void ShowFilterButton(int textId, bool enabled);
    void ApplyStepCell(CInputValue& editor);
    // Step table.
    void ConnectStepTable();
    void ConnectReportSources();
    void OpenCellEditor(int column, int row);
    // The sequence's save row: "do not save" and the last step's result.
    void SetSaveChoices(int lastStep);
    // The result field leaves the views and goes.
    void DropResultField();

    // The step table's keys (owned by the table).
    QObject* stepTableKeys_ = nullptr;
    CModeHost& modes_;
    CAnalysisHost& host_;
    CMessfeld* currentField_ = nullptr;
    // The name of the project file of a field loaded without an archive.
    std::string analysedFileName_;
    std::unique_ptr<CQelDatei> loadedFile_;
    std::unique_ptr<CMessfeld> resultField_;
    // The run itself visits a record: the choose operation goes ahead.
    bool visiting_ = false;
    // The step whose result the sequence's save row offers, -1 none.
    int sequenceSaveStep_ = -1;
    int lastMethod_ = -1;
    int lastKind_ = -1;
    // The archive record the single-file label names; -1 for a project field.
    int shownRecord_ = -1;
};
