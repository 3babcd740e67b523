// Handing the table's grid to the report functions.
#include "views/MessfeldTable.h"

#include "platform/StringGrid.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>

void CMessfeldTable::ExportSelection(QObject* sender)
{
    // Tables without a report menu never offer the entry (the format dialog,
    // the recording): they have nothing to hand the grid to.
    if (!ReportMenu)
        return;
    if (ReportSourceSlot)
        *ReportSourceSlot = Grid;
    if (auto* button = qobject_cast<QPushButton*>(sender))
        ReportMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
    else
        ReportMenu->popup(QCursor::pos());
}
