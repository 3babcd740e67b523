#pragma once

// The live views of a recording, as the settings' visualisation value holds
// them.
constexpr int kNoView = 0;
constexpr int kOneLayer = 1;
constexpr int kDiagram = 2;
constexpr int kTable = 3;
constexpr int kTwoLayers = 4;
constexpr int kThreeLayers = 5;
