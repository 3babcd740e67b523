// The save action of the format dialog and the rule that enables it.
#include "views/FormatMessfeldForm.h"

#include "data/EdgeEdit.h"
#include "data/Messfeld.h"
#include "modules/ErrorTexts.h"
#include "modules/QuantityCatalogue.h"
#include "modules/TextLookup.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/BusyControl.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "platform/WidgetText.h"
#include "platform/StorableText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>

#include <cmath>

namespace {

TDateTime DateValue(const QDate& date)
{
    TDateTime value = 0;
    TryEncodeDate(date.year(), date.month(), date.day(), value);
    return value;
}

TDateTime TimeValue(const QTime& time)
{
    TDateTime value = 0;
    TryEncodeTime(time.hour(), time.minute(), time.second(), time.msec(), value);
    return value;
}

// What a save writes into the field, as it stood before the save: the
// header, every layer with its values, quantity and colour profile, the
// working matrix, the counts, rulers and dimensions. A save whose file could
// not be written puts it back, so that the field holds what its file holds
// (plus the edge edits and the transformation still pending in it): no later
// save of the project writes edits the user may yet throw away.
struct FieldBeforeSave {
    FieldEditSnapshot Layers;
    struct LayerRest {
        bool NoValue = true;
        TStringList ColumnTexts;
        CFarbProfil ColorProfile;
    };
    std::vector<LayerRest> LayerRests;
    CDoubleVectorVector Values;
    TStringList ColumnTexts;
    CFarbProfil ColorProfile;
    int Steps = 0;
    std::vector<int> ZRuler;
    std::string Location, Company, Editor, Material, Memo;
    TDateTime Date = 0;
    double RoomTemperature = 0, SurfaceTemperature = 0, AirHumidity = 0;
    double DryDensity = 0, EquilibriumWaterContent = 0, SaturationWaterContent = 0;
    bool Consistent = false;
    unsigned ConsistencyError = 0;
    bool Modified = false;
};

// The members of the field the save writes beside its layers, either way.
template <class To, class From>
void CopyWrittenMembers(To& to, const From& from)
{
    CopyValueColumns(from.Values, to.Values);
    to.ColumnTexts = from.ColumnTexts;
    to.ColorProfile = from.ColorProfile;
    to.Steps = from.Steps;
    to.ZRuler = from.ZRuler;
    to.Location = from.Location;
    to.Company = from.Company;
    to.Editor = from.Editor;
    to.Material = from.Material;
    to.Memo = from.Memo;
    to.Date = from.Date;
    to.RoomTemperature = from.RoomTemperature;
    to.SurfaceTemperature = from.SurfaceTemperature;
    to.AirHumidity = from.AirHumidity;
    to.DryDensity = from.DryDensity;
    to.EquilibriumWaterContent = from.EquilibriumWaterContent;
    to.SaturationWaterContent = from.SaturationWaterContent;
    to.Consistent = from.Consistent;
    to.ConsistencyError = from.ConsistencyError;
    to.Modified = from.Modified;
}

FieldBeforeSave TakeFieldBeforeSave(const CMessfeld& f)
{
    FieldBeforeSave b;
    b.Layers = TakeFieldEditSnapshot(f);
    for (const CLayer* layer : f.Layers)
        b.LayerRests.push_back({layer->NoValue, layer->ColumnTexts, layer->ColorProfile});
    CopyWrittenMembers(b, f);
    return b;
}

void RestoreFieldBeforeSave(CMessfeld& f, const FieldBeforeSave& b)
{
    if (b.LayerRests.size() != f.Layers.size())
        return;
    // Layers, counts and rulers; the working matrix is loaded from the
    // current layer and then given back what it held unstored.
    RestoreFieldEditSnapshot(f, b.Layers);
    for (size_t i = 0; i < b.LayerRests.size(); ++i) {
        CLayer& layer = *f.Layers[i];
        layer.NoValue = b.LayerRests[i].NoValue;
        layer.ColumnTexts = b.LayerRests[i].ColumnTexts;
        layer.ColorProfile = b.LayerRests[i].ColorProfile;
    }
    CopyWrittenMembers(f, b);
}

} // namespace

bool TFormatMessfeldForm::UpdateSaveButton(int code)
{
    if (code != 0)
        return false;
    bool enable = HeaderChanged || ColorProfileChanged || EdgeChanged || SaveUnwritten
                  || CheckBox_eintraege_uebernehmen->isChecked()
                  // Checked alone, the defaults still have to reach the settings.
                  || CheckBox_SetDefault->isChecked();
    enable = enable || (PlotPreview && PlotPreview->Changed);
    enable = enable || (TablePreview && (TablePreview->RulersChanged || TablePreview->ValuesChanged));
    enable = enable || (FormatPages->isTabVisible(FormatPages->indexOf(LayerTransformPage)) && TransformPending);
    Button_Save->setEnabled(enable);
    return true;
}

void TFormatMessfeldForm::Enable_Save() { UpdateSaveButton(0); }

void TFormatMessfeldForm::Button_SaveClick()
{
    if (!Messfeld)
        return;
    CMessfeld& f = *Messfeld;
    GreyWhileBusy(Button_Save);
    FormatPages->setEnabled(false);
    Button_Cancel->setEnabled(false);
    if (ErrorCount > 0) {
        SetCaption(Error_Label, ::GetText(5030));
        ShowPage(PropertyPage);
        FormatPages->setEnabled(true);
        Button_Cancel->setEnabled(true);
        return;
    }
    Error_Label->clear();

    // A pending in-place edit of the table is part of what is saved.
    if (TablePreview && ((TablePreview->ValueEdit && TablePreview->ValueEdit->isVisible())
                         || (TablePreview->SecondEdit && TablePreview->SecondEdit->isVisible()))) {
        int enter = Qt::Key_Return;
        TablePreview->GridKeyDown(enter);
        // A text that is no number was refused with its message: the save
        // waits for the correction instead of dropping what was typed.
        if (TablePreview->InputRefused) {
            FormatPages->setEnabled(true);
            Button_Cancel->setEnabled(true);
            UpdateSaveButton(0);
            return;
        }
    }
    // Header cells the ruler write-back cannot take, or an extent typed into
    // the map beyond what a ruler holds, refuse the whole save before
    // anything is written: the field and the file stay as they were, the
    // table and the map's edits keep what was typed for a correction.
    const bool tableRefused = TablePreview && TablePreview->RulersChanged && !TablePreview->RulersStorable();
    if (tableRefused || (PlotPreview && PlotPreview->Changed && !PlotPreview->RulersStorable())) {
        ShowError(tableRefused ? TablePreview->StoreError : PlotPreview->StoreError);
        FormatPages->setEnabled(true);
        Button_Cancel->setEnabled(true);
        UpdateSaveButton(0);
        return;
    }

    // The header's texts are kept in the project file's 1252 text: a
    // character it cannot hold refuses the save before anything is stored.
    std::string location, company, editor, material;
    TStringList memoLines;
    if (HeaderChanged
        && !(TakeTexts({{Edit_ort, &location}, {Edit_firma, &company}, {Edit_bearbeiter, &editor},
                        {Label_material, &material}})
             && TakeLines(Edit_Memo, memoLines))) {
        ShowPage(PropertyPage);
        FormatPages->setEnabled(true);
        Button_Cancel->setEnabled(true);
        UpdateSaveButton(0);
        return;
    }
    // Copies of the layers and passes over them: on a large field a step of
    // its own, the window answering between their columns.
    const StepProgress step(InterfaceText("Messfeld wird gespeichert", "Saving the field"));
    const FieldBeforeSave before = TakeFieldBeforeSave(f);
    if (HeaderChanged) {
        f.Location = location;
        f.Company = company;
        f.Editor = editor;
        const TDateTime time = TimeValue(TimePicker->time());
        f.Date = DateValue(DatePicker->date()) + (time - std::floor(time));
        auto number = [](const NumberPair& pair) {
            double value = MF_NO_VALUE;
            if (pair.Box->isChecked() || !TryStrToFloat(GetText(pair.Edit), value))
                return MF_NO_VALUE;
            return value;
        };
        f.RoomTemperature = number(Pairs[0]);
        f.SurfaceTemperature = number(Pairs[1]);
        f.AirHumidity = number(Pairs[2]);
        f.Material = material;
        f.DryDensity = number(Pairs[3]);
        f.EquilibriumWaterContent = number(Pairs[4]);
        f.SaturationWaterContent = number(Pairs[5]);
        // A field of a version without memo input shows its memo nowhere:
        // the empty, disabled input is no memo typed, and the field keeps its own.
        if (f.Version > 320) {
            std::string memo;
            for (int i = 0; i < memoLines.Count(); ++i)
                memo += (i > 0 ? "[NL]" : "") + memoLines[i];
            f.Memo = memo;
        }
    }

    if (TransformPending)
        f.SelectLayer(f.CurrentLayerIndex);
    // The table wrote every value the user changed into the working matrix
    // as it went (over whatever a transformation left there): the layer
    // takes the matrix.
    if (TablePreview && TablePreview->ValuesChanged) {
        f.SelectLayer(f.CurrentLayerIndex);
        if (f.CurrentLayer && TablePreview->QuantityId != f.CurrentLayer->Quantity) {
            f.CurrentLayer->Quantity = TablePreview->QuantityId;
            f.CurrentLayer->QuantityName = LookupQuantityText(TablePreview->QuantityId, 1, 0);
        }
        TransformLayer(nullptr, 0, false);
    }
    if (ColorProfileChanged)
        f.SelectLayer(f.CurrentLayerIndex);
    // Checked above, so it takes the header cells.
    if (TablePreview && TablePreview->RulersChanged && !TablePreview->StoreRulersToField())
        ShowError(TablePreview->StoreError);
    if (PlotPreview && PlotPreview->Changed && !PlotPreview->StoreRulersToField())
        ShowError(PlotPreview->StoreError);

    unsigned code = 0;
    f.Consistent = f.CheckConsistency(code);
    f.ConsistencyError = code;
    if (!f.Consistent)
        MessageBox(GetErrorText(::GetText(5078) + " ", code), ::GetText(1007), MsgButtons::Ok, MsgIcon::Warning);

    int flags = 1;
    if (CheckBox_eintraege_uebernehmen->isChecked())
        flags += 1;
    if (CheckBox_SetDefault->isChecked())
        flags += 4;
    f.Modified = true;
    const bool written = SaveCallback && SaveCallback(flags);
    if (FieldLeft) {
        FormatPages->setEnabled(true);
        Button_Cancel->setEnabled(true);
        hide();
        done(QDialog::Rejected);
        return;
    }
    SaveUnwritten = SaveCallback && !written;
    if (SaveUnwritten) {
        // The file was not written (its reason told): the field goes back to
        // what the file holds, while the dialog keeps showing the user's
        // edits with Save offered for another try; a cancel drops them.
        RestoreFieldBeforeSave(f, before);
        UpdateSaveButton(0);
        FormatPages->setEnabled(true);
        Button_Cancel->setEnabled(true);
        return;
    }
    // What the field holds now is what its file holds, and what a later
    // cancel goes back to.
    TakeSnapshot();
    editSnapshot_ = {};
    if (written) {
        if (TablePreview) {
            TablePreview->ForgetChanges();
            TablePreview->FillRulers();
        }
        if (PlotPreview) {
            PlotPreview->Changed = false;
            PlotPreview->Draw(0, PlotCallback);
        }
        if (RadioButton_Table->isChecked() || RadioButton_TableMiniSquare->isChecked()) {
            if (PlotPreview)
                PlotPreview->HideControls();
            else
                Image_FormatMF2DPlot->hide();
        } else if (TablePreview) {
            TablePreview->HideAll();
        } else {
            LayerValueTable->hide();
        }
        ColorProfileChanged = HeaderChanged = EdgeChanged = TransformPending = false;
    }
    FillFromMessfeld(true);
    UpdateSaveButton(0);
    FormatPages->setEnabled(true);
    Button_Cancel->setEnabled(true);
}
