// The property page of the format dialog: the field's summary, its
// signature, measuring conditions and material data, the type choice of an
// unformatted field, and the user's material records.
#include "views/FormatMessfeldForm.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/QuantityCatalogue.h"
#include "modules/TextLookup.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/StorableText.h"
#include "platform/WidgetText.h"
#include "views/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

#include <cmath>

namespace {

// LeadingRows compares this with the quantity of the third row (index 2) of a time vector, and a
// match makes that row a leading row instead of values.
constexpr int kTimePointQuantity = 10;
// The index of the one material that is never looked up for record constants. In an old
// single-layer field it also selects quantity 1, and it lets in the curves of every calibration
// set of the sensor head, whatever they are called.
constexpr int kMoistureIndexMaterial = 12;

// The picture of a field type 0 to 3 (100 x 60): a grid of points, points
// with depth, stacked grids, or a row of vectors.
QPixmap TypePicture(int type)
{
    QPixmap picture(100, 60);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(Qt::darkBlue);
    switch (type) {
    case MF_TYPE_2D:
        for (int x = 10; x <= 90; x += 20)
            for (int y = 10; y <= 50; y += 10)
                p.drawEllipse(QPoint(x, y), 2, 2);
        break;
    case MF_TYPE_3D_POINTS:
        for (int x = 20; x <= 80; x += 30)
            p.drawLine(x, 8, x, 52);
        break;
    case MF_TYPE_2D_LAYERS:
        for (int k = 0; k < 3; ++k)
            p.drawRect(10 + 8 * k, 8 + 10 * k, 60, 24);
        break;
    default:
        // The lengths come from x * 7 % 40: x = 10 gives 30, 20 gives 20, 30 gives 10 and 40 gives
        // 0, then the row repeats. It is a fixed pattern and shows nothing of the field's values.
        // Any type without a case of its own ends here, so callers check the range first.
        for (int x = 10; x <= 90; x += 10)
            p.drawLine(x, 50, x, 50 - (x * 7 % 40));
        break;
    }
    return picture;
}

std::string Number(double value) { return FloatToStr(value); }

QDate ToQDate(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return QDate(y, m, d);
}

// The locale of the interface's language, for the long date: the German
// texts (and the default ones) take German, the English texts English, and
// a language file the system's own.
QLocale InterfaceLocale()
{
    // Without settings the language counts as German, and any value other than the two tested
    // below ends in German as well.
    const int language = Optionen ? Optionen->Language : CTexts::German;
    if (language == CTexts::English)
        return QLocale(QLocale::English);
    if (language == CTexts::LanguageFile)
        return QLocale::system();
    return QLocale(QLocale::German);
}

QTime ToQTime(TDateTime value)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(value, h, n, s, ms);
    return QTime(h, n, s, ms);
}

CCalData* MaterialRecord(int index)
{
    // Null stands for no settings or no material (index -1), so callers test the result before
    // reading a constant.
    return Optionen && index >= 0 ? Optionen->MaterialRecords.At(index) : nullptr;
}

double RecordConstant(const CCalData& record, int constant)
{
    // The numbering 0, 1, 2 is shared with Pairs[3] to Pairs[5] and with the pointer arrays in
    // FillMaterialData and Button_ManageStoffdataClick. Changing the order in one place would put
    // a constant into the wrong input.
    switch (constant) {
    case 0: return record.DryDensity;
    case 1: return record.EquilibriumContent;
    default: return record.SaturationContent;
    }
}

} // namespace

// --- controls ---------------------------------------------------------------

void TFormatMessfeldForm::BuildPropertyPage()
{
    QWidget* p = PropertyPage;
    NewControl<QLabel>(p, "Name", 5001, 8, 8, 140, 16);
    Label_name = NewControl<QLabel>(p, "Label_name", 0, 150, 8, 400, 16);
    MakeBold(Label_name);
    NewControl<QLabel>(p, "Label_Caption_messfeldtyp", 5051, 8, 28, 140, 16);
    Label_Messfeldtyp = NewControl<QLabel>(p, "Label_Messfeldtyp", 0, 150, 28, 300, 16);
    // This box lies over Label_Messfeldtyp, and FillSummary swaps the two for an unformatted
    // field. The index of an item is written into the field as its type, so the items must stay in
    // the order 0, 1, 2.
    ComboBox_Status0_choice = NewControl<QComboBox>(p, "ComboBox_Status0_choice", 5079, 150, 26, 300, 20);
    // The relabelling renames the three types in place.
    for (int type = 0; type < 3; ++type)
        AddItem(ComboBox_Status0_choice, IntToStr(type));
    ComboBox_Status0_choice->setStyleSheet("QComboBox { background: red; }");
    ComboBox_Status0_choice->hide();
    NewControl<QLabel>(p, "Label23", 5090, 8, 48, 140, 16);
    Label_Orientation = NewControl<QLabel>(p, "Label_Orientation", 0, 150, 48, 300, 16);
    NewControl<QLabel>(p, "Label12", 5010, 8, 68, 140, 16);
    Label_abmessungen = NewControl<QLabel>(p, "Label_abmessungen", 0, 150, 68, 510, 16);
    NewControl<QLabel>(p, "Label13", 5011, 8, 88, 140, 16);
    Label_messwerte = NewControl<QLabel>(p, "Label_messwerte", 0, 150, 88, 510, 16);
    NewControl<QLabel>(p, "Label7", 5002, 8, 108, 140, 16);
    Label_messkopf_id = NewControl<QLabel>(p, "Label_messkopf_id", 0, 150, 108, 300, 16);
    // FillSummary leaves Label_abmessungen alone for a 2D or layered field that is not consistent,
    // so on a first fill the empty text set here is what stays.
    for (QLabel* placeholder : {Label_Orientation, Label_abmessungen, Label_messwerte})
        SetCaption(placeholder, "");
    Image_Messfeldtyp = NewControl<QLabel>(p, "Image_Messfeldtyp", 0, 672, 8, 100, 60);

    NewControl<QLabel>(p, "Label19", 5085, 8, 130, 200, 16);
    LayerTable = NewGrid(p, "LayerTable", 5, 0, 8, 148, 768, 110);
    LayerTable->verticalHeader()->setDefaultSectionSize(18);
    const int widths[5] = {38, 79, 84, 377, 44};
    for (int c = 0; c < 5; ++c)
        LayerTable->setColumnWidth(c, widths[c]);

    NewControl<QLabel>(p, "Label20", 5086, 8, 264, 200, 16);
    FormatSubPages = NewControl<QTabWidget>(p, "FormatSubPages", 0, 8, 282, 768, 230);
    // The three sub pages start without a parent because addTab takes them over; from then on the
    // tab widget owns them.
    QWidget* sig = NewControl<QWidget>(nullptr, "TabSheet1", 5027);
    QWidget* cond = NewControl<QWidget>(nullptr, "TabSheet2", 5087);
    QWidget* mat = NewControl<QWidget>(nullptr, "TabSheet3", 5026);
    for (QWidget* sub : {sig, cond, mat})
        FormatSubPages->addTab(sub, QString());

    // Signature.
    NewControl<QLabel>(sig, "Label_bearbeiter", 5006, 8, 10, 100, 16);
    Edit_bearbeiter = NewControl<QLineEdit>(sig, "Edit_bearbeiter", 0, 110, 8, 250, 21);
    NewControl<QLabel>(sig, "Label_firma", 5005, 8, 36, 100, 16);
    Edit_firma = NewControl<QLineEdit>(sig, "Edit_firma", 0, 110, 34, 250, 21);
    CheckBox_SetDefault = NewControl<QCheckBox>(sig, "CheckBox_SetDefault", 5069, 110, 60, 300, 18);
    NewControl<QLabel>(sig, "Label_ort", 5003, 8, 88, 100, 16);
    Edit_ort = NewControl<QLineEdit>(sig, "Edit_ort", 0, 110, 86, 250, 21);
    NewControl<QLabel>(sig, "Label_datum", 5004, 8, 114, 100, 16);
    // Wide enough for the longest long date ("Donnerstag, 30. September",
    // "Wednesday, 30. September") beside its arrows.
    DatePicker = NewControl<QDateEdit>(sig, "DatePicker", 0, 110, 112, 186, 21);
    // This format holds only until the first fill: FillSignature replaces it with the long date
    // format of the interface's language.
    DatePicker->setDisplayFormat("dddd, d. MMMM yyyy");
    TimePicker = NewControl<QTimeEdit>(sig, "TimePicker", 0, 300, 112, 70, 21);
    TimePicker->setDisplayFormat("HH:mm:ss");
    CheckBox_eintraege_uebernehmen =
        NewControl<QCheckBox>(sig, "CheckBox_eintraege_uebernehmen", 5020, 110, 140, 300, 18);
    NewControl<QLabel>(sig, "Label_memo", 4986, 380, 10, 60, 16);
    Edit_Memo = NewMemo(sig, "Edit_Memo");
    Edit_Memo->setGeometry(440, 8, 316, 186);
    Edit_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // QPlainTextEdit has no editingFinished signal as the line edits have, so the dialog watches
    // the memo's events through its eventFilter.
    Edit_Memo->installEventFilter(this);

    // Measuring conditions and material data: a number input, its unit and
    // its box per row.
    auto numberRow = [](QWidget* page, int row, const char* edit, const char* box, int label, const char* unit,
                        int boxText, NumberPair& pair) {
        // Rows are 28 pixels apart: row 0 lies at y = 10 and row 3 at y = 94. The material sub
        // page starts with row 1 because the material choice takes the place of row 0. The
        // controls go straight into the given slot of Pairs.
        const int y = 10 + 28 * row;
        NewControl<QLabel>(page, (std::string(edit) + "_label").c_str(), label, 8, y + 2, 160, 16);
        pair.Edit = NewControl<QLineEdit>(page, edit, 0, 170, y, 90, 21);
        QLabel* unitLabel = NewControl<QLabel>(page, (std::string(edit) + "_unit").c_str(), 0, 266, y + 2, 50, 16);
        SetCaption(unitLabel, unit);
        pair.Box = NewControl<QCheckBox>(page, box, boxText, 320, y, 160, 20);
    };
    // The literal is split after \xb0 on purpose: C is a hexadecimal digit, so in one piece the
    // compiler would read it as part of the escape.
    numberRow(cond, 0, "Edit_temperatur", "CheckBox_temperatur_nicht_gemessen", 5007, "\xb0" "C", 5019, Pairs[0]);
    numberRow(cond, 1, "Edit_oftemperatur", "CheckBox_oberflaechentemperatur_nicht_gemessen", 5022, "\xb0" "C", 5019,
              Pairs[1]);
    numberRow(cond, 2, "Edit_luftfeuchte", "CheckBox_luftfeuchte_nicht_gemessen", 5008, "%", 5019, Pairs[2]);
    NewControl<QLabel>(mat, "Label_material_caption", 5013, 8, 12, 160, 16);
    Label_material = NewControl<QComboBox>(mat, "Label_material", 0, 170, 10, 250, 21);
    MakeTypedEntry(Label_material);
    Button_ManageStoffdata = NewControl<QPushButton>(mat, "Button_ManageStoffdata", 0, 430, 9, 200, 23);
    Button_ManageStoffdata->setEnabled(false);
    numberRow(mat, 1, "Edit_trockendichte", "undefined_trockenrohdichte", 5023, "kg/dm\xb3", 5031, Pairs[3]);
    numberRow(mat, 2, "Edit_ausgleichsfeuchte", "undefiniert_ausgleichsfeuchte", 5024, "%", 5031, Pairs[4]);
    numberRow(mat, 3, "Edit_saetigungsfeuchte", "undefiniert_saettigungsfeuchte", 5025, "%", 5031, Pairs[5]);
    // The named members point to the same controls as Pairs. The loops of this page work on Pairs,
    // so its order decides which field value an input shows.
    Edit_temperatur = Pairs[0].Edit;
    CheckBox_temperatur_nicht_gemessen = Pairs[0].Box;
    Edit_oftemperatur = Pairs[1].Edit;
    CheckBox_oberflaechentemperatur_nicht_gemessen = Pairs[1].Box;
    Edit_luftfeuchte = Pairs[2].Edit;
    CheckBox_luftfeuchte_nicht_gemessen = Pairs[2].Box;
    Edit_trockendichte = Pairs[3].Edit;
    undefined_trockenrohdichte = Pairs[3].Box;
    Edit_ausgleichsfeuchte = Pairs[4].Edit;
    undefiniert_ausgleichsfeuchte = Pairs[4].Box;
    Edit_saetigungsfeuchte = Pairs[5].Edit;
    undefiniert_saettigungsfeuchte = Pairs[5].Box;

    // Events.
    for (QLineEdit* text : {Edit_ort, Edit_firma, Edit_bearbeiter}) {
        // editingFinished also fires when an input is merely left, so CheckString compares the
        // text with the filled one before it reports a change. textEdited fires for typing only
        // and not for SetText, which is why these inputs need no test of filling_.
        QObject::connect(text, &QLineEdit::editingFinished, this, [this, text] { CheckString(text); });
        QObject::connect(text, &QLineEdit::textEdited, this, [this, text] { HeaderInputEdited(text); });
    }
    QObject::connect(Edit_Memo, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged, unlike textEdited, also fires when the program sets the memo, so the fill
        // has to be told apart from typing.
        if (!filling_)
            HeaderInputEdited(Edit_Memo);
    });
    // CheckString gets the combo box and not its line edit, because filledTexts_ keeps the text
    // under the combo box. lineEdit() is null for a box that cannot be edited, so this has to stay
    // after MakeTypedEntry.
    QObject::connect(Label_material->lineEdit(), &QLineEdit::editingFinished, this,
                     [this] { CheckString(Label_material); });
    for (const NumberPair& pair : Pairs) {
        QLineEdit* edit = pair.Edit;
        QCheckBox* box = pair.Box;
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this, edit] { CheckDouble(edit); });
        QObject::connect(edit, &QLineEdit::textEdited, this, [this, edit] { HeaderInputEdited(edit); });
        // clicked fires for the user's clicks only. SetUndefined and the fills call setChecked,
        // which would run change_undefined again if toggled were used here.
        QObject::connect(box, &QCheckBox::clicked, this, [this, box] { change_undefined(box); });
    }
    QObject::connect(DatePicker, &QDateEdit::dateChanged, this, [this] {
        if (!filling_)
            DatePickerChange();
    });
    // A changed time is as much a change of the header as a changed date:
    // without it a new time alone would never be saved.
    QObject::connect(TimePicker, &QTimeEdit::timeChanged, this, [this] {
        if (!filling_)
            DatePickerChange();
    });
    QObject::connect(CheckBox_eintraege_uebernehmen, &QCheckBox::clicked, this, [this] { Enable_Save(); });
    QObject::connect(CheckBox_SetDefault, &QCheckBox::clicked, this, [this] { Enable_Save(); });
    // This signal comes for a chosen item and for each typed character, and also when the fill
    // clears the box or sets its text. The fill therefore holds it off and calls
    // Label_materialChange once itself.
    QObject::connect(Label_material, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_)
            Label_materialChange();
    });
    QObject::connect(Button_ManageStoffdata, &QPushButton::clicked, this, [this] { Button_ManageStoffdataClick(); });
    QObject::connect(ComboBox_Status0_choice, &QComboBox::activated, this, [this] { ComboBox_Status0_choiceChange(); });
}

// --- fill -------------------------------------------------------------------

void TFormatMessfeldForm::FillSignature()
{
    CMessfeld& f = *Messfeld;
    SetCaption(Label_name, f.Name);
    SetText(Edit_ort, f.Location);
    SetText(Edit_firma, f.Company);
    SetText(Edit_bearbeiter, f.Editor);
    // A field without a date shows today at noon; the field keeps its 0.
    const TDateTime when = f.Date != 0 ? f.Date : std::floor(Now()) + 0.5;
    const QLocale locale = InterfaceLocale();
    // The names of days and months come from the control's locale and their order from the format,
    // so both are taken from the same locale.
    DatePicker->setLocale(locale);
    DatePicker->setDisplayFormat(locale.dateFormat(QLocale::LongFormat));
    DatePicker->setDate(ToQDate(when));
    TimePicker->setTime(ToQTime(when));

    Edit_Memo->clear();
    // Only fields with a version above 320 show a memo. For others the input stays empty and
    // disabled, even if the field holds a memo text.
    if (f.Version > 320) {
        Edit_Memo->setEnabled(true);
        Edit_Memo->setStyleSheet("QPlainTextEdit { background: white; }");
        TStringList lines;
        std::string rest = f.Memo;
        // Each round cuts off the part before the first mark together with the mark's 4
        // characters. "a[NL]b" gives the lines "a" and "b". The rest is added after the loop in
        // any case, so "a[NL]" keeps its empty last line and an empty memo becomes one empty line.
        for (std::size_t at = rest.find("[NL]"); at != std::string::npos; at = rest.find("[NL]")) {
            lines.Add(rest.substr(0, at));
            rest.erase(0, at + 4);
        }
        lines.Add(rest);
        SetLines(Edit_Memo, lines);
    } else {
        Edit_Memo->setEnabled(false);
        Edit_Memo->setStyleSheet("QPlainTextEdit { background: palette(button); }");
    }
    // TypePicture draws the row of vectors for every number it does not know, so the range is
    // checked here and an unformatted field gets no picture.
    if (f.Type >= 0 && f.Type <= 3)
        Image_Messfeldtyp->setPixmap(TypePicture(f.Type));
    else
        Image_Messfeldtyp->clear();
}

int TFormatMessfeldForm::LeadingRows() const
{
    // The size is tested first because a field may have fewer than three row quantities. The
    // result is what must be taken off the row count to get the number of value rows.
    return Messfeld->RowQuantities.size() > 2 && Messfeld->RowQuantities[2] == kTimePointQuantity ? 3 : 2;
}

std::string TFormatMessfeldForm::DimensionsText() const
{
    const CMessfeld& f = *Messfeld;
    // The factor is the shown unit in tenths of a millimetre: with 100, a length of 250 mm becomes
    // 25. The division is a whole-number one, so 255 mm is shown as 25 too. The default of 100
    // belongs to the "[cm]" used below when there are no settings.
    const int factor = Optionen ? Optionen->LengthUnit : 100;
    // A hand-edited factor of 0 would divide by zero: millimetres then stay as they are.
    auto shown = [factor](long long mm) { return factor > 0 ? mm * 10 / factor : mm; };
    const std::string unit = Optionen ? Optionen->GetLengthUnitText() : std::string("[cm]");
    // Each range runs from the offset to offset plus size: with an offset of 50 mm, a width of 300
    // mm and the factor 100 it reads "5..35 [cm]". The 1LL makes the sum a long long, so it cannot
    // overflow an int.
    return ::GetText(5015) + " " + IntToStr(shown(f.XOffset)) + ".." + IntToStr(shown(1LL * f.XOffset + f.Width)) + " "
           + unit + "  " + ::GetText(5016) + " " + IntToStr(shown(f.YOffset)) + ".."
           + IntToStr(shown(1LL * f.YOffset + f.Height)) + " " + unit;
}

void TFormatMessfeldForm::FillSummary()
{
    CMessfeld& f = *Messfeld;
    TStringList orientations;
    SplitString(::GetText(5092), '#', orientations);
    // The two lowest bits give an index from 0 to 3. If the text has fewer parts than that, the
    // orientation stays empty instead of reading past the list.
    const int o = static_cast<int>(f.Flags & 3);
    const std::string orientation = o < orientations.Count() ? orientations[o] : std::string();
    // The text starts with the bracket that closes the one opened in each case below that uses it.
    // The time vector case opens none and leaves it out.
    const std::string minMax = ") min=" + Number(f.GetMinValue()) + " max=" + Number(f.GetMaxValue());
    const std::string notAvailable = ::GetText(5039);
    const std::string layers = IntToStr(static_cast<long long>(f.Layers.size()));
    switch (f.Type) {
    case MF_TYPE_2D:
        SetCaption(Label_Messfeldtyp, ::GetText(5047));
        SetCaption(Label_Orientation, orientation);
        if (f.Consistent)
            SetCaption(Label_abmessungen, DimensionsText());
        SetCaption(Label_messwerte, IntToStr(f.CountValues()) + " (" + IntToStr(f.Columns) + "x" + IntToStr(f.Rows)
                                        + ::GetText(5012) + minMax);
        break;
    case MF_TYPE_3D_POINTS:
        SetCaption(Label_Messfeldtyp, ::GetText(5048));
        SetCaption(Label_Orientation, notAvailable);
        SetCaption(Label_abmessungen, notAvailable);
        SetCaption(Label_messwerte, "(" + IntToStr(f.Columns) + " " + ::GetText(5066) + " " + IntToStr(f.Steps)
                                        + ::GetText(5067) + minMax);
        break;
    case MF_TYPE_2D_LAYERS:
        SetCaption(Label_Messfeldtyp, ::GetText(5049));
        SetCaption(Label_Orientation, orientation);
        if (f.Consistent)
            SetCaption(Label_abmessungen, DimensionsText());
        // The number of layers stands in front of both counts: 3 layers of 4 columns and 5 rows,
        // with CountValues giving 20, are shown as "3x20 (3x4x5".
        SetCaption(Label_messwerte, layers + "x" + IntToStr(f.CountValues()) + " (" + layers + "x" + IntToStr(f.Columns)
                                        + "x" + IntToStr(f.Rows) + ::GetText(5012) + minMax);
        break;
    case MF_TYPE_TIME_VECTOR:
        SetCaption(Label_Messfeldtyp, ::GetText(5050));
        SetCaption(Label_Orientation, notAvailable);
        SetCaption(Label_abmessungen, notAvailable);
        // The leading rows hold no measured values and are not counted: 13 rows with a time-point
        // row are shown as 10.
        SetCaption(Label_messwerte,
                   IntToStr(f.Columns) + " " + ::GetText(5068) + " " + IntToStr(f.Rows - LeadingRows()));
        break;
    case MF_TYPE_UNFORMATTED: {
        Label_Messfeldtyp->hide();
        // Setting the index to -1 makes sure that no type looks chosen yet. The blocker keeps the
        // box from sending signals for this change by the program.
        const QSignalBlocker block(ComboBox_Status0_choice);
        ComboBox_Status0_choice->setCurrentIndex(-1);
        ComboBox_Status0_choice->show();
        // Nothing to summarise before the field has a type.
        SetCaption(Label_Orientation, notAvailable);
        SetCaption(Label_abmessungen, notAvailable);
        SetCaption(Label_messwerte, notAvailable);
        break;
    }
    default:
        SetCaption(Label_Messfeldtyp, ::GetText(5031));
        SetCaption(Label_Orientation, notAvailable);
        SetCaption(Label_abmessungen, notAvailable);
        SetCaption(Label_messwerte, notAvailable);
        break;
    }
}

void TFormatMessfeldForm::FillConditionsAndMaterial()
{
    CMessfeld& f = *Messfeld;
    const double conditions[3] = {f.RoomTemperature, f.SurfaceTemperature, f.AirHumidity};
    for (int i = 0; i < 3; ++i) {
        // MF_NO_VALUE marks a condition that was not measured. It is never shown as a number: the
        // input stays empty and its box is checked.
        const bool known = conditions[i] != MF_NO_VALUE;
        SetText(Pairs[i].Edit, known ? Number(conditions[i]) : std::string());
        Pairs[i].Box->setChecked(!known);
    }

    MaterialIndex = Optionen ? Optionen->FindMaterial(f.Material) : -1;
    Label_material->clear();
    // The names of the materials 1 to 13 are offered; index 0 is not in the list although it
    // counts as known elsewhere.
    for (int m = 1; m <= 13; ++m)
        AddItem(Label_material, Optionen ? Optionen->GetMaterialName(m) : std::string());
    // The field's material is set after the items, because clearing and filling the box changes
    // its text. It may be a name that is not in the list.
    SetText(Label_material, f.Material);
    // This fills the material inputs from the record. FillMaterialData reads the MaterialIndex
    // found here and puts the field's own values over those of the record, so it has to run later.
    Label_materialChange();

    CLayer* first = f.Layers.empty() ? nullptr : f.Layers[0];
    if (first && f.Layers.size() == 1 && f.Version < 320) {
        // Old single-layer fields kept the sensor head and the quantity in
        // the header only; the layer gets them here.
        if (f.SensorHeadId != 0) {
            f.SensorHeadId = first->SensorHeadId;
            SetCaption(Label_messkopf_id, IntToStr(f.SensorHeadId));
        } else {
            SetCaption(Label_messkopf_id, ::GetText(5039));
            if (first->SensorHeadId != 0)
                f.SensorHeadId = first->SensorHeadId;
        }
        if (first->Quantity == 0) {
            // Material 12 gives quantity 1, material 1 gives 2 and the others from 2 to 13 give 3.
            // The test for 12 must come before the range test, which would also match it. With
            // material 0 the quantity stays 0.
            if (MaterialIndex == kMoistureIndexMaterial)
                first->Quantity = 1;
            else if (MaterialIndex == 1)
                first->Quantity = 2;
            else if (MaterialIndex >= 1 && MaterialIndex <= 13)
                first->Quantity = 3;
            // Only materials 0 to 13 get the texts of the quantity. For an unknown name (-1) or a
            // higher index the layer's texts stay as they are.
            if (MaterialIndex >= 0 && MaterialIndex <= 13 && Optionen) {
                first->QuantityName = Optionen->GetQuantityText(first->Quantity, 1);
                first->QuantityUnit = Optionen->GetQuantityText(first->Quantity, 2);
                first->QuantityDescription = Optionen->GetQuantityText(first->Quantity, 3);
            }
        }
    } else if (first) {
        SetCaption(Label_messkopf_id, IntToStr(first->SensorHeadId));
        // The first layer's number stands for the whole field only if all layers agree; the first
        // one that differs replaces it with a general text.
        for (std::size_t i = 1; i < f.Layers.size(); ++i)
            if (f.Layers[i]->SensorHeadId != first->SensorHeadId) {
                SetCaption(Label_messkopf_id, ::GetText(5040));
                break;
            }
    } else {
        SetCaption(Label_messkopf_id, ::GetText(5039));
    }

    // Curves of the sensor head's calibration sets as material names.
    if (f.SensorHeadId != 0 && Optionen) {
        for (const auto& set : Optionen->CalibrationSets) {
            // The list may hold empty entries, so the pointer is tested before the set number is
            // compared.
            if (!set || set->SetNumber() != static_cast<unsigned>(f.SensorHeadId))
                continue;
            const TStringList curves = set->CurveNames();
            // A set counts if one of its curves is named like the field's material, or without
            // that test for the moisture index material. All curves of such a set are then
            // offered, not only the one that matched.
            bool take = MaterialIndex == kMoistureIndexMaterial;
            for (int c = 0; !take && c < curves.Count(); ++c)
                take = curves[c] == f.Material;
            if (take)
                for (int c = 0; c < curves.Count(); ++c)
                    AddItem(Label_material, curves[c]);
        }
    }
}

std::string TFormatMessfeldForm::LayerSizeText(int layerIndex) const
{
    // Values is ordered by column and then by row, so the row count is read from the first column,
    // after a test that there is one. The index is not checked; the caller must pass that of an
    // existing layer.
    const CLayer& layer = *Messfeld->Layers[static_cast<std::size_t>(layerIndex)];
    const int columns = static_cast<int>(layer.Values.size());
    const int rows = layer.Values.empty() ? 0 : static_cast<int>(layer.Values[0].size());
    const int type = Messfeld->Type;
    if (type >= MF_TYPE_2D && type <= MF_TYPE_2D_LAYERS)
        return IntToStr(columns) + "x" + IntToStr(rows);
    if (type == MF_TYPE_TIME_VECTOR) {
        // The leading rows are shown apart from the value rows: 5 columns with 12 rows read
        // "5x(9+3)" with a time-point row and "5x(10+2)" without one.
        const int k = LeadingRows();
        return IntToStr(columns) + "x(" + IntToStr(rows - k) + (k == 3 ? "+3)" : "+2)");
    }
    return IntToStr(columns) + "x";
}

void TFormatMessfeldForm::FillLayerTable()
{
    const CMessfeld& f = *Messfeld;
    const int count = static_cast<int>(f.Layers.size());
    // Row 0 holds the headings as ordinary cells, so layer i stands in row i + 1.
    LayerTable->setRowCount(count + 1);
    const int header[5] = {5041, 5042, 5052, 5043, 5044};
    for (int c = 0; c < 5; ++c)
        SetCell(LayerTable, c, 0, ::GetText(header[c]));
    // Clearing and refilling the box changes its current item several times. Blocked signals keep
    // that from looking like the user's choice of a layer.
    const QSignalBlocker block(ComboBox_Layerwahl);
    ComboBox_Layerwahl->clear();
    ComboBox_Layerwahl->setMaxVisibleItems(std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        const CLayer& layer = *f.Layers[static_cast<std::size_t>(i)];
        std::string quantity = layer.QuantityName;
        // The quantity a layer was derived from is added only if there is one and it differs from
        // the layer's present quantity.
        if (layer.DerivedFrom != 0 && static_cast<int>(layer.DerivedFrom) != layer.Quantity)
            quantity += " (" + ::GetText(5089) + " " + LookupQuantityText(static_cast<int>(layer.DerivedFrom), 1, 0) + ")";
        // Each condition is added as its text, value and unit: a text "T" with the value 20 gives
        // " (@T:20", the unit and ")". A value that was not measured is shown as "?/?".
        for (const CMeasuringCondition* condition : layer.Conditions)
            quantity += " (@" + condition->Text + ":"
                        + (condition->Value == MF_NO_VALUE ? std::string("?/?") : Number(condition->Value))
                        + (Optionen ? Optionen->GetQuantityText(condition->Id, 2) : std::string()) + ")";
        const std::string size = LayerSizeText(i);
        SetCell(LayerTable, 0, i + 1, IntToStr(i + 1));
        SetCell(LayerTable, 1, i + 1, IntToStr(layer.SensorHeadId));
        SetCell(LayerTable, 2, i + 1, size);
        SetCell(LayerTable, 3, i + 1, quantity);
        SetCell(LayerTable, 4, i + 1, layer.QuantityUnit);
        // The items are added in layer order to an empty box, so an item's index is the layer's
        // index while its text counts from 1, as in "1) (4x3) " and the quantity.
        AddItem(ComboBox_Layerwahl, IntToStr(i + 1) + ") (" + size + ") " + layer.QuantityName);
    }
}

void TFormatMessfeldForm::FillMaterialData()
{
    CMessfeld& f = *Messfeld;
    // These are pointers because a constant taken from the record is also written into the field,
    // not only shown.
    double* values[3] = {&f.DryDensity, &f.EquilibriumWaterContent, &f.SaturationWaterContent};
    const CCalData* record = MaterialIndex != -1 && MaterialIndex != kMoistureIndexMaterial
                                 ? MaterialRecord(MaterialIndex)
                                 : nullptr;
    for (int k = 0; k < 3; ++k) {
        NumberPair& pair = Pairs[3 + k];
        // The field's own value comes first, then a constant of the record above 0, and only
        // without either is the input emptied and marked as not known. A record thus never
        // replaces a value the field already has.
        if (*values[k] != MF_NO_VALUE) {
            SetText(pair.Edit, Number(*values[k]));
            pair.Box->setChecked(false);
        } else if (record && RecordConstant(*record, k) > 0) {
            *values[k] = RecordConstant(*record, k);
            SetText(pair.Edit, Number(*values[k]));
            pair.Box->setChecked(false);
        } else {
            pair.Edit->clear();
            pair.Box->setChecked(true);
        }
    }
}

// --- exit checks ------------------------------------------------------------

void TFormatMessfeldForm::KeepFilledTexts()
{
    // This must run after the last step of a fill, since it takes what the inputs show at that
    // moment. The boxes, date and time are not kept here: their handlers report every change by
    // the user.
    filledTexts_.clear();
    // The casts give all entries one type, without which the compiler cannot deduce the list of
    // the loop.
    for (const QWidget* input : {static_cast<QWidget*>(Edit_ort), static_cast<QWidget*>(Edit_firma),
                                 static_cast<QWidget*>(Edit_bearbeiter), static_cast<QWidget*>(Edit_Memo),
                                 static_cast<QWidget*>(Label_material)})
        filledTexts_[input] = GetText(input);
    for (const NumberPair& pair : Pairs)
        filledTexts_[pair.Edit] = GetText(pair.Edit);
}

bool TFormatMessfeldForm::ChangedSinceFill(const QWidget* input) const
{
    const auto filled = filledTexts_.find(input);
    // An input that was never recorded counts as changed, so a missing entry can offer a needless
    // save but cannot lose an edit. Typing the old text again makes the input unchanged, yet
    // HeaderChanged stays set.
    return filled == filledTexts_.end() || filled->second != GetText(input);
}

void TFormatMessfeldForm::HeaderInputEdited(const QWidget* input)
{
    // Typing enables Save at once: a click on it needs no leaving first.
    if (ChangedSinceFill(input))
        HeaderChanged = true;
    UpdateSaveButton(0);
}

void TFormatMessfeldForm::CheckString(QWidget* sender)
{
    // Only passing through an input leaves the header as it was.
    if (ChangedSinceFill(sender))
        HeaderChanged = true;
    UpdateSaveButton(0);
    // The check for faults does not depend on a change: a text that came from the field with one
    // of these characters is marked as soon as its input is left.
    const std::string text = GetText(sender);
    // '|' and '#' separate the parts of the field's text form.
    if (text.find_first_of("|#") != std::string::npos)
        MarkFaulty(sender);
    else
        MarkCorrect(sender);
}

void TFormatMessfeldForm::CheckDouble(QLineEdit* sender)
{
    if (ChangedSinceFill(sender))
        HeaderChanged = true;
    UpdateSaveButton(0);
    double value = 0;
    // A number typed into an input marked as unknown also takes the mark away. SetUndefined does
    // nothing here when the box is not checked.
    if (TryStrToFloat(GetText(sender), value)) {
        SetUndefined(sender, nullptr, false);
        MarkCorrect(sender);
        return;
    }
    // Given only the input, SetUndefined acts just when the box is already checked. "abc" is then
    // wiped and the input counts as correct below. With the box unchecked "abc" stays and turns
    // red, and so does an empty input.
    SetUndefined(sender, nullptr, true);
    const NumberPair* pair = nullptr;
    for (const NumberPair& p : Pairs)
        if (p.Edit == sender)
            pair = &p;
    if (sender->text().isEmpty() && pair && pair->Box->isChecked())
        MarkCorrect(sender);
    else
        MarkFaulty(sender);
}

bool TFormatMessfeldForm::SetUndefined(QLineEdit* edit, QCheckBox* checkBox, bool undefined)
{
    NumberPair* taken = nullptr;
    // A given box always matches its pair, but a given input matches only while its box is
    // checked. CheckDouble relies on this: an input whose box is not checked is left alone and the
    // answer is false.
    for (NumberPair& pair : Pairs)
        if ((checkBox && pair.Box == checkBox) || (edit && pair.Edit == edit && pair.Box->isChecked())) {
            taken = &pair;
            break;
        }
    if (!taken)
        return false;
    if (undefined) {
        taken->Box->setChecked(true);
        taken->Edit->clear();
        MarkCorrect(taken->Edit);
    } else {
        taken->Box->setChecked(false);
        // A box that is unchecked over an empty input leaves a value still to be entered. The "?"
        // is no number, so the input stays faulty until CheckDouble finds a number there or the
        // box is checked again.
        if (taken->Edit->text().isEmpty()) {
            SetText(taken->Edit, "?");
            MarkFaulty(taken->Edit);
            HeaderChanged = true;
            UpdateSaveButton(0);
        }
    }
    return true;
}

void TFormatMessfeldForm::change_undefined(QCheckBox* sender)
{
    // The box already has its new state when clicked arrives, so that state is passed on and not
    // its opposite.
    SetUndefined(nullptr, sender, sender->isChecked());
    // A value marked as not measured is a change of the header too: without
    // this the mark alone could never be saved.
    HeaderChanged = true;
    UpdateSaveButton(0);
}

void TFormatMessfeldForm::DatePickerChange()
{
    // The date and the time share this handler. Neither is compared with the filled value, so
    // setting one back to the old value still counts as a change.
    HeaderChanged = true;
    UpdateSaveButton(0);
}

// --- material ---------------------------------------------------------------

void TFormatMessfeldForm::Label_materialChange()
{
    // The lookup runs for every typed character, and a half-typed name finds nothing, which
    // empties the three constants below. For a new material the name therefore has to be entered
    // before its numbers.
    const int id = Optionen ? Optionen->FindMaterial(GetText(Label_material)) : -1;
    MaterialIndex = id;
    if (id == -1) {
        for (int k = 3; k < 6; ++k)
            SetUndefined(nullptr, Pairs[k].Box, true);
        Button_ManageStoffdata->setEnabled(true);
        // The button's caption follows MaterialIndex, which its click handler also goes by: -1
        // makes a new record, any other index is for removing one.
        SetCaption(Button_ManageStoffdata, ::GetText(5032));
    }
    // The fill sets the material from the field: no change of the header.
    if (!filling_)
        HeaderChanged = true;
    if (id != -1) {
        const CCalData* record = id != kMoistureIndexMaterial ? MaterialRecord(id) : nullptr;
        for (int k = 0; k < 3; ++k) {
            NumberPair& pair = Pairs[3 + k];
            // A constant of 0 or less counts as not known. A record with only a dry density of 1.8
            // fills that input and leaves the other two empty with their boxes checked.
            if (record && RecordConstant(*record, k) > 0) {
                SetText(pair.Edit, Number(RecordConstant(*record, k)));
                pair.Box->setChecked(false);
                // The input may still be red from an earlier entry; setting its text does not run
                // CheckDouble, so the mark is taken away here.
                MarkCorrect(pair.Edit);
            } else {
                SetUndefined(nullptr, pair.Box, true);
            }
        }
    }
    // These materials are built in and cannot be removed, so the button is off. From BuiltInCount
    // on the records are the user's own.
    if (id >= 0 && id <= 13) {
        Button_ManageStoffdata->setEnabled(false);
        SetCaption(Button_ManageStoffdata, ::GetText(5033));
    } else if (id >= CCalDataVector::BuiltInCount) {
        Button_ManageStoffdata->setEnabled(true);
        SetCaption(Button_ManageStoffdata, ::GetText(5033));
    }
    // Without a sender and without apply this is only a refill, which is owed until the
    // transformation page is shown.
    TransformLayer(nullptr, 0, false);
}

void TFormatMessfeldForm::Button_ManageStoffdataClick()
{
    if (!Optionen)
        return;
    if (MaterialIndex != -1) {
        // Only the user's own records can be removed.
        if (MaterialIndex >= CCalDataVector::BuiltInCount) {
            Optionen->MaterialRecords.Delete(MaterialIndex);
            Optionen->Save(false);
        }
        // The name still stands in the input, so Label_materialChange looks it up again. Once its
        // record is gone it is normally unknown: the constants are emptied and the button offers
        // to make a record.
        MaterialIndex = -1;
        Label_materialChange();
        return;
    }
    // The settings keep the name as 1252 text: characters it lacks are
    // refused, naming them, and the input keeps what was typed.
    std::string name;
    if (!TakeText(Label_material, name))
        return;
    // A name that the field's text form cannot hold, or none at all, makes no record.
    bool faulty = IsRed(Label_material) || name.find_first_of("|#") != std::string::npos
                  || name.find_first_not_of(' ') == std::string::npos;
    // A red number would be skipped or misread further down, so no record is made while one of the
    // three inputs is faulty.
    for (int k = 3; k < 6; ++k)
        faulty = faulty || IsRed(Pairs[k].Edit);
    if (faulty) {
        SetCaption(Error_Label, ::GetText(5030));
        return;
    }
    auto record = std::make_unique<CCalData>(0);
    record->Id = Optionen->MaterialRecords.NewUserId();
    record->Name = name;
    double* constants[3] = {&record->DryDensity, &record->EquilibriumContent, &record->SaturationContent};
    // A constant whose box is checked is not read and keeps the value the record was made with.
    for (int k = 0; k < 3; ++k) {
        double value = 0;
        if (!Pairs[3 + k].Box->isChecked() && TryStrToFloat(GetText(Pairs[3 + k].Edit), value))
            *constants[k] = value;
    }
    Optionen->MaterialRecords.Add(std::move(record));
    Optionen->Save(false);
    // This index lasts only until the next call, which finds the record by its name, sets
    // MaterialIndex from that and fills the inputs from the new record.
    MaterialIndex = Optionen->MaterialRecords.Count() - 1;
    Label_materialChange();
}

// --- type choice ------------------------------------------------------------

void TFormatMessfeldForm::ComboBox_Status0_choiceChange()
{
    // The index is -1 while nothing is chosen. Choosing the type the field already has must not
    // refill the pages, as that would drop inputs not yet saved.
    const int chosen = ComboBox_Status0_choice->currentIndex();
    if (chosen < 0 || chosen == Messfeld->Type)
        return;
    Messfeld->Type = chosen;
    // The type has to be in the field before this call, because the summary, the layer sizes and
    // the picture all depend on it.
    FillFromMessfeld(false);
    ShowPage(DataFormatPage);
    HeaderChanged = true;
    // The mark goes to the preview that exists after the refill, with the table first, so that the
    // new type counts as a change there as well as in the header.
    if (TablePreview)
        TablePreview->RulersChanged = true;
    else if (PlotPreview)
        PlotPreview->Changed = true;
    UpdateSaveButton(0);
}
