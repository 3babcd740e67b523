// The format dialog of a measurement field: its pages by field type, the
// property page's fill and exit checks, the data format page's views and
// layer choice, the save action and the cancel action.
#include "tests/views/FormatDialogTestSupport.h"
#include "tests/support/FocusKeys.h"

#include "views/FormatMessfeldForm.h"

#include "data/FarbProfil.h"
#include "views/FarbOptionForm.h"
#include "views/Messfeld2DPlot.h"

#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "app/TextTable.h"
#include "app/Optionen.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/DialogScript.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>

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
        OpenFormatMessfeldForm(nullptr, &f, [this](int flags) {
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
        Finish(f, 200, 50, "Wand");
    }

    // The working matrix committed, the dimensions, a name and the current
    // format, and the consistency that follows.
    static void Finish(CMessfeld& f, int width, int height, const char* name)
    {
        f.SelectLayer(f.CurrentLayerIndex);
        f.Width = width;
        f.Height = height;
        f.XOffset = f.YOffset = 0;
        f.Name = name;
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

    // The table preview with the value editor opened on its first data cell
    // by a double click, and given the focus.
    static CMessfeldTable& EditFirstCell(TFormatMessfeldForm& d)
    {
        CMessfeldTable& table = *d.TablePreview;
        d.LayerValueTable->SetSelection({2, 2, 2, 2});
        table.GridDblClick();
        EXPECT_TRUE(table.ValueEdit->isVisible());
        FocusOn(table.ValueEdit);
        return table;
    }

    // The dialog on a 2D field (Field2D) with the first cell's editor open.
    TFormatMessfeldForm& OpenEditingFirstCell(CMessfeld& f)
    {
        Field2D(f);
        TFormatMessfeldForm& d = Open(f);
        EditFirstCell(d);
        return d;
    }

    // A click of button on cell (col, row) of the table preview.
    static void ClickCell(TFormatMessfeldForm& d, int col, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        TStringGrid* grid = d.LayerValueTable;
        UserClick(grid->viewport(), grid->CellRect(col, row).center(), button);
    }

    // The table's popup shown by a right click on cell (col, row), and entry
    // clicked in it (an entry of a submenu after a click on the submenu).
    static QMenu* ShowPopup(TFormatMessfeldForm& d, int col, int row)
    {
        ClickCell(d, col, row, Qt::RightButton);
        QMenu* menu = d.TablePreview->ActivePopup;
        return menu && menu->isVisible() ? menu : nullptr;
    }
    static void ChooseFromPopup(TFormatMessfeldForm& d, int col, int row, QAction* entry)
    {
        QMenu* menu = ShowPopup(d, col, row);
        ASSERT_TRUE(menu);
        if (auto* sub = qobject_cast<QMenu*>(entry->parent()); sub && sub != menu) {
            UserClick(menu, menu->actionGeometry(sub->menuAction()).center());
            ASSERT_TRUE(sub->isVisible());
            menu = sub;
        }
        ASSERT_TRUE(entry->isEnabled());
        UserClick(menu, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }

    // The dialog on a 2D field (Field2D) turned to its map by a click.
    TFormatMessfeldForm& OpenMap(CMessfeld& f)
    {
        Field2D(f);
        TFormatMessfeldForm& d = Open(f);
        UserClick(d.RadioButton_2DPlot);
        return d;
    }

    // An end of the map's extent typed over what its edit shows.
    static void TypeEnd(QLineEdit* edit, const std::string& text)
    {
        UserClick(edit);
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserType(edit, text);
    }

    // A double click on data cell (col, row), the number typed, then Enter.
    static void TypeIntoCell(TFormatMessfeldForm& d, int col, int row, const QString& text)
    {
        TStringGrid* grid = d.LayerValueTable;
        UserDoubleClick(grid->viewport(), grid->CellRect(col, row).center());
        ASSERT_TRUE(d.TablePreview->ValueEdit->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), d.TablePreview->ValueEdit);
        for (QChar c : text)
            UserKey(d.TablePreview->ValueEdit, Qt::Key(c.toUpper().unicode()));
        UserKey(d.TablePreview->ValueEdit, Qt::Key_Return);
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
    SetText(d.Edit_ort, "Keller");
    d.CheckString(d.Edit_ort);
    ASSERT_TRUE(d.Button_Save->isEnabled());
    dialogs.AnswerButton(MsgAnswer::Cancel);
    d.FormatPages->setCurrentWidget(d.EdgePage);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, ::GetText(5076));
    EXPECT_EQ(dialogs.Last().Caption, ::GetText(5077));
    EXPECT_EQ(PreviousPage, d.PropertyPage);
    // Declined: the input stays on its page, where no edge function can drop it.
    EXPECT_EQ(d.FormatPages->currentWidget(), d.PropertyPage);
    EXPECT_EQ(GetText(d.Edit_ort), "Keller");
    EXPECT_TRUE(d.Button_Save->isEnabled());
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

// Enter typed into a header edit clicks no button (Save least of all);
// Escape and the close button take the cancel road: the question, the
// callback with 0 and the field put back as it was.
TEST_F(FormatDialog, EnterSavesNothingAndEscapeOrCloseCancels)
{
    CMessfeld f;
    Field2D(f);
    for (const bool byClose : {false, true}) {
        Saved.clear();
        TFormatMessfeldForm& d = Open(f);
        d.ShowPage(d.PropertyPage);
        FocusOn(d.Edit_ort);
        TypeKeys("Keller");
        ASSERT_TRUE(EnterKey());
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(Saved.empty()) << "Enter saved the field";
        EXPECT_EQ(f.Location, "");
        EXPECT_TRUE(d.Button_Save->isEnabled());

        PromptMessage.clear();
        AnswerPrompt(d, 2);
        if (byClose)
            d.close();
        else
            ASSERT_TRUE(EscapeKey());
        EXPECT_EQ(PromptMessage, ::GetText(1210)) << byClose;
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(Saved, std::vector<int>{0});
        EXPECT_EQ(f.Location, "");
    }

    // A type choice goes with Escape.
    f.Type = MF_TYPE_UNFORMATTED;
    TFormatMessfeldForm& d = Open(f);
    d.ComboBox_Status0_choice->setCurrentIndex(2);
    d.ComboBox_Status0_choiceChange();
    ASSERT_EQ(f.Type, MF_TYPE_2D_LAYERS);
    AnswerPrompt(d, 2);
    FocusOn(d.FormatPages);
    ASSERT_TRUE(EscapeKey());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.Type, MF_TYPE_UNFORMATTED);
}

TEST_F(FormatDialog, EscapeInTheValueTableClosesItsEditorFirstAndThenCancels)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenEditingFirstCell(f);
    CMessfeldTable& table = *d.TablePreview;
    ASSERT_TRUE(table.ValueEdit->isVisible());
    TypeKeys("5");
    ASSERT_TRUE(EscapeKey());
    EXPECT_FALSE(table.ValueEdit->isVisible());
    EXPECT_TRUE(d.isVisible());
    FocusOn(d.LayerValueTable);
    ASSERT_TRUE(EscapeKey());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Saved, std::vector<int>{0});
    EXPECT_EQ(f.Values[0][0], 1.0);
}

// --- property page ------------------------------------------------------------

TEST_F(FormatDialog, ThePropertyPageItsDatesAndTheButtonsReadWholeInBothLanguages)
{
    for (int language : {CTexts::German, CTexts::English}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        CMessfeld f;
        Field2D(f);
        TFormatMessfeldForm& d = Open(f);
        QList<QWidget*> shown = d.PropertyPage->findChildren<QWidget*>();
        shown.push_back(d.Button_Save);
        shown.push_back(d.Button_Cancel);
        for (QWidget* w : shown) {
            int needed = 0;
            if (auto* label = qobject_cast<QLabel*>(w))
                needed = label->fontMetrics().horizontalAdvance(label->text());
            else if (auto* button = qobject_cast<QPushButton*>(w))
                needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
            else if (auto* box = qobject_cast<QCheckBox*>(w))
                needed = box->fontMetrics().horizontalAdvance(box->text()) + 22;
            EXPECT_LE(needed, w->width()) << language << " " << w->objectName().toStdString();
        }
        // The refusal beside the buttons reads whole in its lines.
        SetCaption(d.Error_Label, ::GetText(5030));
        EXPECT_LE(d.Error_Label->heightForWidth(d.Error_Label->width()), d.Error_Label->height()) << language;
    }
    // The field's date reads whole in the date picker, on the longest
    // weekday and month names of both languages.
    for (int language : {CTexts::English, CTexts::German}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        for (int year : {2026, 2027}) {
            CMessfeld f;
            Field2D(f);
            f.Date = EncodeDate(year, 9, 30) + 0.5;
            TFormatMessfeldForm& d = Open(f);
            QStyleOptionSpinBox frame;
            frame.initFrom(d.DatePicker);
            const QRect shown = d.DatePicker->style()->subControlRect(QStyle::CC_SpinBox, &frame,
                                                                      QStyle::SC_SpinBoxEditField, d.DatePicker);
            EXPECT_LE(d.DatePicker->fontMetrics().horizontalAdvance(d.DatePicker->text()), shown.width())
                << d.DatePicker->text().toStdString();
        }
    }
}

// The date speaks the interface's language, whatever the system's: its
// weekday and month names and their order.
TEST_F(FormatDialog, TheDateFollowsTheInterfaceLanguage)
{
    const QLocale before;
    struct Case {
        int language;
        QLocale::Language system;
        const char* shown;
    };
    for (const Case& c : {Case {CTexts::German, QLocale::English, "Mittwoch, 16. Dezember 2026"},
                          Case {CTexts::English, QLocale::German, "Wednesday, December 16, 2026"}}) {
        QLocale::setDefault(QLocale(c.system));
        ASSERT_TRUE(Optionen->SetLanguage(c.language));
        CMessfeld f;
        Field2D(f);
        f.Date = EncodeDate(2026, 12, 16) + 0.5;
        TFormatMessfeldForm& d = Open(f);
        EXPECT_EQ(d.DatePicker->text().toStdString(), c.shown);
    }
    QLocale::setDefault(before);
}

// The data-format page's view choices, its colour button and the table's
// header read whole in both languages.
TEST_F(FormatDialog, TheDataFormatPageReadsWholeInBothLanguages)
{
    for (int language : {CTexts::German, CTexts::English}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        for (int type : {MF_TYPE_2D, MF_TYPE_3D_POINTS}) {
            CMessfeld f;
            if (type == MF_TYPE_3D_POINTS)
                MakePoints(f);
            else
                Field2D(f);
            TFormatMessfeldForm& d = Open(f);
            ASSERT_EQ(d.FormatPages->currentWidget(), d.DataFormatPage);
            for (const std::string& cut : CutTexts(d.DataFormatPage))
                ADD_FAILURE() << "language " << language << ", field type " << type << ": " << cut;
        }
    }
}

// Every page of the dialog, reached by a click on its tab, reads whole in
// both languages: its captions and buttons.
TEST_F(FormatDialog, EveryPageReadsWholeInBothLanguages)
{
    for (int language : {CTexts::German, CTexts::English}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        CMessfeld f;
        Field2D(f);
        TFormatMessfeldForm& d = Open(f);
        QTabBar* tabs = d.FormatPages->tabBar();
        for (int page = 0; page < d.FormatPages->count(); ++page) {
            if (!d.FormatPages->isTabVisible(page) || !d.FormatPages->isTabEnabled(page))
                continue;
            UserClick(tabs, tabs->tabRect(page).center());
            QApplication::processEvents();
            ASSERT_EQ(d.FormatPages->currentIndex(), page);
            QWidget* shown = d.FormatPages->currentWidget();
            for (const std::string& cut : CutTexts(shown))
                ADD_FAILURE() << "language " << language << ", page " << page << ": " << cut;
        }
    }
}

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

TEST_F(FormatDialog, ALayersConditionWithoutValueShowsTheNoValueMark)
{
    CMessfeld f;
    Field2D(f);
    f.Layers[0]->QuantityName = "Feuchte";
    f.Layers[0]->Conditions.push_back(std::make_unique<CMeasuringCondition>(8, 20.5, "T"));
    f.Layers[0]->Conditions.push_back(std::make_unique<CMeasuringCondition>(8, MF_NO_VALUE, "K"));
    TFormatMessfeldForm& d = Open(f);
    const std::string unit = Optionen->GetQuantityText(8, 2);
    EXPECT_EQ(GetCell(d.LayerTable, 3, 1), "Feuchte (@T:20,5" + unit + ") (@K:?/?" + unit + ")");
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

// Clicking into an input of the property page and leaving it again, with Tab
// or with a click elsewhere, changes nothing: Save stays grey and Cancel
// closes without a question.
TEST_F(FormatDialog, PassingThroughTheHeaderInputsLeavesNothingToSave)
{
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::English));
    CMessfeld f;
    Field2D(f);
    f.Location = "Keller";
    f.Editor = "Meier";
    f.Memo = "erste[NL]zweite";
    f.RoomTemperature = 20.5;
    f.Material = Optionen->GetMaterialName(1);
    TFormatMessfeldForm& d = Open(f);
    UserClick(d.FormatPages->tabBar(), d.FormatPages->tabBar()->tabRect(d.FormatPages->indexOf(d.PropertyPage)).center());
    QTabBar* subTabs = d.FormatSubPages->tabBar();
    const struct {
        int subPage;
        QWidget* input;
    } inputs[] = {
        {0, d.Edit_bearbeiter},    {0, d.Edit_firma},        {0, d.Edit_ort},
        {0, d.Edit_Memo},          {1, d.Edit_temperatur},   {1, d.Edit_oftemperatur},
        {1, d.Edit_luftfeuchte},   {2, d.Label_material},    {2, d.Edit_trockendichte},
        {2, d.Edit_ausgleichsfeuchte}, {2, d.Edit_saetigungsfeuchte},
    };
    for (const auto& in : inputs) {
        const std::string name = in.input->objectName().toStdString();
        UserClick(subTabs, subTabs->tabRect(in.subPage).center());
        UserClick(in.input);
        ASSERT_TRUE(in.input->hasFocus() || in.input->isAncestorOf(QApplication::focusWidget())) << name;
        UserKey(&d, Qt::Key_Tab);
        ASSERT_FALSE(in.input->hasFocus()) << name;
        EXPECT_FALSE(d.Button_Save->isEnabled()) << name;
    }
    AnswerPrompt(d, 1);
    UserClick(d.Button_Cancel);
    EXPECT_EQ(PromptMessage, "");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Saved, std::vector<int>{0});
}

// The value table without the pointer: the arrows choose a cell (Shift
// widens the range), F2 and Enter open its editor, the menu key and
// Shift+F10 the popup at the cell, whose entries the arrows and Enter run;
// Shift+F2 and Ctrl+F2 open the ruler positions of the cell's column and row.
TEST_F(FormatDialog, TheValueTableIsEditedByKeysAlone)
{
    CMessfeld f;
    Field2D(f); // 3 x 2: 1, 2 / 11, 12 / 21, 22
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable& table = *d.TablePreview;
    TStringGrid* grid = d.LayerValueTable;
    const int fc = grid->FixedCols();
    const int fr = grid->FixedRows();
    FocusOn(grid);
    grid->SetSelection({});
    UserKey(grid, Qt::Key_Down);
    ASSERT_EQ(grid->Selection(), (TGridRect{fc, fr, fc, fr})) << "an arrow chooses the first cell";

    // A value typed after F2 or Enter; the keys come back to the grid.
    const struct {
        Qt::Key open;
        Qt::Key move;
        const char* typed;
    } edits[] = {{Qt::Key_F2, Qt::Key_Right, "77"}, {Qt::Key_Return, Qt::Key_Down, "88"}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.typed);
        UserKey(grid, e.move);
        const TGridRect cell = grid->Selection();
        UserKey(grid, e.open);
        ASSERT_TRUE(table.ValueEdit->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), table.ValueEdit);
        UserType(table.ValueEdit, e.typed);
        UserKey(table.ValueEdit, Qt::Key_Return);
        EXPECT_EQ(grid->Cell(cell.Left, cell.Top), e.typed);
        EXPECT_FALSE(table.ValueEdit->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), grid);
    }
    EXPECT_TRUE(d.Button_Save->isEnabled());

    // A command from the popup, opened at the current cell by either key.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } popups[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& p : popups) {
        SCOPED_TRACE(p.key);
        UserKey(grid, Qt::Key_Left);
        const TGridRect cell = grid->Selection();
        ASSERT_NE(grid->Cell(cell.Left, cell.Top), "?/?");
        UserKey(grid, p.key, p.modifiers);
        QMenu* menu = table.ActivePopup;
        ASSERT_TRUE(menu && menu->isVisible());
        for (int i = 0; i < 20 && menu->activeAction() != table.Item_MarkUnmeasured; ++i)
            UserKey(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), table.Item_MarkUnmeasured);
        UserKey(menu, Qt::Key_Return);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(grid->Cell(cell.Left, cell.Top), "?/?");
        UserKey(grid, Qt::Key_Up);
    }

    // Shift and the arrows choose a whole row, which the popup then deletes.
    grid->SetSelection({});
    UserKey(grid, Qt::Key_Down);
    UserKey(grid, Qt::Key_Right, Qt::ShiftModifier);
    UserKey(grid, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(grid->Selection(), (TGridRect{fc, fr, fc + 2, fr}));
    UserKey(grid, Qt::Key_Menu);
    ASSERT_TRUE(table.ActivePopup->isVisible());
    EXPECT_TRUE(table.Item_DeleteRow->isEnabled());
    UserKey(table.ActivePopup, Qt::Key_Escape);
    EXPECT_FALSE(table.ActivePopup->isVisible());

    // The ruler positions of the current cell's column and row.
    UserKey(grid, Qt::Key_Right);
    const TGridRect cell = grid->Selection();
    const struct {
        Qt::KeyboardModifiers modifiers;
        int col, row;
    } rulers[] = {{Qt::ShiftModifier, cell.Left, 0}, {Qt::ControlModifier, 0, cell.Top}};
    for (const auto& r : rulers) {
        UserKey(grid, Qt::Key_F2, r.modifiers);
        ASSERT_TRUE(table.ValueEdit->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), table.ValueEdit);
        EXPECT_EQ(table.EditCol, r.col);
        EXPECT_EQ(table.EditRow, r.row);
        EXPECT_EQ(GetText(table.ValueEdit), grid->Cell(r.col, r.row));
        UserKey(table.ValueEdit, Qt::Key_Escape);
        EXPECT_FALSE(table.ValueEdit->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), grid);
    }
}

// Tabs pressed in the memo move on through the dialog, round to Save; the
// saved memo holds what was typed and no tab character.
TEST_F(FormatDialog, TabsPressedInTheMemoMoveOnAndNoneIsSaved)
{
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::German));
    CMessfeld f;
    Field2D(f);
    f.Memo = "Erdgeschoss";
    TFormatMessfeldForm& d = Open(f);
    d.ShowPage(d.PropertyPage);
    UserClick(d.FormatSubPages->tabBar(), d.FormatSubPages->tabBar()->tabRect(0).center());
    UserClick(d.Edit_Memo);
    UserKey(&d, Qt::Key_End, Qt::ControlModifier);
    UserType(&d, " neu");
    UserKey(&d, Qt::Key_Tab);
    EXPECT_FALSE(d.Edit_Memo->hasFocus());
    for (int i = 1; i < 9; ++i)
        UserKey(&d, Qt::Key_Tab);
    // On round to Save, within a lap of the dialog's controls.
    for (int i = 0; i < 200 && QApplication::focusWidget() != d.Button_Save; ++i)
        UserKey(&d, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), d.Button_Save);
    UserKey(&d, Qt::Key_Space);
    ASSERT_EQ(Saved.size(), 1u);
    EXPECT_EQ(f.Memo, "Erdgeschoss neu");
}

// What is typed into a header input enables Save at once: the first click
// on it saves, without leaving the input first.
TEST_F(FormatDialog, TheFirstClickOnSaveTakesWhatWasJustTyped)
{
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::German));
    const struct {
        std::function<QWidget*(TFormatMessfeldForm&)> input;
        int subPage;
        const char* typed;
        std::function<bool(const CMessfeld&)> saved;
    } cases[] = {
        {[](TFormatMessfeldForm& d) { return d.Edit_bearbeiter; }, 0, "Meier",
         [](const CMessfeld& f) { return f.Editor == "Meier"; }},
        {[](TFormatMessfeldForm& d) { return d.Edit_Memo; }, 0, "Notiz",
         [](const CMessfeld& f) { return f.Memo == "Notiz"; }},
        {[](TFormatMessfeldForm& d) { return d.Edit_temperatur; }, 1, "21",
         [](const CMessfeld& f) { return f.RoomTemperature == 21; }},
    };
    for (const auto& c : cases) {
        Saved.clear();
        CMessfeld f;
        Field2D(f);
        TFormatMessfeldForm& d = Open(f);
        d.ShowPage(d.PropertyPage);
        QWidget* input = c.input(d);
        UserClick(d.FormatSubPages->tabBar(), d.FormatSubPages->tabBar()->tabRect(c.subPage).center());
        UserClick(input);
        UserType(&d, c.typed);
        EXPECT_TRUE(d.Button_Save->isEnabled()) << c.typed;
        UserClick(d.Button_Save);
        EXPECT_EQ(Saved.size(), 1u) << c.typed;
        EXPECT_TRUE(c.saved(f)) << c.typed;
        CloseFormatMessfeldForm();
    }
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

// A material's name goes into the settings as Windows-1252: typed with a
// character it cannot hold, the new record is refused with a message naming
// it and the name stays as typed; corrected, the record is made.
TEST_F(FormatDialog, AMaterialNameBeyondWindows1252MakesNoRecord)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    d.ShowPage(d.PropertyPage);
    UserClick(d.FormatSubPages->tabBar(), d.FormatSubPages->tabBar()->tabRect(2).center());
    ScopedDialogScript dialogs;
    const int before = Optionen->MaterialRecords.Count();
    const QString typed = QString::fromUtf8("Lehm\xC4\x9F");
    FocusOn(d.Label_material);
    UserKey(d.Label_material, Qt::Key_A, Qt::ControlModifier);
    UserTypeText(d.Label_material, typed);
    UserClick(d.Button_ManageStoffdata);
    EXPECT_EQ(Optionen->MaterialRecords.Count(), before);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_NE(dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC4\x9F"))), std::string::npos)
        << dialogs.Last().Text;
    EXPECT_EQ(d.Label_material->currentText(), typed);
    UserKey(d.Label_material, Qt::Key_A, Qt::ControlModifier);
    UserTypeText(d.Label_material, QStringLiteral("Lehmputz"));
    UserClick(d.Button_ManageStoffdata);
    ASSERT_EQ(Optionen->MaterialRecords.Count(), before + 1);
    EXPECT_EQ(Optionen->MaterialRecords.At(before)->Name, "Lehmputz");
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

// The user turns to the 2D view of a field of 300 x 300 points, 7475 cm a
// side: the extent edits stand clear of the unit and of the ruler numbers
// the map wrote (also at a screen scale of 1.5, where the suite runs again).
TEST_F(FormatDialog, TheExtentEditsOfTheMapLeaveItsUnitAndRulerNumbersFree)
{
    if (Optionen)
        Optionen->LengthUnit = 100;
    CMessfeld f;
    Make2D(f, 300, 300, [](int c, int r) { return (c + r) % 20; });
    for (int k = 0; k < 300; ++k)
        f.XRuler[k] = f.YRuler[k] = k * 250;
    Finish(f, 74750, 74750, "Wand");
    ASSERT_TRUE(f.Consistent);
    TFormatMessfeldForm& d = Open(f);
    UserClick(d.RadioButton_2DPlot);
    ASSERT_TRUE(d.RadioButton_2DPlot->isChecked());
    ASSERT_TRUE(d.PlotPreview);
    const CMessfeld2DPlot& plot = *d.PlotPreview;
    const QRect picture(QPoint(0, 0), d.Image_FormatMF2DPlot->size());
    ASSERT_FALSE(plot.UnitTextRect.isEmpty());
    EXPECT_TRUE(picture.contains(plot.UnitTextRect));
    ASSERT_FALSE(plot.RulerTextRects.empty());
    for (QLineEdit* edit : {plot.EditLeft, plot.EditRight, plot.EditTop, plot.EditBottom}) {
        ASSERT_TRUE(edit->isVisible());
        const QRect place = edit->geometry().translated(-d.Image_FormatMF2DPlot->pos());
        EXPECT_FALSE(place.intersects(plot.UnitTextRect)) << edit->objectName().toStdString();
        for (const QRect& number : plot.RulerTextRects) {
            EXPECT_TRUE(picture.contains(number));
            EXPECT_FALSE(place.intersects(number))
                << edit->objectName().toStdString() << " on " << number.x() << "," << number.y();
        }
    }
    EXPECT_EQ(GetText(plot.EditRight), "7475,0");
}

// An end of the map's extent beyond what a ruler holds turns its box red as
// it is typed; where an earlier end was taken, the save is refused with the
// range before anything is written, and the field keeps its rulers.
TEST_F(FormatDialog, AnExtentBeyondWhatARulerHoldsIsRefusedAtItsBox)
{
    if (Optionen)
        Optionen->LengthUnit = 100; // cm
    const std::string largest = FloatToStr(std::numeric_limits<double>::max());
    const struct {
        std::string typed;
        bool taken;
    } cases[] = {
        {"1e12", false},           {"1e19", false},         {FloatToStr(9.2e18), false}, {largest, false},
        {"214748364,7", false},    {FloatToStr(1e15), false}, {"214748364,6", true},      {"5e-324", true},
        {"1e-300", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CMessfeld f;
        TFormatMessfeldForm& d = OpenMap(f);
        ASSERT_TRUE(d.PlotPreview);
        CMessfeld2DPlot& plot = *d.PlotPreview;
        // A first end that is taken, then the one of the case.
        TypeEnd(plot.EditTop, "10");
        TypeEnd(plot.EditRight, c.typed);
        EXPECT_EQ(plot.EditRight->palette().color(QPalette::Text) == QColor(Qt::red), !c.taken);
        dialogs.Clear();
        Saved.clear();
        UserClick(d.Button_Save);
        if (c.taken) {
            EXPECT_EQ(Saved.size(), 1u);
            int right = 0;
            ASSERT_TRUE(RulerPosition(StrToFloat(c.typed) * 10, right));
            EXPECT_EQ(f.XRuler.back(), right);
            EXPECT_EQ(f.Width, right);
        } else {
            ASSERT_EQ(dialogs.Asked().size(), 1u);
            EXPECT_NE(dialogs.Last().Text.find(c.typed), std::string::npos) << dialogs.Last().Text;
            EXPECT_NE(dialogs.Last().Text.find("-214748364,6 bis 214748364,6"), std::string::npos)
                << dialogs.Last().Text;
            EXPECT_TRUE(Saved.empty());
            EXPECT_EQ(f.XRuler, (std::vector<int>{0, 100, 200}));
            EXPECT_EQ(f.Width, 200);
            EXPECT_EQ(GetText(plot.EditRight), c.typed) << "kept for a correction";
        }
    }
}

// The save judges the typed ends as the map's edits do: after an end that
// was taken, an end shown red (below 0, alike the other end, no number)
// refuses the save with its reason, and the field keeps its rulers, also
// where the ends lie at the largest a ruler holds. Ends that are taken are
// stored, up or down, to the largest a ruler holds.
TEST_F(FormatDialog, TheSaveTakesTheExtentOnlyWhereNoEndIsRed)
{
    if (Optionen)
        Optionen->LengthUnit = 100; // cm
    const std::string largest = "214748364,6";
    const struct {
        std::string right, left; // typed in this order
        std::string why;         // the message; empty where the extent is taken
        int xOffset = 0, width = 0;
        std::vector<int> ruler{};
    } cases[] = {
        {"30", "-10", "\"-10\": Die Position liegt unter 0."},
        {largest, "-" + largest, "\"-" + largest + "\": Die Position liegt unter 0."},
        {"30", "30", "\"30\": Beide Enden liegen an derselben Stelle."},
        {"30", "1x", "\"1x\": Die Eingabe ist keine g\xFCltige Zahl."},
        {"30", "10", "", 100, 200, {100, 200, 300}},
        {largest, "0", "", 0, MF_RULER_LIMIT, {0, MF_RULER_LIMIT / 2, MF_RULER_LIMIT}},
        {"0", largest, "", 0, MF_RULER_LIMIT, {MF_RULER_LIMIT, MF_RULER_LIMIT / 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right + " then " + c.left);
        CMessfeld f;
        TFormatMessfeldForm& d = OpenMap(f);
        ASSERT_TRUE(d.PlotPreview);
        CMessfeld2DPlot& plot = *d.PlotPreview;
        TypeEnd(plot.EditRight, c.right);
        TypeEnd(plot.EditLeft, c.left);
        EXPECT_EQ(plot.EditLeft->palette().color(QPalette::Text) == QColor(Qt::red), !c.why.empty());
        dialogs.Clear();
        Saved.clear();
        UserClick(d.Button_Save);
        if (c.why.empty()) {
            EXPECT_TRUE(dialogs.Asked().empty());
            EXPECT_EQ(Saved.size(), 1u);
            EXPECT_EQ(f.XOffset, c.xOffset);
            EXPECT_EQ(f.Width, c.width);
            EXPECT_EQ(f.XRuler, c.ruler);
            EXPECT_TRUE(f.Consistent) << f.ConsistencyError;
        } else {
            ASSERT_EQ(dialogs.Asked().size(), 1u);
            EXPECT_EQ(dialogs.Last().Text, c.why);
            EXPECT_TRUE(Saved.empty());
            EXPECT_EQ(f.XOffset, 0);
            EXPECT_EQ(f.Width, 200);
            EXPECT_EQ(f.XRuler, (std::vector<int>{0, 100, 200}));
            EXPECT_EQ(GetText(plot.EditLeft), c.left) << "kept for a correction";
        }
    }
}

TEST_F(FormatDialog, AnotherViewAsksFirstWhenTheTableHoldsUnsavedEdits)
{
    CMessfeld f;
    TFormatMessfeldForm& d = OpenEditingFirstCell(f);
    CMessfeldTable& table = *d.TablePreview;
    ASSERT_TRUE(table.ValueEdit->isVisible());
    TypeKeys("77");
    ASSERT_TRUE(EnterKey());
    ASSERT_TRUE(table.ValuesChanged);

    dialogs.AnswerButton(MsgAnswer::Cancel);
    d.RadioButton_2DPlot->click();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, ::GetText(5076));
    EXPECT_TRUE(d.RadioButton_Table->isChecked());
    EXPECT_TRUE(d.LayerValueTable->isVisible());
    EXPECT_EQ(d.LayerValueTable->Cell(2, 2), "77");
    d.Button_Save->click();
    EXPECT_EQ(f.Layers[0]->Values[0][0], 77);

    // Nothing unsaved: the view changes without a question.
    d.RadioButton_2DPlot->click();
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(d.Image_FormatMF2DPlot->isVisible());

    // A header input typed and not saved is asked for too.
    SetText(d.Edit_ort, "Keller");
    d.CheckString(d.Edit_ort);
    d.RadioButton_Table->click();
    EXPECT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_TRUE(d.RadioButton_2DPlot->isChecked());
    EXPECT_EQ(GetText(d.Edit_ort), "Keller");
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

// "Undo all changes" is offered exactly while the table holds edits not yet
// saved: a save, a change of layer and a change of view leave none.
TEST_F(FormatDialog, UndoAllGoesGreyOnceTheEditsAreSavedOrDropped)
{
    enum class Then { Save, OtherLayer, OtherView };
    for (const Then then : {Then::Save, Then::OtherLayer, Then::OtherView}) {
        SCOPED_TRACE(static_cast<int>(then));
        CMessfeld f;
        Field2D(f, MF_TYPE_2D_LAYERS, 2);
        TFormatMessfeldForm& d = Open(f);
        CMessfeldTable& table = *d.TablePreview;
        TypeIntoCell(d, 3, 2, "77");
        ASSERT_EQ(d.LayerValueTable->Cell(3, 2), "77");
        ASSERT_TRUE(table.Item_UndoAll->isEnabled());
        dialogs.AnswerButton(MsgAnswer::Ok); // the change of layer or view: go on
        switch (then) {
        case Then::Save: UserClick(d.Button_Save); break;
        case Then::OtherLayer:
            FocusOn(d.ComboBox_Layerwahl);
            UserKey(d.ComboBox_Layerwahl, Qt::Key_Down);
            ASSERT_EQ(f.CurrentLayerIndex, 1);
            break;
        case Then::OtherView:
            UserClick(d.RadioButton_2DPlot);
            ASSERT_TRUE(d.RadioButton_2DPlot->isChecked());
            UserClick(d.RadioButton_Table);
            ASSERT_TRUE(d.LayerValueTable->isVisible());
            break;
        }
        EXPECT_FALSE(table.RulersChanged || table.ValuesChanged);
        QMenu* popup = ShowPopup(d, 2, 2);
        ASSERT_TRUE(popup);
        EXPECT_FALSE(table.Item_UndoAll->isEnabled());
        UserKey(popup, Qt::Key_Escape);
        CloseFormatMessfeldForm();
    }
}

// "Undo all changes" leaves nothing to save: "Änderungen übernehmen" goes
// grey with it.
TEST_F(FormatDialog, UndoAllLeavesNothingToSave)
{
    CMessfeld f;
    Field2D(f, MF_TYPE_2D_LAYERS, 2);
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable& table = *d.TablePreview;
    ASSERT_FALSE(d.Button_Save->isEnabled());
    TypeIntoCell(d, 3, 2, "77");
    ASSERT_TRUE(d.Button_Save->isEnabled());
    ChooseFromPopup(d, 2, 2, table.Item_UndoAll);
    EXPECT_NE(d.LayerValueTable->Cell(3, 2), "77");
    EXPECT_FALSE(d.Button_Save->isEnabled());
}

// After the message about a text that is no number, the editor that stays
// open for the correction has the keys again: Escape closes it, and the
// dialog stays.
TEST_F(FormatDialog, TheEditorHasTheKeysAgainAfterTheMessageAboutANumber)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable& table = *d.TablePreview;
    TStringGrid* grid = d.LayerValueTable;
    const std::string before = grid->Cell(3, 2);
    UserDoubleClick(grid->viewport(), grid->CellRect(3, 2).center());
    ASSERT_TRUE(table.ValueEdit->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), table.ValueEdit);
    UserType(table.ValueEdit, "abc");

    // The program's own message box this time, closed by the user's Enter.
    DialogProvider* script = SetDialogProvider(nullptr);
    std::string shown;
    int tries = 0;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++tries < 100)
                QTimer::singleShot(0, answer);
            return;
        }
        shown = QStringToAnsi(box->text());
        UserKey(box, Qt::Key_Return);
    };
    QTimer::singleShot(0, answer);
    UserKey(table.ValueEdit, Qt::Key_Return);
    SetDialogProvider(script);
    QApplication::processEvents();

    EXPECT_NE(shown.find("nicht als Zahl"), std::string::npos) << shown;
    ASSERT_TRUE(table.ValueEdit->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), table.ValueEdit);
    UserKey(table.ValueEdit, Qt::Key_Escape);
    EXPECT_FALSE(table.ValueEdit->isVisible());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(grid->Cell(3, 2), before);
}

// A '|' typed into the record text of a time-series table would end the
// piece in the project file: it is taken out at once and the user told.
TEST_F(FormatDialog, ABarTypedIntoARecordTextIsTakenOutWithAMessage)
{
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    TFormatMessfeldForm& d = Open(t);
    CMessfeldTable& table = *d.TablePreview;
    ASSERT_FALSE(table.Layout);
    TStringGrid* grid = d.LayerValueTable;
    const int text = grid->ColCount() - 1;
    const int row = grid->FixedRows();
    ASSERT_EQ(grid->Cell(text, row), "a0;b0");
    UserDoubleClick(grid->viewport(), grid->CellRect(text, row).center());
    ASSERT_TRUE(table.ValueEdit->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), table.ValueEdit);
    UserType(table.ValueEdit, "Nord;Ost|x:y#z");
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, Optionen->GetText(1263));
    EXPECT_EQ(GetText(table.ValueEdit), "Nord;Ostx:y#z");
    EXPECT_EQ(QApplication::focusWidget(), table.ValueEdit);
    UserKey(table.ValueEdit, Qt::Key_Return);
    EXPECT_EQ(grid->Cell(text, row), "Nord;Ostx:y#z");
    UserClick(d.Button_Save);
    ASSERT_EQ(Saved, std::vector<int>{1});

    CMessfeld back;
    ReadBack(t, back);
    EXPECT_EQ(back.ColumnTexts[0], "Nord;Ostx:y#z");
    EXPECT_EQ(back.ColumnTexts[1], "a1;b1");
}

// A record without text leaves a column layout nothing to arrange: the
// whole texts are shown and stored as they are, an edit of another record's
// value leaves every text as it was, and the settings gain no layout.
TEST_F(FormatDialog, ARecordWithoutTextLeavesTheTextsAndTheLayoutsAsTheyWere)
{
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 0, 25}, 2, true);
    t.ColumnTexts.Clear();
    t.ColumnTexts.Add("Nord;Ost");
    t.ColumnTexts.Add("");
    t.SelectLayer(t.CurrentLayerIndex);
    Optionen->AddTablePatch("6|7|0|25", "1|Datum#2|Zeit#3|Wert#4|Ort|[Nord/Sued]#5|Seite|0|Ost");
    Optionen->Save(false);
    const std::string ini = ReadIni();
    TFormatMessfeldForm& d = Open(t);
    CMessfeldTable& table = *d.TablePreview;
    EXPECT_FALSE(table.Layout);
    TStringGrid* grid = d.LayerValueTable;
    const int row = grid->FixedRows();
    EXPECT_EQ(grid->Cell(grid->ColCount() - 1, row), "Nord;Ost");
    TypeIntoCell(d, grid->FixedCols(), row + 1, "42");
    UserClick(d.Button_Save);
    ASSERT_EQ(Saved, std::vector<int>{1});
    EXPECT_EQ(t.Values[1][2], 42);
    ASSERT_EQ(t.ColumnTexts.Count(), 2);
    EXPECT_EQ(t.ColumnTexts[0], "Nord;Ost");
    EXPECT_EQ(t.ColumnTexts[1], "");
    EXPECT_EQ(Optionen->TablePatches.Count(), 1);
    EXPECT_EQ(ReadIni(), ini);
}

// Enter while "move cell content" waits for its target changes no value:
// the block's first cell keeps its number (not the number typed before
// anywhere else), and nothing new is offered for saving.
TEST_F(FormatDialog, EnterWhileAMovedBlockWaitsForItsTargetChangesNoValue)
{
    CMessfeld f;
    Field2D(f); // 3 x 2: 1, 2 / 11, 12 / 21, 22
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable& table = *d.TablePreview;
    TStringGrid* grid = d.LayerValueTable;
    TypeIntoCell(d, 4, 3, "77");
    UserClick(d.Button_Save);
    ASSERT_EQ(Saved, std::vector<int>{1});
    ASSERT_FALSE(d.Button_Save->isEnabled());

    ClickCell(d, 2, 2);
    ChooseFromPopup(d, 2, 2, table.Item_MoveContent);
    ASSERT_TRUE(table.MoveMode);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    UserKey(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Cell(2, 2), "1");
    EXPECT_FALSE(table.ValuesChanged);
    EXPECT_FALSE(d.Button_Save->isEnabled());
    ASSERT_TRUE(table.MoveMode) << "the move still waits for its target";
    UserKey(grid, Qt::Key_Escape); // the move ends; the dialog stays
    EXPECT_FALSE(table.MoveMode);
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(f.Layers[0]->Values[0][0], 1);
    EXPECT_EQ(f.Layers[0]->Values[2][1], 77);
}

// Cancel after a row or column went or came, or rows and columns were
// swapped, puts the field back whole: its counts with its values, so that
// the field reopened shows what it showed before.
TEST_F(FormatDialog, CancelAfterADeleteAnInsertOrASwapPutsTheFieldBackWhole)
{
    const struct {
        const char* what;
        int col, row; // the header cell clicked to select
        QAction* CMessfeldTable::*entry;
    } cases[] = {
        {"delete row", 1, 3, &CMessfeldTable::Item_DeleteRow},
        {"delete column", 3, 1, &CMessfeldTable::Item_DeleteColumn},
        {"insert row", 1, 3, &CMessfeldTable::Item_InsertBefore},
        {"insert column", 3, 1, &CMessfeldTable::Item_InsertBehind},
        {"swap", 1, 1, &CMessfeldTable::Item_SwapRowsColumns},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMessfeld f;
        Field2D(f);
        const CDoubleVectorVector values = f.Layers[0]->Values;
        TFormatMessfeldForm& d = Open(f);
        ClickCell(d, c.col, c.row);
        ChooseFromPopup(d, c.col, c.row, (*d.TablePreview).*c.entry);
        ASSERT_TRUE(d.Button_Save->isEnabled());
        // The question of Cancel: its right button goes on.
        WhenShown user(ControlBox, [](QWidget* box) { UserClick(static_cast<TControlBox*>(box)->Button_Right); });
        UserClick(d.Button_Cancel);
        ASSERT_FALSE(d.isVisible());
        EXPECT_EQ(f.Columns, 3);
        EXPECT_EQ(f.Rows, 2);
        EXPECT_EQ(f.Layers[0]->Values, values);
        // Opened again, the dialog's table shows the field as it was.
        TFormatMessfeldForm& again = Open(f);
        EXPECT_EQ(again.LayerValueTable->ColCount(), 3 + 2);
        EXPECT_EQ(again.LayerValueTable->RowCount(), 2 + 2);
        EXPECT_EQ(again.LayerValueTable->Cell(4, 3), "22");
        CloseFormatMessfeldForm();
    }
}

// A value typed into a column layout's value column is what the save
// stores, not the value the column showed before.
TEST_F(FormatDialog, AValueTypedIntoALayoutsValueColumnIsSaved)
{
    CMessfeld f;
    MakeTimeVector(f, {6, 7, 2, 25}, 2, true); // record 0 holds 2.25
    Finish(f, 0, 0, "Zeit");
    Optionen->AddTablePatch("6|7|2|25-2", "1|Date|0|0#2|Time|0|0#3|Value|[0..100]|0#4|Info|0|0");
    TFormatMessfeldForm& d = Open(f);
    ASSERT_TRUE(d.TablePreview->Layout);
    TStringGrid* grid = d.LayerValueTable;
    ASSERT_EQ(grid->Cell(2, 2), "2,25");
    ClickCell(d, 2, 2);
    QLineEdit* edit = d.TablePreview->ValueEdit;
    ASSERT_TRUE(edit->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), edit);
    UserKey(edit, Qt::Key_5);
    UserKey(edit, Qt::Key_0);
    UserKey(edit, Qt::Key_Return);
    ASSERT_EQ(grid->Cell(2, 2), "50");
    ASSERT_TRUE(d.Button_Save->isEnabled());
    UserClick(d.Button_Save);
    ASSERT_EQ(Saved, std::vector<int>{1});
    EXPECT_EQ(grid->Cell(2, 2), "50");
    CMessfeld back;
    ReadBack(f, back);
    ASSERT_EQ(back.Layers.size(), 1u);
    EXPECT_EQ(back.Layers[0]->Values[0][2], 50);
    EXPECT_EQ(back.Layers[0]->Values[1][2], 12.25);
}

// --- ruler edits in the table preview --------------------------------------

class FormatRulers : public FormatDialog {
protected:
    // A click on grid cell (col, row) of the table preview, as the mouse gives it.
    static void ClickCell(TFormatMessfeldForm& d, int col, int row)
    {
        TStringGrid* grid = d.LayerValueTable;
        const QPoint at = grid->CellRect(col, row).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &event);
        }
        QApplication::processEvents();
    }
    // Typed into an open editor, then Enter.
    static void TypeAndEnter(QLineEdit* edit, const std::string& text)
    {
        SetText(edit, text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(edit, &enter);
        QApplication::processEvents();
    }
};

// A ruler position beyond what a ruler holds is refused as it is typed,
// with the range, and not first by the save as "not a number": the editor
// stays for the correction and the rulers stay as they were; the corrected
// position is saved.
TEST_F(FormatRulers, APositionBeyondTheRulersRangeIsRefusedAsItIsTyped)
{
    Optionen->LengthUnit = 10; // mm
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable& table = *d.TablePreview;
    TStringGrid* grid = d.LayerValueTable;
    const int last = grid->ColCount() - 1;
    for (const char* typed : {"1e10", "99999999999", "-2147483647"}) {
        SCOPED_TRACE(typed);
        dialogs.Clear();
        UserClick(grid->viewport(), grid->CellRect(last, 0).center());
        ASSERT_TRUE(table.ValueEdit->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), table.ValueEdit);
        UserType(table.ValueEdit, typed);
        UserKey(table.ValueEdit, Qt::Key_Return);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_NE(dialogs.Last().Text.find(typed), std::string::npos) << dialogs.Last().Text;
        EXPECT_NE(dialogs.Last().Text.find("-2147483646 bis 2147483646"), std::string::npos) << dialogs.Last().Text;
        EXPECT_EQ(dialogs.Last().Icon, MsgIcon::Error);
        EXPECT_TRUE(table.ValueEdit->isVisible());
        EXPECT_EQ(grid->Cell(last, 0), "200");
        EXPECT_FALSE(table.RulersChanged);
        EXPECT_TRUE(table.RulersValid);
        EXPECT_FALSE(d.Button_Save->isEnabled());
        UserKey(table.ValueEdit, Qt::Key_Escape);
        ASSERT_FALSE(table.ValueEdit->isVisible());
    }

    UserClick(grid->viewport(), grid->CellRect(last, 0).center());
    UserType(table.ValueEdit, "300");
    UserKey(table.ValueEdit, Qt::Key_Return);
    ASSERT_FALSE(table.ValueEdit->isVisible());
    UserClick(d.Button_Save);
    EXPECT_EQ(Saved, std::vector<int>{1});
    EXPECT_EQ(f.XRuler, (std::vector<int>{0, 100, 300}));
    EXPECT_EQ(f.Width, 300);
}

// The range refusal speaks one language, title and text: German, English,
// and under a language file (here one that translates into English) the
// file's title with the program's own text in English, as Qt's texts.
TEST_F(FormatRulers, TheRangeRefusalSpeaksTheInterfacesLanguageWhole)
{
    Optionen->LengthUnit = 10; // mm
    TStringList english;
    for (int i = 0; i < TextTableSize; ++i)
        english.Add(TextTable[i].English);
    Optionen->Texts.LanguageFileLines = english;
    struct Case {
        int language;
        const char* title;
        const char* range;
    };
    const Case cases[] = {{CTexts::German, "Fehler", "-2147483646 bis 2147483646"},
                          {CTexts::English, "Error", "-2147483646 to 2147483646"},
                          {CTexts::LanguageFile, "Error", "-2147483646 to 2147483646"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(Optionen->SetLanguage(c.language));
        CMessfeld f;
        Field2D(f);
        TFormatMessfeldForm& d = Open(f);
        CMessfeldTable& table = *d.TablePreview;
        TStringGrid* grid = d.LayerValueTable;
        dialogs.Clear();
        UserClick(grid->viewport(), grid->CellRect(grid->ColCount() - 1, 0).center());
        ASSERT_TRUE(table.ValueEdit->isVisible());
        UserType(table.ValueEdit, "1e10");
        UserKey(table.ValueEdit, Qt::Key_Return);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Last().Caption, c.title);
        EXPECT_NE(dialogs.Last().Text.find(c.range), std::string::npos) << dialogs.Last().Text;
        UserKey(table.ValueEdit, Qt::Key_Escape);
        d.close();
    }
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::German));
}

TEST_F(FormatRulers, APointLeftWithoutPositionIsWrittenBackAndReported)
{
    Optionen->LengthUnit = 10;
    CMessfeld p;
    MakePoints(p);
    p.SelectLayer(p.CurrentLayerIndex);
    TFormatMessfeldForm& d = Open(p);
    CMessfeldTable& table = *d.TablePreview;
    ASSERT_TRUE(table.RulersValid);
    ASSERT_FALSE(d.Button_Save->isEnabled());
    const int row = table.Grid->FixedRows();
    ClickCell(d, 0, row);
    ASSERT_TRUE(table.ValueEdit->isVisible());
    ASSERT_TRUE(table.SecondEdit->isVisible());
    // The X position emptied: the rulers are no longer valid.
    SetText(table.SecondEdit, table.Grid->Cell(1, row));
    TypeAndEnter(table.ValueEdit, "?/?");
    EXPECT_FALSE(table.RulersValid);
    EXPECT_TRUE(table.RulersChanged);
    EXPECT_TRUE(d.Button_Save->isEnabled()) << "the table told the dialog";
    EXPECT_TRUE(table.Item_UndoAll->isEnabled());
    // The editor stays for a correction; a second Enter takes the input.
    EXPECT_TRUE(table.ValueEdit->isVisible());
    TypeAndEnter(table.ValueEdit, "?/?");
    EXPECT_FALSE(table.ValueEdit->isVisible());
    EXPECT_EQ(table.Grid->Cell(0, row), "?/?");
}

// --- the colour profile of the field ---------------------------------------

class FormatColourProfile : public FormatDialog {
protected:
    void SetUp() override
    {
        FormatDialog::SetUp();
        editor.ScreenHeight = 1024;
        FarbOptionForm = &editor;
        // A pool profile unlike the field's, which a wrong setup would copy.
        auto pooled = std::make_unique<CFarbProfil>();
        pooled->InsertThreshold(500, 0x00FF00);
        pooled->PoolKey = "pooled";
        Optionen->ColorProfiles.insert(Optionen->ColorProfiles.begin(), std::move(pooled));
        poolSize = Optionen->ColorProfiles.size();
    }
    void TearDown() override
    {
        FarbOptionForm = nullptr;
        FormatDialog::TearDown();
    }
    // A 2D field whose layer has its own profile with unrounded thresholds.
    void FieldWithProfile(CMessfeld& f)
    {
        Field2D(f);
        CFarbProfil own;
        own.SetEntryColor(0, 0x0000FF);
        own.InsertThreshold(0, 0x101010);
        own.InsertThreshold(12.345, 0x202020);
        own.InsertThreshold(40, 0x303030);
        own.Name = "eigen";
        f.ColorProfile = own;
        f.SelectLayer(f.CurrentLayerIndex);
    }
    // While the editor shows modally: what it shows, then the user's action.
    void WhileShown(std::function<void()> action)
    {
        shownModal = false;
        QTimer::singleShot(0, &editor, [this, action] {
            shownModal = editor.isVisible() && editor.isModal();
            caption = GetCaption(&editor);
            action();
        });
    }
    static std::string FieldText(CMessfeld& f)
    {
        int lines = 0;
        return f.WriteToText(lines);
    }

    TFarbOptionForm editor;
    std::size_t poolSize = 0;
    bool shownModal = false;
    std::string caption;
};

TEST_F(FormatColourProfile, CancelLeavesTheFieldAsItWasAndReportsNoChange)
{
    CMessfeld f;
    FieldWithProfile(f);
    const std::string before = FieldText(f);
    const std::vector<CFarbProfilEintrag> entries = f.ColorProfile.Entries;
    TFormatMessfeldForm& d = Open(f);
    ASSERT_FALSE(d.Button_Save->isEnabled());

    // The button and the legend open the same editor.
    const std::function<void()> opens[] = {
        [&] { d.Button_FormatFarbprofil->click(); },
        [&] {
            const QPoint at(10, 10);
            QMouseEvent press(QEvent::MouseButtonPress, at, d.FarbProfilImage->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(d.FarbProfilImage, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, d.FarbProfilImage->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(d.FarbProfilImage, &release);
        },
    };
    for (const auto& open : opens) {
        // The user changes the profile in the editor and then cancels.
        WhileShown([this] {
            editor.Zwischenwerte->click();
            editor.Abbrechen->click();
        });
        open();
        EXPECT_TRUE(shownModal);
        EXPECT_EQ(caption, ::GetText(800) + ::GetText(833));
        EXPECT_EQ(editor.Setup(), TFarbOptionForm::SetupKind::Field);
        EXPECT_EQ(editor.Profile, &f.ColorProfile);
        EXPECT_EQ(editor.FarbProfilListBox->currentRow(), -1);
        ASSERT_EQ(f.ColorProfile.Entries.size(), entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            EXPECT_EQ(f.ColorProfile.Entries[k].Threshold, entries[k].Threshold) << k;
            EXPECT_EQ(f.ColorProfile.Entries[k].Colour, entries[k].Colour) << k;
        }
        EXPECT_EQ(f.ColorProfile.Name, "eigen");
        EXPECT_FALSE(d.ColorProfileChanged);
        EXPECT_FALSE(d.Button_Save->isEnabled());
        EXPECT_EQ(Optionen->ColorProfiles.size(), poolSize);
        EXPECT_EQ(FieldText(f), before);
    }
    EXPECT_TRUE(Saved.empty());
}

TEST_F(FormatColourProfile, TakingTheProfileOverIsSavedIntoTheLayer)
{
    CMessfeld f;
    FieldWithProfile(f);
    TFormatMessfeldForm& d = Open(f);
    WhileShown([this] {
        editor.Zwischenwerte->click(); // 0, 12.345, 40 gain two midpoints
        editor.ProfilSpeichern->click(); // "Übernehmen"
    });
    d.Button_FormatFarbprofil->click();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(f.ColorProfile.Entries.size(), 6u);
    EXPECT_TRUE(d.ColorProfileChanged);
    ASSERT_TRUE(d.Button_Save->isEnabled());
    EXPECT_EQ(f.Layers[0]->ColorProfile.Entries.size(), 4u) << "not stored before the save";
    d.Button_Save->click();
    EXPECT_EQ(Saved, std::vector<int>{1});
    EXPECT_EQ(f.Layers[0]->ColorProfile.Entries.size(), 6u);
    EXPECT_EQ(Optionen->ColorProfiles.size(), poolSize);
}

TEST_F(FormatColourProfile, AProfileSavedIntoThePoolIsThereAtTheNextStart)
{
    CMessfeld f;
    FieldWithProfile(f);
    TFormatMessfeldForm& d = Open(f);
    WhileShown([this] {
        // A pool profile chosen from the list, then "im Pool speichern".
        QListWidget* list = editor.FarbProfilListBox;
        UserClick(list->viewport(), list->visualItemRect(list->item(0)).center());
        dialogs.AnswerInput("Dachprofil");
        UserClick(editor.Button_tempAnwenden); // "im Pool speichern"
        UserClick(editor.Abbrechen);
    });
    UserClick(d.Button_FormatFarbprofil);
    ASSERT_TRUE(shownModal);
    ASSERT_EQ(Optionen->ColorProfiles.size(), poolSize + 1);
    // The next start reads the pool with the new profile.
    auto next = Construct();
    const auto& pool = next->ColorProfiles;
    const auto found = std::find_if(pool.begin(), pool.end(), [](const auto& p) { return p->PoolKey == "Dachprofil"; });
    ASSERT_NE(found, pool.end());
    EXPECT_EQ((*found)->ToText(), "Dachprofil|" + Optionen->ColorProfiles.front()->ToText());
}

TEST_F(FormatColourProfile, TheColourProfileIsEditedOnlyInTheFormatUse)
{
    for (char mode : {0, 1}) {
        CMessfeld f;
        FieldWithProfile(f);
        TFormatMessfeldForm& d = Open(f, mode);
        editor.Profile = nullptr;
        WhileShown([this] { editor.Abbrechen->click(); });
        d.Button_FormatFarbprofil->click();
        EXPECT_EQ(shownModal, mode == 1) << int(mode);
        EXPECT_EQ(editor.Profile, mode == 1 ? &f.ColorProfile : nullptr) << int(mode);
        EXPECT_FALSE(d.ColorProfileChanged);
        // A timer left over from the properties use fires with nothing to do.
        QApplication::processEvents();
    }
}

// An unformatted field given its type in the dialog: the value table that
// was widened over the legend's place makes room again, and a click on
// "Farben ändern" opens the colour editor.
// A field holding -1.7976931348623157e308 and 1.7976931348623157e308:
// "Autoskalieren" and "\xDCbernehmen" in the colour editor, in either
// language, leave a legend whose threshold labels keep a font that reads.
TEST_F(FormatColourProfile, TheLegendOfAFieldOverTheWholeRangeReads)
{
    for (int language : {CTexts::German, CTexts::English}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        CMessfeld f;
        FieldWithProfile(f);
        f.Values[0][0] = -DBL_MAX;
        f.Values[2][1] = DBL_MAX;
        f.SelectLayer(f.CurrentLayerIndex);
        TFormatMessfeldForm& d = Open(f);
        WhileShown([this] {
            UserClick(editor.MesswertButton);
            UserClick(editor.ProfilSpeichern);
        });
        UserClick(d.Button_FormatFarbprofil);
        ASSERT_TRUE(shownModal);
        ASSERT_GT(f.ColorProfile.Entries.back().Threshold, 1e307) << language;
        const std::vector<int> lines = DarkTextLineHeights(d.FarbProfilImage, 0, d.FarbProfilImage->width() / 2);
        EXPECT_EQ(lines.size() + 1, f.ColorProfile.Entries.size()) << language << ": one label per threshold";
        for (const int height : lines)
            EXPECT_GE(height, kReadableDigitHeight) << language;
    }
}

TEST_F(FormatColourProfile, AFieldGivenItsTypeGetsItsLegendAndColourButtonBack)
{
    CMessfeld f;
    FieldWithProfile(f);
    f.Type = MF_TYPE_UNFORMATTED;
    TFormatMessfeldForm& d = Open(f);
    ASSERT_TRUE(d.ComboBox_Status0_choice->isVisible());
    FocusOn(d.ComboBox_Status0_choice);
    UserKey(d.ComboBox_Status0_choice, Qt::Key_Down);
    ASSERT_EQ(f.Type, MF_TYPE_2D);
    ASSERT_EQ(d.FormatPages->currentWidget(), d.DataFormatPage);
    ASSERT_TRUE(d.Button_FormatFarbprofil->isVisible());
    for (QWidget* shown : std::initializer_list<QWidget*>{d.Button_FormatFarbprofil, d.FarbProfilImage})
        EXPECT_EQ(d.DataFormatPage->childAt(shown->geometry().center()), shown) << shown->objectName().toStdString();

    editor.Profile = nullptr;
    WhileShown([this] { editor.Abbrechen->click(); });
    UserClick(d.Button_FormatFarbprofil);
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(editor.Profile, &f.ColorProfile);
}

TEST_F(FormatDialog, SwitchingViewsKeepsThePreviews)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable* table = d.TablePreview.get();
    CMessfeld2DPlot* plot = d.PlotPreview.get();
    d.RadioButton_ChangeViewClick(d.RadioButton_2DPlot);
    EXPECT_TRUE(d.Image_FormatMF2DPlot->isVisible());
    EXPECT_FALSE(d.LayerValueTable->isVisible());
    d.RadioButton_ChangeViewClick(d.RadioButton_TableMiniSquare);
    EXPECT_TRUE(d.LayerValueTable->isVisible());
    EXPECT_EQ(d.TablePreview->ColumnWidth, 5);
    EXPECT_EQ(d.TablePreview.get(), table);
    EXPECT_EQ(d.PlotPreview.get(), plot);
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

TEST_F(FormatDialog, AMemoTheDialogCannotShowSurvivesASaveOfTheHeader)
{
    // A field of an old version read with its memo tag: the memo input is off.
    CMessfeld f;
    Field2D(f);
    f.Version = 300;
    f.Memo = "alt[NL]zwei";
    TFormatMessfeldForm& d = Open(f);
    ASSERT_FALSE(d.Edit_Memo->isEnabled());
    d.ShowPage(d.PropertyPage);
    SetText(d.Edit_ort, "Keller");
    d.CheckString(d.Edit_ort);
    d.Button_Save->click();
    ASSERT_EQ(Saved, std::vector<int>{1});
    EXPECT_EQ(f.Location, "Keller");
    EXPECT_EQ(f.Memo, "alt[NL]zwei");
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
    TFormatMessfeldForm& d = OpenEditingFirstCell(f);
    CMessfeldTable& table = *d.TablePreview;
    ASSERT_TRUE(table.ValueEdit->isVisible());
    SetText(table.ValueEdit, "77");
    table.EditChange(table.ValueEdit);
    d.Button_SaveClick();
    EXPECT_EQ(f.Values[0][0], 77);
    EXPECT_EQ(f.Layers[0]->Values[0][0], 77);
}

TEST_F(FormatDialog, AnOpenTableEditThatIsNoNumberHoldsTheSaveForItsCorrection)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = Open(f);
    SetText(d.Edit_ort, "Keller");
    d.CheckString(d.Edit_ort);
    CMessfeldTable& table = EditFirstCell(d);
    ASSERT_TRUE(table.ValueEdit->isVisible());
    SetText(table.ValueEdit, "7x");
    d.Button_Save->click();
    ASSERT_EQ(dialogs.Asked().size(), 1u); // the input error
    EXPECT_TRUE(Saved.empty());
    EXPECT_EQ(f.Location, "");
    EXPECT_TRUE(table.ValueEdit->isVisible());
    EXPECT_TRUE(d.Button_Save->isEnabled());

    SetText(table.ValueEdit, "77");
    d.Button_Save->click();
    EXPECT_EQ(Saved, std::vector<int>{1});
    EXPECT_EQ(f.Layers[0]->Values[0][0], 77);
    EXPECT_EQ(f.Location, "Keller");
}

TEST_F(FormatDialog, ValuesTurnedToTheOtherMoistureBaseKeepTheirQuantityThroughLaterCommands)
{
    CMessfeld f;
    Field2D(f); // 3 x 2, values 1, 2, 11, 12, 21, 22
    f.Layers[0]->Quantity = 2; // mass moisture on dry base
    TFormatMessfeldForm& d = Open(f);
    CMessfeldTable& table = *d.TablePreview;
    auto choose = [&](TGridRect cells, QAction* entry) {
        d.LayerValueTable->SetSelection(cells);
        table.UpdatePopupMenu();
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
    };
    choose({2, 2, 4, 3}, table.Item_DryWetBase); // dry -> wet base
    choose({2, 3, 4, 3}, table.Item_DeleteRow);  // then the second row goes
    EXPECT_EQ(GetTag(table.Item_DryWetBase), 5138);
    d.Button_Save->click();
    ASSERT_EQ(Saved, std::vector<int>{1});
    EXPECT_EQ(f.Layers[0]->Quantity, 3);
    EXPECT_NEAR(f.Layers[0]->Values[1][0], 11 * 100.0 / 111, 0.005);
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

// --- table commands on a mirrored field --------------------------------------

// A field shows its values through its orientation (bit 0 mirrors the
// columns, bit 1 the rows) while the rulers belong to the shown positions:
// each command acts on the line the user selected, and after the dialog's
// save the field shows what the table showed, for all four orientations.
class FormatMirrored : public FormatDialog {
protected:
    // 3 columns x 4 rows showing 10 c + r at data column c and row r,
    // whatever the orientation; X ruler 0 150 300, Y ruler 0 40 80 120.
    CMessfeld& Shown3x4(unsigned flags)
    {
        CMessfeld& f = fields.emplace_back();
        f.Init(MF_TYPE_2D, 3, 4, 1, nullptr, false);
        f.Flags = flags;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                f.Values[(flags & 1) ? 2 - c : c][(flags & 2) ? 3 - r : r] = 10.0 * c + r;
        f.XRuler = {0, 150, 300};
        f.YRuler = {0, 40, 80, 120};
        Finish(f, 300, 120, "Spiegel");
        return f;
    }

    // What a field shows: the X ruler, then per shown row its Y position
    // and values.
    static std::string Shown(const CMessfeld& f)
    {
        std::string out = "X";
        for (int x : f.XRuler)
            out += " " + IntToStr(x);
        for (int r = 0; r < f.Rows; ++r) {
            out += " / " + IntToStr(f.YRuler[static_cast<size_t>(r)]) + ":";
            for (int c = 0; c < f.Columns; ++c) {
                const double v = f.Values[static_cast<size_t>((f.Flags & 1) ? f.Columns - 1 - c : c)]
                                         [static_cast<size_t>((f.Flags & 2) ? f.Rows - 1 - r : r)];
                out += " " + (v == MF_NO_VALUE ? std::string("?/?") : FormatFloat("0.###", v));
            }
        }
        return out;
    }

    // The same as the table's grid shows it: header row 0, header column 0
    // and the data cells.
    static std::string ShownInGrid(const TStringGrid& g)
    {
        std::string out = "X";
        for (int c = g.FixedCols(); c < g.ColCount(); ++c)
            out += " " + g.Cell(c, 0);
        for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
            out += " / " + g.Cell(0, r) + ":";
            for (int c = g.FixedCols(); c < g.ColCount(); ++c)
                out += " " + g.Cell(c, r);
        }
        return out;
    }
};

TEST_F(FormatMirrored, EveryCommandActsOnTheShownLineInAllFourOrientations)
{
    Optionen->LengthUnit = 10; // mm
    const std::string before = "X 0 150 300 / 0: 0 10 20 / 40: 1 11 21 / 80: 2 12 22 / 120: 3 13 23";
    struct Command {
        const char* name;
        QAction* CMessfeldTable::*item;
        TGridRect selection; // grid cells; data from column 2 and row 2
        const char* shown;
    } commands[] = {
        {"delete the top row", &CMessfeldTable::Item_DeleteRow, {2, 2, 4, 2},
         "X 0 150 300 / 0: 1 11 21 / 60: 2 12 22 / 120: 3 13 23"},
        {"delete the left column", &CMessfeldTable::Item_DeleteColumn, {2, 2, 2, 5},
         "X 0 300 / 0: 10 20 / 40: 11 21 / 80: 12 22 / 120: 13 23"},
        {"insert before the second row", &CMessfeldTable::Item_InsertBefore, {2, 3, 4, 3},
         "X 0 150 300 / 0: 0 10 20 / 30: ?/? ?/? ?/? / 60: 1 11 21 / 90: 2 12 22 / 120: 3 13 23"},
        {"insert behind the middle column", &CMessfeldTable::Item_InsertBehind, {3, 2, 3, 5},
         "X 0 100 200 300 / 0: 0 10 ?/? 20 / 40: 1 11 ?/? 21 / 80: 2 12 ?/? 22 / 120: 3 13 ?/? 23"},
        {"swap rows and columns of the whole table", &CMessfeldTable::Item_SwapRowsColumns, {2, 2, 4, 5},
         "X 0 40 80 120 / 0: 0 1 2 3 / 150: 10 11 12 13 / 300: 20 21 22 23"},
    };
    for (const Command& command : commands) {
        for (unsigned flags = 0; flags < 4; ++flags) {
            SCOPED_TRACE(std::string(command.name) + ", orientation " + std::to_string(flags));
            CMessfeld& f = Shown3x4(flags);
            TFormatMessfeldForm& d = Open(f);
            ASSERT_NE(d.TablePreview, nullptr);
            CMessfeldTable& table = *d.TablePreview;
            ASSERT_EQ(ShownInGrid(*d.LayerValueTable), before);
            d.LayerValueTable->SetSelection(command.selection);
            table.UpdatePopupMenu();
            QAction* entry = table.*command.item;
            ASSERT_TRUE(entry->isEnabled());
            entry->trigger();
            EXPECT_EQ(ShownInGrid(*d.LayerValueTable), command.shown);

            Saved.clear();
            ASSERT_TRUE(d.Button_Save->isEnabled());
            d.Button_Save->click();
            ASSERT_EQ(Saved.size(), 1u);
            CMessfeld back;
            ReadBack(f, back);
            EXPECT_EQ(back.Flags, flags);
            EXPECT_EQ(Shown(back), command.shown);
        }
    }
}

// The header's texts are kept in the project file's Windows-1252 text: one
// typed with a character 1252 lacks refuses the save with a message naming
// it, the field keeps its texts and the dialog the typed one, instead of a
// "?" stored in its place.
TEST_F(FormatDialog, AHeaderTextWithACharacterBeyondTheFileIsRefusedNotChanged)
{
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::German));
    const QString czech = QStringLiteral("Dvo\u0159\u00E1k");
    const struct {
        std::function<QWidget*(TFormatMessfeldForm&)> input;
        std::function<std::string(const CMessfeld&)> stored;
    } cases[] = {
        {[](TFormatMessfeldForm& d) { return d.Edit_bearbeiter; }, [](const CMessfeld& f) { return f.Editor; }},
        {[](TFormatMessfeldForm& d) { return d.Edit_ort; }, [](const CMessfeld& f) { return f.Location; }},
        {[](TFormatMessfeldForm& d) { return d.Edit_Memo; }, [](const CMessfeld& f) { return f.Memo; }},
    };
    for (const auto& c : cases) {
        Saved.clear();
        CMessfeld f;
        Field2D(f);
        const std::string before = c.stored(f);
        TFormatMessfeldForm& d = Open(f);
        d.ShowPage(d.PropertyPage);
        QWidget* input = c.input(d);
        SCOPED_TRACE(input->objectName().toStdString());
        UserClick(d.FormatSubPages->tabBar(), d.FormatSubPages->tabBar()->tabRect(0).center());
        UserClick(input);
        UserTypeText(input, czech);
        ASSERT_TRUE(d.Button_Save->isEnabled());
        dialogs.Clear();
        UserClick(d.Button_Save);
        EXPECT_TRUE(Saved.empty());
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_NE(dialogs.Last().Text.find(QStringToFileName(QStringLiteral("\u0159"))), std::string::npos)
            << dialogs.Last().Text;
        EXPECT_EQ(c.stored(f), before);
        auto* line = qobject_cast<QLineEdit*>(input);
        auto* memo = qobject_cast<QPlainTextEdit*>(input);
        EXPECT_TRUE((line ? line->text() : memo->toPlainText()).contains(czech)) << "the typed text stays";
        EXPECT_TRUE(d.Button_Save->isEnabled());
        CloseFormatMessfeldForm();
    }
}

} // namespace

TEST_F(FormatDialog, ItsQuestionsTakeKeysAndClicksWhileTheDialogRunsModally)
{
    CMessfeld f;
    Field2D(f);
    TFormatMessfeldForm& d = OpenFormatMessfeldForm(nullptr, &f, [this](int flags) {
        Saved.push_back(flags);
        return SaveResult;
    }, 1);
    std::vector<std::string> asked;
    std::vector<std::string> titles;
    bool reached = true;
    // The user answers the first cancel question with Enter and every other
    // question with a click on its right button.
    WhenShown user(ControlBox, [&](QWidget* window) {
        auto* box = static_cast<TControlBox*>(window);
        asked.push_back(GetText(box->Message));
        titles.push_back(GetCaption(box));
        if (asked.size() == 2)
            UserKey(box, Qt::Key_Return);
        else
            UserClick(box->Button_Right);
        if (box->ResultCode == 0) {
            // Neither reached the box: end the wait so the test can go on.
            reached = false;
            box->Button_Click(box->Button_Right);
        }
    });
    QTimer::singleShot(0, &d, [&] {
        // The edge page's question: No leaves the field alone.
        d.ShowPage(d.EdgePage);
        UserClick(d.ButtonEdgeCalc);
        // An unsaved change makes Cancel ask first: Enter keeps the dialog,
        // the right button closes it.
        d.ShowPage(d.PropertyPage);
        SetText(d.Edit_ort, "Keller");
        d.CheckString(d.Edit_ort);
        UserClick(d.Button_Cancel);
        UserClick(d.Button_Cancel);
    });
    d.exec();
    EXPECT_TRUE(reached);
    EXPECT_EQ(asked, (std::vector<std::string>{::GetText(5099), ::GetText(1210), ::GetText(1210)}));
    // Each question has its own title, not the one a question before it had.
    EXPECT_EQ(titles, (std::vector<std::string>{::GetText(1007), ::GetText(991), ::GetText(991)}));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.Location, "");
}
