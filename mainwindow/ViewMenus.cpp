// The view entries of the options menu: the display toggles of the 2D map,
// the start corner of the recording view, the start position of the 3D view
// and the device-setup choice of showing only changeable parameters. Each
// entry changes one setting and saves the settings at once; called without
// its entry as sender, a handler only brings its check marks into line with
// the settings.
#include "mainwindow/MainForm.h"
#include "mainwindow/MenuEntries.h"

#include "app/Optionen.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"
#include "platform/Cp1252.h"
#include "platform/Tags.h"
#include "devicesetup/DeviceSetupPart.h"
#include "views/FarbOptionForm.h"
#include "views/IsoBandPainter.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>

namespace {

// Stored setting for each 3D entry, matched by index with Start3d_Position: entry 1 stands for
// -90.
constexpr int kStartPositions3D[3] = {90, -90, 0};

QAction* NewCheckEntry(QMenu* menu, QAction* before, const QString& name, int textId)
{
    QAction* entry = NewTaggedEntry(menu, before, name, textId);
    entry->setCheckable(true);
    return entry;
}

} // namespace

// Creates the entries and connects their handlers, and has to run before SyncViewMenus, whose
// handlers dereference these entries. SubMenu_Ausrichtung must exist already, because its menu
// action is needed as the reference point for the 2D entries.
void TMainForm::BuildViewMenus()
{
    QAction* before = SubMenu_Ausrichtung->menuAction();
    SubMenu_Farbskala = NewTaggedEntry(SubMenue_2DPlot, before, "SubMenu_Farbskala", 800);
    QObject::connect(SubMenu_Farbskala, &QAction::triggered, this, [this] { FarbscalaClick(); });
    SubMenu_DimensionUnit = NewTaggedEntry(SubMenue_2DPlot, before, "SubMenu_DimensionUnit", 600);
    QObject::connect(SubMenu_DimensionUnit, &QAction::triggered, this, [this] { SubMenu_DimensionUnitClick(); });
    SubMenu_Zahlenanzeige = NewCheckEntry(SubMenue_2DPlot, before, "SubMenu_Zahlenanzeige", 1553);
    SubMenu_Linealanzeige = NewCheckEntry(SubMenue_2DPlot, before, "SubMenu_Linealanzeige", 1589);
    SubMenu_Rasteranzeige = NewCheckEntry(SubMenue_2DPlot, before, "SubMenu_Rasteranzeige", 1587);
    SubMenu_Colorprofileanzeige = NewCheckEntry(SubMenue_2DPlot, before, "SubMenu_Colorprofileanzeige", 1588);
    // The handlers flip the check marks themselves.
    for (QAction* toggle : {SubMenu_Zahlenanzeige, SubMenu_Linealanzeige, SubMenu_Rasteranzeige,
                            SubMenu_Colorprofileanzeige})
        toggle->setCheckable(false);
    QObject::connect(SubMenu_Zahlenanzeige, &QAction::triggered, this,
                     [this] { SubMenu_ZahlenanzeigeClick(SubMenu_Zahlenanzeige); });
    QObject::connect(SubMenu_Linealanzeige, &QAction::triggered, this,
                     [this] { SubMenu_LinealanzeigeClick(SubMenu_Linealanzeige); });
    QObject::connect(SubMenu_Rasteranzeige, &QAction::triggered, this,
                     [this] { SubMenu_RasteranzeigeClick(SubMenu_Rasteranzeige); });
    QObject::connect(SubMenu_Colorprofileanzeige, &QAction::triggered, this,
                     [this] { SubMenu_ColorprofileanzeigeClick(SubMenu_Colorprofileanzeige); });
    // Each lambda copies the entry pointer, so StartpointClick can tell by comparison which of the
    // entries was chosen.
    for (QAction* entry : Startpoint)
        QObject::connect(entry, &QAction::triggered, this, [this, entry] { StartpointClick(entry); });

    Startausrichtung1 = NewTaggedEntry(SubMenue_3DPlot, nullptr, "Startausrichtung1", 1567);
    // Disabled and connected to nothing, so it only serves as a caption above the three positions.
    Startausrichtung1->setEnabled(false);
    for (int i = 0; i < 3; ++i) {
        // Caption ids run in step with the index: i = 2 takes text 1570 and goes with
        // kStartPositions3D[2], which is 0. Reordering one sequence means reordering the other.
        Start3d_Position[i] = NewCheckEntry(SubMenue_3DPlot, nullptr, QString("Start3d_Position%1").arg(i), 1568 + i);
        QAction* entry = Start3d_Position[i];
        QObject::connect(entry, &QAction::triggered, this, [this, entry] { Startposition_3DClick(entry); });
    }
    MenuItem_showonlychangable = NewCheckEntry(SubMenu_DeviceSetup, nullptr, "MenuItem_showonlychangable", 5963);
    // As with the display toggles, the entry becomes checkable on the first pass through
    // ToggleViewSetting.
    MenuItem_showonlychangable->setCheckable(false);
    MenuItem_SweepsPerProbe = NewTaggedEntry(SubMenu_DeviceSetup, nullptr, "MenuItem_SweepsPerProbe", 761);
    QObject::connect(MenuItem_SweepsPerProbe, &QAction::triggered, this, [this] { MenuItem_SweepsPerProbeClick(); });
    QObject::connect(MenuItem_showonlychangable, &QAction::triggered, this,
                     [this] { MenuItem_showonlychangableClick(MenuItem_showonlychangable); });
}

// Shared by the on/off entries. A click is recognised by the sender being the entry itself;
// another sender, null included, only copies the setting into the mark. The result is true only
// after a click, which lets a caller do extra work for real changes alone.
bool TMainForm::ToggleViewSetting(QAction* entry, QObject* sender, int& setting)
{
    // Needed before the mark is set and read back, since an action that is not checkable reports
    // itself unchecked and 0 would be stored each time.
    entry->setCheckable(true);
    if (sender == entry) {
        // The new state comes from the setting, not from the mark, because Qt has already flipped
        // a checkable action when triggered arrives. With setting 1 the mark is cleared and 0
        // stored; with 0 or a negative value the mark is set and 1 stored.
        entry->setChecked(setting <= 0);
        setting = entry->isChecked() ? 1 : 0;
        Optionen->Save(false);
        return true;
    }
    entry->setChecked(setting > 0);
    return false;
}

// The plot is redrawn whether or not the setting changed, so a call that only syncs the mark also
// refreshes it. The next three handlers work the same way.
void TMainForm::SubMenu_ZahlenanzeigeClick(QObject* sender)
{
    ToggleViewSetting(SubMenu_Zahlenanzeige, sender, Optionen->ValueView);
    Refresh2DPlot(0);
}

void TMainForm::SubMenu_LinealanzeigeClick(QObject* sender)
{
    ToggleViewSetting(SubMenu_Linealanzeige, sender, Optionen->LinealView);
    Refresh2DPlot(0);
}

void TMainForm::SubMenu_RasteranzeigeClick(QObject* sender)
{
    ToggleViewSetting(SubMenu_Rasteranzeige, sender, Optionen->RasterView);
    Refresh2DPlot(0);
}

void TMainForm::SubMenu_ColorprofileanzeigeClick(QObject* sender)
{
    ToggleViewSetting(SubMenu_Colorprofileanzeige, sender, Optionen->ColorProfileView);
    Refresh2DPlot(0);
}

void TMainForm::MenuItem_showonlychangableClick(QObject* sender)
{
    // Stops here when the mark was merely synced, so the notice below appears only after the
    // user's own click.
    if (!ToggleViewSetting(MenuItem_showonlychangable, sender, Optionen->ShowOnlyChangeable))
        return;
    // The parameter tree on screen keeps its parameters until they are read
    // again; the user is told so.
    if (!DeviceSetup->CurrentParaSet || !ControlBox)
        return;
    TControlBox* box = ControlBox;
    box->SetTitle(Optionen->GetText(5964));
    box->ShowOneButton(Optionen->GetText(1034));
    // The setting has already been flipped at this point, so the text chosen describes the new
    // state: 5967 for on, 5968 for off.
    box->ShowText(Optionen->GetText(5963) + ": " + Optionen->GetText(Optionen->ShowOnlyChangeable > 0 ? 5967 : 5968)
                  + "\r\n\r\n" + Optionen->GetText(5966));
    box->WaitForResult();
    box->hide();
}

// The dialog gets the addresses of the profile list and of the active index inside the settings,
// so both must stay valid until exec returns. The callback passes the dialog's code on to
// Refresh2DPlot.
void TMainForm::FarbscalaClick()
{
    if (!FarbOptionForm)
        return;
    FarbOptionForm->SetupForProfilePool(&Optionen->ColorProfiles, CurrentDrawProfile, 0.0, 0.0,
                                        [this](int code) { Refresh2DPlot(code); }, &Optionen->ActiveColorProfileIndex);
    FarbOptionForm->exec();
}

// Acts as a radio group: every mark is cleared while the sender is looked up, then exactly one is
// set again. Without a matching sender the stored corner is marked, and a stored value outside 0
// to 3 leaves all four unmarked.
void TMainForm::StartpointClick(QObject* sender)
{
    int chosen = -1;
    for (int i = 0; i < 4; ++i) {
        if (sender == Startpoint[i])
            chosen = i;
        Startpoint[i]->setChecked(false);
    }
    if (chosen >= 0) {
        Optionen->StartPoint = chosen;
        Startpoint[chosen]->setChecked(true);
        Optionen->Save(false);
    } else if (Optionen->StartPoint >= 0 && Optionen->StartPoint < 4) {
        Startpoint[Optionen->StartPoint]->setChecked(true);
    }
}

// Same scheme as StartpointClick, except that the setting holds the value from kStartPositions3D
// and not the index: choosing entry 0 stores 90.
void TMainForm::Startposition_3DClick(QObject* sender)
{
    int chosen = -1;
    for (int i = 0; i < 3; ++i) {
        if (sender == Start3d_Position[i])
            chosen = i;
        Start3d_Position[i]->setChecked(false);
    }
    if (chosen >= 0) {
        Optionen->StartPosition3D = kStartPositions3D[chosen];
        Start3d_Position[chosen]->setChecked(true);
        Optionen->Save(false);
        return;
    }
    // Finds the entry by value; a stored position that is not in the table leaves all three
    // unmarked.
    for (int i = 0; i < 3; ++i) {
        if (Optionen->StartPosition3D == kStartPositions3D[i])
            Start3d_Position[i]->setChecked(true);
    }
}

// The null sender takes each handler down its path without a click, so nothing is saved and no
// notice is shown. The four display toggles each still refresh the 2D plot.
void TMainForm::SyncViewMenus()
{
    SubMenu_ZahlenanzeigeClick(nullptr);
    SubMenu_LinealanzeigeClick(nullptr);
    SubMenu_RasteranzeigeClick(nullptr);
    SubMenu_ColorprofileanzeigeClick(nullptr);
    StartpointClick(nullptr);
    Startposition_3DClick(nullptr);
    MenuItem_showonlychangableClick(nullptr);
}

// ---- choice prompts: length unit and sweeps per probe

namespace {

// Both tables share one index, so a unit has to be added at the same place in each, and the loops
// over 4 adapted.
constexpr int kUnitQuantities[4] = {14, 15, 16, 17}; // mm, cm, m, inch
// Tenths of a millimetre per unit: an inch is 25.4 mm, hence 254.
constexpr int kUnitFactors[4] = {10, 100, 10000, 254};

// Runs one choice prompt with cancel left and accept right; true and the
// input when accepted.
bool AskChoicePrompt(int titleId, int promptId, const std::string& choices, int itemIndex, std::string& input)
{
    // Without the box the prompt counts as cancelled, and the callers then leave their settings
    // alone.
    if (!ControlBox)
        return false;
    TControlBox* box = ControlBox;
    box->SetTitle(Optionen->GetText(titleId));
    box->ShowTwoButtons(Optionen->GetText(1004), Optionen->GetText(1033));
    box->EnableTwoButtons(true, true);
    box->SetSafeChoice(box->Button_Left);
    box->AskInput(Optionen->GetText(promptId), choices, itemIndex);
    // Result 2 stands for the right button. Any other result is a refusal and leaves input
    // untouched.
    const bool accepted = box->WaitForResult() == 2;
    if (accepted)
        input = box->GetInput();
    box->hide();
    return accepted;
}

} // namespace

// Builds the '#'-separated list with the current unit first, so that the caller can preselect it
// with index 0. With LengthUnit 100 the order is cm, mm, m, inch. A stored factor that is not in
// the table gives an empty list.
std::string LengthUnitChoices()
{
    int current = -1;
    for (int i = 0; i < 4; ++i)
        if (kUnitFactors[i] == Optionen->LengthUnit)
            current = i;
    if (current < 0)
        return {};
    std::string list = Optionen->GetQuantityText(kUnitQuantities[current], 2);
    for (int i = 0; i < 4; ++i)
        if (i != current)
            list += "#" + Optionen->GetQuantityText(kUnitQuantities[i], 2);
    return list;
}

void TMainForm::SubMenu_DimensionUnitClick()
{
    std::string chosen;
    if (!AskChoicePrompt(600, 601, LengthUnitChoices(), 0, chosen))
        return;
    // The prompt returns the unit's text, not its index, so it is compared with the same texts the
    // list was built from. A text that matches none keeps the present unit.
    for (int i = 0; i < 4; ++i)
        if (chosen == Optionen->GetQuantityText(kUnitQuantities[i], 2))
            Optionen->LengthUnit = kUnitFactors[i];
    Optionen->Save(false);
    Refresh2DPlot(0);
}

void TMainForm::MenuItem_SweepsPerProbeClick()
{
    // The stored count preselects the item that carries it. The prompt box
    // takes an index no item carries as a position, so a count that is not
    // in the list (7, say) preselects nothing rather than the eighth item.
    const std::string choices = Optionen->GetText(763);
    TStringList entries;
    SplitString(choices, '#', entries);
    int preselect = -1;
    // Captions and values alternate in the list, so the values sit at the odd positions: in
    // "one#1#five#5" they are entries 1 and 3.
    for (int i = 1; i < entries.Count(); i += 2) {
        int value = 0;
        // Passes on the value itself, not its position: a stored count of 5 gives 5 here, although
        // it is entry 3. Values that are not numbers are skipped.
        if (TryStrToInt(entries[i], value) && value == Optionen->SweepsPerProbe)
            preselect = value;
    }
    std::string chosen;
    if (!AskChoicePrompt(761, 762, choices, preselect, chosen))
        return;
    try {
        Optionen->SweepsPerProbe = StrToInt(chosen);
    } catch (const EConvertError&) {
        // A typed text that is no whole number: said, and the setting stays.
        const std::string quoted = "\"" + QuotedPiece(chosen) + "\"";
        ShowError(InterfaceText(quoted + " ist keine ganze Zahl.", quoted + " is not a whole number."));
        return;
    }
    // Reached only with an accepted whole number; cancelling and a failed conversion both return
    // earlier.
    Optionen->Save(false);
}
