#pragma once
// One run of the analysis page's start button: the guard, the page locked
// while it runs, the record range, the method chosen, and the page given
// back. The statistics methods (average variance, histogram, the layer
// comparison of the 3D sheet) are drawn here; a run changes no data with
// them. The run lives for one click.
//
// The methods that make result layers have units of their own:
// OfflineMoistureRun.cpp (degree of moisture) and OfflineFilterRuns.cpp
// (spatial filter and analysing sequence).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CChart;
class CChartSeries;
class CFarbProfil;
class CInputValue;
class CLayer;
class CMessfeld;
class COfflineAnalysePart;
class CResultRange;

class CAnalysisRun {
public:
    explicit CAnalysisRun(COfflineAnalysePart& page) : page_(page) {}
    CAnalysisRun(const CAnalysisRun&) = delete;
    CAnalysisRun& operator=(const CAnalysisRun&) = delete;

    void Run();

    // The records the 2D methods walk: an archive's range, or all its
    // records without one; a project field is record 0.
    static void RecordRange(int files, int rangeStart, int rangeEnd, bool archive, int& first, int& last);

    // The labels of a chart's marks stand above their points: the value
    // axis reaches above the tallest point by rows labels' heights, so that
    // the label of the tallest bar, spike or marker (and one lifted above a
    // neighbour's) stays within the chart.
    static void KeepMarkLabelsInChart(CChart& chart, const CChartSeries& labelled, int rows = 1);

    // What a label does where it would meet one written before it.
    enum class Clash {
        LeftOut, // it is not written
        Lifted,  // it rises above its point to the nearest free place
        Moves,   // its point rises or falls from Height (its own height)
                 // to the nearest place where the label is free
    };
    // The label of point Index of a series in a chart.
    struct MarkLabel {
        CChartSeries* Series = nullptr;
        int Index = -1;
        std::string Text;
        Clash OnClash = Clash::LeftOut;
        double Height = 0;
    };
    // Gives each point its label, the labels taken in order of importance,
    // each written whole within the plot and clear of those before it.
    static void LabelMarksClearOfEachOther(CChart& chart, const std::vector<MarkLabel>& labels);

    // Waits ms milliseconds on the program's clock, keeping the window
    // alive meanwhile.
    static void WaitKeepingAlive(int ms);
    // After each record of a run: the window's messages run, so that the
    // map of the record is painted and the window stays alive while a run
    // walks an archive of thousands of records.
    static void AfterRecord();
    // The work on one record's field (a method's result computed, saved and
    // shown) is a step of its own (platform/StepProgress.h) under this text:
    // a record of one large field is long work, in which the window answers,
    // the user's input waits for its end, and the main window shows how far
    // it is.
    static std::string RecordWorkText();
    // The item of a save row whose text the row holds: 0 "do not save", a
    // further item a layer name offered, -1 a name typed in.
    static int SaveChoice(const CInputValue& row);

private:
    void Prepare();
    void Finish();
    void AverageVariance(int first, int last);
    void Histogram(int first, int last, int method);
    void CompareLayers(int method);

    // Methods that make result layers.
    void DegreeOfMoisture(int first, int last);
    void SpatialFilter();
    void Sequence();
    // What the save row and the colour-profile rows (choice, from, to) of a
    // filter or sequence run ask for.
    struct ResultRows {
        size_t ProfileRow = 0;
        // The save row names a layer.
        bool Saving = false;
        // The records: every record of the archive when saving, whatever
        // range is selected; else the shown one.
        int First = 0;
        int Last = 0;
        // 0 a fixed range, 1 autoscaled, 2 the profile kept as it is.
        int Scaling = -1;
        // Saving into an archive, autoscaled: all records get one scale.
        bool ScaleAll = false;
        std::string LayerName;
        // The settings' profile before the run, given back after each
        // record and at the end.
        std::string KeptProfile;
        bool Restore = false;
    };
    ResultRows ReadResultRows(size_t saveRow, size_t profileRow) const;
    void RestoreProfile(const ResultRows& rows) const;
    // Gives the settings' profile back the text kept of it before a run.
    static void PutBackActiveProfile(const std::string& kept);
    // After the record loop: the common scale when asked for, the settings'
    // profile given back.
    void EndResultRun(const ResultRows& rows, const CResultRange& range);
    // Visits record r and returns its field, or nullptr when its file could
    // not be read or its field holds no values to work on (a record file cut
    // short before its first layer): a run shows and saves no result for
    // such a record.
    CMessfeld* VisitField(int record);
    // A new layer for field with a copy of profile, quantity and the
    // interface's language.
    static std::unique_ptr<CLayer> NewResultLayer(const CMessfeld& field, const CFarbProfil& profile, int quantity);
    // A fixed range, or the result's own range (range starts afresh and
    // takes its values), scales the result layer and the saved one, and
    // the settings' profile follows the result layer so that the plot shows
    // it; "maintain" leaves everything as it is.
    void ScaleResult(const ResultRows& rows, CResultRange& range, CLayer& result, CLayer* saved) const;
    // Every record the run saved its layer into again: the layer saved last
    // into it gets one profile for all, the settings' profile of the run's
    // start scaled to the common range of the run, and its file is written
    // again. A refused save stops it there.
    void ScaleAllRecords(const ResultRows& rows, const CResultRange& range);
    // Saves layer as the result of record into the record's field and file;
    // a refused save stops the run's saving there.
    void SaveRecordResult(int record, std::unique_ptr<CLayer> layer);
    // Notes that the save of record's file was refused.
    void NoteStop(int record);
    // A run over several records that a refused save stopped says where it
    // stopped and what it left.
    void ReportSavingStop(const ResultRows& rows) const;
    // Whether a save failed; the run saves nothing more then.
    bool saveFailed_ = false;
    // The records whose files got the result layer, in the order saved; the
    // records whose files then got the common scale; the record and file
    // whose save was refused (-1: none).
    std::vector<int> savedRecords_;
    std::vector<int> scaledRecords_;
    // For each of savedRecords_: the layer as the run saved it (the field's
    // number of layers then, the layer's name, its columns and rows), by
    // which the common scale finds it again as the record's last layer.
    struct SavedLayer {
        std::size_t layerCount = 0;
        std::string name;
        std::size_t columns = 0;
        std::size_t rows = 0;
    };
    std::vector<SavedLayer> savedLayers_;
    int stoppedAt_ = -1;
    std::string stoppedFile_;
    // The cells of the run's results that left the range and hold no
    // value; the user is told their number once, at the run's end.
    std::size_t leftRange_ = 0;
    // The record VisitField went to last (-1: none yet).
    int visitedRecord_ = -1;

    COfflineAnalysePart& page_;
};
