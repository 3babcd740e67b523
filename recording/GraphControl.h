#pragma once
// One channel panel of the diagram page: a hidden panel on the sheet, bound
// to one series of the main chart. The main window builds eight of them in
// channel order; recording fills them and keeps a running sum of the values
// with their count, which the main window resets when it clears the diagram.
#include <functional>

class QFrame;
class QWidget;

class CGraphControl {
public:
    // changed is called with a flag after the user changed the panel's
    // layout; a flag other than 0 asks for the settings to be saved.
    CGraphControl(QWidget* sheet, int unused, int channel, QWidget* mainChart, int series,
                  std::function<bool(int)> changed);
    CGraphControl(const CGraphControl&) = delete;
    CGraphControl& operator=(const CGraphControl&) = delete;

    // Hides the panel and clears its own chart.
    void Hide();

    int Channel;
    int Series;
    QFrame* Panel;
    QWidget* MainChart;
    double ValueSum = 0;
    int ValueCount = 0;
    std::function<bool(int)> Changed;
};
