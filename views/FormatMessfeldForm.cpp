// The format dialog as a whole: its frame, the fill of all pages from the
// field, the page changes and the cancel action. The pages' own controls
// and handlers are in FormatPropertyPage.cpp, FormatDataPage.cpp,
// FormatEdgePage.cpp and FormatTransformPage.cpp, the save action in
// FormatSave.cpp.
#include "views/FormatMessfeldForm.h"

#include "platform/ChartSeries.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/PageTabs.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

// The one open dialog, owned through this raw pointer: OpenFormatMessfeldForm sets it when
// construction is complete, CloseFormatMessfeldForm deletes it, and the destructor sets it back to
// null.
TFormatMessfeldForm* FormatMessfeldForm = nullptr;
QWidget* PreviousPage = nullptr;

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 599;

bool DialogShownAndActive()
{
    return FormatMessfeldForm && FormatMessfeldForm->isVisible()
           && (FormatMessfeldForm->isActiveWindow() || QApplication::activeModalWidget() == FormatMessfeldForm);
}

} // namespace

// Returns false and does nothing while the dialog is hidden, inactive or still under construction,
// when FormatMessfeldForm is null. Otherwise the code goes on to UpdateSaveButton.
bool FormatDialogTableChanged(int code)
{
    if (!DialogShownAndActive())
        return false;
    FormatMessfeldForm->UpdateSaveButton(code);
    return true;
}

bool FormatDialogPlotChanged(int code) { return FormatDialogTableChanged(code); }

// The previous dialog goes first, so there is at most one. The caller gets a reference without
// ownership, valid until the next open or close.
TFormatMessfeldForm& OpenFormatMessfeldForm(QWidget* owner, CMessfeld* field, std::function<bool(int)> saveCallback,
                                            char mode)
{
    CloseFormatMessfeldForm();
    auto form = std::make_unique<TFormatMessfeldForm>(owner, field, std::move(saveCallback), mode);
    FormatMessfeldForm = form.release();
    return *FormatMessfeldForm;
}

void CloseFormatMessfeldForm()
{
    // The dialog takes itself out of FormatMessfeldForm while it goes.
    std::unique_ptr<TFormatMessfeldForm> going(FormatMessfeldForm);
}

// The order counts: BuildFrame makes the pages that the builders fill, the controls must exist
// before ShowPage and the fill, and TakeSnapshot has to record the field before FillFromMessfeld
// runs, since the fill can write to it and Cancel has to return to the earlier values.
TFormatMessfeldForm::TFormatMessfeldForm(QWidget* owner, CMessfeld* field, std::function<bool(int)> saveCallback,
                                         char mode)
    : TFormDialog(owner), Messfeld(field), FormatMode(mode), SaveCallback(std::move(saveCallback)),
      TableCallback(FormatDialogTableChanged), PlotCallback(FormatDialogPlotChanged)
{
    setObjectName("FormatMessfeldForm");
    SetTag(this, 5000);
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildFrame();
    BuildPropertyPage();
    BuildDataFormatPage();
    BuildEdgePage();
    BuildTransformPage();
    ShowPage(DataFormatPage);
    TakeSnapshot();
    FillFromMessfeld(false);
}

TFormatMessfeldForm::~TFormatMessfeldForm()
{
    QObject::disconnect(transformFocusExits_);
    PlotPreview.reset();
    TablePreview.reset();
    if (FormatMessfeldForm == this)
        FormatMessfeldForm = nullptr;
}

void TFormatMessfeldForm::BuildFrame()
{
    FormatPages = NewControl<QTabWidget>(this, "FormatPages", 0, 4, 4, 792, 548);
    PropertyPage = NewControl<QWidget>(nullptr, "PropertyPage", 5073);
    DataFormatPage = NewControl<QWidget>(nullptr, "DataFormatPage", 5074);
    EdgePage = NewControl<QWidget>(nullptr, "EdgePage", 5093);
    LayerTransformPage = NewControl<QWidget>(nullptr, "LayerTransformPage", 4988);
    for (QWidget* page : {PropertyPage, DataFormatPage, EdgePage, LayerTransformPage})
        FormatPages->addTab(page, QString());
    // Connected after the pages are added: the first addTab makes its page current, and the signal
    // would run FormatPagesChange before the pages have their controls.
    QObject::connect(FormatPages, &QTabWidget::currentChanged, this, [this] { FormatPagesChange(); });

    Error_Label = NewControl<QLabel>(this, "Error_Label", 0, 8, 562, 530, 30);
    Error_Label->setWordWrap(true);
    QPalette red = Error_Label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Error_Label->setPalette(red);
    Button_Save = NewControl<QPushButton>(this, "Button_Save", 5029, 546, 562, 150, 28);
    // Beyond saving, the enabled state of this button is the dialog's sign of unsaved changes:
    // FormatPagesChange and Button_CancelClick read it before they ask.
    Button_Save->setEnabled(false);
    Button_Cancel = NewControl<QPushButton>(this, "Button_Cancel", 5028, 704, 562, 88, 28);
    QObject::connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
    QObject::connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
}

void TFormatMessfeldForm::MakeBold(QWidget* control)
{
    QFont bold = control->font();
    bold.setBold(true);
    control->setFont(bold);
}

void TFormatMessfeldForm::SetItemsFromText(QComboBox* box, int textId)
{
    TStringList items;
    SplitString(::GetText(textId), '#', items);
    SetItems(box, items);
}

// Changes the page by program. The signal is blocked so that FormatPagesChange asks no question
// and refills nothing; what is still needed, pageShown_ and the owed transform page, is done here.
// PreviousPage is left to the caller.
void TFormatMessfeldForm::ShowPage(QWidget* page)
{
    const QSignalBlocker block(FormatPages);
    FormatPages->setCurrentWidget(page);
    pageShown_ = page;
    if (page == LayerTransformPage)
        FillOwedTransformPage();
}

bool TFormatMessfeldForm::TableViewChecked() const
{
    return RadioButton_Table->isChecked() || RadioButton_TableMiniSquare->isChecked();
}

// --- fault marks ----------------------------------------------------------

bool TFormatMessfeldForm::IsRed(const QWidget* input)
{
    // The red text is itself the fault mark, and MarkFaulty and MarkCorrect rely on it to keep
    // ErrorCount right. Recolouring an input by other means would upset the count. Null counts as
    // not red.
    return input && input->palette().color(QPalette::Text) == QColor(Qt::red);
}

namespace {

void SetFontColour(QWidget* input, Qt::GlobalColor colour)
{
    QPalette palette = input->palette();
    palette.setColor(QPalette::Text, colour);
    input->setPalette(palette);
    if (auto* combo = qobject_cast<QComboBox*>(input); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(palette);
}

} // namespace

// Counts an input once, however often it fails its check: the second call finds it red and
// returns. The input must not be null here.
void TFormatMessfeldForm::MarkFaulty(QWidget* input)
{
    if (IsRed(input))
        return;
    ++ErrorCount;
    SetFontColour(input, Qt::red);
}

// The message goes when the last faulty input is corrected: from two, the first correction leaves
// the count at 1 and the text standing, the second clears it.
void TFormatMessfeldForm::MarkCorrect(QWidget* input)
{
    if (!IsRed(input))
        return;
    SetFontColour(input, Qt::black);
    if (--ErrorCount <= 0)
        Error_Label->clear();
}

void TFormatMessfeldForm::ClearFaults()
{
    // A refill rewrites every input from the field, so none stays faulty.
    for (QWidget* input : std::initializer_list<QWidget*>{Edit_ort, Edit_firma, Edit_bearbeiter, Edit_Memo, Label_material})
        if (IsRed(input))
            SetFontColour(input, Qt::black);
    for (const NumberPair& pair : Pairs)
        if (IsRed(pair.Edit))
            SetFontColour(pair.Edit, Qt::black);
    ErrorCount = 0;
}

// --- fill -------------------------------------------------------------------

void TFormatMessfeldForm::FillFromMessfeld(bool refill)
{
    // The first fill passes false; true is for a fill after the field changed under the open
    // dialog, as after edge edits or on the way from the edge page to the data page.
    if (!Messfeld)
        return;
    // True for the whole fill; both ways out below have to set it back.
    filling_ = true;
    // ShowTab below can change the current page; unblocked, FormatPagesChange would then run and
    // could start another fill inside this one.
    const QSignalBlocker blockPages(FormatPages);
    // Comes before the captions built from the field, so that those are written last and stand.
    if (Optionen)
        Optionen->LocaliseControls(this);
    ClearFaults();
    if (!refill)
        Error_Label->clear();
    Label_Messfeldtyp->show();
    ComboBox_Status0_choice->hide();
    SetCaption(this, ::GetText(5000) + " " + Messfeld->Name);
    FillSignature();
    FillViewChoices(refill);
    FillSummary();
    ShowTab(FormatPages, FormatPages->indexOf(EdgePage),
                               Messfeld->Type == MF_TYPE_2D || Messfeld->Type == MF_TYPE_2D_LAYERS);
    if (!Messfeld->Consistent)
        SetCaption(Label_abmessungen, ::GetText(5021));
    FillConditionsAndMaterial();
    FillLayerTable();
    FillMaterialData();
    {
        const QSignalBlocker blockBoxes1(CheckBox_eintraege_uebernehmen);
        const QSignalBlocker blockBoxes2(CheckBox_SetDefault);
        CheckBox_eintraege_uebernehmen->setEnabled(Messfeld->Version >= 300);
        CheckBox_eintraege_uebernehmen->setChecked(false);
        CheckBox_SetDefault->setChecked(false);
    }
    {
        const QSignalBlocker blockLayers(ComboBox_Layerwahl);
        ComboBox_Layerwahl->setCurrentIndex(Messfeld->CurrentLayerIndex);
    }
    if (refill) {
        Messfeld->SelectLayer(-1);
        Messfeld->SelectLayer(ComboBox_Layerwahl->currentIndex());
    }

    const int type = Messfeld->Type;
    const int transformTab = FormatPages->indexOf(LayerTransformPage);
    if (type == MF_TYPE_2D || type == MF_TYPE_2D_LAYERS) {
        ShowTab(FormatPages, transformTab, true);
        LayerTransformPage->setEnabled(true);
        FillTransformTargets(!refill);
        TransformLayer(nullptr, refill ? 1 : 0, false);
    } else if (type == MF_TYPE_3D_POINTS) {
        ShowTab(FormatPages, transformTab, false);
        LayerTransformPage->setEnabled(false);
    } else {
        ShowTab(FormatPages, transformTab, false);
    }
    FillLegend();
    KeepFilledTexts();

    // A negative type gets no data page, so the previews and grids are not filled; the early
    // return has to end the filling state itself.
    if (type < 0) {
        ShowTab(FormatPages, FormatPages->indexOf(DataFormatPage), false);
        filling_ = false;
        return;
    }
    ShowTab(FormatPages, FormatPages->indexOf(DataFormatPage), true);
    FillPreviews();
    // Picks the first side when the dialog opens. The activated signal is for the user's choice,
    // so this does not switch the page to inserting.
    if (!refill)
        CB_AddRowColumnAt->setCurrentIndex(0);
    if (FormatPages->currentWidget() == EdgePage)
        FillEdgeGrids();
    if (refill && TablePreview) {
        TablePreview->FillRulers();
        TablePreview->FillValues();
    }
    HeaderChanged = false;
    ColorProfileChanged = false;
    // TransformPending stays: an applied transformation is in the layer until
    // it is saved or the dialog is cancelled, and Save stays on for it.
    // The previews relabel their owner when they are made.
    SetCaption(this, ::GetText(5000) + " " + Messfeld->Name);
    filling_ = false;
}

// --- page changes -----------------------------------------------------------

void TFormatMessfeldForm::FormatPagesChange()
{
    if (!Messfeld)
        return;
    QWidget* page = FormatPages->currentWidget();
    // With a negative type, versions from 320 on are sent back to the property page, whichever
    // page was chosen; 319 passes. PreviousPage is set by hand because ShowPage does not touch it.
    if (Messfeld->Type < 0 && Messfeld->Version > 319) {
        MessageBox(::GetText(5084), ::GetText(5081), MsgButtons::Ok);
        ShowPage(PropertyPage);
        PreviousPage = PropertyPage;
        return;
    }
    if (page == EdgePage) {
        // Brings the Save button up to date, since its state decides in the next step whether the
        // user is warned. On a refusal PreviousPage keeps its old value.
        UpdateSaveButton(0);
        QApplication::processEvents();
        if (Button_Save->isEnabled()
            && MessageBox(::GetText(5076), ::GetText(5077), MsgButtons::OkCancel) != MsgAnswer::Ok) {
            // Declined: the page shown before stays. Left on the edge page,
            // its functions would drop the very changes the user kept.
            ShowPage(pageShown_ && pageShown_ != EdgePage ? pageShown_ : PropertyPage);
            return;
        }
        FillEdgeGrids();
    }
    if (page == LayerTransformPage) {
        FillOwedTransformPage();
        // The data page and this page share one label and one layer box, which move to the page
        // shown. Changing the parent hides a widget, so both need show afterwards.
        Label24->setParent(LayerTransformPage);
        ComboBox_Layerwahl->setParent(LayerTransformPage);
        Label24->show();
        ComboBox_Layerwahl->show();
    } else if (page == DataFormatPage && ComboBox_Layerwahl->parentWidget() != DataFormatPage) {
        Label24->setParent(DataFormatPage);
        ComboBox_Layerwahl->setParent(DataFormatPage);
        Label24->show();
        ComboBox_Layerwahl->show();
    }
    if (PreviousPage == EdgePage && page == DataFormatPage)
        FillFromMessfeld(true);
    // Last, because the comparison above needs the page before this one, and a refused change has
    // to return without recording the edge page.
    PreviousPage = page;
    pageShown_ = page;
}

// --- cancel -----------------------------------------------------------------

void TFormatMessfeldForm::Button_CancelClick()
{
    if (Button_Save->isEnabled()) {
        bool keepOpen;
        if (ControlBox) {
            // The box's own title: the one an earlier question set is not this one's.
            ControlBox->SetTitle(::GetText(991));
            ControlBox->ShowText(::GetText(1210));
            ControlBox->ShowTwoButtons(::GetText(1004), ::GetText(1034));
            ControlBox->SetSafeChoice(ControlBox->Button_Left);
            // Makes reject ignore Escape while the question waits; otherwise it would start a
            // second cancel inside this one.
            cancelPromptOpen_ = true;
            // Here 2 is the answer that gives up the changes, whereas in AskEdgeConfirmation 2
            // means no. Each other answer keeps the dialog open.
            keepOpen = (WaitForPrompt ? WaitForPrompt() : ControlBox->WaitForResult()) != 2;
            cancelPromptOpen_ = false;
        } else {
            keepOpen = MessageBox(::GetText(1210), ::GetText(5000), MsgButtons::OkCancel) != MsgAnswer::Ok;
        }
        if (keepOpen)
            return;
    }
    if (SaveCallback)
        SaveCallback(0);
    if (Messfeld) {
        Messfeld->SelectLayer(-1);
        // Edge edits and an applied transformation changed the layers in
        // place: the question promised to drop them.
        RestoreFieldEditSnapshot(*Messfeld, editSnapshot_);
        editSnapshot_ = {};
        // Last: the counts of the layers as they were saved, also where a
        // row or column went or came in the table before an edge edit.
        RestoreSnapshot();
    }
    // The dropped edits are no unsaved values the table still holds.
    if (TablePreview)
        TablePreview->ForgetChanges();
    if (PlotPreview)
        PlotPreview->Changed = false;
    hide();
    setResult(QDialog::Accepted);
    // The result is Accepted after a cancel as well; LetGoOfField ends with Rejected.
    done(QDialog::Accepted);
}

void TFormatMessfeldForm::LetGoOfField()
{
    // Set before the previews go and the dialog closes, so code that runs during the closing can
    // see that the field is being left. Nothing is asked and no snapshot is restored.
    FieldLeft = true;
    TablePreview.reset();
    PlotPreview.reset();
    if (isVisible()) {
        hide();
        done(QDialog::Rejected);
    }
}

// Escape and the window's close request arrive here and take the same way as the Cancel button,
// question included.
void TFormatMessfeldForm::reject()
{
    // Not while a save runs (it disables Cancel) or the question waits.
    if (Button_Cancel->isEnabled() && !cancelPromptOpen_)
        Button_CancelClick();
}

// --- what opening the dialog writes ------------------------------------------

void TFormatMessfeldForm::TakeSnapshot()
{
    // Records header values, the counts and the quantity of the first layer. The contents of the
    // layers are not in it; editSnapshot_ is taken for those when an edge edit begins.
    if (!Messfeld)
        return;
    snapshot_.Type = Messfeld->Type;
    snapshot_.SensorHeadId = Messfeld->SensorHeadId;
    snapshot_.DryDensity = Messfeld->DryDensity;
    snapshot_.Equilibrium = Messfeld->EquilibriumWaterContent;
    snapshot_.Saturation = Messfeld->SaturationWaterContent;
    snapshot_.HasLayer = !Messfeld->Layers.empty();
    if (snapshot_.HasLayer) {
        const CLayer& layer = *Messfeld->Layers[0];
        snapshot_.LayerSensorHeadId = layer.SensorHeadId;
        snapshot_.LayerQuantity = layer.Quantity;
        snapshot_.QuantityName = layer.QuantityName;
        snapshot_.QuantityUnit = layer.QuantityUnit;
        snapshot_.QuantityDescription = layer.QuantityDescription;
    }
    snapshot_.Columns = Messfeld->Columns;
    snapshot_.Rows = Messfeld->Rows;
    snapshot_.Steps = Messfeld->Steps;
    snapshot_.ColumnTexts = Messfeld->ColumnTexts;
}

// The caller checks that the field is set. First-layer values are written back when there was a
// layer at opening and there is one now; otherwise that part is skipped.
void TFormatMessfeldForm::RestoreSnapshot()
{
    Messfeld->Type = snapshot_.Type;
    Messfeld->SensorHeadId = snapshot_.SensorHeadId;
    Messfeld->DryDensity = snapshot_.DryDensity;
    Messfeld->EquilibriumWaterContent = snapshot_.Equilibrium;
    Messfeld->SaturationWaterContent = snapshot_.Saturation;
    if (snapshot_.HasLayer && !Messfeld->Layers.empty()) {
        CLayer& layer = *Messfeld->Layers[0];
        layer.SensorHeadId = snapshot_.LayerSensorHeadId;
        layer.Quantity = snapshot_.LayerQuantity;
        layer.QuantityName = snapshot_.QuantityName;
        layer.QuantityUnit = snapshot_.QuantityUnit;
        layer.QuantityDescription = snapshot_.QuantityDescription;
    }
    Messfeld->Columns = snapshot_.Columns;
    Messfeld->Rows = snapshot_.Rows;
    Messfeld->Steps = snapshot_.Steps;
    Messfeld->ColumnTexts = snapshot_.ColumnTexts;
}

// The events are watched and not consumed: the base class decides what is returned, so the
// controls still handle their focus.
bool TFormatMessfeldForm::eventFilter(QObject* watched, QEvent* event)
{
    // The memo has no edit-finished signal: leaving it is its exit check.
    if (watched == Edit_Memo && event->type() == QEvent::FocusOut)
        CheckString(Edit_Memo);
    if (watched == CB_AddRowColumnAt && event->type() == QEvent::FocusIn)
        CB_AddRowColumnAtClick();
    return QDialog::eventFilter(watched, event);
}
