#pragma once
// The main window's sheets of the field views: the table (PageTable), the 2D
// colour map (Page2DPlot) and the 3D view (Page3DPlot). The main window puts
// the sheets into its view page control; the table and plot subsystems fill
// them. Until then each sheet holds the controls the main window's shell
// touches. Each sheet's close button closes its own view of the open field.
#include <QObject>

class QLabel;
class QPushButton;
class QScrollArea;
class TStringGrid;
class QWidget;

class CViewPages {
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
    // 3D sheet.
    QWidget* Page3DPlot;
    QPushButton* Button_3DPlot_Export;
    QPushButton* Button_3DPlot_ChangeView;
    QPushButton* Button_Close_3DPlot;

    // Gives SingleImage a bitmap of its size and ImageFileSize one of the
    // same width, the first filled with the button-face colour.
    void PrepareFieldImage();
};
