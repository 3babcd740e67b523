// The curve-generator page's probe sets, probes and reference values, its
// probe file and probe-set list, and the adding of the new curve to the
// calibration set.
#include "devicesetup/CurveGeneratorPage.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/CalibrationFit.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveAssembly.h"
#include "devicesetup/CurveOrder.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeFile.h"
#include "devicesetup/ProbeMeasurement.h"
#include "devicesetup/ProbeReference.h"
#include "devicesetup/ProbeSet.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/BusyControl.h"
#include "platform/ChartSeries.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/FieldMark.h"
#include "platform/Files.h"
#include "platform/InputHold.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/StorableText.h"
#include "platform/SystemReason.h"
#include "platform/StringGrid.h"
#include "platform/SystemInfo.h"
#include "platform/Tags.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <utility>
#include <cerrno>

namespace {

constexpr int ProbesOkText = 5848;
constexpr int ProbesCancelText = 5813;
constexpr int ProbesNotSavedText = 5978;
constexpr int ProbeFileNotWholeTextId = 6253;
constexpr int ProbeFileOverwriteTextId = 6254;
// "The text must not contain the '|'-character!"
constexpr int ProbesNoBarText = 1263;

// The sweep-range search is asked this often before the choice gives up.
constexpr int ProbesRangeSearches = 3;

// Gives the number of the button pressed, or 0 when there is no prompt box. What a number means
// depends on the box shown, and 0 never means Cancel, so the loops below check ControlBox before
// they start asking.
int AskProbesBox()
{
    return ControlBox ? ControlBox->WaitForResult() : 0;
}

// A question of the new probe set: the title and its one button.
void ProbesOneButtonPrompt(TControlBox& box, int titleId)
{
    // These boxes have no Cancel, so their callers ignore the pressed button and read only the
    // input. The question itself is added by the caller afterwards with AskInput, AskChoice or
    // AskCheckBoxes.
    box.SetTitle(GetText(titleId));
    box.ShowText("");
    box.ShowOneButton(GetText(ProbesOkText));
}

// The answer arrives as text for every kind of question. For a choice it is the value of the
// chosen item and for check boxes a bit mask, which the callers turn into a number with a default
// for unreadable input.
std::string ProbesInput()
{
    return ControlBox ? ControlBox->GetInput() : std::string();
}

std::string ProbesProjectFolder()
{
    return Optionen ? Optionen->ProjectPath : std::string();
}

// The probe file that could not be written and the system's reason the
// failed write left (cleared before the write).
std::string ProbesNotSavedMessage(const std::string& path)
{
    // The system's reason is read while this message is built, so it must be called straight after
    // the failed write, before another system call can replace the error.
    return GetText(ProbesNotSavedText) + "\r\n" + path + LastOSErrorLine();
}

} // namespace

// Fills the header from the parameter set first and then from the prompts. A destination curve
// makes the questions for value kind and heater set point unnecessary; without the visible buttons
// panel the default name is taken unasked. The sweep range is asked in either case.
bool CCurveGeneratorPage::AskProbeSetHeader(ProbeSetHeader& header)
{
    CParaSet* set = CurrentParaSet;
    TControlBox* box = ControlBox;
    if (!box)
        return false;
    header.serialNumber = set->SerialNumber;
    header.date = Now();
    header.sweepsPerProbe = Optionen ? Optionen->SweepsPerProbe : 5;
    header.name = GetText(5915);
    const CCalibrationCurve* curve = DestinationCurve();
    if (curve)
        ApplyDestinationCurve(header, *curve, GetText(NewCurve_BeamDestination), GetText(6009));
    if (DeviceSetup_ProbeButtonsPanel && DeviceSetup_ProbeButtonsPanel->isVisible()) {
        // '|' separates the fields of the probe file: a name holding one is
        // asked again with the reason, and an emptied one with the default.
        std::string prefix;
        // The loop ends only with a non-empty, valid name. An entry "a|b" comes back as "ab" under
        // the line that explains the bar, and an emptied one comes back as the name the header
        // already holds.
        for (std::string entry = header.name;;) {
            ProbesOneButtonPrompt(*box, 5976);
            box->AskInput(prefix + GetText(5975), entry, 0);
            // Kept as Windows-1252: characters the code page lacks are
            // refused, naming them, and asked again as typed.
            do
                AskProbesBox();
            while (!box->TakeInput(entry));
            if (!entry.empty() && IsValidProbeLabel(entry)) {
                header.name = entry;
                break;
            }
            if (entry.empty()) {
                entry = header.name;
            } else {
                std::erase(entry, '|');
                prefix = GetText(ProbesNoBarText) + "\r\n\r\n";
            }
        }
    }
    if (!curve) {
        ProbesOneButtonPrompt(*box, 5912);
        TStringList ids;
        // The text is a list of quantity ids separated by '#': "2#7" gives two items with the
        // values 2 and 7. The shown name is built from the options, or is the bare id when there
        // are none.
        SplitString(GetText(5914), '#', ids);
        std::vector<ChoiceItem> items;
        for (int i = 0; i < ids.Count(); ++i) {
            const int id = StrToIntDef(ids[i], 0);
            const std::string name = Optionen ? Optionen->GetQuantityText(id, 1) + " " + Optionen->GetQuantityText(id, 2)
                                              : ids[i];
            items.push_back({name, id});
        }
        box->AskChoice(GetText(5913), items, 0);
        AskProbesBox();
        // An answer that is no number counts as value kind 2.
        header.valueKind = StrToIntDef(ProbesInput(), 2);

        ProbesOneButtonPrompt(*box, 6000);
        // Text and value pairs; "no heater" carries -1.
        TStringList pairs;
        SplitString(GetText(6002), '#', pairs);
        std::vector<ChoiceItem> heaters;
        // Two pieces make one item, so "A#-1#B#5" gives A with -1 and B with 5. The test on i + 1
        // drops a last text that has no value behind it.
        for (int i = 0; i + 1 < pairs.Count(); i += 2)
            heaters.push_back({pairs[i], StrToIntDef(pairs[i + 1], -1)});
        box->AskChoice(GetText(6001), heaters, 4);
        AskProbesBox();
        header.heaterSetPoint = StrToIntDef(ProbesInput(), -1);
    }
    // Asked last because it can still fail. The page's own controls are touched only after it, so
    // a failure leaves the divisor box as it was.
    if (!AskSweepRange(header))
        return false;
    // A negative index means the value kind prescribes no divisor and the box stays as it is.
    // Otherwise the prescribed divisor is chosen and the box locked, so that it cannot drift away
    // from the value kind.
    const int preset = PresetDivisorIndex(header.valueKind);
    if (preset >= 0) {
        NewCurve_Divisor->setCurrentIndex(preset);
        SetControlEnabled(NewCurve_Divisor, false);
    }
    return true;
}

// Gets the sweep frequencies either from the ticked standard ranges or from a search on the
// device. True means header.frequencies is filled; false means no range was obtained and the user
// has been told why.
bool CCurveGeneratorPage::AskSweepRange(ProbeSetHeader& header)
{
    CParaSet* set = CurrentParaSet;
    TControlBox* box = ControlBox;
    // The band follows the frequency word in the parameter set's curve header. It decides which
    // ranges are offered, which grid a mask gives and where a search starts.
    header.highBand = IsHighSweepBand(CurveHeaderWord(set->Words, CurveHeaderFrequency));
    const bool offerSearch = Optionen && Optionen->UserLevel >= 2;
    const std::vector<std::string> options = SweepRangeOptions(header.highBand, offerSearch, GetText(5991));
    const int preset = PreselectedSweepRange(set->GetPrimaryQuantity(), offerSearch);
    TStringList captions;
    // Preset is a bit mask with one bit per box: preset 4 gives box 2 the state 1 and the other
    // offered boxes -1. Boxes that are not offered keep 0. Four states are handed on, so a fifth
    // option would need a change to the call as well.
    int states[8] = {};
    for (size_t k = 0; k < options.size(); ++k) {
        captions.Add(options[k]);
        states[k] = preset == 1 << k ? 1 : -1;
    }
    ProbesOneButtonPrompt(*box, 5989);
    box->AskCheckBoxes(GetText(5990), captions, states[0], states[1], states[2], states[3]);
    AskProbesBox();
    // Box k stands for bit 1 << k. Only the value 8, the fourth box alone, starts the search;
    // every other mask, also the 0 of an unreadable answer, goes to SweepGridForMask.
    const int mask = StrToIntDef(ProbesInput(), 0);
    if (mask != 8) {
        header.frequencies = SweepGridForMask(mask, header.highBand);
        return true;
    }

    // The search: the box stays up while the device sweeps; afterwards the
    // found bounds can be narrowed. Only the set's own device sweeps: with
    // another one on the line the user is told which, and no set is made.
    if (set->Port && !set->OwnDeviceAnswers()) {
        box->hide();
        // The exchange takes the refusal text out of the parameter set and leaves it empty, so the
        // same refusal is not shown a second time.
        ShowMessage(std::exchange(set->LineRefusal, std::string()));
        return false;
    }
    // The high band uses ten times the start and ten times the step of the low band.
    const int start = header.highBand ? 22000 : 2200;
    const int step = header.highBand ? 100 : 10;
    // Only failed searches use up an attempt. Once a search succeeds, the inner loop is left only
    // by a return, so the user can correct the bounds as often as needed.
    for (int attempt = 0; attempt < ProbesRangeSearches; ++attempt) {
        box->SetTitle(GetText(5992));
        box->ShowText("");
        box->SetOneButton(GetText(ProbesOkText), false);
        box->AskInput(GetText(5993), "min?-max?", 0);
        box->show();
        // FindSweepRange returns only when the search is over, so the box has to be painted here,
        // before the call, or the user would see nothing of it meanwhile.
        ProcessPendingMessages();
        int low = 0, high = 0;
        std::string text;
        if (!set->Port || !set->Port->FindSweepRange(start, step, low, high, &text)) {
            box->hide();
            continue;
        }
        box->SetOneButton(GetText(ProbesOkText), true);
        for (std::string entry = text;;) {
            box->AskInput(GetText(5993), entry, 0);
            AskProbesBox();
            // The entry is checked against the bounds just found, which lets the user narrow the
            // range. The grid is built from the entered bounds, not the found ones.
            if (const auto range = ParseSweepRangeText(ProbesInput(), low, high)) {
                header.frequencies = SweepGrid(range->first, range->second);
                return true;
            }
            // A refused entry is replaced by the found bounds: with low 2300 and high 2600 the box
            // shows "2300-2600" again.
            entry = IntToStr(low) + "-" + IntToStr(high);
        }
    }
    // No range was found: the probe set is not created, and the user hears
    // why (a closed port reaches no device; else the device answered no
    // sweep that bounds a range).
    box->hide();
    if (!set->Port || !set->Port->Connected)
        ShowMessage(PortClosedText());
    else
        ShowMessage(InterfaceText("Der Wobbelbereich des Ger\xE4ts wurde nicht gefunden (" + IntToStr(ProbesRangeSearches)
                                      + " Suchen): es wurde keine Probenserie angelegt. Bitte pr\xFC" "fen Sie die "
                                        "Verbindung zum Ger\xE4t und versuchen Sie es erneut.",
                                  "The device's sweep range was not found (" + IntToStr(ProbesRangeSearches)
                                      + " searches): no probe set was created. Please check the connection to "
                                        "the device and try again."));
    return false;
}

// One click can do two things: with no probe set and a blank list it first creates the set, then
// it adds a probe to the current set. A cancelled or failed creation returns before any probe is
// added. The sender is not used.
void CCurveGeneratorPage::ProbeSet_CreateProbeClick(QObject*)
{
    CParaSet* set = CurrentParaSet;
    if (!set)
        return;
    const int rows = ProbeList->RowCount();
    // Blank means a single row without a label and no current set. ComboBox_ProbeMaterialChange
    // brings about just this state before it calls here for a new set.
    if (ProbeList->Cell(0, rows - 1).empty() && rows == 1 && !set->ProbeSet) {
        ProbeSetHeader header;
        if (!AskProbeSetHeader(header))
            return;
        std::unique_ptr<CMessfeld> created = CreateProbeSet(header);
        if (!created)
            return;
        set->AdoptProbeSet(std::move(created));
        // With an open probe file the new set is written at once, still without probes. If that
        // fails the set is given up again, so that the page does not go on with a set its file
        // does not hold.
        if (set->ProbeFile) {
            SetLastOSError(0);
            if (!MayWriteProbeFile(*set) || !set->SaveProbeSetInto(*set->ProbeFile)) {
                // MayWriteProbeFile clears this flag when the user agrees. If it is still set the
                // user has just declined and needs no message; otherwise the write itself failed.
                if (!set->ProbeFileNotWhole)
                    ShowMessage(ProbesNotSavedMessage(set->ProbeFile->FileName));
                set->ChooseProbeSet(nullptr);
                return;
            }
            // The new set stands last in the file: with three sets its index is 2, which is also
            // its item in the probe-set list.
            set->ProbeSetIndex = static_cast<int>(set->ProbeFile->Fields.size()) - 1;
            SelectProbeSetItem(set->ProbeSetIndex);
            // With this tag ComboBox_ProbeMaterialChange returns before its rename and refresh
            // steps.
            SetTag(ComboBox_ProbeMaterial, 5973);
        }
        // The destination may have been chosen before there was a set, so its change handler is
        // run again for the new one.
        if (DestinationCurve())
            NewCurve_BeamDestinationChange(nullptr);
    }
    if (!set->ProbeSet)
        return;
    const CFarbProfil* profile = Optionen ? Optionen->ActiveColorProfile.get() : nullptr;
    AddProbe(*set->ProbeSet, ProbeQuantity(set->FiMValueLow, set->FiMValueHigh), profile, GetText(5911));
    refresh_NewCurveControls(nullptr);
    // Keeps the new probe within the first three visible rows: with the top row at 0, row 2 needs
    // no scrolling and row 3 moves the top to 1. It runs after the refresh, which rebuilds the
    // rows.
    const int row = static_cast<int>(set->ProbeSet->Layers.size()) - 1;
    if (row > ProbeList->TopRow() + 2)
        ProbeList->SetTopRow(row - 2);
}

// The button's tag decides what is deleted: 5907 the current probe, 5984 the whole probe set in
// the open file. Under another tag the click does nothing.
void CCurveGeneratorPage::ProbeSet_ClearProbeClick()
{
    CParaSet* set = CurrentParaSet;
    CMessfeld* probes = set ? set->ProbeSet : nullptr;
    if (!probes)
        return;
    const int tag = GetTag(ProbeSet_ClearProbe);
    const int selected = ProbeList->Selection().Top;
    // The selected row must also be the set's current probe. The question is built from the row
    // and the deletion works on the current probe, so both have to mean the same one.
    if (tag == 5907 && selected >= 0 && selected == probes->CurrentLayerIndex) {
        TControlBox* box = ControlBox;
        if (!box)
            return;
        box->SetTitle(GetText(5919));
        box->ShowText(GetText(5920) + "\r\n\r\n" + ProbeLabel(*probes, selected) + "/" + ProbeList->Cell(1, selected)
                      + "/" + ProbeList->Cell(2, selected));
        box->ShowTwoButtons(GetText(ProbesCancelText), GetText(5857));
        box->SetSafeChoice(box->Button_Left);
        // Here Cancel is the left button and 2 is the right one, which deletes. In the other
        // two-button boxes of this page 2 is Cancel, so the test must not be copied between them.
        if (AskProbesBox() != 2)
            return;
        DeleteCurrentProbe(*probes, selected);
        refresh_NewCurveControls(nullptr);
    } else if (tag == 5984 && set->ProbeFile) {
        CQelDatei& file = *set->ProbeFile;
        if (!MayWriteProbeFile(*set))
            return;
        SetLastOSError(0);
        if (!DeleteProbeSetFromFile(file, probes->Name)) {
            ShowMessage(ProbesNotSavedMessage(file.FileName));
            return;
        }
        // The current set has just been deleted, so another must take its place before the page is
        // refreshed: the first one left in the file, or none when the file is empty. The local
        // pointer probes must not be used from here on.
        set->ChooseProbeSet(file.Fields.empty() ? nullptr : file.Fields.front());
        set->ProbeSetIndex = 0;
        if (set->ProbeSet && !set->ProbeSet->Layers.empty()) {
            // The remembered selection is cleared first, so that SelectLayer(0) starts from no
            // selection even if the set already had index 0 stored.
            set->ProbeSet->CurrentLayerIndex = -1;
            set->ProbeSet->CurrentLayer = nullptr;
            set->ProbeSet->SelectLayer(0);
        }
        SelectProbeSetItem(0);
        SetTag(ComboBox_ProbeMaterial, 5973);
        refresh_NewCurveControls(nullptr);
    }
}

// Asks for the reference value of the current probe until it is accepted or the user cancels. The
// set is changed only on acceptance, so cancelling leaves the old value.
void CCurveGeneratorPage::ProbeSet_SetReferenceClick()
{
    CParaSet* set = CurrentParaSet;
    CMessfeld* probes = set ? set->ProbeSet : nullptr;
    TControlBox* box = ControlBox;
    if (!probes || !box || probes->CurrentLayerIndex < 0
        || static_cast<size_t>(probes->CurrentLayerIndex) >= probes->Layers.size())
        return;
    const size_t row = static_cast<size_t>(probes->CurrentLayerIndex);
    // ZRuler can be shorter than the list of probes. A probe without an entry there counts as
    // having an undefined reference.
    const int entry = row < probes->ZRuler.size() ? probes->ZRuler[row] : MF_UNDEF_INT;
    std::string prefix;
    for (;;) {
        box->SetTitle(GetText(5916));
        box->ShowText("");
        box->ShowTwoButtons(GetText(ProbesOkText), GetText(ProbesCancelText));
        box->AskInput(prefix + GetText(5917) + ProbeLabel(*probes, static_cast<int>(row)) + ".\r\n\r\n" + GetText(5918),
                      ReferenceEditText(entry), 0);
        if (AskProbesBox() == 2)
            return;
        int stored = 0;
        // The value is judged against the From and To boxes as they read at this moment. After a
        // refusal the reason stands above the question and the box again offers the stored value,
        // not the refused text.
        switch (CheckReferenceInput(ProbesInput(), GetText(NewCurve_From), GetText(NewCurve_To), stored)) {
        case ReferenceCheck::Accepted:
            SetProbeReference(*probes, stored);
            refresh_NewCurveControls(nullptr);
            return;
        case ReferenceCheck::NotANumber: prefix = GetText(5919) + "\r\n\r\n"; break;
        case ReferenceCheck::OutOfRange: prefix = GetText(5929) + "\r\n\r\n"; break;
        }
    }
}

// Works in two steps: a call with a row only remembers it, and a later call with -2 opens the
// prompt. The remembered row supplies the old label to edit; SetProbeLabel is handed the probe set
// alone.
void CCurveGeneratorPage::EditProbe(int row)
{
    if (row != -2) {
        editRow_ = row;
        return;
    }
    CParaSet* set = CurrentParaSet;
    CMessfeld* probes = set ? set->ProbeSet : nullptr;
    TControlBox* box = ControlBox;
    if (editRow_ < 0 || !probes || !box)
        return;
    std::string prefix;
    for (std::string entry = ProbeList->Cell(0, editRow_);;) {
        box->SetTitle(GetText(5985));
        box->ShowText("");
        box->ShowTwoButtons(GetText(ProbesOkText), GetText(ProbesCancelText));
        box->AskInput(prefix + GetText(5986), entry, 0);
        int pressed = 0;
        // Cancel is tested first, so a cancelled text is not taken over or checked. With OK the
        // box is asked again until TakeInput accepts the characters.
        while ((pressed = AskProbesBox()) != 2 && !box->TakeInput(entry)) {
        }
        if (pressed == 2)
            return;
        if (SetProbeLabel(*probes, entry))
            break;
        // Asked again, saying why.
        prefix = GetText(ProbesNoBarText) + "\r\n\r\n";
    }
    refresh_NewCurveControls(nullptr);
    // Reset after the refresh, so a row remembered during it is dropped too. After Cancel the row
    // is kept and a further call with -2 edits it again.
    editRow_ = -2;
}

void CCurveGeneratorPage::ProbeListDblClick()
{
    EditProbe(-2);
}

// Measures only with a current probe and a parameter set that was not loaded from a file. An unset
// PortBusy counts as a free port.
void CCurveGeneratorPage::ProbeSet_ProbeMeasurementClick()
{
    CParaSet* set = CurrentParaSet;
    CMessfeld* probes = set ? set->ProbeSet : nullptr;
    if (!probes || !probes->CurrentLayer || set->FromFile)
        return;
    // The port serves one command stream at a time: not while the live
    // sweep of the measurement simulation uses it.
    if (PortBusy && PortBusy())
        return;
    MeasureCurrentProbe();
}

// Turns the page's controls into one choice before measuring, so the measurement gets its settings
// as they stood at the start. The hold on user input lasts until the function returns.
void CCurveGeneratorPage::MeasureCurrentProbe()
{
    ProbeMeasurementChoice choice;
    choice.destination = DestinationCurve();
    choice.fast = CB_NoWobbel->isChecked();
    choice.useFilter = CB_UseFilterIfNoWobbel->isChecked();
    if (NewCurve_FixFreqMethode->isChecked())
        choice.method = ProbeMethodChoice::FixedFrequency;
    else if (NewCurve_Minimummethode->isChecked())
        choice.method = ProbeMethodChoice::Minimum;
    else if (NewCurve_MinimumFreqMethode->isChecked())
        choice.method = ProbeMethodChoice::MinimumFrequency;
    else
        choice.method = ProbeMethodChoice::None;
    // A combo box with nothing chosen has index -1, which is taken as the first mode.
    choice.resultMode = std::max(0, CB_ResultWobbelMode->currentIndex());
    // The measurement lets pending messages through while the sensor
    // answers; the user's clicks and keys are held back meanwhile (the
    // prompt box, shown modally, still takes its answers), so nothing closes,
    // switches or deletes the probe set, or the parameter set, under it.
    const UserInputHold hold;
    measurement_->MeasureCurrentProbe(*CurrentParaSet, choice);
}

// Refills the list and chooses an item without the change counting as the user's. Index equals the
// set's place in the file; for a file without sets, index 0 is the item that creates a new one.
void CCurveGeneratorPage::SelectProbeSetItem(int index)
{
    CParaSet* set = CurrentParaSet;
    if (!set || !set->ProbeFile)
        return;
    // A counter rather than a flag, so that fills may nest: the page's changes count as the user's
    // again only when the outermost one has ended.
    ++filling_;
    FillProbeSetList();
    ComboBox_ProbeMaterial->setCurrentIndex(index);
    --filling_;
}

// The order matters: item i stands for Fields[i], and the item for a new set comes last. The open
// probe file is taken for granted, and callers raise filling_ first because clearing and adding
// change the selection.
void CCurveGeneratorPage::FillProbeSetList()
{
    ComboBox_ProbeMaterial->clear();
    for (CMessfeld* field : CurrentParaSet->ProbeFile->Fields)
        AddItem(ComboBox_ProbeMaterial, field->Name);
    AddItem(ComboBox_ProbeMaterial, GetText(5977));
}

// Name goes in as the proposal and comes out as the accepted file name without folder. The first
// question with no file open has two buttons; a repeated one, or one for an open file, has three.
// After false the caller must not use name.
bool CCurveGeneratorPage::AskProbeFileName(bool fileOpen, std::string& name)
{
    TControlBox* box = ControlBox;
    if (!box)
        return false;
    const std::string folder = ProbesProjectFolder();
    const std::string defaultPath = ProbeFilePath(folder, name);
    for (bool first = true;; first = false) {
        int pressed = 0;
        bool createButton = false;
        if (first && !fileOpen) {
            box->SetTitle(GetText(5997));
            box->ShowText("");
            box->ShowTwoButtons(GetText(5997), GetText(ProbesCancelText));
            box->AskInput(GetText(5997) + "\r\n\r\n" + defaultPath + "\r\n\r\n" + GetText(5980), name, 0);
            pressed = AskProbesBox();
            if (pressed == 2)
                return false;
            createButton = true;
        } else {
            box->SetTitle(GetText(5981));
            box->ShowText("");
            box->ShowThreeButtons(GetText(5983), GetText(fileOpen ? 5998 : 5982), GetText(ProbesCancelText));
            box->AskInput(GetText(5979) + "\r\n\r\n" + defaultPath + "\r\n\r\n" + GetText(5980), name, 0);
            pressed = AskProbesBox();
            if (pressed == 3)
                return false;
            // In the three-button box 1 creates a new file, 2 takes the name as it is and 3
            // cancels. In the two-button box above, 2 is Cancel.
            createButton = pressed == 1;
        }
        name = ProbesInput();
        if (!IsProbeFileName(name))
            continue;
        // A new file must not replace an existing one, so the name is asked again. With the middle
        // button an existing name is welcome.
        if (createButton && FileExists(ProbeFilePath(folder, name)))
            continue;
        return true;
    }
}

// The tag tells the button's two states apart: 5971 opens a probe file, 5972 saves or discards the
// current probe data.
void CCurveGeneratorPage::Button_ProbeFileClick()
{
    CParaSet* set = CurrentParaSet;
    if (!set)
        return;
    const int tag = GetTag(Button_ProbeFile);
    // The button is greyed from here on, so every way out below has to enable it again, as the
    // early return after a cancelled save does.
    GreyWhileBusy(Button_ProbeFile);
    const std::string folder = ProbesProjectFolder();
    if (tag == 5971) {
        FileDialogRequest request;
        request.Title = GetText(5971);
        request.Filter = "*_prb.qel|*_prb.qel";
        request.InitialDir = folder;
        FileChoice choice;
        if (OpenFileDialog(request, choice) && !choice.FileName.empty()) {
            int error = 0;
            std::string reason;
            std::string notWhole;
            std::unique_ptr<CQelDatei> file = OpenProbeFile(choice.FileName, error, &reason, &notWhole);
            if (!file) {
                ShowMessage(ProbeFileFailureText(choice.FileName, false, error, reason));
            } else {
                // The old probe data is dropped only now that the new file has been opened, so a
                // failed opening changes nothing. It has to go before the new file is put in its
                // place, as the drop would otherwise hit the new one.
                set->DropProbeData();
                set->ProbeFile = std::move(file);
                set->ProbeFileNotWhole = !notWhole.empty();
                SelectProbeSetItem(0);
                refresh_NewCurveControls(nullptr);
                if (!notWhole.empty())
                    ShowMessage(GetText(ProbeFileNotWholeTextId) + QuotedPiece(notWhole) + "\r\n" + choice.FileName);
            }
        }
    } else if (tag == 5972) {
        // Yes saves and stays as it was if that fails, No drops the data unsaved, and Cancel
        // changes no probe data.
        const MsgAnswer answer = MessageBox(GetText(5999), GetText(5972), MsgButtons::YesNoCancel, MsgIcon::Question);
        if (answer == MsgAnswer::Yes) {
            if (!SaveProbeData()) {
                SetControlEnabled(Button_ProbeFile, true);
                return;
            }
        } else if (answer == MsgAnswer::No) {
            ++filling_;
            NewCurve_BeamDestination->setCurrentIndex(-1);
            --filling_;
            set->DropProbeData();
            SetButtonText(Button_ProbeFile, 5971);
        }
        refresh_NewCurveControls(nullptr);
    }
    SetControlEnabled(Button_ProbeFile, true);
}

bool CCurveGeneratorPage::MayWriteProbeFile(CParaSet& set)
{
    if (!set.ProbeFileNotWhole || !set.ProbeFile)
        return true;
    const std::string question = GetText(ProbeFileOverwriteTextId) + "\r\n\r\n" + set.ProbeFile->FileName;
    if (MessageBox(question, GetText(5972), MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return false;
    // The agreement is kept by clearing the flag, so later writes of this file pass without a
    // question. A refusal leaves it set.
    set.ProbeFileNotWhole = false;
    return true;
}

// Ends in two different ways. With an open file the set is written and the probe data closed;
// without one a file is made or opened, the set saved into it, and that file stays open as the
// current one. The caller makes sure that there is a parameter set.
bool CCurveGeneratorPage::SaveProbeData()
{
    CParaSet* set = CurrentParaSet;
    const std::string folder = ProbesProjectFolder();
    std::string name = set->ProbeFile ? ExtractFileName(set->ProbeFile->FileName)
                                      : DefaultProbeFileName(set->DeviceType, set->SerialNumber);
    // The name is asked when no file is open or when one of that name stands in the project
    // folder. An open file whose name is not found there is written under its own path without a
    // question.
    if (FileExists(ProbeFilePath(folder, name)) || !set->ProbeFile) {
        if (!AskProbeFileName(set->ProbeFile != nullptr, name))
            return false;
        if (set->ProbeFile)
            set->ProbeFile->FileName = ProbeFilePath(folder, name);
    }
    if (set->ProbeFile) {
        // The file is closed only once it is written; a failed write keeps
        // everything open, so nothing measured is lost.
        if (!MayWriteProbeFile(*set))
            return false;
        SetLastOSError(0);
        if (!set->SaveProbeSetInto(*set->ProbeFile)) {
            ShowMessage(ProbesNotSavedMessage(set->ProbeFile->FileName));
            return false;
        }
        set->DropProbeData();
        SetButtonText(Button_ProbeFile, 5971);
        return true;
    }
    int error = 0;
    std::string reason;
    std::string notWhole;
    // A name where nothing stands yet makes a new file.
    const bool creating = !FileExists(ProbeFilePath(folder, name)) && !DirectoryExists(ProbeFilePath(folder, name));
    // The file stays in this local pointer until the save has worked. Each earlier return closes
    // it again and leaves the parameter set without a probe file, its probe set still open.
    std::unique_ptr<CQelDatei> file = OpenProbeFile(ProbeFilePath(folder, name), error, &reason, &notWhole);
    if (!file) {
        ShowMessage(ProbeFileFailureText(ProbeFilePath(folder, name), creating, error, reason));
        return false;
    }
    // The set is added to an existing file that did not read whole: the
    // probes it lost would go with the save.
    if (!notWhole.empty()
        && MessageBox(GetText(ProbeFileNotWholeTextId) + QuotedPiece(notWhole) + "\r\n" + file->FileName + "\r\n\r\n"
                          + GetText(ProbeFileOverwriteTextId),
                      GetText(5972), MsgButtons::YesNo, MsgIcon::Question)
               != MsgAnswer::Yes)
        return false;
    SetLastOSError(0);
    if (!set->SaveProbeSetInto(*file)) {
        ShowMessage(ProbesNotSavedMessage(file->FileName));
        return false;
    }
    set->ProbeFile = std::move(file);
    const auto& fields = set->ProbeFile->Fields;
    // The set is looked up by its address, not its name, so the index is that of this very set
    // wherever the save has placed it.
    set->ProbeSetIndex = static_cast<int>(std::find(fields.begin(), fields.end(), set->ProbeSet) - fields.begin());
    SelectProbeSetItem(set->ProbeSetIndex);
    return true;
}

// Serves both a choice from the list and a typed name. It cleans the text first, then tells apart
// the item for a new set, a rename of the current set and the choice of another set, which only
// needs the refresh.
void CCurveGeneratorPage::ComboBox_ProbeMaterialChange()
{
    CParaSet* set = CurrentParaSet;
    if (!set)
        return;
    ++filling_;
    NewCurve_BeamDestination->setCurrentIndex(-1);
    --filling_;
    const int count = ComboBox_ProbeMaterial->count();
    const int index = ComboBox_ProbeMaterial->currentIndex();
    // The probe file keeps the name as Windows-1252: the characters it lacks
    // are taken out of a typed name at once and the user is told which.
    QLineEdit* typedInto = ComboBox_ProbeMaterial->isEditable() ? ComboBox_ProbeMaterial->lineEdit() : nullptr;
    ++filling_;
    std::string text = typedInto ? TakeTypedChange(typedInto) : GetText(ComboBox_ProbeMaterial);
    --filling_;
    if (text.find('|') != std::string::npos && ComboBox_ProbeMaterial->isEditable()) {
        // '|' separates the fields of the probe file: it is taken out of a
        // typed name at once (also from a pasted one) and the user is told.
        QLineEdit* edit = ComboBox_ProbeMaterial->lineEdit();
        // A typed bar stands just left of the cursor, so the cursor moves back by one: in "ab|c"
        // from 3 to 2. If a pasted text loses several bars, the position is limited to the length
        // that is left.
        const int cursor = edit ? std::max(0, edit->cursorPosition() - 1) : 0;
        std::erase(text, '|');
        ++filling_;
        ComboBox_ProbeMaterial->setEditText(AnsiToQString(text));
        if (edit)
            edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
        --filling_;
        ShowMessage(GetText(ProbesNoBarText));
    }
    // Typing over an item in an editable combo box leaves its index unchanged, so the text must
    // match as well before the last item counts as chosen.
    const bool lastChosen = index == count - 1 && text == ItemText(ComboBox_ProbeMaterial, count - 1);
    if (lastChosen && count > 1) {
        // The list is blanked and the current set released before the call, because
        // ProbeSet_CreateProbeClick asks for a new set only when it finds one empty row and no
        // set.
        for (int c = 0; c < 4; ++c)
            ProbeList->SetCell(c, 0, "");
        ProbeList->SetRowCount(1);
        set->ChooseProbeSet(nullptr);
        ProbeSet_CreateProbeClick(nullptr);
        return;
    }
    if (GetTag(ComboBox_ProbeMaterial) == 5973)
        return;
    // A rename needs a text that differs from the current name and that no set in the open file
    // bears. A name found in the file is a choice of that set instead.
    if (set->ProbeSet && text != set->ProbeSet->Name && (!set->ProbeFile || set->ProbeFile->FindField(text) < 0)
        && !lastChosen) {
        if (!RenameProbeSet(*set->ProbeSet, text))
            return;
        SetTag(ComboBox_ProbeMaterial, 5973);
        // The renamed set stays the current one: the list selects it by its
        // place in the file, as the refresh reads the selection.
        if (set->ProbeFile)
            SelectProbeSetItem(set->ProbeSetIndex);
        // Refilling the list has replaced the text, so the cursor is put back at its end and
        // typing can go on.
        ComboBox_ProbeMaterial->lineEdit()->setCursorPosition(ComboBox_ProbeMaterial->currentText().size());
    }
    refresh_NewCurveControls(nullptr);
}

// Gathers everything into one request and checks it before anything is added, so each refusal
// leaves the calibration set unchanged. The later steps run only after the curve has been added.
void CCurveGeneratorPage::NewCurve_AddToCalibSetClick()
{
    CParaSet* set = CurrentParaSet;
    if (!set || !set->CalibrationSet)
        return;
    NewCurveRequest request;
    if (!TryStrToFloatAnySep(GetText(NewCurve_From), request.from)
        || !TryStrToFloatAnySep(GetText(NewCurve_To), request.to)) {
        ShowMessage(GetText(5919));
        return;
    }
    // Name and unit go into the calibration set and the device as
    // Windows-1252: characters the code page lacks are refused, naming them.
    if (!TakeTexts({{NewCurve_Name, &request.name}, {NewCurve_Unit, &request.unit}}))
        return;
    request.divisorIndex = NewCurve_Divisor->currentIndex();
    // The item's material id belongs to the new curve only while the name still reads like the
    // item. A name typed over it keeps the index, so the text is compared too.
    const int nameItem = NewCurve_Name->currentIndex();
    int material = 0;
    if (nameItem >= 0 && ItemText(NewCurve_Name, nameItem) == request.name && ItemValue(NewCurve_Name, nameItem, material))
        request.materialId = material;
    // A method counts only if its button is both checked and enabled, whereas MeasureCurrentProbe
    // looks at the check alone. If none qualifies, the request keeps its default method.
    if (NewCurve_FixFreqMethode->isChecked() && NewCurve_FixFreqMethode->isEnabled())
        request.method = NewCurveMethod::FixedFrequency;
    else if (NewCurve_Minimummethode->isChecked() && NewCurve_Minimummethode->isEnabled())
        request.method = NewCurveMethod::Minimum;
    else if (NewCurve_MinimumFreqMethode->isChecked() && NewCurve_MinimumFreqMethode->isEnabled())
        request.method = NewCurveMethod::MinimumFrequency;
    request.trackBarPosition = NewCurve_FrequenceTrackBar->Position();
    // The probe set carries these values in general fields: ZUnit holds the value kind,
    // RoomTemperature the heater set point and YRuler the sweep frequencies.
    if (const CMessfeld* probes = set->ProbeSet) {
        request.hasProbeSet = true;
        request.valueKind = probes->ZUnit;
        request.heaterSetPoint = probes->RoomTemperature;
        request.frequencies = probes->YRuler;
    }
    // The points come from the drawn series, so the curve added is the one on the chart. An
    // inactive series gives no points.
    request.curveActive = NewCalibCurve->Active();
    for (int i = 0; request.curveActive && i < NewCalibCurve->Count(); ++i)
        request.curve.push_back({NewCalibCurve->XValue(i), NewCalibCurve->YValue(i)});
    request.paraSetPoint = CurveHeaderWord(set->Words, CurveHeaderSetPoint);
    request.paraOperand3 = CurveHeaderWord(set->Words, CurveHeaderOperand3);
    request.paraCurveInfo = CurveHeaderWord(set->Words, CurveHeaderCurveInfo);
    request.fiHigh = set->FiMValueHigh;

    // The DAC words travel as unsigned 16-bit words, and the curve ends at
    // the full scale: a measuring range they cannot hold, or one reaching
    // beyond the curve's end, is refused, not written cut into other numbers.
    if (!MeasuringRangeFits(request.from, request.to,
                            NewCurveDivisor(request.divisorIndex, request.valueKind, request.hasProbeSet),
                            NewCurveFullScale(request.fiHigh))) {
        // The range is judged as a pair, so both boxes are marked whichever end is at fault.
        MarkField(NewCurve_From, true);
        MarkField(NewCurve_To, true);
        ShowMessage(GetText(5887) + ": " + GetText(5909) + " " + GetText(NewCurve_From) + " .. "
                    + GetText(NewCurve_To));
        return;
    }

    // A curve block holds names and units of at most 31 characters.
    for (const std::string* text : {&request.name, &request.unit})
        if (text->size() > static_cast<size_t>(CurveTextMaxLength)) {
            // Windows-1252 takes one byte per character, so the size is the number of characters:
            // 31 pass and 32 are refused.
            ShowMessage(GetText(CurveTextTooLongTextId) + "'" + QuotedPiece(*text) + "'");
            return;
        }
    // The jump table of the device's parameter block has one entry per
    // curve: a curve beyond its room would overwrite the block-end header.
    if (!CurveRoomLeft(*set)) {
        ShowMessage(CurveRoomText(*set));
        return;
    }
    // Counted before the curve is added, so it is the new curve's index from zero: with three
    // curves present it is 3.
    const int number = set->CalibrationSet->Curves.Count();
    if (!AddCurveToCalibrationSet(*set, AssembleNewCurve(request, number)))
        return;
    if (set->StoffPara) {
        int index = -1;
        // Update wants a variable for an index; its value is not used here.
        set->StoffPara->Update(index);
    }
    if (OnCurveAdded)
        OnCurveAdded(*set);
    // Comes last, so that the rebuilt page already takes the added curve into account.
    refresh_NewCurveControls(nullptr);
}
