#pragma once
// The main window's sheets of the field views: the table (PageTable), the 2D
// colour map (Page2DPlot) and the 3D view (Page3DPlot). The main window puts
// the sheets into its view page control; the table and plot subsystems fill
// them. The part handles the controls inside its sheets itself; the main
// window tells it what happens to the views. Each sheet's close button closes
// its own view of the open field; the buttons reach the main window through
// CViewHost. The 3D sheet's other buttons are run by CPlot3DSheet, which
// lives with the 3D view.
#include "views/FieldImageSizing.h"
#include "workspace/FeaturePart.h"

#include <QObject>

#include <functional>
#include <vector>

class CFarbProfil;
class CMessfeld;
class CMessfeld2DPlot;
class CMessfeldTable;
class CViewHost;
class QColor;
class QMenu;
class QCheckBox;
class QLabel;
class QPushButton;
class QRect;
class QScrollArea;
class TStringGrid;
class QWidget;

class CViewPages : public CFeaturePart {
public:
    CViewPages();
    CViewPages(const CViewPages&) = delete;
    CViewPages& operator=(const CViewPages&) = delete;

    // Table sheet.
    QWidget* PageTable;
    TStringGrid* MainTable;
    QPushButton* Button_Table_Export;
    QPushButton* Button_Close_TableView;
    // 2D sheet: the field image in its scroll box, the file-size image and
    // the colour legend.
    QWidget* Page2DPlot;
    QScrollArea* BigImageScrollBox;
    QLabel* SingleImage;
    QLabel* ImageFileSize;
    QLabel* ImageFarbprofil;
    QPushButton* Button_2DPlot_Export;
    QPushButton* Button_Close_2DPlot;
    // Opens the colour profile editor, like a click on the legend.
    QPushButton* Button_2DFarbprofil;
    // Squeezes a field too large for 15 pixels a cell into the box; shown
    // only for such a field.
    QCheckBox* CB_Vollbild;
    // How many values were counted per entry of the drawing profile (the
    // live recording image counts, the offline analysis reads and clears).
    std::vector<double> ColorClassCounts;
    // 3D sheet.
    QWidget* Page3DPlot;
    QPushButton* Button_3DPlot_Export;
    QPushButton* Button_3DPlot_ChangeView;
    QPushButton* Button_Close_3DPlot;

    // The main window the sheets' buttons report to (none: they do nothing).
    void SetHost(CViewHost* host) { host_ = host; }
    void PlaceSheets(CSheetHost& host) override;
    bool ClosesView(const QObject* control, FeatureSheet sheet) const override;
    // Closes the view on sheet (table, 2D or 3D) as its close button does.
    void CloseView(FeatureSheet sheet);
    // The control a view sheet offers to the report-element menu: the
    // field image of the 2D sheet, the grid of the table sheet.
    QWidget* ReportSource(FeatureSheet sheet) const;

    // The views of a field on their sheets; the caller owns them. slot and
    // menu: where a right click puts the view for the report-element menu.
    CMessfeld2DPlot* New2DPlot(QWidget* owner, CMessfeld* field, QWidget** slot, QMenu* menu);
    CMessfeldTable* NewTableView(QWidget* owner, CMessfeld* field, QWidget** slot = nullptr, QMenu* menu = nullptr);
    // The table's selection goes to the export menu below its button.
    void ExportTableSelection(CMessfeldTable& table);

    // Sizes SingleImage and the bitmaps of the 2D sheet: in the recording
    // mode from the recording settings, otherwise for the field's columns
    // and rows (the whole box without a field, or for one that is no 2D
    // field). The picture is cleared unless a drawing that covers it
    // follows (clear false), which then makes the picture it draws on.
    void SizeFieldImage(bool recording, const CMessfeld* field, bool clear = true);
    // The picture's size for the field outside the recording, in the box as
    // it is now.
    FieldImageSize FieldPictureSize(const CMessfeld* field) const;
    // Scrolls the 2D sheet's box to the top left of area (a map in the
    // field picture) when the box shows nothing of it.
    void ScrollToMap(const QRect& area);
    // Counts one value into ColorClassCounts by the current drawing profile.
    void CountColorClasses(double value);

    // Gives SingleImage a bitmap of its size and ImageFileSize one of the
    // same width, the first filled with the button-face colour.
    void PrepareFieldImage();

    // The field image; the colour legend of the settings' active profile.
    void Prepare() override;
    void Start() override;
    // Without a field the 3D view can neither turn nor be exported.
    void FieldClosed() override;

    // A view of the open field was made or deleted: its export follows.
    void Plot2DOpened(bool open);
    // The 2D map offers its export (not for a map without a menu).
    void EnablePlot2DExport(bool enabled);
    // The 2D sheet's picture in one colour (no map).
    void ClearFieldImage(const QColor& colour);
    // Shows or hides the colour legend's box (before the map is sized).
    void ShowColorLegendBox(bool shown);
    void TableOpened(bool open);
    void Plot3DOpened();
    // The 3D view's turn button goes back to its first caption.
    void Plot3DClosed();
    // Until the views are rebuilt after a resize: the 2D sheet's picture is
    // blanked and hidden, the table hidden.
    void HideUntilRebuild(QWidget* sheet);
    // The picture the 2D page shows: another key once another picture
    // stands there.
    long long FieldImageKey() const;
    void ShowFieldImage();
    void ShowTable();
    // The table of no field: one empty cell.
    void ClearTable();
    // The colour legend shows profile; null hides it.
    void ShowColorLegend(const CFarbProfil* profile);
    // The colour profile editor on the drawing profile, shown modally: with
    // a field, a temporary change for that field's values (with the range
    // animation); without one, the profile pool. refresh is the editor's
    // change callback (the 2D map's redraw). The legend shows the drawing
    // profile afterwards.
    void EditDrawProfile(const CMessfeld* field, const std::function<void(int)>& refresh);

private:
    // The file-mark strip under the picture, cleared.
    void FillFileMarks(bool recording, QSize box);
    // The table fills its sheet below the buttons; the map's scroll box
    // takes the 2D sheet but for the legend at its right and the file-mark
    // strip under it. Run whenever the sheet's size changes.
    void LayOutTableSheet();
    void LayOut2DSheet();

    CViewHost* host_ = nullptr;
};
