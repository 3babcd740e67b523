// The format dialog of a measurement field: its pages by field type, the
// property page's fill and exit checks, the data format page's views and
// layer choice, the save action and the cancel action.
#include "tests/views/FormatDialogTestSupport.h"

#include "views/FormatMessfeldForm.h"

#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/DialogScript.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

#include <cmath>

namespace {

// A calibration set of the pool as the dialog sees it.
class PoolSet : public CalibrationPoolSet {
public:
    PoolSet(unsigned number, std::vector<std::string> curves) : number_(number), curves_(std::move(curves)) {}
    unsigned SetNumber() const override { return number_; }
    TStringList CurveNames() const override
    {
        TStringList list;
        for (const std::string& c : curves_)
            list.Add(c);
        return list;
    }

private:
    unsigned number_;
    std::vector<std::string> curves_;
};

class FormatDialog : public FormatDialogTest {
protected:
    TFormatMessfeldForm& Open(CMessfeld& f, char mode = 1)
    {
        delete FormatMessfeldForm;
        FormatMessfeldForm = new TFormatMessfeldForm(nullptr, &f, [this](int flags) {
            Saved.push_back(flags);
            return SaveResult;
        }, mode);
        FormatMessfeldForm->show();
        FormatMessfeldForm->activateWindow();
        QApplication::processEvents();
        return *FormatMessfeldForm;
    }

    // A consistent 2D field of the current format.
    static void Field2D(CMessfeld& f, int type = MF_TYPE_2D, int layers = 1)
    {
        Make2D(f, 3, 2, [](int c, int r) { return c * 10 + r + 1.0; }, type);
        if (layers > 1) {
            f.Init(type, 3, 2, layers, nullptr, false);
            f.XRuler = {0, 100, 200};
            f.YRuler = {0, 50};
            f.Values[0][0] = 5;
            f.SelectLayer(0);
        }
        f.SelectLayer(f.CurrentLayerIndex);
        f.Width = 200;
        f.Height = 50;
        f.XOffset = f.YOffset = 0;
        f.Name = "Wand";
        f.Version = 322;
        unsigned code = 0;
        f.Consistent = f.CheckConsistency(code);
    }

    static bool TabShown(TFormatMessfeldForm& d, QWidget* page)
    {
        return d.FormatPages->isTabVisible(d.FormatPages->indexOf(page));
    }

    static void Leave(TFormatMessfeldForm& d, QLineEdit* edit, const std::string& text)
    {
        SetText(edit, text);
        d.CheckDouble(edit);
    }

    // The prompt box's answer for the dialog; its message is kept.
    void AnswerPrompt(TFormatMessfeldForm& d, int button)
    {
        d.WaitForPrompt = [this, button] {
            PromptMessage = GetText(ControlBox->Message);
            return button;
        };
    }

    std::vector<int> Saved;
    bool SaveResult = true;
    std::string PromptMessage;
    ScopedDialogScript dialogs;
    LocaleGuard locale{FormatSettings::German()};
};

// --- the dialog as a whole ----------------------------------------------------

TEST_F(FormatDialog, PagesFollowTheFieldType)
{
    struct Case {
        int type;
        bool edge, transform, transformEnabled, dataFormat, plot;
    } cases[] = {
        {MF_TYPE_2D, true, true, true, true, true},
        {MF_TYPE_3D_POINTS, false, false, false, true, true},
        {MF_TYPE_2D_LAYERS, true, true, true, true, true},
        {MF_TYPE_TIME_VECTOR, false, false, true, true, false},
        {MF_TYPE_UNFORMATTED, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        CMessfeld f;
        if (c.type == MF_TYPE_3D_POINTS)
            MakePoints(f);
        else if (c.type == MF_TYPE_TIME_VECTOR)
            MakeTimeVector(f, {6, 7, 2}, 3, false);
        else
            Field2D(f, c.type == MF_TYPE_UNFORMATTED ? MF_TYPE_2D : c.type);
        f.Type = c.type;
        f.Name = "F";
        f.Version = 322;
        TFormatMessfeldForm& d = Open(f);
        EXPECT_EQ(TabShown(d, d.EdgePage), c.edge) << c.type;
        EXPECT_EQ(TabShown(d, d.LayerTransformPage), c.transform) << c.type;
        EXPECT_EQ(d.LayerTransformPage->isEnabled(), c.transformEnabled) << c.type;
        EXPECT_EQ(TabShown(d, d.DataFormatPage), c.dataFormat) << c.type;
        EXPECT_EQ(d.PlotPreview != nullptr, c.plot) << c.type;
        EXPECT_EQ(d.TablePreview != nullptr, c.dataFormat) << c.type;
        EXPECT_EQ(d.ComboBox_Status0_choice->isHidden(), c.type != MF_TYPE_UNFORMATTED) << c.type;
        EXPECT_EQ(d.Label_Messfeldtyp->isHidden(), c.type == MF_TYPE_UNFORMATTED) << c.type;
        EXPECT_EQ(GetCaption(&d), "Messfeld Eigenschaften und Formatierung: F");
    }
}

TEST_F(FormatDialog, LeavingTheEdgePageRefillsOnlyForTheDataFormatPage)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    // A working change that was never stored: only a refill drops it.
    f.Values[0][0] = 999;
    d.FormatPages->setCurrentWidget(d.EdgePage);
    d.FormatPages->setCurrentWidget(d.PropertyPage);
    EXPECT_EQ(f.Values[0][0], 999);
    d.FormatPages->setCurrentWidget(d.EdgePage);
    d.FormatPages->setCurrentWidget(d.DataFormatPage);
    EXPECT_EQ(f.Values[0][0], 1.0);
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(FormatDialog, EnteringTheEdgePageWithUnsavedChangesAsksFirst)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    d.ShowPage(d.PropertyPage);
    PreviousPage = d.PropertyPage;
    d.CheckString(d.Edit_ort);
    ASSERT_TRUE(d.Button_Save->isEnabled());
    dialogs.AnswerButton(MsgAnswer::Cancel);
    d.FormatPages->setCurrentWidget(d.EdgePage);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, ::GetText(5076));
    EXPECT_EQ(dialogs.Last().Caption, ::GetText(5077));
    EXPECT_EQ(PreviousPage, d.PropertyPage);
}

TEST_F(FormatDialog, TheLayerChoiceMovesWithTheTransformationPage)
{
    CMessfeld f;
    Field2D(f, MF_TYPE_2D_LAYERS, 2);
    TFormatMessfeldForm& d = Open(f);
    d.FormatPages->setCurrentWidget(d.LayerTransformPage);
    EXPECT_EQ(d.ComboBox_Layerwahl->parentWidget(), d.LayerTransformPage);
    EXPECT_EQ(d.Label24->parentWidget(), d.LayerTransformPage);
    d.FormatPages->setCurrentWidget(d.DataFormatPage);
    EXPECT_EQ(d.ComboBox_Layerwahl->parentWidget(), d.DataFormatPage);
}

TEST_F(FormatDialog, CancelAsksOnlyWithUnsavedChangesAndItsLeftButtonKeepsTheDialog)
{
    CMessfeld f;
    Field2D(f);
    {
        TFormatMessfeldForm& d = Open(f);
        d.Button_CancelClick();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(Saved, std::vector<int>{0});
    }
    Saved.clear();
    TFormatMessfeldForm& d = Open(f);
    d.ShowPage(d.PropertyPage);
    SetText(d.Edit_ort, "Keller");
    d.CheckString(d.Edit_ort);
    AnswerPrompt(d, 1);
    d.Button_CancelClick();
    EXPECT_EQ(PromptMessage, ::GetText(1210));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(Saved.empty());
    EXPECT_TRUE(f.Modified == false);
    EXPECT_EQ(GetText(d.Edit_ort), "Keller");
    AnswerPrompt(d, 2);
    d.Button_CancelClick();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Saved, std::vector<int>{0});
    EXPECT_EQ(f.Location, "");
}

TEST_F(FormatDialog, CancelPutsBackWhatOpeningWroteIntoAnOldField)
{
    CMessfeld f;
    Field2D(f);
    f.Version = 310;
    f.Material = Optionen->GetMaterialName(1);
    f.Layers[0]->Quantity = 0;
    f.Layers[0]->SensorHeadId = 42;
    TFormatMessfeldForm& d = Open(f);
    // The old-field rule: the layer takes a quantity from the material, the
    // field the layer's sensor head.
    EXPECT_EQ(f.Layers[0]->Quantity, 2);
    EXPECT_EQ(f.SensorHeadId, 42);
    EXPECT_EQ(GetCaption(d.Label_messkopf_id), ::GetText(5039));
    d.Button_CancelClick();
    EXPECT_EQ(f.Layers[0]->Quantity, 0);
    EXPECT_EQ(f.SensorHeadId, 0);
}

// --- property page ------------------------------------------------------------

TEST_F(FormatDialog, AFieldWithoutDateShowsTodayAtNoonAndKeepsItsZero)
{
    CMessfeld f;
    Field2D(f);
    f.Date = 0;
    TFormatMessfeldForm& d = Open(f);
    int y = 0, m = 0, day = 0;
    DecodeDate(Now(), y, m, day);
    EXPECT_EQ(d.DatePicker->date(), QDate(y, m, day));
    EXPECT_EQ(d.TimePicker->time(), QTime(12, 0));
    EXPECT_EQ(f.Date, 0);
}

TEST_F(FormatDialog, TheMemoIsSplitAtLineMarksFromVersion321)
{
    struct Case {
        int version;
        const char* memo;
        std::vector<std::string> lines;
        bool enabled;
    } cases[] = {
        {322, "a[NL]b[NL]", {"a", "b", ""}, true},
        {321, "", {""}, true},
        {320, "a[NL]b", {}, false},
    };
    for (const Case& c : cases) {
        CMessfeld f;
        Field2D(f);
        f.Version = c.version;
        f.Memo = c.memo;
        TFormatMessfeldForm& d = Open(f);
        const std::string text = GetText(d.Edit_Memo);
        std::string expected;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            expected += (i ? "\r\n" : "") + c.lines[i];
        EXPECT_EQ(text, expected) << c.version;
        EXPECT_EQ(d.Edit_Memo->isEnabled(), c.enabled) << c.version;
    }
}

TEST_F(FormatDialog, SummaryLabelsByType)
{
    CMessfeld t;
    std::vector<int> rows(20, 2);
    rows[0] = 6;
    rows[1] = 7;
    rows[2] = 10;
    MakeTimeVector(t, rows, 4, false);
    t.Version = 322;
    TFormatMessfeldForm& d = Open(t);
    const std::string values = GetCaption(d.Label_messwerte);
    EXPECT_EQ(values.substr(values.size() - 2), "17");
    EXPECT_EQ(GetCell(d.LayerTable, 2, 1), "4x(17+3)");
    EXPECT_EQ(GetCell(d.LayerTable, 0, 0), ::GetText(5041));

    CMessfeld f;
    Field2D(f);
    Optionen->LengthUnit = 10;
    TFormatMessfeldForm& e = Open(f);
    EXPECT_EQ(GetCaption(e.Label_messwerte), "6 (3x2" + ::GetText(5012) + ") min=1 max=22");
    EXPECT_EQ(GetCaption(e.Label_abmessungen),
              ::GetText(5015) + " 0..200 [mm]  " + ::GetText(5016) + " 0..50 [mm]");
    EXPECT_EQ(GetCaption(e.Label_Orientation), "links oben");
}

TEST_F(FormatDialog, NumberInputsAndTheirBoxes)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    d.ShowPage(d.PropertyPage);
    QLineEdit* edit = d.Edit_temperatur;
    ASSERT_TRUE(d.CheckBox_temperatur_nicht_gemessen->isChecked());
    // Unchecking the box of an empty input asks for a number.
    d.CheckBox_temperatur_nicht_gemessen->click();
    EXPECT_EQ(GetText(edit), "?");
    EXPECT_TRUE(TFormatMessfeldForm::IsRed(edit));
    EXPECT_EQ(d.ErrorCount, 1);
    d.CheckBox_temperatur_nicht_gemessen->click();
    EXPECT_EQ(GetText(edit), "");
    EXPECT_FALSE(TFormatMessfeldForm::IsRed(edit));
    EXPECT_EQ(d.ErrorCount, 0);
    // A number typed into an input whose box is checked unchecks the box.
    Leave(d, edit, "21");
    EXPECT_FALSE(d.CheckBox_temperatur_nicht_gemessen->isChecked());
    EXPECT_EQ(d.ErrorCount, 0);
    Leave(d, edit, "abc");
    EXPECT_TRUE(TFormatMessfeldForm::IsRed(edit));
    EXPECT_EQ(d.ErrorCount, 1);
    // Texts with the separators of the field's text form are faulty.
    for (const char* text : {"a|b", "a#b"}) {
        SetText(d.Edit_ort, text);
        d.CheckString(d.Edit_ort);
        EXPECT_TRUE(TFormatMessfeldForm::IsRed(d.Edit_ort)) << text;
    }
    EXPECT_EQ(d.ErrorCount, 2);
    SetText(d.Edit_ort, "ok");
    d.CheckString(d.Edit_ort);
    Leave(d, edit, "22,5");
    EXPECT_EQ(d.ErrorCount, 0);
    EXPECT_EQ(GetCaption(d.Error_Label), "");
    // A refill turns every input black again, with nothing counted.
    Leave(d, edit, "x");
    d.FillFromMessfeld(true);
    EXPECT_FALSE(TFormatMessfeldForm::IsRed(edit));
    EXPECT_EQ(d.ErrorCount, 0);
}

TEST_F(FormatDialog, AMaterialRecordIsCreatedAndRemoved)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    const int before = Optionen->MaterialRecords.Count();
    SetText(d.Label_material, "Lehmputz");
    EXPECT_EQ(d.MaterialIndex, -1);
    EXPECT_TRUE(d.Button_ManageStoffdata->isEnabled());
    EXPECT_EQ(GetCaption(d.Button_ManageStoffdata), ::GetText(5032));
    Leave(d, d.Edit_trockendichte, "1,6");
    const int id = Optionen->MaterialRecords.NewUserId();
    d.Button_ManageStoffdataClick();
    ASSERT_EQ(Optionen->MaterialRecords.Count(), before + 1);
    const CCalData* record = Optionen->MaterialRecords.At(before);
    EXPECT_EQ(record->Id, id);
    EXPECT_EQ(record->Name, "Lehmputz");
    EXPECT_DOUBLE_EQ(record->DryDensity, 1.6);
    EXPECT_EQ(d.MaterialIndex, before);
    EXPECT_EQ(GetCaption(d.Button_ManageStoffdata), ::GetText(5033));
    d.Button_ManageStoffdataClick();
    EXPECT_EQ(Optionen->MaterialRecords.Count(), before);

    // A name the field's text form cannot hold makes no record.
    SetText(d.Label_material, "Lehm|putz");
    d.Button_ManageStoffdataClick();
    EXPECT_EQ(Optionen->MaterialRecords.Count(), before);
    EXPECT_EQ(GetCaption(d.Error_Label), ::GetText(5030));
    // A built-in material disables the button.
    SetText(d.Label_material, Optionen->GetMaterialName(3));
    EXPECT_FALSE(d.Button_ManageStoffdata->isEnabled());
}

TEST_F(FormatDialog, CurvesOfTheSensorHeadsCalibrationSetsJoinTheMaterials)
{
    Optionen->CalibrationSets.push_back(std::make_unique<PoolSet>(77, std::vector<std::string>{"K1", "K2"}));
    Optionen->CalibrationSets.push_back(std::make_unique<PoolSet>(78, std::vector<std::string>{"X1"}));
    struct Case {
        const char* material;
        bool listed;
    } cases[] = {{"K1", true}, {"Beton", false}};
    for (const Case& c : cases) {
        CMessfeld f;
        Field2D(f);
        f.SensorHeadId = 77;
        f.Material = c.material;
        TFormatMessfeldForm& d = Open(f);
        EXPECT_EQ(d.Label_material->count(), c.listed ? 15 : 13) << c.material;
        EXPECT_EQ(d.Label_material->findText("X1"), -1);
    }
    Optionen->CalibrationSets.clear();
}

TEST_F(FormatDialog, TheTypeChoiceFormatsAnUnformattedField)
{
    CMessfeld f;
    Field2D(f);
    f.Type = MF_TYPE_UNFORMATTED;
    TFormatMessfeldForm& d = Open(f);
    ASSERT_EQ(d.ComboBox_Status0_choice->count(), 3);
    d.ComboBox_Status0_choice->setCurrentIndex(2);
    d.ComboBox_Status0_choiceChange();
    EXPECT_EQ(f.Type, MF_TYPE_2D_LAYERS);
    EXPECT_EQ(d.FormatPages->currentWidget(), d.DataFormatPage);
    EXPECT_TRUE(d.Button_Save->isEnabled());
    EXPECT_NE(d.TablePreview, nullptr);
    // Cancel leaves the field unformatted.
    AnswerPrompt(d, 2);
    d.Button_CancelClick();
    EXPECT_EQ(f.Type, MF_TYPE_UNFORMATTED);
}

// --- data format page ---------------------------------------------------------

TEST_F(FormatDialog, TheFirstViewFollowsTypeAndConsistency)
{
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 2}, 3, false);
    TFormatMessfeldForm& d = Open(t);
    EXPECT_TRUE(d.RadioButton_Table->isChecked());
    EXPECT_FALSE(d.RadioButton_2DPlot->isEnabled());
    d.RadioButton_ChangeViewClick(d.RadioButton_Table);
    EXPECT_EQ(d.PlotPreview, nullptr);

    for (bool consistent : {true, false}) {
        CMessfeld f;
        Field2D(f, MF_TYPE_2D_LAYERS, 2);
        if (!consistent)
            f.XRuler[1] = MF_UNDEF_INT;
        unsigned code = 0;
        f.Consistent = f.CheckConsistency(code);
        ASSERT_EQ(f.Consistent, consistent);
        TFormatMessfeldForm& e = Open(f);
        EXPECT_EQ(e.RadioButton_2DPlot->isChecked(), !consistent);
    }
}

TEST_F(FormatDialog, ChoosingALayerAsksWhenTheTableHoldsUnsavedEdits)
{
    CMessfeld f;
    Field2D(f, MF_TYPE_2D_LAYERS, 2);
    TFormatMessfeldForm& d = Open(f);
    d.ComboBox_Layerwahl->setCurrentIndex(0);
    d.ComboBox_LayerwahlChange();
    EXPECT_TRUE(dialogs.Asked().empty());

    d.TablePreview->ValuesChanged = true;
    dialogs.AnswerButton(MsgAnswer::Cancel);
    d.ComboBox_Layerwahl->setCurrentIndex(1);
    d.ComboBox_LayerwahlChange();
    EXPECT_EQ(dialogs.Last().Text, ::GetText(5076));
    EXPECT_EQ(f.CurrentLayerIndex, 0);
    EXPECT_TRUE(d.TablePreview->ValuesChanged);
    EXPECT_EQ(d.ComboBox_Layerwahl->currentIndex(), 0);

    dialogs.AnswerButton(MsgAnswer::Ok);
    d.ComboBox_Layerwahl->setCurrentIndex(1);
    d.ComboBox_LayerwahlChange();
    EXPECT_EQ(f.CurrentLayerIndex, 1);
    EXPECT_FALSE(d.TablePreview->ValuesChanged);
}

TEST_F(FormatDialog, TheColourProfileIsEditedOnlyInTheFormatUse)
{
    for (char mode : {0, 1}) {
        CMessfeld f;
        Field2D(f);
        TFormatMessfeldForm& d = Open(f, mode);
        int calls = 0;
        d.EditColourProfile = [&calls](TFormatMessfeldForm&) { return ++calls > 0; };
        d.FarbProfilImageClick();
        EXPECT_EQ(calls, mode) << int(mode);
        EXPECT_EQ(d.ColorProfileChanged, mode == 1);
        EXPECT_EQ(d.Button_Save->isEnabled(), mode == 1);
    }
}

TEST_F(FormatDialog, SwitchingViewsKeepsThePreviews)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable* table = d.TablePreview;
    CMessfeld2DPlot* plot = d.PlotPreview;
    d.RadioButton_ChangeViewClick(d.RadioButton_2DPlot);
    EXPECT_TRUE(d.Image_FormatMF2DPlot->isVisible());
    EXPECT_FALSE(d.LayerValueTable->isVisible());
    d.RadioButton_ChangeViewClick(d.RadioButton_TableMiniSquare);
    EXPECT_TRUE(d.LayerValueTable->isVisible());
    EXPECT_EQ(d.TablePreview->ColumnWidth, 5);
    EXPECT_EQ(d.TablePreview, table);
    EXPECT_EQ(d.PlotPreview, plot);
}

// --- saving -------------------------------------------------------------------

TEST_F(FormatDialog, TheFlagWordFollowsTheTwoBoxes)
{
    struct Case {
        bool project, defaults;
        int flags;
    } cases[] = {{true, false, 2}, {true, true, 6}, {false, true, 5}};
    for (const Case& c : cases) {
        CMessfeld f;
        Field2D(f);
        TFormatMessfeldForm& d = Open(f);
        Saved.clear();
        // Typed, never left: the header is not rewritten.
        SetText(d.Edit_ort, "Dach");
        if (c.project)
            d.CheckBox_eintraege_uebernehmen->click();
        if (c.defaults)
            d.CheckBox_SetDefault->click();
        EXPECT_TRUE(d.Button_Save->isEnabled());
        d.Button_SaveClick();
        EXPECT_EQ(Saved, std::vector<int>{c.flags});
        EXPECT_EQ(f.Location, "");
        EXPECT_TRUE(f.Modified);
        EXPECT_FALSE(d.Button_Save->isEnabled());
    }
}

TEST_F(FormatDialog, RedInputsRefuseTheSave)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    SetText(d.Edit_firma, "A|B");
    d.CheckString(d.Edit_firma);
    d.Button_SaveClick();
    EXPECT_EQ(GetCaption(d.Error_Label), ::GetText(5030));
    EXPECT_EQ(d.FormatPages->currentWidget(), d.PropertyPage);
    EXPECT_TRUE(d.FormatPages->isEnabled());
    EXPECT_TRUE(d.Button_Cancel->isEnabled());
    EXPECT_TRUE(Saved.empty());
    EXPECT_EQ(f.Company, "");
    // Corrected, it saves.
    SetText(d.Edit_firma, "AB");
    d.CheckString(d.Edit_firma);
    d.Button_SaveClick();
    EXPECT_EQ(f.Company, "AB");
}

TEST_F(FormatDialog, TheHeaderIsWrittenWithNotMeasuredValuesAndTheMemo)
{
    CMessfeld f;
    Field2D(f);
    f.RoomTemperature = 20;
    f.AirHumidity = 50;
    TFormatMessfeldForm& d = Open(f);
    d.CheckBox_temperatur_nicht_gemessen->click();
    Leave(d, d.Edit_luftfeuchte, "55,5");
    d.Edit_Memo->setPlainText("l1\nl2\nl3");
    d.CheckString(d.Edit_Memo);
    d.DatePicker->setDate(QDate(2024, 5, 6));
    d.TimePicker->setTime(QTime(18, 0));
    d.Button_SaveClick();
    EXPECT_EQ(f.RoomTemperature, MF_NO_VALUE);
    EXPECT_DOUBLE_EQ(f.AirHumidity, 55.5);
    EXPECT_EQ(f.SurfaceTemperature, MF_NO_VALUE);
    EXPECT_EQ(f.Memo, "l1[NL]l2[NL]l3");
    EXPECT_NEAR(f.Date, EncodeDate(2024, 5, 6) + 0.75, 1e-6);
}

TEST_F(FormatDialog, TheTimeAloneIsAChangeOfTheHeader)
{
    CMessfeld f;
    Field2D(f);
    f.Date = EncodeDate(2024, 5, 6) + 0.5;
    TFormatMessfeldForm& d = Open(f);
    d.TimePicker->setTime(QTime(6, 0));
    EXPECT_TRUE(d.Button_Save->isEnabled());
    d.Button_SaveClick();
    EXPECT_NEAR(f.Date, EncodeDate(2024, 5, 6) + 0.25, 1e-6);
}

TEST_F(FormatDialog, AnOpenTableEditIsSaved)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable& table = *d.TablePreview;
    d.LayerValueTable->SetSelection({2, 2, 2, 2});
    table.GridDblClick();
    ASSERT_TRUE(table.ValueEdit->isVisible());
    SetText(table.ValueEdit, "77");
    table.EditChange(table.ValueEdit);
    d.Button_SaveClick();
    EXPECT_EQ(f.Values[0][0], 77);
    EXPECT_EQ(f.Layers[0]->Values[0][0], 77);
}

TEST_F(FormatDialog, AnInconsistentFieldIsSavedWithAWarning)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    f.XRuler[1] = MF_UNDEF_INT;
    d.CheckString(d.Edit_ort);
    d.Button_SaveClick();
    ASSERT_FALSE(dialogs.Asked().empty());
    EXPECT_EQ(dialogs.Last().Text.rfind(::GetText(5078) + " ", 0), 0u);
    EXPECT_EQ(dialogs.Last().Caption, ::GetText(1007));
    EXPECT_FALSE(f.Consistent);
    EXPECT_EQ(Saved, std::vector<int>{1});
}

} // namespace
