#pragma once
// The settings of a line recording on one sensor, as the recording tests use
// them: sensor 1, method 32, monitor trigger 2 at 100, a line of dimX points
// 50 by 20 apart, with visualisation, into the project folder path.
#include "app/Optionen.h"

#include <string>

inline void SetLineRecording(COptionen& o, const std::string& projectPath, int enableArchiv, int dimX)
{
    o.ProjectPath = projectPath;
    o.EnableArchiv = enableArchiv;
    o.SensorIdFirst = o.SensorIdLast = 1;
    o.Methode = 32;
    o.MonitorTrigger = 2;
    o.MonitorTriggerValue = 100;
    o.DimX = dimX;
    o.DimY = 1;
    o.RasterX = 50;
    o.RasterY = 20;
    o.Visualisation = 1;
}
