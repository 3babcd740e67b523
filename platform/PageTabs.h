#pragma once
// Tabs of a page control that a program shows and hides as its state
// changes. Qt's page control steps to a hidden tab as long as that tab is
// enabled: Ctrl+Tab, Ctrl+Shift+Tab, the tab bar's arrow keys, Home and End
// and the wheel over the tab bar all reach it. A hidden tab is therefore
// disabled in the tab bar as well, so that no key, click or wheel brings up
// a sheet that is not offered. The sheet keeps its own enabled state.
class QTabWidget;

void ShowTab(QTabWidget* pages, int index, bool shown);
