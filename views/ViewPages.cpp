#include "views/ViewObjects.h"
#include "views/ViewPages.h"

#include "platform/PictureMemory.h"

#include "views/FarbOptionForm.h"
#include "views/FieldImageSizing.h"
#include "views/FormControls.h"
#include "views/IsoBandPainter.h"
#include "views/Messfeld2DPlot.h"
#include "views/MessfeldTable.h"
#include "views/ViewHost.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "platform/ResizeFollower.h"
#include "platform/StringGrid.h"
#include "platform/Tags.h"
#include "platform/MenuKey.h"
#include "platform/WidgetText.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kCloseTextId = 2105;
constexpr int kTableExportTextId = 5121;
constexpr int kPlot2DExportTextId = 5700;
constexpr int kColorButtonTextId = 5701;
constexpr int kPlot3DExportTextId = 5215;

// The sheets' content below the row of buttons.
constexpr int kContentTop = 30;
// The 2D sheet: the colour legend at the right of the scroll box, the
// file-mark strip under it.
constexpr int kLegendWidth = 90;
constexpr int kLegendGap = 10;
constexpr int kLegendHeight = 300;
constexpr int kFileMarksGap = 2;
constexpr int kFileMarksHeight = 21;

// A button of a sheet's top row with its text; the tag relabels it with the
// language.
QPushButton* NewSheetButton(QWidget* parent, const char* name, int textId, int x, int width = 100)
{
    QPushButton* button = NewButton(parent, name, textId, x, 2, width, 25);
    if (Optionen)
        SetCaption(button, Optionen->GetText(textId));
    return button;
}

// The map's box is where Tab stops on the 2D sheet: the menu key and
// Shift+F10 there ask the map for its menu in the middle of its part in
// sight, as the right button does on the map. The window system's own
// menu-key event after the key asks nothing more.
class MapMenuKeys : public QObject {
public:
    MapMenuKeys(QScrollArea* box, QWidget* map) : QObject(box), box_(box), map_(map) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_)
            return false;
        if (event->type() == QEvent::ContextMenu)
            return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsMenuKey(key->key(), key->modifiers()))
            return false;
        if (map_->contextMenuPolicy() == Qt::CustomContextMenu) {
            const QWidget* view = box_->viewport();
            const QRect inSight = QRect(map_->mapFrom(view, QPoint(0, 0)), view->size()).intersected(map_->rect());
            Q_EMIT map_->customContextMenuRequested(inSight.isEmpty() ? QPoint(0, 0) : inSight.center());
        }
        return true;
    }

private:
    QScrollArea* box_;
    QWidget* map_;
};

// Export and view buttons wait for a field.
QPushButton* NewViewButton(QWidget* parent, const char* name, int textId, int x, int width = 100)
{
    QPushButton* button = NewSheetButton(parent, name, textId, x, width);
    button->setEnabled(false);
    return button;
}

// Closing a view is possible at any time.
QPushButton* NewCloseButton(QWidget* parent, const char* name, int x)
{
    return NewSheetButton(parent, name, kCloseTextId, x);
}

} // namespace

CViewPages::CViewPages()
{
    PageTable = NewSheet("PageTable", 1614);
    MainTable = new TStringGrid(PageTable);
    MainTable->setObjectName("MainTable");
    MainTable->setGeometry(0, 30, 600, 400);
    Button_Table_Export = NewViewButton(PageTable, "Button_Table_Export", kTableExportTextId, 0);
    QObject::connect(Button_Table_Export, &QPushButton::clicked, Button_Table_Export, [this] {
        if (host_)
            host_->ExportTable();
    });
    Button_Close_TableView = NewCloseButton(PageTable, "Button_Close_TableView", 110);

    Page2DPlot = NewSheet("Page2DPlot", 1602);
    BigImageScrollBox = new QScrollArea(Page2DPlot);
    BigImageScrollBox->setObjectName("BigImageScrollBox");
    BigImageScrollBox->setGeometry(0, 30, 500, 400);
    SingleImage = new QLabel;
    SingleImage->setObjectName("SingleImage");
    SingleImage->resize(480, 380);
    BigImageScrollBox->setWidget(SingleImage);
    new MapMenuKeys(BigImageScrollBox, SingleImage);
    ImageFileSize = new QLabel(Page2DPlot);
    ImageFileSize->setObjectName("ImageFileSize");
    ImageFileSize->setGeometry(0, 432, 480, 21);
    ImageFarbprofil = new QLabel(Page2DPlot);
    ImageFarbprofil->setObjectName("ImageFarbprofil");
    ImageFarbprofil->setGeometry(510, 30, 90, 300);
    Button_2DPlot_Export = NewViewButton(Page2DPlot, "Button_2DPlot_Export", kPlot2DExportTextId, 0);
    QObject::connect(Button_2DPlot_Export, &QPushButton::clicked, Button_2DPlot_Export, [this] {
        if (host_)
            host_->Export2DPlot(Button_2DPlot_Export);
    });
    Button_Close_2DPlot = NewCloseButton(Page2DPlot, "Button_Close_2DPlot", 110);
    CB_Vollbild = NewControl<QCheckBox>(Page2DPlot, "CB_Vollbild", 5702, 220, 6, 120, 19);
    SetCaption(CB_Vollbild, Optionen ? Optionen->GetText(5702) : "");
    CB_Vollbild->hide();
    QObject::connect(CB_Vollbild, &QCheckBox::clicked, CB_Vollbild, [this] {
        if (host_)
            host_->FullViewChanged();
    });
    // The colour profile: from its button or a click on the legend.
    Button_2DFarbprofil = NewSheetButton(Page2DPlot, "Button_2DFarbprofil", kColorButtonTextId, 350);
    QObject::connect(Button_2DFarbprofil, &QPushButton::clicked, Button_2DFarbprofil, [this] {
        if (host_)
            host_->ColorProfileClicked();
    });
    OnClick(ImageFarbprofil, [this] {
        if (host_)
            host_->ColorProfileClicked();
    });

    Page3DPlot = NewSheet("Page3DPlot", 1615);
    Button_3DPlot_Export = NewViewButton(Page3DPlot, "Button_3DPlot_Export", kPlot3DExportTextId, 0);
    // The animation switch holds the longer of its two texts ("Animation
    // ausschalten") in either language.
    Button_3DPlot_ChangeView = NewViewButton(Page3DPlot, "Button_3DPlot_ChangeView", 5202, 110, 140);
    Button_Close_3DPlot = NewCloseButton(Page3DPlot, "Button_Close_3DPlot", 260);

    // The table and the map fill their sheets, whatever the window's size.
    FollowResize(PageTable, [this] { LayOutTableSheet(); });
    FollowResize(Page2DPlot, [this] { LayOut2DSheet(); });

    // Each close button closes its own view of the open field.
    for (QPushButton* close : {Button_Close_TableView, Button_Close_2DPlot, Button_Close_3DPlot})
        QObject::connect(close, &QPushButton::clicked, close, [this, close] {
            if (host_)
                host_->CloseFieldView(close);
        });
}

void CViewPages::LayOutTableSheet()
{
    MainTable->setGeometry(0, kContentTop, std::max(1, PageTable->width()),
                           std::max(1, PageTable->height() - kContentTop));
}

void CViewPages::LayOut2DSheet()
{
    const int boxWidth = std::max(1, Page2DPlot->width() - kLegendWidth - kLegendGap);
    const int boxHeight =
        std::max(1, Page2DPlot->height() - kContentTop - 2 * kFileMarksGap - kFileMarksHeight);
    const QSize boxBefore = BigImageScrollBox->size();
    BigImageScrollBox->setGeometry(0, kContentTop, boxWidth, boxHeight);
    ImageFileSize->setGeometry(0, kContentTop + boxHeight + kFileMarksGap, std::max(1, boxWidth - 20),
                               kFileMarksHeight);
    const QSize legendBefore = ImageFarbprofil->size();
    ImageFarbprofil->setGeometry(boxWidth + kLegendGap, kContentTop, kLegendWidth,
                                 std::min(kLegendHeight, boxHeight));
    // A legend of another height is drawn anew at its size.
    if (ImageFarbprofil->size() != legendBefore && Optionen && Optionen->ActiveColorProfile)
        DrawColorLegend(ImageFarbprofil, *Optionen->ActiveColorProfile);
    // The map was sized for the box as it was; a sheet laid out after the
    // map was drawn (or resized on its own) has it drawn again.
    if (BigImageScrollBox->size() != boxBefore && host_)
        host_->Plot2DSheetResized();
}

void CViewPages::PlaceSheets(CSheetHost& host)
{
    host.PlaceSheet(FeatureSheet::Table, PageTable);
    host.PlaceSheet(FeatureSheet::Plot2D, Page2DPlot);
    host.PlaceSheet(FeatureSheet::Plot3D, Page3DPlot);
}

bool CViewPages::ClosesView(const QObject* control, FeatureSheet sheet) const
{
    switch (sheet) {
    case FeatureSheet::Table: return control == Button_Close_TableView;
    case FeatureSheet::Plot2D: return control == Button_Close_2DPlot;
    case FeatureSheet::Plot3D: return control == Button_Close_3DPlot;
    default: return false;
    }
}

void CViewPages::CloseView(FeatureSheet sheet)
{
    QPushButton* close = sheet == FeatureSheet::Table    ? Button_Close_TableView
                         : sheet == FeatureSheet::Plot2D ? Button_Close_2DPlot
                         : sheet == FeatureSheet::Plot3D ? Button_Close_3DPlot
                                                         : nullptr;
    if (close && host_)
        host_->CloseFieldView(close);
}

QWidget* CViewPages::ReportSource(FeatureSheet sheet) const
{
    switch (sheet) {
    case FeatureSheet::Table: return MainTable;
    case FeatureSheet::Plot2D: return SingleImage;
    default: return nullptr;
    }
}

CMessfeld2DPlot* CViewPages::New2DPlot(QWidget* owner, CMessfeld* field, QWidget** slot, QMenu* menu)
{
    return new CMessfeld2DPlot(owner, Page2DPlot, SingleImage, field, slot, menu);
}

CMessfeldTable* CViewPages::NewTableView(QWidget* owner, CMessfeld* field, QWidget** slot, QMenu* menu)
{
    return new CMessfeldTable(owner, PageTable, MainTable, field, slot, menu);
}

void CViewPages::ExportTableSelection(CMessfeldTable& table)
{
    table.ExportSelection(Button_Table_Export);
}

void CViewPages::EnablePlot2DExport(bool enabled)
{
    Button_2DPlot_Export->setEnabled(enabled);
}

void CViewPages::ClearFieldImage(const QColor& colour)
{
    QPixmap cleared(std::max(1, SingleImage->width()), std::max(1, SingleImage->height()));
    cleared.fill(colour);
    SingleImage->setPixmap(cleared);
}

void CViewPages::ShowColorLegendBox(bool shown)
{
    ImageFarbprofil->setVisible(shown);
}

namespace {

// The columns and rows the 2D page's picture is sized for: none without a
// field or for one that is no 2D field.
std::pair<int, int> PictureGrid(const CMessfeld* field)
{
    if (!field || (field->Type != MF_TYPE_2D && field->Type != MF_TYPE_2D_LAYERS))
        return {0, 0};
    return {field->Columns, field->Rows};
}

} // namespace

void CViewPages::SizeFieldImage(bool recording, const CMessfeld* field, bool clear)
{
    const QSize box = BigImageScrollBox->viewport()->size();
    FieldImageSize size;
    if (recording && Optionen) {
        size = RecordingImageSize(Optionen->RasterX, Optionen->RasterY, Optionen->DimX, Optionen->DimY, box.width(),
                                  box.height());
    } else {
        size = FieldPictureSize(field);
        CB_Vollbild->setVisible(size.FullViewOffered);
        const auto [columns, rows] = PictureGrid(field);
        if (columns <= 0 || rows <= 0)
            SingleImage->move(0, 0);
    }
    SingleImage->resize(std::max(size.Width, 1), std::max(size.Height, 1));
    // A map drawn next makes the picture it needs (of a large field only the
    // part in sight).
    if (!clear)
        return FillFileMarks(recording, box);
    // A picture of the same size is used again where it lies: the memory of
    // a large field's picture is not given back and asked for anew at every
    // drawing.
    QPixmap image = SingleImage->pixmap();
    SingleImage->setPixmap(QPixmap());
    if (image.size() != SingleImage->size())
        image = QPixmap::fromImage(NewPicture(SingleImage->size(), QImage::Format_RGB32));
    image.fill(SingleImage->palette().color(QPalette::Button));
    SingleImage->setPixmap(image);
    FillFileMarks(recording, box);
}

void CViewPages::FillFileMarks(bool recording, QSize box)
{
    QPixmap fileMarks(std::max(recording ? SingleImage->width() : box.width(), 1), std::max(ImageFileSize->height(), 1));
    fileMarks.fill(SingleImage->palette().color(QPalette::Button));
    ImageFileSize->setPixmap(fileMarks);
}

FieldImageSize CViewPages::FieldPictureSize(const CMessfeld* field) const
{
    const auto [columns, rows] = PictureGrid(field);
    const QSize box = BigImageScrollBox->viewport()->size();
    return FieldImageSizeFor(columns, rows, box.width(), box.height(), CB_Vollbild->isChecked());
}

void CViewPages::ScrollToMap(const QRect& area)
{
    // A map drawn to scale lies in the middle of a picture that its cells
    // sized: the part the box shows first can be empty. The box goes to the
    // map with room for the rulers at its left, and stays where the user
    // scrolled it while it shows some of the map.
    constexpr int kRulerRoom = 100;
    constexpr int kTopRoom = 20;
    const QSize box = BigImageScrollBox->viewport()->size();
    const QRect seen(-SingleImage->x(), -SingleImage->y(), box.width(), box.height());
    if (!area.isValid() || seen.intersects(area))
        return;
    BigImageScrollBox->horizontalScrollBar()->setValue(std::max(0, area.left() - kRulerRoom));
    BigImageScrollBox->verticalScrollBar()->setValue(std::max(0, area.top() - kTopRoom));
}

void CViewPages::CountColorClasses(double value)
{
    if (CurrentDrawProfile)
        CountColorClass(ColorClassCounts, *CurrentDrawProfile, value);
}

void CViewPages::PrepareFieldImage()
{
    QPixmap image = QPixmap::fromImage(NewPicture(SingleImage->size(), QImage::Format_RGB32));
    image.fill(SingleImage->palette().color(QPalette::Button));
    SingleImage->setPixmap(image);
    QPixmap fileSize(SingleImage->width(), std::max(1, ImageFileSize->height()));
    fileSize.fill(Qt::transparent);
    ImageFileSize->setPixmap(fileSize);
}


namespace {
constexpr int kChangeViewTextId = 5202;
} // namespace

void CViewPages::Prepare()
{
    PrepareFieldImage();
}

void CViewPages::Start()
{
    DrawColorLegend(ImageFarbprofil, *Optionen->ActiveColorProfile);
}

void CViewPages::FieldClosed()
{
    Button_3DPlot_ChangeView->setEnabled(false);
    Button_3DPlot_Export->setEnabled(false);
}

void CViewPages::Plot2DOpened(bool open)
{
    Button_2DPlot_Export->setEnabled(open);
}

void CViewPages::TableOpened(bool open)
{
    Button_Table_Export->setEnabled(open);
}

void CViewPages::Plot3DOpened()
{
    Button_3DPlot_ChangeView->setEnabled(true);
    Button_3DPlot_Export->setEnabled(true);
}

void CViewPages::Plot3DClosed()
{
    Button_3DPlot_Export->setEnabled(false);
    SetTag(Button_3DPlot_ChangeView, kChangeViewTextId);
    SetCaption(Button_3DPlot_ChangeView, Optionen->GetText(kChangeViewTextId));
}

void CViewPages::HideUntilRebuild(QWidget* sheet)
{
    if (sheet == Page2DPlot) {
        const QSize size = BigImageScrollBox->viewport()->size();
        if (!size.isEmpty()) {
            QPixmap blank(size);
            blank.fill(SingleImage->palette().color(QPalette::Window));
            SingleImage->setPixmap(blank);
            SingleImage->resize(size);
        }
        SingleImage->hide();
        ImageFileSize->hide();
    } else if (sheet == PageTable) {
        MainTable->hide();
    }
}

long long CViewPages::FieldImageKey() const
{
    return SingleImage->pixmap().cacheKey();
}

void CViewPages::ShowFieldImage()
{
    SingleImage->show();
    ImageFileSize->show();
}

void CViewPages::ShowTable()
{
    MainTable->show();
}

void CViewPages::ClearTable()
{
    MainTable->SetFixedCols(0);
    MainTable->SetFixedRows(0);
    MainTable->SetSize(1, 1);
    MainTable->SetCell(0, 0, "");
}

void CViewPages::ShowColorLegend(const CFarbProfil* profile)
{
    ImageFarbprofil->setVisible(profile != nullptr);
    if (profile)
        DrawColorLegend(ImageFarbprofil, *profile);
}

void CViewPages::EditDrawProfile(const CMessfeld* field, const std::function<void(int)>& refresh)
{
    if (!FarbOptionForm || !Optionen || !Optionen->ActiveColorProfile)
        return;
    CFarbProfil* profile = Optionen->ActiveColorProfile.get();
    if (field)
        FarbOptionForm->SetupForTemporaryChange(&Optionen->ColorProfiles, profile, field->GetMinValue(),
                                                field->GetMaxValue(), refresh);
    else
        FarbOptionForm->SetupForProfilePool(&Optionen->ColorProfiles, profile, 0.0, 0.0, refresh,
                                            &Optionen->ActiveColorProfileIndex);
    FarbOptionForm->exec();
    // A profile put into the pool ("temporär ->Pool") is kept for the next start.
    if (FarbOptionForm && FarbOptionForm->PoolChanged)
        Optionen->Save(false);
    DrawColorLegend(ImageFarbprofil, *profile);
}
