/*
 * Exports a 2D plot's picture, or the properties of its field, to a file or the clipboard. A plot
 * that shows neither the current field nor the result field goes out as it stands on the screen.
 * Otherwise the user picks options and a size in the control box, and the field is drawn anew into
 * an image of that size. An empty target selects the clipboard title, any other the file title,
 * and the target is handed on to the function that stores the output.
 */
#include "reports/Plot2DPicture.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "reports/ElementPaint.h"
#include "reports/ExportTargets.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kPictureOutdatedText = 5551;
constexpr int kPictureQuestion = 5573;
constexpr int kPictureBoxGrid = 5575;
constexpr int kPictureBoxRulers = 5578;
constexpr int kPictureBoxScale = 5576;
constexpr int kPictureBoxValues = 5574;
constexpr int kPictureTakeButton = 5577;
constexpr int kPicturePropertiesButton = 5593;
constexpr int kPictureCancelButton = 5505;
constexpr int kPictureToFileTitle = 5580;
constexpr int kPictureToClipboardTitle = 5554;
// The four options stand alone (a group each); the size boxes 5 to 8 form
// one group, of which exactly one is checked.
constexpr int kPictureSizeGroup = 5;

// A check box state for AskCheckBoxes: the group, negative when unchecked.
int PictureBoxState(bool checked, int group)
{
    // The sign carries the tick: group 3 is passed as 3 when checked and as -3 when not.
    return checked ? group : -group;
}

// The size of the plot's picture (the image it draws on).
QSize PlotPictureSize(const CMessfeld2DPlot& plot)
{
    // The label's size comes first, then that of the device the plot paints on. With neither, the
    // size is invalid.
    if (plot.Image)
        return plot.Image->size();
    if (plot.Canvas && plot.Canvas->device())
        return {plot.Canvas->device()->width(), plot.Canvas->device()->height()};
    return {};
}

// Falls back step by step: the whole picture, then the pixmap on the label, then a white image.
// Each has the requested size, cut from the top left corner.
QImage PlotPictureAsShown(CMessfeld2DPlot& plot, QSize size)
{
    // The whole picture, also of a map shown part by part.
    if (const QImage whole = plot.WholePicture(); !whole.isNull())
        return whole.copy(QRect(QPoint(0, 0), size));
    if (plot.Image && !plot.Image->pixmap().isNull())
        return plot.Image->pixmap().toImage().copy(QRect(QPoint(0, 0), size));
    QImage blank(size, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

bool PropertiesToTarget(const CMessfeld& field, std::string& target)
{
    const int index = Optionen ? Optionen->FindMaterial(field.Material) : -1;
    MaterialValues material;
    // A field whose material isn't found, or has no record, keeps the default values of
    // MaterialValues.
    if (const CCalData* record = Optionen && index >= 0 ? Optionen->MaterialRecords[index] : nullptr) {
        material.DryDensity = record->DryDensity;
        material.EquilibriumMoisture = record->EquilibriumContent;
        material.SaturationMoisture = record->SaturationContent;
    }
    TStringList lines;
    FieldPropertiesLines(field, index, material, lines);
    return TextToTarget(lines, target, "ExportSignature");
}

} // namespace

QImage DrawPlot2DPicture(CMessfeld& field, int flags, QSize size, CFarbProfil& profile,
    PlotChangeCallback callback)
{
    // At least one pixel each way, because a painter can't work on an empty image.
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Cells without a value, which the screen shows in the page's colour,
    // are white on the picture; every band keeps its colour.
    const int page = profile.BackgroundColour;
    profile.BackgroundColour = CFarbProfil::White;
    {
        // The inner block ends the painter before the picture is returned.
        QPainter painter(&picture);
        painter.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &painter, &field);
        // Each band draws its part of the whole picture's layout, not a map
        // of its own in the band.
        const QRect whole = picture.rect();
        DrawInBands(painter, picture.width(), picture.height(), plot,
                    [&] { plot.Draw(flags, callback, &profile, &whole); });
    }
    // The profile belongs to the caller, so its own background colour is put back after the
    // drawing.
    profile.BackgroundColour = page;
    return picture;
}

bool Plot2DPictureToTarget(const Plot2DPictureInput& input, bool withSource, std::string& target)
{
    if (!input.Plot) {
        ShowMessage(GetText(kPictureOutdatedText));
        return false;
    }
    const QSize original = PlotPictureSize(*input.Plot);
    const CMessfeld* shown = input.Plot->Messfeld;
    const bool showsResult = withSource && input.ResultField && shown == input.ResultField;
    // There is no field to draw anew for such a plot, so no options are asked.
    if (withSource && shown != input.CurrentField && !showsResult)
        return PictureToTarget(PlotPictureAsShown(*input.Plot, original), "Export2DPlot", target);

    CMessfeld* field = showsResult ? input.ResultField : input.CurrentField;
    if (!field || !ControlBox)
        return false;
    TControlBox& box = *ControlBox;
    box.SetTitle(GetText(target.empty() ? kPictureToClipboardTitle : kPictureToFileTitle));
    if (showsResult)
        box.SetTwoButtons(GetText(kPictureTakeButton), GetText(kPictureCancelButton), true, true);
    else
        box.SetThreeButtons(GetText(kPictureTakeButton), GetText(kPicturePropertiesButton),
            GetText(kPictureCancelButton), true, true, true);
    TStringList captions;
    for (int text : {kPictureBoxGrid, kPictureBoxRulers, kPictureBoxScale, kPictureBoxValues})
        captions.Add(GetText(text));
    captions.Add("Original (" + std::to_string(original.width()) + "x" + std::to_string(original.height()));
    captions.Add("VGA (640x480)");
    captions.Add("XGA (1024x768)");
    captions.Add("SXGA (1280x1024)");
    const Plot2DViewOptions& o = input.Options;
    // The first four boxes start as the view has them; of the sizes, the original one is checked.
    box.AskCheckBoxes(GetText(kPictureQuestion), captions, PictureBoxState(o.Grid, 1), PictureBoxState(o.Rulers, 2),
        PictureBoxState(o.ColourScale, 3), PictureBoxState(o.Values, 4), PictureBoxState(true, kPictureSizeGroup),
        PictureBoxState(false, kPictureSizeGroup), PictureBoxState(false, kPictureSizeGroup),
        PictureBoxState(false, kPictureSizeGroup));
    const int button = box.WaitForResult();
    const int boxes = StrToIntDef(box.GetInput(), 16);
    // Cancel is the second of two buttons for a result, but the third of three otherwise. This
    // test has to come first: past it, 2 can only mean the properties button.
    if (button == (showsResult ? 2 : 3) || button == 0)
        return false;
    if (button == 2)
        return PropertiesToTarget(*input.CurrentField, target);

    // A result is drawn with its current layer's colours, anything else with the profile handed
    // in. Without either, a copy of the field's profile is used, which has to live until the
    // drawing is done.
    CFarbProfil* profile = showsResult && field->CurrentLayer ? &field->CurrentLayer->ColorProfile : input.Profile;
    CFarbProfil own;
    if (!profile) {
        own.Assign(field->ColorProfile);
        profile = &own;
    }
    // A big map's picture takes a while: the window answers meanwhile.
    const StepProgress step(InterfaceText("Bild wird erstellt", "Making the picture"));
    const QImage picture = DrawPlot2DPicture(*field, Plot2DExportFlags(boxes), Plot2DPictureSize(boxes, original),
        *profile, input.Callback);
    return PictureToTarget(picture, "Export2DPlot", target);
}
