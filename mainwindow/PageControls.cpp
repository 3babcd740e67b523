/*
 * Finds a sheet's tab widget through its parents, then shows, activates or queries that sheet's
 * tab; sheets outside any tab widget are ignored or answered with false.
 */
#include "mainwindow/PageControls.h"

#include "platform/PageTabs.h"

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>

QTabWidget* PageControlOf(const QWidget* sheet)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the sheet's
    // grandparent.
    if (!sheet || !qobject_cast<const QStackedWidget*>(sheet->parentWidget()))
        return nullptr;
    auto* pages = qobject_cast<QTabWidget*>(sheet->parentWidget()->parentWidget());
    return pages && pages->indexOf(const_cast<QWidget*>(sheet)) >= 0 ? pages : nullptr;
}

bool TabShown(const QWidget* sheet)
{
    const QTabWidget* pages = PageControlOf(sheet);
    return pages && pages->isTabVisible(pages->indexOf(const_cast<QWidget*>(sheet)));
}

void SetTabShown(QWidget* sheet, bool shown)
{
    QTabWidget* pages = PageControlOf(sheet);
    if (!pages)
        return;
    // Hiding the active sheet's tab makes the page control choose another.
    const QSignalBlocker quiet(pages);
    ShowTab(pages, pages->indexOf(sheet), shown);
}

void SetActiveSheet(QWidget* sheet)
{
    QTabWidget* pages = PageControlOf(sheet);
    if (!pages)
        return;
    // With currentChanged blocked, callers trigger the reaction themselves, as ModeButton_Click
    // does through ActivFeatureChange.
    const QSignalBlocker quiet(pages);
    pages->setCurrentWidget(sheet);
}

QWidget* ActiveSheet(const QTabWidget* pages)
{
    // Also null when the tab widget has no pages.
    return pages ? pages->currentWidget() : nullptr;
}

bool IsActiveSheet(const QWidget* sheet)
{
    const QTabWidget* pages = PageControlOf(sheet);
    return pages && pages->currentWidget() == sheet;
}
