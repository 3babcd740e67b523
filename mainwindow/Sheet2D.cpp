// The 2D sheet's own buttons: the colour profile (also a click on the
// legend) and the export to the report menu.
#include "mainwindow/MainForm.h"

#include "views/ViewObjects.h"
#include "views/ViewPages.h"

void TMainForm::ImageFarbprofilClick()
{
    // The recording draws its own image with the drawing profile.
    if (Mode == 1)
        return;
    CMessfeld* field = CurrentFieldNode() ? CurrentMessfeld() : nullptr;
    Views->EditDrawProfile(field, [this](int code) { Refresh2DPlot(code); });
}

void TMainForm::Button_2DPlot_ExportClick(QObject* sender)
{
    if (Plot2D && Plot2D->ReportMenu)
        Plot2D->ShowMenu(sender, Qt::RightButton);
}
