// The main window's side of the recording image on the 2D page: sizing the
// picture for the open field or the recording, and the full and live
// drawings of the recording, with the settings they read.
#include "mainwindow/MainForm.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "recording/LiveFieldImage.h"
#include "recording/MonitorPart.h"
#include "views/ViewPages.h"

namespace {

CLiveFieldImage::Settings LiveImageSettings()
{
    CLiveFieldImage::Settings s;
    if (!Optionen)
        return s;
    s.Geometry = RecordingGeometry::From(*Optionen);
    s.StartPoint = Optionen->StartPoint;
    s.RasterView = Optionen->RasterView;
    s.ValueView = Optionen->ValueView;
    return s;
}

} // namespace

void TMainForm::SizeFieldImage()
{
    Views->SizeFieldImage(Mode == 1, CurrentMessfeld());
}

void TMainForm::DrawFieldImage(int layers)
{
    if (Mode == 1)
        Monitor->DrawRecordingImage(layers, LiveImageSettings());
}

void TMainForm::DrawLiveFieldImage(int code)
{
    if (Mode == 1)
        Monitor->DrawRecordingLines(code, LiveImageSettings());
}
