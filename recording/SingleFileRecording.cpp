/*
 * Runs a recording that writes each field of lines to a text file of its own. Run is a state loop:
 * it initialises, then acquires cycle by cycle, rests in a pause, prepares anew on a resume, and
 * always finishes with End. Buttons and loop talk through the requested and current state and
 * StopRequested in the shared recording state. A cycle's new ring columns become text lines in
 * lines_, one list per layer, which WriteFieldFile joins with the head pieces from PrepareFileHead
 * and clears once the file is written. Head and layers must therefore be prepared before the first
 * cycle.
 */
#include "recording/SingleFileRecording.h"

#include "recording/Acquisition.h"
#include "recording/ArchiveFiles.h"
#include "recording/LiveViewKinds.h"
#include "recording/MonitorPart.h"

#include "app/Optionen.h"
#include "modules/TextLookup.h"
#include "modules/DblVec.h"
#include "platform/ChartSeries.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace {
constexpr int kFieldTextId = 1562;
constexpr int kInitFailedTextId = 1221;
constexpr int kNoFolderTextId = 1227;
constexpr int kNoSpaceTextId = 1228;
constexpr int kFileFailedTextId = 6212;
constexpr int kStartedTextId = 1230;
constexpr int kInterruptedTextId = 1231;
constexpr int kResumedTextId = 1232;
constexpr int kLeftTextId = 1233;
constexpr const char* kCrLf = "\r\n";
constexpr const char* kNotMeasured = "|2147483649";
// How long a paused pass rests between looks at the buttons.
constexpr uint32_t kPausedRestMs = 20;

// Strips blanks and tabs only. A text of nothing else is answered early, since there would be no
// first character to cut from.
std::string SingleFileTrim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The material as part of one file name: no folder, no device.
std::string SingleFileMaterialName(const std::string& material)
{
    std::string name = SingleFileTrim(material);
    // "Sand/Kies" becomes "Sand_Kies". The cast matters for umlauts: where char is signed, the
    // byte 0xFC is negative and would count as a control character.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|'
            || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return name;
}

// The last line gets its line end too, so the next block can follow directly; an empty list gives
// an empty text.
std::string SingleFileJoined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + kCrLf;
    return text;
}

// True for the views drawn as a field image. The diagram and other kinds give false and are
// handled separately by the callers.
bool SingleFileWithPlot(int visualisation)
{
    return visualisation == kOneLayer || visualisation == kTwoLayers || visualisation == kThreeLayers;
}
} // namespace

CSingleFileRecording::CSingleFileRecording(CMonitorPart& part) : part_(part) {}

// Five zeros before the counter and the last six characters of that: 7 gives "000007", 123 gives
// "000123". A counter of more than six digits keeps only its last six.
std::string CSingleFileRecording::FileName(int k, double time, const std::string& material)
{
    const std::string counter = "00000" + std::to_string(k);
    return counter.substr(counter.size() - 6) + "_" + FormatDateTime("yyyymmdd'_'hhnnss", time) + "_"
           + SingleFileMaterialName(material) + ".qel";
}

// Returns only when the recording is over. Each pass handles the current state once and then takes
// over the requested one, so a button's wish takes effect between passes and never within a cycle.
void CSingleFileRecording::Run()
{
    CRecordingState& state = part_.Recording;
    const COptionen& options = *Optionen;
    period_ = options.MonitorTriggerValue;
    geometry_ = RecordingGeometry::From(options);
    visualisation_ = geometry_.Visualisation;
    CAcquisition acquisition(state, *part_.MainPort, part_, AcquisitionSettings::From(options),
                             CMonitorPart::Coefficients());

    part_.ShowMonitorState(CRecordingState::StateInitialising);
    // Cleared before the loop, so that a stop left from an earlier recording does not end this one
    // at once; from here on a failed check, a full disk or a failed write sets it.
    state.StopRequested = false;
    state.MonitorState.Current = state.MonitorState.Requested;
    while (state.MonitorState.Current != CRecordingState::StateStopped && !state.StopRequested) {
        switch (state.MonitorState.Current) {
        case CRecordingState::StateInitialising: Initialise(acquisition); break;
        case CRecordingState::StateRunning: RunCycle(acquisition); break;
        case CRecordingState::StatePaused: Pause(); break;
        case CRecordingState::StateResuming: Resume(); break;
        default: break;
        }
        // The end of the pass: a pause waits for a written file.
        CRecordingState::State& s = state.MonitorState;
        // A requested pause leaves the current state as it is until no line is waiting. With 5
        // lines collected, RunCycle writes them and sets FieldWritten, and the pause begins here;
        // with no lines it begins at once.
        if (s.Requested == CRecordingState::StatePaused && s.Current != CRecordingState::StatePaused) {
            // No line waits for a file: the field was written, or none came.
            if (state.FieldWritten || lines_[0].empty()) {
                state.FieldWritten = false;
                s.Current = CRecordingState::StatePaused;
                part_.MemoText(kInterruptedTextId);
            }
        } else {
            s.Current = s.Requested;
        }
    }
    End();
}

void CSingleFileRecording::Initialise(CAcquisition& acquisition)
{
    CRecordingState& state = part_.Recording;
    const COptionen& options = *Optionen;
    // Single files run the lines through all slots of the ring, whatever
    // ring an archive recording before left: the live view shows the
    // newest dim_x of them, and no third of the ring is a file of its own.
    state.RingLength = CRecordingState::RingSlots;
    // With 0, TakeSlot and GiveBackSlot fall back to RingSlots as the wrap position.
    state.RingWrapAt = 0;
    state.RingMark1 = state.RingMark2 = 0;
    // Comes before the check, which may return early: End runs in that case too and reads this
    // flag.
    writeFailed_ = false;
    // Wherever the check answers false it has also set StopRequested, so Run leaves its loop and
    // goes on to End.
    if (!acquisition.CheckSensors())
        return;
    state.FileCounter = 0;
    state.FieldEnd = false;
    SetCaption(part_.Label_Archivefile, "000000_YYYYMMDD_hhmmss_" + SingleFileMaterialName(options.ArchivMaterial) + ".qel");
    QPalette blue = part_.Label_Archivefile->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    part_.Label_Archivefile->setPalette(blue);
    if (!DirectoryExists(options.ProjectPath) && !ForceDirectories(options.ProjectPath)) {
        state.StopRequested = true;
        part_.MemoLine(part_.DateTimeText() + GetText(kNoFolderTextId));
    }
    PrepareFileHead();
    // Catches what let the check return true, such as a missing serial number, as well as a
    // project folder that could not be made. Pausing is enabled only if the recording really goes
    // on.
    if (state.StopRequested)
        part_.Message(GetText(kInitFailedTextId));
    else
        part_.Button_MonitorPause->setEnabled(true);
    // A negative period means there is no fixed load to show; ShowStatus then gives the cycle time
    // in milliseconds.
    part_.ShowCycleTiming(period_ < 0);
    SetCaption(part_.Label_MonitorAuslastung, "???");
    part_.MemoText(kStartedTextId);
    part_.EnableTuning(false);
    part_.ReadTuningChanges();
    part_.ShowSubPage(part_.HasOnlineSteps() ? MonitorSubPage::OnlineAnalysis : MonitorSubPage::Status);
    // The first cycle measures its gap from here, so the time of the initialisation does not
    // count.
    lastWaitEnd_ = TickMs();
    part_.ShowMonitorState(CRecordingState::StateRunning);
}

// Builds the parts of a file that stay the same from field to field. FieldText puts the counter
// after head1_ and head2_ and the time after head3_, so each piece has to end exactly where its
// number follows.
void CSingleFileRecording::PrepareFileHead()
{
    const COptionen& options = *Optionen;
    // Views other than the two- and three-layer ones, the diagram included, write all values of a
    // column on one line.
    layers_ = visualisation_ == kThreeLayers ? 3 : visualisation_ == kTwoLayers ? 2 : 1;
    for (auto& lines : lines_)
        lines.clear();
    const std::string material = RecordingHeaderText(options.ArchivMaterial);
    const std::string location = RecordingHeaderText(options.ArchivLocation);
    const std::string company = RecordingHeaderText(options.ArchivFirma);
    const std::string person = RecordingHeaderText(options.ArchivPerson);
    const std::string field = GetText(kFieldTextId);
    const int type = visualisation_ == kDiagram ? 3 : 2;
    head1_ = std::string("322 1") + kCrLf + field;
    head2_ = std::string("|2|") + kCrLf + field;
    head3_ = "|" + material + "|" + std::to_string(type) + "|0|" + location + "|";
    head4_ = "|" + company + "|" + person;
    for (int i = 0; i < 6; ++i)
        head4_ += kNotMeasured;
    head4_ += kCrLf;
    // The view pages and the channel panels as the archive recording
    // prepares them; the diagram's channels go into the file head.
    std::vector<std::string> channelNames, channelUnits;
    // The names and units come back in the two vectors and are used below for the diagram's head.
    part_.PrepareView(visualisation_, channelNames, channelUnits);
    quantity_ = 0;
    if (SingleFileWithPlot(visualisation_)) {
        quantity_ = 1;
    } else if (visualisation_ == kDiagram) {
        quantity_ = 9;
        std::string names, units;
        // These three come before the channels in names, units and quantities alike, so the three
        // lines keep the same column order. Two channels give the quantities "6|7|10|0|0".
        for (int q : {6, 7, 10}) {
            names += (q == 6 ? "" : "|") + options.GetQuantityText(q, 1);
            units += (q == 6 ? "" : "|") + options.GetQuantityText(q, 2);
        }
        std::string quantities = "6|7|10";
        // Both vectors are walked by the size of the first, so there must be a unit for each
        // channel name.
        for (size_t c = 0; c < channelNames.size(); ++c) {
            names += "|" + RecordingHeaderText(channelNames[c]);
            units += "|" + RecordingHeaderText(channelUnits[c]);
            quantities += "|0";
        }
        head4_ += names + kCrLf + units + kCrLf + quantities + kCrLf;
    }
    // Kept as text and used for each file; Resume takes it anew, as the profile may have changed
    // during the pause.
    profile_ = part_.ProfileText() + kCrLf;
    quantityText_ = std::to_string(quantity_) + "|" + options.GetQuantityText(quantity_, 1) + "|"
                    + options.GetQuantityText(quantity_, 2) + "|" + options.GetQuantityText(quantity_, 3) + kCrLf
                    + "0" + kCrLf;
}

void CSingleFileRecording::RunCycle(CAcquisition& acquisition)
{
    CRecordingState& state = part_.Recording;
    // Position and pass count before the acquisition; their difference afterwards tells which ring
    // slots are new.
    const int firstSlot = state.RingIndex;
    const int wrappedBefore = state.RingWrapped;
    const uint64_t start = TickMs();
    const uint64_t gap = start - lastWaitEnd_;
    state.AcquisitionRunning = true;
    state.FieldWritten = false;
    if (state.MonitorState.Requested != CRecordingState::StatePaused)
        part_.ShowMonitorState(CRecordingState::StateRunning);
    acquisition.AcquireCycle();
    state.AcquisitionRunning = false;
    // From slot 298, four lines end at index 2 with one more pass: 1 * 300 + 2 - 298 = 4.
    const int lines = (state.RingWrapped - wrappedBefore) * CRecordingState::RingSlots + state.RingIndex - firstSlot;
    AddLines(firstSlot, lines);
    // A pause the user asked for ends the field as a failed read does: its
    // lines go into a file, then the pause takes effect.
    const bool pauseAsked = state.MonitorState.Requested == CRecordingState::StatePaused;
    // A field end waits for a cycle that brought lines, while a pause takes what has been
    // collected. Without collected lines no file is written in either case.
    if (((state.FieldEnd && lines > 0) || pauseAsked) && !lines_[0].empty())
        WriteFieldFile();
    // Before the wait for the trigger, so that the load measures the work of the cycle and not its
    // rest.
    ShowStatus(start);
    acquisition.WaitForTrigger(start, gap, period_);
    lastWaitEnd_ = TickMs();
}

// Turns count columns, beginning at slot first, into text, one line per layer and column. All
// layers used therefore hold equally many lines, and a look at lines_[0] tells whether any are
// waiting.
void CSingleFileRecording::AddLines(int first, int count)
{
    const CRecordingState& state = part_.Recording;
    // With DimY 8 and two layers each line holds 4 values: elements 0 to 3 go to the first layer,
    // 4 to 7 to the second.
    const int perLayer = geometry_.DimY / layers_;
    for (int n = 0; n < count && n < CRecordingState::RingSlots; ++n) {
        // The new columns may run over the end of the ring: four from slot 298 are 298, 299, 0 and
        // 1.
        const int slot = (first + n) % CRecordingState::RingSlots;
        const CDblVec* vector = state.RingColumns[static_cast<size_t>(slot)].get();
        if (!vector)
            continue;
        std::string prefix;
        if (visualisation_ == kDiagram) {
            const double time = state.RingTimes[static_cast<size_t>(slot)];
            prefix = FormatDateTime("dd'.'mm'.'yyyy' 'hh':'nn':'ss' '", time) + FloatToStr(time) + " ";
        }
        // Counts on across the layers and is not reset for each, because a column holds its layers
        // one after the other.
        unsigned element = 0;
        for (int layer = 0; layer < layers_; ++layer) {
            std::string line = prefix;
            for (int v = 0; v < perLayer; ++v, ++element) {
                if (v > 0)
                    line += ' ';
                line += FloatToStr(vector->Get(element));
            }
            lines_[layer].push_back(std::move(line));
        }
    }
}

// Both callers make sure that at least one line is there; the X ruler needs it. The same counter
// and time must go into the file name, so the caller passes them in.
std::string CSingleFileRecording::FieldText(int k, double time) const
{
    const std::string counter = std::to_string(k);
    std::string text = head1_ + counter + head2_ + counter + head3_ + FloatToStr(time) + head4_;
    // A plane field needs two X positions: a field that ended after one
    // line gets a second position without values ("d" cells).
    const int ny = geometry_.DimY / layers_;
    const bool oneLine = visualisation_ != kDiagram && lines_[0].size() == 1;
    if (visualisation_ != kDiagram) {
        // The X ruler has a position per line of the file, the Y ruler one
        // per value of a line.
        const int w = oneLine ? 2 : static_cast<int>(lines_[0].size());
        // Extents first, then the rulers, X rising and Y falling. Two lines of 4 values at RasterX
        // 100 and RasterY 50 give "100 150 0 0", then "0 100", then "150 100 50 0".
        text += std::to_string((w - 1) * geometry_.RasterX) + " " + std::to_string((ny - 1) * geometry_.RasterY)
                + " 0 0" + kCrLf;
        for (int i = 0; i < w; ++i)
            text += (i > 0 ? " " : "") + std::to_string(geometry_.RasterX * i);
        text += kCrLf;
        for (int i = ny - 1; i >= 0; --i)
            text += std::to_string(geometry_.RasterY * i) + (i > 0 ? " " : "");
        text += kCrLf;
    }
    std::string noValues;
    for (int v = 0; v < ny; ++v)
        noValues += v > 0 ? " d" : "d";
    // Each layer is a block of its own with its lines, profile and quantity. The line of "d" cells
    // is added to each layer, since the one X ruler holds for all of them.
    for (int layer = 0; layer < layers_; ++layer)
        text += SingleFileJoined(lines_[layer]) + (oneLine ? noValues + kCrLf : std::string()) + profile_ + quantityText_;
    return text;
}

// On success the lines are cleared and the counter stands at the next file. On failure the lines
// stay and the recording is asked to stop.
void CSingleFileRecording::WriteFieldFile()
{
    CRecordingState& state = part_.Recording;
    const COptionen& options = *Optionen;
    // Taken once, so that the name and the head carry the same time however many names are tried.
    const double now = Now();
    std::string folder = options.ProjectPath;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // A name that a file holds already (another program's, or an earlier
    // recording's of the same second) is never replaced: the counter moves
    // on to the first name no file holds.
    constexpr int kNamesTried = 1000;
    for (int tried = 0;; ++tried) {
        const std::string name = FileName(state.FileCounter, now, options.ArchivMaterial);
        std::string reason;
        std::string written;
        // Offers a single name per call, because the counter also stands inside the text: another
        // name needs the text built anew, which this loop does.
        if (WriteNewFile([&](int n) { return n == 0 ? folder + name : std::string(); },
                         FieldText(state.FileCounter, now), written, &reason))
            break;
        // Goes on only while no file name came back in written, and for 1000 names at the most, so
        // that a folder that refuses them all cannot hold the loop forever.
        if (written.empty() && tried + 1 < kNamesTried) {
            ++state.FileCounter;
            continue;
        }
        // The lines stay for the next file; a folder that cannot take files
        // ends the recording.
        state.StopRequested = true;
        // Keeps End from trying the same write again.
        writeFailed_ = true;
        part_.MemoLine(part_.DateTimeText() + GetText(kFileFailedTextId) + folder + name + " (" + reason + ")");
        return;
    }
    ++state.FileCounter;
    for (auto& lines : lines_)
        lines.clear();
    // Shows the name the next file would get now; its time part is set anew when it is written.
    SetCaption(part_.Label_Archivefile, FileName(state.FileCounter, Now(), options.ArchivMaterial));
    // Lets a waiting pause begin in Run and makes ShowStatus refresh the whole display in this
    // cycle.
    state.FieldWritten = true;
    state.FieldEnd = false;
}

void CSingleFileRecording::ShowStatus(uint64_t cycleStart)
{
    CRecordingState& state = part_.Recording;
    const COptionen& options = *Optionen;
    // Load is the share of the period the work took, in percent: 40 ms of a 50 ms period are 80,
    // 60 ms are 120. Values over 100 mean the cycle outlasts its period.
    const uint64_t elapsed = TickMs() - cycleStart;
    // Without a trigger period there is no load to speak of.
    const unsigned load = period_ > 0 ? static_cast<unsigned>(elapsed * 100 / static_cast<uint64_t>(period_)) : 0;
    if (load > highestLoad_ || state.FieldWritten)
        highestLoad_ = load;
    if (load > 80)
        ++overloads_;
    // A busy cycle skips the costly drawing and the space check, but not endlessly, since each
    // overloaded cycle lowers the difference. At a steady load of 95 the 15th gives 95 - 15 = 80
    // and the display is refreshed. The difference is signed because the count may exceed the
    // load.
    if (static_cast<long long>(load) - overloads_ > 80 && !state.FieldWritten) {
        SetCaption(part_.Label_MonitorAuslastung, ">80");
        return;
    }
    // Shows the peak since the last full refresh, the skipped cycles included, and only then
    // starts it again.
    SetCaption(part_.Label_MonitorMaxAuslastung, " [max.:" + std::to_string(highestLoad_) + "]");
    highestLoad_ = 0;
    overloads_ = 0;

    if (SingleFileWithPlot(visualisation_)) {
        part_.Host().DrawLiveFieldImage(visualisation_ == kOneLayer ? 0 : visualisation_ == kTwoLayers ? 1 : 2);
    } else if (visualisation_ == kDiagram) {
        // Scrolled first, so that the online analysis afterwards works on the chart as it now
        // stands.
        part_.ScrollMainChart();
        if (options.OnlineAnalysisSteps.Count() > 0)
            part_.RunOnlineAnalyse(1);
    }
    SetCaption(part_.Label_Min,
               state.LiveFieldMin == MF_NO_VALUE ? "?" : "min:" + FormatFloatLabel("", state.LiveFieldMin));
    SetCaption(part_.Label_Max,
               state.LiveFieldMax == MF_NO_VALUE ? "?" : "max:" + FormatFloatLabel("", state.LiveFieldMax));

    const unsigned long long free = part_.FreeBytes(options.ProjectPath);
    uint64_t cycle = period_ > 0 ? static_cast<uint64_t>(period_) : 0;
    if (period_ < 0) {
        // Measured again, so that the drawing above counts towards the cycle time shown and
        // towards the space estimate.
        cycle = TickMs() - cycleStart;
        SetCaption(part_.Label_MonitorAuslastung, std::to_string(cycle));
        SetCaption(part_.Label_MonitorMaxAuslastung, "");
    } else {
        SetCaption(part_.Label_MonitorAuslastung, std::to_string(load));
    }
    // The space of one 4096-byte file per field of dim_x cycles; a field
    // that takes longer than an hour counts the hours it takes per file.
    const uint64_t fieldMs = static_cast<uint64_t>(std::max(geometry_.DimX, 1)) * std::max<uint64_t>(cycle, 1);
    // With DimX 10 and a cycle of 1000 ms a field takes 10000 ms, so 360 files an hour need
    // 1474560 bytes, and 1 GiB lasts 728 hours. A field of two hours gives 0 here; the other
    // branch then counts 2 hours per file and avoids dividing by zero.
    const uint64_t fieldsPerHour = 3600000 / fieldMs;
    const unsigned long long hours = fieldsPerHour > 0 ? free / (fieldsPerHour * 4096)
                                                       : free / 4096 * (fieldMs / 3600000);
    SetCaption(part_.Label_Space,
               std::to_string(free / 1048576) + " MByte [" + std::to_string(hours) + " h]");
    // Less than one whole hour left stops the recording; End still tries to write the lines
    // collected so far.
    if (hours < 1) {
        state.StopRequested = true;
        part_.MemoLine(part_.DateTimeText() + GetText(kNoSpaceTextId));
    }
}

// Called again on each pass while the pause lasts, so each step here has to bear repetition. It
// does not wait for the resume itself: Run looks at the requested state after each call.
void CSingleFileRecording::Pause()
{
    part_.EndStreamWait();
    // The period of a single sensor can be tuned while paused.
    if (part_.TuningShown()) {
        part_.EnableTuning(true);
        part_.ShowSubPage(MonitorSubPage::Tuning);
    } else {
        part_.ShowSubPage(MonitorSubPage::Status);
    }
    // A resume or stop asked for meanwhile (a line of the communication log
    // lets the window's messages through) stands.
    part_.ShowMonitorState(part_.Recording.MonitorState.Requested);
    part_.Host().EnableViewMenus(true);
    part_.Button_MonitorPause->setEnabled(true);
    // Here the buttons get their turn; the short sleep after it keeps the paused loop from using a
    // whole processor core.
    part_.ProcessMessages();
    CurrentClock().SleepMs(kPausedRestMs);
    if (SingleFileWithPlot(visualisation_)) {
        part_.Host().DrawLiveFieldImage(-2);
    } else if (visualisation_ == kDiagram) {
        EnableChannelPanels();
    }
}

void CSingleFileRecording::EnableChannelPanels()
{
    // DimY may be larger than the number of panels, so the smaller of the two is the limit.
    for (int c = 0; c < std::min(geometry_.DimY, CMonitorPart::ChannelCount); ++c)
        part_.GraphControls[static_cast<size_t>(c)]->Panel->setEnabled(true);
}

// Runs for one pass between pause and acquisition. The collected lines need no care here, as a
// pause begins only once they are written or none are there.
void CSingleFileRecording::Resume()
{
    CRecordingState& state = part_.Recording;
    part_.EnableTuning(false);
    part_.ReadTuningChanges();
    part_.ShowSubPage(part_.HasOnlineSteps() ? MonitorSubPage::OnlineAnalysis : MonitorSubPage::Status);
    part_.MemoText(kResumedTextId);
    part_.ShowMonitorState(CRecordingState::StateRunning);
    part_.Host().EnableViewMenus(false);
    state.AcquisitionRunning = true;
    state.RingIndex = 0;
    profile_ = part_.ProfileText() + kCrLf;
    // The lines of before the pause are dropped from the ring: DimX 100 and Overlap 10 give 270
    // zeroed columns, and PrepareColumns stops at RingSlots. Slots beyond that get their column
    // from TakeSlot.
    state.PrepareColumns(3 * (geometry_.DimX - geometry_.Overlap), geometry_.DimY);
    if (visualisation_ == kDiagram)
        for (int c = 0; c < std::min(geometry_.DimY, CMonitorPart::ChannelCount); ++c) {
            CGraphControl& panel = *part_.GraphControls[static_cast<size_t>(c)];
            // The mean starts afresh, so values from before the pause do not enter it; the panels
            // that the pause had enabled are locked again.
            panel.ResetMean();
            panel.Panel->setEnabled(false);
        }
}

// Runs on each way out of the loop, also after a failed initialisation, when there are no lines
// and nothing is written.
void CSingleFileRecording::End()
{
    // A stop ends the field: the lines since the last file are written as
    // a file of their own (not again after a write that failed).
    if (!lines_[0].empty() && !writeFailed_)
        WriteFieldFile();
    part_.ResetLoopLabels("???");
    part_.MemoText(kLeftTextId);
    if (SingleFileWithPlot(visualisation_)) {
        part_.Host().DrawLiveFieldImage(-3);
    } else if (visualisation_ == kDiagram) {
        EnableChannelPanels();
    }
    // After a failed write the lines are still here; they must not reach the first file of the
    // next recording.
    for (auto& lines : lines_)
        lines.clear();
    part_.EnableTuning(Optionen->SensorIdFirst < 16);
    part_.EndRecording();
}
