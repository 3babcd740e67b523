#include "platform/PageTabs.h"

#include <QTabBar>
#include <QTabWidget>

void ShowTab(QTabWidget* pages, int index, bool shown)
{
    if (!pages || index < 0 || index >= pages->count())
        return;
    QTabBar* bar = pages->tabBar();
    // Enabled before it shows and hidden before it is disabled: the page
    // control never moves to a tab while it is offered only half.
    if (shown) {
        bar->setTabEnabled(index, true);
        pages->setTabVisible(index, true);
    } else {
        pages->setTabVisible(index, false);
        bar->setTabEnabled(index, false);
    }
}
