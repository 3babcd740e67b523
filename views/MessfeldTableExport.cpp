// Handing the table's grid to the report functions.
#include "views/MessfeldTable.h"

#include "app/Optionen.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>

namespace {
constexpr int kCopyTableText = 5119;
} // namespace

void CMessfeldTable::ExportSelection(QObject* sender)
{
    // Tables without a report menu never offer the entry (the format dialog,
    // the recording): they have nothing to hand the grid to.
    if (!ReportMenu)
        return;
    // A field too large for the table has no cells to hand on: the user is
    // told why, instead of being offered copies that would hold nothing.
    if (Refused) {
        MessageBox(RefusalText(), Optionen ? Optionen->GetText(kCopyTableText) : std::string());
        return;
    }
    if (ReportSourceSlot)
        *ReportSourceSlot = Grid;
    if (auto* button = qobject_cast<QPushButton*>(sender))
        ReportMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
    else
        ReportMenu->popup(QCursor::pos());
}
