// The record track bar, the range button and the choose operation that
// loads the chosen record and rebuilds the active view sheet.
#include "analysis/OfflineAnalysePart.h"
#include "analysis/RecordRange.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/MessagePulse.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <future>
#include <optional>
#include <utility>

namespace {

// A record file this long takes a while to read (some 0.1 s and more).
constexpr std::uintmax_t kLongRecordBytes = std::uintmax_t(4) << 20;
// The window answers after so many records of a vector.
constexpr uint64_t kPulseRecords = 4096;

bool LongRecordFile(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(AnsiToFileName(path), error);
    return !error && size >= kLongRecordBytes;
}

constexpr int kSingleFileTextId = 1823;
constexpr int kSetStartId = 1820;
constexpr int kSetEndId = 1821;
constexpr int kClearRangeId = 1822;
constexpr int kFieldTableOptions = 12;
constexpr int kVectorTableOptions = 4;
constexpr int kDiagramChannelCount = 8;
constexpr int kFieldMethodsId = 1826;
constexpr int k3DMethodsId = 1891;
// Layers of this many cells or more are counted beside the drawing of their
// map.
constexpr std::size_t kCountedBesideTheMap = std::size_t(1) << 20;

std::string RecordTime(const std::vector<TDateTime>& times, int record)
{
    return record >= 0 && record < static_cast<int>(times.size()) ? TimeToStr(times[static_cast<size_t>(record)])
                                                                  : std::string();
}

} // namespace

void COfflineAnalysePart::OfflineAnalyse_TrackBarChange(QObject*)
{
    CQelArchiv* archive = Archive();
    if (!archive || OfflineDataKind < 0)
        return;
    CTrackBar* bar = OfflineAnalyse_TrackBar;
    const int M = bar->Max();
    MoveTrackBar(RecordPosition(bar->Position(), bar->Min(), M));
    const int P = bar->Position();
    const int W = bar->width();
    const int L = bar->x();
    const int wi = Label_showindex->width();
    const int we = Label_showindexend->width();
    const int S = archive->SelectionStart;
    if (S < 0) {
        // A run steps through the records itself; its step buttons stay
        // grey until it ends.
        const RecordStepButtons buttons = StepButtonsForRecord(P, M);
        Button_ChooseOfflineAnalyseMinus->setEnabled(buttons.Minus && !Running);
        Button_ChooseOfflineAnalysePlus->setEnabled(buttons.Plus && !Running);
        bar->SetSelStart(P);
        bar->SetSelEnd(P + 1);
        SetCaption(Label_showindex, RecordTime(archive->FileStartTimes, P) + " - ");
        SetCaption(Label_showindexend, RecordTime(archive->FileEndTimes, P));
    } else if (archive->SelectionEnd < 0) {
        if (P < S) {
            SetCaption(Label_showindex, RecordTime(archive->FileEndTimes, S));
            SetCaption(Label_showindexend, RecordTime(archive->FileStartTimes, P) + " -");
            bar->SetSelStart(P);
            bar->SetSelEnd(S + 1);
        } else {
            SetCaption(Label_showindex, RecordTime(archive->FileStartTimes, S) + " -");
            SetCaption(Label_showindexend, RecordTime(archive->FileEndTimes, P));
            bar->SetSelStart(S);
            bar->SetSelEnd(P + 1);
        }
    } else if (OfflineDataKind == MF_TYPE_2D || OfflineDataKind == MF_TYPE_2D_LAYERS) {
        if (P == archive->SelectionEnd) {
            Button_ChooseOfflineAnalysePlus->setEnabled(false);
        } else if (P == archive->SelectionStart) {
            Button_ChooseOfflineAnalyseMinus->setEnabled(false);
        } else {
            Button_ChooseOfflineAnalyseMinus->setEnabled(true);
            Button_ChooseOfflineAnalysePlus->setEnabled(true);
        }
    } else if (OfflineDataKind == MF_TYPE_TIME_VECTOR) {
        Button_ChooseOfflineAnalyseMinus->setEnabled(false);
        Button_ChooseOfflineAnalysePlus->setEnabled(false);
    }
    if (S < 0 || archive->SelectionEnd < 0) {
        const RecordLabelPlaces places = PlaceRecordLabels(W, L, wi, we, P, M, archive->SelectionEnd < 0 ? S : -1);
        Label_showindex->move(places.IndexLeft, Label_showindex->y());
        Label_showindexend->move(places.IndexEndLeft, Label_showindexend->y());
    }
    SetMarker(P);
}

void COfflineAnalysePart::SetMarker(int position)
{
    // A vertical line through the record's bar, from the bottom to the top
    // of the value axis.
    Series_Marker->Clear();
    CChartAxis& axis = OfflineAnalyse_Chart->LeftAxis();
    Series_Marker->AddXY(position + 0.5, axis.Minimum(), {}, Qt::yellow);
    Series_Marker->AddXY(position + 0.5, axis.Maximum(), {}, Qt::yellow);
}

void COfflineAnalysePart::set_OfflineAnalyseRange(QObject*)
{
    CQelArchiv* archive = Archive();
    if (!archive)
        return;
    CTrackBar* bar = OfflineAnalyse_TrackBar;
    if (archive->SelectionStart < 0) {
        for (QPushButton* button : {Button_ChooseOfflineAnalysePlus, Button_ChooseOfflineAnalyseMinus,
                                    Button_ChooseOfflineAnalyse, Button_StartOfflineAnalyse})
            button->setEnabled(false);
        archive->SelectionStart = bar->Position();
        bar->SetSelStart(bar->Position());
        bar->SetSelEnd(bar->Position() + 1);
        ShowTextId(Button_RangeOfflineAnalyse, kSetEndId);
    } else if (archive->SelectionEnd < 0) {
        bar->setEnabled(false);
        // A range drawn backwards is stored in order.
        archive->SelectionEnd = bar->SelEnd() - 1;
        archive->SelectionStart = bar->SelStart();
        ShowTextId(Button_RangeOfflineAnalyse, kClearRangeId);
        MoveTrackBar(archive->SelectionStart);
        Button_ChooseOfflineAnalysePlus->setEnabled(archive->SelectionEnd > archive->SelectionStart);
        Button_ChooseOfflineAnalyse->setEnabled(false);
        Button_StartOfflineAnalyse->setEnabled(OfflineAnalyse_ComboboxMethodes->currentIndex() > 0);
        SetBold(Label_Bereich, true);
        SetMarker(bar->Position());
        Button_ChooseOfflineAnalyseClick(nullptr);
        // The step buttons as the range and the data kind have them (a value
        // vector's range is drawn whole: no step inside it), before the user
        // can press one.
        OfflineAnalyse_TrackBarChange(nullptr);
    } else {
        bar->setEnabled(true);
        archive->SelectionStart = archive->SelectionEnd = -1;
        ShowTextId(Button_RangeOfflineAnalyse, kSetStartId);
        Button_ChooseOfflineAnalyse->setEnabled(true);
        OfflineAnalyse_TrackBarChange(nullptr);
        SetBold(Label_Bereich, false);
    }
}

void COfflineAnalysePart::MoveTrackBar(int position)
{
    const auto quiet = std::exchange(OfflineAnalyse_TrackBar->OnChange, nullptr);
    OfflineAnalyse_TrackBar->SetPosition(position);
    OfflineAnalyse_TrackBar->OnChange = quiet;
}

void COfflineAnalysePart::StepRecord(int step)
{
    MoveTrackBar(OfflineAnalyse_TrackBar->Position() + step);
    OfflineAnalyse_TrackBarChange(nullptr);
    Button_ChooseOfflineAnalyseClick(nullptr);
}

bool COfflineAnalysePart::VisitRecord(int record)
{
    CQelArchiv* archive = Archive();
    const CQelDatei* before = archive ? archive->LoadedFile : nullptr;
    MoveTrackBar(record);
    OfflineAnalyse_TrackBarChange(nullptr);
    visiting_ = true;
    Button_ChooseOfflineAnalyseClick(nullptr);
    visiting_ = false;
    // A record read anew brings a file object of its own.
    return !archive || (Archive() == archive && archive->LoadedFile && archive->LoadedFile != before);
}

void COfflineAnalysePart::Button_ChooseOfflineAnalyseMinusClick(QObject*)
{
    StepRecord(-1);
}

void COfflineAnalysePart::Button_ChooseOfflineAnalysePlusClick(QObject*)
{
    StepRecord(1);
}

void COfflineAnalysePart::Button_ChooseOfflineAnalyseClick(QObject*)
{
    // During a run only the run chooses records: another record loaded
    // meanwhile would free the field the run works on.
    if (OfflineDataKind < 0 || (Running && !visiting_))
        return;
    CQelArchiv* archive = Archive();
    const auto active = [this] { return host_.ActiveViewSheet(); };
    const auto show = [this](ViewSheet sheet) {
        host_.ShowViewSheet(sheet);
    };
    if (archive) {
        const int position = OfflineAnalyse_TrackBar->Position();
        bool loaded = false;
        {
            // A long record is read as a step the window answers through;
            // a run's visits are parts of the run's own step.
            std::optional<StepProgress> step;
            if (!visiting_ && position >= 0 && position < archive->Files.Count()
                && LongRecordFile(archive->Files[position]))
                step.emplace(ReadingStepText(archive->Files[position]));
            loaded = LoadRecord(position, false);
        }
        if (!loaded) {
            // The record is gone or damaged: the record shown before stays,
            // and the track bar with its times and buttons goes back to it
            // before the user is told, so that the rest of the archive stays
            // at hand and the page never names another record than it shows.
            if (loadedFile_ && shownRecord_ >= 0) {
                MoveTrackBar(shownRecord_);
                OfflineAnalyse_TrackBarChange(nullptr);
                TellUnreadableRecord();
            } else {
                TellUnreadableRecord();
                Unload();
            }
            return;
        }
        shownRecord_ = position;
        ShowRecordCaption();
        const ViewSheet sheet = active();
        if (sheet == ViewSheet::Plot3D || sheet == ViewSheet::Other)
            show(ViewSheet::Plot2D);
    } else {
        CQelDatei* project = ProjectFile();
        ComboBox_ShowLayer->hide();
        if (!project || AnalysisFieldIndex < 0 || AnalysisFieldIndex >= static_cast<int>(project->Fields.size()))
            return;
        SetField(project->Fields[static_cast<size_t>(AnalysisFieldIndex)]);
        shownRecord_ = -1;
        ShowRecordCaption();
    }
    CMessfeld* field = currentField_;
    if (!field || field->Columns < 1 || field->Rows < 1)
        return;
    switch (OfflineDataKind) {
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS: {
        if (field->Columns == 1 && field->Rows == 1)
            return;
        ViewSheet sheet = active();
        if (sheet != ViewSheet::Plot2D && sheet != ViewSheet::Table && sheet != ViewSheet::Plot3D) {
            show(ViewSheet::Plot2D);
            sheet = ViewSheet::Plot2D;
        }
        if (sheet == ViewSheet::Plot2D)
            ChooseOn2DSheet(archive != nullptr);
        else if (sheet == ViewSheet::Plot3D)
            ChooseOn3DSheet(true);
        else
            ChooseOnTable(kFieldTableOptions, !(archive && field->Layers.size() > 1));
        break;
    }
    case MF_TYPE_3D_POINTS: {
        ViewSheet sheet = active();
        if (sheet != ViewSheet::Plot3D && sheet != ViewSheet::Table) {
            show(ViewSheet::Plot3D);
            sheet = ViewSheet::Plot3D;
        }
        if (sheet == ViewSheet::Plot3D) {
            host_.ShowPropsOfData(false);
            ChooseOn3DSheet(false);
        } else {
            ChooseOnTable(kFieldTableOptions, true);
        }
        break;
    }
    case MF_TYPE_TIME_VECTOR: {
        ViewSheet sheet = active();
        if (sheet != ViewSheet::Diagram && sheet != ViewSheet::Table) {
            show(ViewSheet::Diagram);
            sheet = ViewSheet::Diagram;
        }
        if (sheet == ViewSheet::Diagram) {
            FillValueVectorDiagram();
        } else {
            host_.BuildAnalysisTable(kVectorTableOptions);
        }
        break;
    }
    default:
        break;
    }
}

void COfflineAnalysePart::ChooseOn2DSheet(bool archive)
{
    CMessfeld* field = currentField_;
    if (archive && field->Layers.size() > 1) {
        field->SelectLayer(ComboBox_ShowLayer->currentIndex());
        if (Optionen->ActiveColorProfile)
            Optionen->ActiveColorProfile->Assign(field->ColorProfile);
    }
    Statistics& stats = LayerStatistics;
    stats = Statistics();
    if (!field->CurrentLayer) {
        host_.ShowAnalysisMap(archive ? 5 : 3);
    } else {
        field->SelectLayer(field->CurrentLayerIndex);
        CLayer& layer = *field->CurrentLayer;
        // A large layer is counted on a thread of its own while this one
        // draws its map, which changes no layer and waits for no message:
        // the window is silent for the longer of the two, not for both.
        std::size_t cells = 0;
        for (const CDoubleVector& column : layer.Values)
            cells += column.size();
        std::future<CLayer::Figures> counting =
            std::async(cells >= kCountedBesideTheMap ? std::launch::async : std::launch::deferred,
                       [&layer] { return layer.CountFigures(false); });
        host_.ShowAnalysisMap(archive ? 5 : 3);
        // Within a step that lets the window answer, it answers while the
        // counting ends.
        while (counting.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout)
            PulseMessages();
        CLayer::Figures figures = counting.get();
        layer.KeepFigures(figures);
        stats.Count = figures.Count;
        stats.Mean = figures.Mean;
        stats.StdDev = figures.StdDev;
        stats.Minimum = figures.Minimum;
        stats.Maximum = figures.Maximum;
        stats.ClassCounts = std::move(figures.ClassCounts);
        stats.GroupCounts = std::move(figures.GroupCounts);
    }
    if (archive && ComboBox_ShowLayer->isHidden() && field->Layers.size() > 1) {
        ComboBox_ShowLayer->show();
        ComboBox_ShowLayer->clear();
        for (const CLayer* layer : field->Layers)
            AddItem(ComboBox_ShowLayer, layer->QuantityName);
        ComboBox_ShowLayer->setCurrentIndex(0);
    }
    OfferMethods(kFieldMethodsId);
}

void COfflineAnalysePart::OfferMethods(int listId)
{
    // A run visits records itself: the method list keeps the method that
    // runs, and the run's end enables the page again.
    if (Running)
        return;
    FillMethodList(listId);
    OfflineAnalyse_ComboboxMethodes->setEnabled(true);
    if (OfflineAnalyse_ComboboxMethodes->currentIndex() < 0)
        OfflineAnalyse_ComboboxMethodes->setCurrentIndex(0);
    Button_StartOfflineAnalyse->setEnabled(OfflineAnalyse_ComboboxMethodes->currentIndex() > 0);
}

void COfflineAnalysePart::ChooseOn3DSheet(bool methods)
{
    host_.BuildAnalysis3DView();
    if (!methods) {
        OfflineAnalyse_ComboboxMethodes->setEnabled(false);
        Button_StartOfflineAnalyse->setEnabled(false);
        return;
    }
    OfferMethods(k3DMethodsId);
    Series10->Clear();
}

void COfflineAnalysePart::ChooseOnTable(int options, bool propsOfData)
{
    CMessfeld* field = currentField_;
    if (!propsOfData) {
        field->SelectLayer(ComboBox_ShowLayer->currentIndex());
        if (Optionen->ActiveColorProfile)
            Optionen->ActiveColorProfile->Assign(field->ColorProfile);
    }
    host_.ShowPropsOfData(propsOfData);
    host_.BuildAnalysisTable(options);
    OfflineAnalyse_ComboboxMethodes->setEnabled(false);
    Button_StartOfflineAnalyse->setEnabled(false);
}

void COfflineAnalysePart::FillValueVectorDiagram()
{
    CMessfeld* field = currentField_;
    // A long vector, or a range of records, is drawn as a step the window
    // answers through.
    CQelArchiv* range = Archive();
    const bool ranged = range && range->SelectionStart >= 0 && range->SelectionEnd > range->SelectionStart;
    std::optional<StepProgress> step;
    if (ranged || field->Columns >= LongVectorRecords)
        step.emplace(InterfaceText("Diagramm wird aufgebaut", "Building the diagram"));
    const bool timeRow = field->RowQuantities.size() > 2 && field->RowQuantities[2] == QUANTITY_TIME_STAMP;
    const int first = timeRow ? 3 : 2;
    for (int n = 0; n < kDiagramChannelCount && first + n < field->Rows; ++n) {
        const int row = first + n;
        if (n < static_cast<int>(Optionen->DiagramGraphs.size())) {
            TStringList& graph = Optionen->DiagramGraphs[static_cast<size_t>(n)];
            while (graph.Count() < 2)
                graph.Add("");
            graph.Put(0, row < field->RowNames.Count() ? field->RowNames[row] : std::string());
            graph.Put(1, row < field->RowUnits.Count() ? field->RowUnits[row] : std::string());
            Optionen->Save(false);
        }
        host_.ClearChannel(n);
    }
    for (CChartSeries* series : {Series_MAX.get(), Series_MIN.get(), Series_MW.get()})
        series->Clear();
    ClearInfoLabels();
    host_.LayoutDiagramPage();
    CQelArchiv* archive = Archive();
    if (archive && archive->SelectionStart >= 0 && archive->SelectionEnd >= 0) {
        // The range is drawn record by record; afterwards the track bar and
        // the record shown are those of before.
        CTrackBar* bar = OfflineAnalyse_TrackBar;
        const int former = bar->Position();
        const double records = archive->SelectionEnd - archive->SelectionStart + 1;
        for (int record = archive->SelectionStart; record <= archive->SelectionEnd; ++record) {
            const double done = record - archive->SelectionStart;
            const ProgressSpan part(100 * done / records, 100 * (done + 1) / records);
            MoveTrackBar(record);
            if (!LoadRecord(record))
                break;
            AddValueVectorPoints(*currentField_);
        }
        MoveTrackBar(former);
        if (bar->Position() != archive->SelectionEnd)
            LoadRecord(bar->Position());
    } else {
        AddValueVectorPoints(*field);
    }
    host_.AddDiagramValues();
    OfflineAnalyse_ComboboxMethodes->setEnabled(true);
    if (OfflineAnalyse_ComboboxMethodes->currentIndex() < 0)
        OfflineAnalyse_ComboboxMethodes->setCurrentIndex(0);
    Button_StartOfflineAnalyse->setEnabled(OfflineAnalyse_ComboboxMethodes->currentIndex() > 0);
}

void COfflineAnalysePart::ClearInfoLabels()
{
    ResultTexts = nullptr;
    // A value-vector filter writes the green label in its channel's colour.
    const std::pair<QLabel*, const char*> labels[] = {
        {Label_Blue, "blue"}, {Label_Red, "red"}, {Label_Green, "green"}};
    for (const auto& [label, colour] : labels) {
        SetCaption(label, "---");
        label->setStyleSheet(QString("color: ") + colour);
    }
}

void COfflineAnalysePart::AddValueVectorPoints(const CMessfeld& field)
{
    const bool timeRow = field.RowQuantities.size() > 2 && field.RowQuantities[2] == QUANTITY_TIME_STAMP;
    const int first = timeRow ? 3 : 2;
    // A last row of information texts is captioned but not drawn.
    const bool textRow = field.Rows > 0 && static_cast<int>(field.RowQuantities.size()) >= field.Rows
                         && field.RowQuantities[static_cast<size_t>(field.Rows - 1)] == QUANTITY_INFO_TEXT;
    const int drawnEnd = textRow ? field.Rows - 1 : field.Rows;
    const uint64_t records = field.Values.size();
    uint64_t done = 0;
    for (const auto& cells : field.Values) {
        if (++done % kPulseRecords == 0)
            PulseProgress(done, records);
        const int count = static_cast<int>(cells.size());
        double x = 0;
        if (timeRow) {
            if (count < 3 || !IsDefinedValue(cells[2]))
                continue;
            x = cells[2];
        } else {
            if (count < 2 || !IsDefinedValue(cells[0]) || !IsDefinedValue(cells[1]))
                continue;
            x = cells[0] + cells[1];
        }
        for (int row = first; row < drawnEnd && row < count && row - first < kDiagramChannelCount; ++row) {
            const double value = cells[static_cast<size_t>(row)];
            // Marked-empty cells are no readings either.
            if (IsDefinedValue(value))
                host_.AddChannelPoint(row - first, x, value);
        }
    }
}

void COfflineAnalysePart::ShowRecordCaption()
{
    std::string caption = Optionen->GetText(kSingleFileTextId);
    if (shownRecord_ >= 0) {
        const std::string number = "00000" + std::to_string(shownRecord_);
        caption = "(" + caption + number.substr(number.size() - 6) + ")";
    }
    SetCaption(Label_Einzeldateiauswahl, caption);
}
