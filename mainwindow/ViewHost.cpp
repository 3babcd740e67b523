// What the views' sheets ask of the main window (CViewHost): the window owns
// the open field's views and the report-element menu; the sheets' buttons
// and the 3D sheet's handlers are the views part's.
#include "mainwindow/MainForm.h"
#include "mainwindow/Sheet3D.h"

#include "views/Plot3DSheet.h"

#include <QCursor>

bool On3DViewChanged()
{
    return MainForm && MainForm->Sheet3D && MainForm->Sheet3D->ViewChanged();
}

void TMainForm::CloseFieldView(QObject* closeButton)
{
    Messfeld_Submenu_SchliessenClick(closeButton);
}

void TMainForm::FullViewChanged()
{
    Refresh2DPlot(-1);
}

void TMainForm::ColorProfileClicked()
{
    ImageFarbprofilClick();
}

void TMainForm::Export2DPlot(QObject* button)
{
    Button_2DPlot_ExportClick(button);
}

void TMainForm::ExportTable()
{
    Button_Table_ExportClick();
}

CMessfeld3DPlot* TMainForm::Open3DView() const
{
    return Plot3D.get();
}

void TMainForm::OfferViewForReport(QWidget* source)
{
    if (!CurrentFieldNode())
        return;
    OfferForReport(source, QCursor::pos());
}
