// The data format page of the format dialog: the values of one chosen layer
// as a value table, a table of coloured cells or a 2D colour map, next to
// the legend of the layer's colour profile.
#include "views/FormatMessfeldForm.h"

#include "views/ColorLegend.h"
#include "views/FormControls.h"
#include "views/FarbOptionForm.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "modules/TextLookup.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/StringGrid.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Windows colour value of clGreen, the table preview's background.
constexpr int clGreen = 0x008000;

void FillImage(QLabel* image, const QColor& colour)
{
    QPixmap picture(image->size().expandedTo(QSize(1, 1)));
    picture.fill(colour);
    image->setPixmap(picture);
}

// The value table's width beside the colour legend.
constexpr int kValueTableWidth = 708;

} // namespace

void TFormatMessfeldForm::BuildDataFormatPage()
{
    QWidget* p = DataFormatPage;
    Label24 = NewControl<QLabel>(p, "Label24", 5056, 8, 8, 130, 16);
    MakeBold(Label24);
    // The view choices and the colour button are wide enough for their
    // German and English texts.
    ComboBox_Layerwahl = NewControl<QComboBox>(p, "ComboBox_Layerwahl", 0, 140, 5, 240, 21);
    RadioButton_2DPlot = NewControl<QRadioButton>(p, "RadioButton_2DPlot", 5083, 390, 6, 110, 18);
    RadioButton_Table = NewControl<QRadioButton>(p, "RadioButton_Table", 5082, 500, 6, 125, 18);
    RadioButton_TableMiniSquare = NewControl<QRadioButton>(p, "RadioButton_TableMiniSquare", 4998, 625, 6, 150, 18);
    RadioButton_Table->setChecked(true);
    Button_FormatFarbprofil = NewControl<QPushButton>(p, "Button_FormatFarbprofil", 5088, 710, 34, 78, 23);
    FarbProfilImage = NewControl<QLabel>(p, "FarbProfilImage", 0, 712, 60, 66, 457);
    Image_FormatMF2DPlot = NewControl<QLabel>(p, "Image_FormatMF2DPlot", 0, 0, 34, 708, 469);
    LayerValueTable = NewControl<TStringGrid>(p, "LayerValueTable", 0, 0, 34, kValueTableWidth, 469);
    LayerValueTable->SetScrollBars(TScrollStyle::None);

    QObject::connect(ComboBox_Layerwahl, &QComboBox::activated, this, [this] { ComboBox_LayerwahlChange(); });
    for (QRadioButton* radio : {RadioButton_2DPlot, RadioButton_Table, RadioButton_TableMiniSquare})
        QObject::connect(radio, &QRadioButton::clicked, this, [this, radio] { RadioButton_ChangeViewClick(radio); });
    QObject::connect(Button_FormatFarbprofil, &QPushButton::clicked, this, [this] { FarbProfilImageClick(); });
    OnClick(FarbProfilImage, [this] { FarbProfilImageClick(); });
}

void TFormatMessfeldForm::FillViewChoices(bool refill)
{
    const int type = Messfeld->Type;
    if (type < 0)
        return;
    const int plotTag = type == MF_TYPE_3D_POINTS ? 5091 : 5083;
    SetTag(RadioButton_2DPlot, plotTag);
    SetCaption(RadioButton_2DPlot, ::GetText(plotTag));
    const bool planar = type == MF_TYPE_2D || type == MF_TYPE_2D_LAYERS;
    RadioButton_2DPlot->setEnabled(planar || type == MF_TYPE_3D_POINTS);
    RadioButton_Table->setEnabled(true);
    RadioButton_TableMiniSquare->setEnabled(planar);
    if (planar && !refill) {
        if (type == MF_TYPE_2D_LAYERS && !Messfeld->Consistent)
            RadioButton_2DPlot->setChecked(true);
        else
            RadioButton_Table->setChecked(true);
    } else if (!planar && type != MF_TYPE_3D_POINTS) {
        RadioButton_Table->setChecked(true);
    }
}

void TFormatMessfeldForm::FillPreviews()
{
    if (!PlotPreview && RadioButton_2DPlot->isEnabled())
        PlotPreview = std::make_unique<CMessfeld2DPlot>(this, DataFormatPage, Image_FormatMF2DPlot, Messfeld);
    if (!TablePreview)
        TablePreview = std::make_unique<CMessfeldTable>(this, DataFormatPage, LayerValueTable, Messfeld);
    viewShown_ = !TableViewChecked()                          ? RadioButton_2DPlot
                 : RadioButton_TableMiniSquare->isChecked() ? RadioButton_TableMiniSquare
                                                            : RadioButton_Table;
    if (TableViewChecked()) {
        if (PlotPreview)
            PlotPreview->HideControls();
        else
            Image_FormatMF2DPlot->hide();
        TablePreview->SetViewOptions(11, clGreen, TableCallback, RadioButton_TableMiniSquare->isChecked() ? 5 : 0);
        return;
    }
    if (TablePreview)
        TablePreview->HideAll();
    else
        LayerValueTable->hide();
    const QColor page = DataFormatPage->palette().color(QPalette::Window);
    Messfeld->ColorProfile.BackgroundColour = WinColourOf(page);
    FillImage(Image_FormatMF2DPlot, page);
    if (PlotPreview)
        PlotPreview->Draw(Optionen && Optionen->ValueView ? kPlotValues : 0, PlotCallback);
}

void TFormatMessfeldForm::FillLegend()
{
    const int type = Messfeld->Type;
    const QRect grid = LayerValueTable->geometry();
    if (type == MF_TYPE_2D || type == MF_TYPE_3D_POINTS || type == MF_TYPE_2D_LAYERS) {
        // A field that was unformatted had the table widened over the
        // legend's place: the legend and its button come back beside it.
        LayerValueTable->setGeometry(grid.left(), grid.top(), kValueTableWidth, grid.height());
        Button_FormatFarbprofil->show();
        if (Messfeld->CurrentLayer)
            DrawColorLegend(FarbProfilImage, Messfeld->CurrentLayer->ColorProfile);
        return;
    }
    FillImage(FarbProfilImage, palette().color(QPalette::Window));
    LayerValueTable->setGeometry(grid.left(), grid.top(), FarbProfilImage->geometry().right() - grid.left() + 1,
                                 grid.height());
    Button_FormatFarbprofil->hide();
}

void TFormatMessfeldForm::ComboBox_LayerwahlChange()
{
    const int chosen = ComboBox_Layerwahl->currentIndex();
    if (!Messfeld || chosen < 0 || chosen == Messfeld->CurrentLayerIndex)
        return;
    const bool unsaved =
        (TablePreview && (TablePreview->RulersChanged || TablePreview->ValuesChanged)) || ColorProfileChanged
        || TransformPending;
    if (unsaved && MessageBox(::GetText(5076), ::GetText(5077), MsgButtons::OkCancel) != MsgAnswer::Ok) {
        const QSignalBlocker block(ComboBox_Layerwahl);
        ComboBox_Layerwahl->setCurrentIndex(Messfeld->CurrentLayerIndex);
        return;
    }
    if (TablePreview)
        TablePreview->ForgetChanges();
    ColorProfileChanged = false;
    // An applied transformation rewrote the layer itself: the question said
    // the changes are lost, so the layer goes back to its values before it
    // (and the reload below takes them into the working matrix).
    if (TransformPending)
        RestoreTransformedLayer();
    TransformPending = false;
    Messfeld->SelectLayer(-1);
    Messfeld->SelectLayer(chosen);
    if (TableViewChecked()) {
        if (TablePreview)
            TablePreview->FillValues();
        LayerValueTable->show();
        Image_FormatMF2DPlot->hide();
    } else {
        if (PlotPreview)
            PlotPreview->Draw(0, PlotCallback);
        Image_FormatMF2DPlot->show();
        LayerValueTable->hide();
    }
    if (FormatPages->isTabVisible(FormatPages->indexOf(LayerTransformPage)))
        TransformLayer(nullptr, 0, false);
    if (Messfeld->CurrentLayer)
        DrawColorLegend(FarbProfilImage, Messfeld->CurrentLayer->ColorProfile);
}

void TFormatMessfeldForm::RadioButton_ChangeViewClick(QRadioButton* sender)
{
    if (sender == viewShown_)
        return;
    // The refill reloads the layer and the header inputs: values and rulers
    // edited in the table, a changed colour profile and typed header inputs
    // would go without a word. As for a change of layer, the user is asked
    // first; Cancel keeps the view and the edits.
    const bool unsaved = (TablePreview && (TablePreview->RulersChanged || TablePreview->ValuesChanged))
                         || ColorProfileChanged || HeaderChanged;
    if (unsaved) {
        if (MessageBox(::GetText(5076), ::GetText(5077), MsgButtons::OkCancel) != MsgAnswer::Ok) {
            if (viewShown_)
                viewShown_->setChecked(true);
            return;
        }
        if (TablePreview)
            TablePreview->ForgetChanges();
        ColorProfileChanged = false;
    }
    sender->setChecked(true);
    {
        // The refill writes every value of the field into the view: on a
        // large field a step of its own, the window answering as it goes.
        const StepProgress step(InterfaceText("Ansicht wird aufgebaut", "Building the view"));
        FillFromMessfeld(true);
    }
    UpdateSaveButton(0);
}

void TFormatMessfeldForm::FarbProfilImageClick()
{
    if (FormatMode == 0 || !Messfeld || !FarbOptionForm)
        return;
    // The editor works on the field's own profile and restores it on
    // cancel; only a take-over ("Übernehmen") leaves it changed.
    CMessfeld& field = *Messfeld;
    FarbOptionForm->SetupForMessfeld(Optionen ? &Optionen->ColorProfiles : nullptr, &field.ColorProfile,
                                     field.GetMinValue(), field.GetMaxValue());
    FarbOptionForm->exec();
    // A profile saved into the pool ("im Pool speichern") is kept for the
    // next start.
    if (FarbOptionForm && FarbOptionForm->PoolChanged && Optionen)
        Optionen->Save(false);
    if (FarbOptionForm && FarbOptionForm->Changed) {
        ColorProfileChanged = true;
        Enable_Save();
    }
    DrawColorLegend(FarbProfilImage, Messfeld->ColorProfile);
}
