/*
 * Listens to the application-wide focus change, so one connection per scroll area covers every way
 * the focus can move.
 */
#include "platform/ScrollFollowsFocus.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

void ScrollFollowsFocus(QScrollArea* scroll)
{
    if (!scroll)
        return;
    // With scroll as context object, the connection ends when scroll is destroyed.
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        const QWidget* page = scroll->widget();
        // now is null when the focus leaves the program.
        if (now && page && page->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
}
