// The options menu of a report element: display options toggled as bits of
// Parameter1, and the editors of tables, text blocks and properties blocks,
// which ask through the prompt box while the window keeps running.
#include "reports/ElementMenu.h"

#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <algorithm>

int ElementOptionTextId(int kind)
{
    switch (kind) {
    case rekPlot2D:
        return 5605;
    case rekTable:
        return 5612;
    case rekPlot3D:
    case rekPicture:
    case rekDiagramSection:
        return 5610;
    case rekText:
        return 5608;
    case rekSignature:
        return 5606;
    default:
        return 0;
    }
}

int ElementCheckItemCount(int kind)
{
    switch (kind) {
    case rekPlot2D:
        return 6;
    case rekTable:
    case rekText:
        return 2;
    case rekPlot3D:
    case rekPicture:
    case rekDiagramSection:
        return 3;
    case rekSignature:
        return 4;
    default:
        return 0;
    }
}

std::string ElementKindName(int kind)
{
    if (kind <= 0)
        return std::string();
    int bit = 0;
    while (((kind >> bit) & 1) == 0)
        ++bit;
    TStringList names;
    SplitString(GetText(5521), '#', names);
    return bit < names.Count() ? names[bit] : std::string();
}

CTextItemVector PropertiesFromLines(const TStringList& lines)
{
    CTextItemVector items;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        const std::size_t bar = line.find('|');
        CTextItem item;
        if (bar == std::string::npos) {
            item.Object = line;
        } else {
            item.Text = line.substr(0, bar);
            item.Object = line.substr(bar + 1);
        }
        if (!item.Text.empty() || !item.Object.empty())
            items.push_back(std::move(item));
    }
    return items;
}

namespace {

// Sets up the prompt box with Accept and Cancel under a title.
void AskWithAcceptCancel(TControlBox& box, int titleId)
{
    box.SetTitle(GetText(titleId));
    box.SetTwoButtons(GetText(emtAccept), GetText(emtCancel), true, true);
}

// Lets the user edit lines in the prompt box, as a table ('|' between the
// cells) or as text; on Accept the lines take the answer. True on Accept.
bool EditLinesInBox(TStringList& lines, int titleId, bool asTable)
{
    TControlBox* box = ControlBox;
    if (!box)
        return false;
    AskWithAcceptCancel(*box, titleId);
    if (asTable) {
        box->AskTable("", lines, '|');
        box->TableInput->setCurrentCell(0, 0);
    } else {
        box->AskTextLines("", lines);
    }
    // The report keeps its tables and text blocks as Windows-1252: text with
    // a character the code page lacks is refused with a message naming it,
    // and the box asks again with what was typed, instead of storing "?".
    std::string accepted;
    do {
        if (box->WaitForResult() != 1)
            return false;
    } while (!box->TakeInput(accepted));
    lines.SetText(accepted);
    return true;
}

} // namespace

int CReportElement::BuildPopupMenu(QMenu* menu, const QPoint* at)
{
    MenuItems.clear();
    const int textId = ElementOptionTextId(Kind);
    if (textId == 0)
        return 0;
    if (!menu)
        return 1;
    TStringList captions;
    SplitString(GetText(textId), '|', captions);
    menu->clear();
    const int checks = ElementCheckItemCount(Kind);
    for (int n = 0; n < captions.Count(); ++n) {
        auto* item = new QAction(menu);
        SetCaption(item, captions[n]);
        if (n < checks) {
            item->setCheckable(true);
            item->setChecked((Parameter1 & (1 << n)) != 0);
        }
        // The menu shows the state from before the click until it is built
        // again; the action decides by what it showed.
        QObject::connect(item, &QAction::triggered, item, [this, item] {
            if (item->isCheckable())
                item->setChecked(!item->isChecked());
            MenuItemClick(item);
        });
        MenuItems.push_back(item);
        menu->addAction(item);
    }
    menu->popup(at ? *at : QCursor::pos());
    return static_cast<int>(MenuItems.size());
}

void CReportElement::MenuItemClick(QAction* item)
{
    for (std::size_t n = 0; n < MenuItems.size(); ++n)
        if (MenuItems[n] == item) {
            MenuAction(static_cast<int>(n), item);
            return;
        }
}

bool CReportElement::MenuAction(int n, QAction* item)
{
    bool result = true;
    ChangedByMenu = true;
    if (n >= 0 && n < ElementCheckItemCount(Kind) && item) {
        const int bit = 1 << n;
        Parameter1 = item->isChecked() ? (Parameter1 ^ bit) : (Parameter1 | bit);
        NeedsRepaint = true;
    }
    switch (Kind) {
    case rekPlot2D:
    case rekPlot3D:
    case rekPicture:
    case rekDiagramSection:
        if (!item)
            result = false;
        break;
    case rekTable:
        if (n == 2) {
            if (TStringList* lines = Lines())
                EditLinesInBox(*lines, emtEditTable, true);
            NeedsRepaint = true;
        }
        break;
    case rekText:
        if (n == 2) {
            TStringList* lines = Lines();
            if (lines && EditLinesInBox(*lines, emtEditText, false))
                NeedsRepaint = true;
        } else if (n >= 2) {
            result = false;
        }
        break;
    case rekSignature:
        if (n == 4)
            EditColumnCount();
        else if (n == 5)
            EditProperties();
        else if (n > 5)
            result = false;
        break;
    default:
        break;
    }
    if (ChangeCallback)
        ChangeCallback(0);
    else
        result = false;
    return result;
}

void CReportElement::EditColumnCount()
{
    TControlBox* box = ControlBox;
    if (!box)
        return;
    if (ExtraParameters.empty())
        ExtraParameters.push_back(1);
    AskWithAcceptCancel(*box, emtColumnCountTitle);
    box->AskInput(GetText(emtColumnCountMessage), IntToStr(ExtraParameters[0]), 0);
    if (box->WaitForResult() == 1) {
        // Anything but a whole number counts as one column; more columns
        // than a block can draw are refused down to the most it takes.
        const int columns = StrToIntDef(box->GetInput(), 1);
        ExtraParameters[0] = std::min(columns, MaxPropertyColumns);
        NeedsRepaint = true;
        if (columns > MaxPropertyColumns)
            MessageBox(GetText(emtMaximumValue) + " " + IntToStr(MaxPropertyColumns), "");
    }
}

void CReportElement::EditProperties()
{
    TControlBox* box = ControlBox;
    if (!box)
        return;
    ReadData();
    if (Content.Empty()) {
        AdoptContent(ReportContent::OfProperties(std::make_unique<CTextItemVector>(), std::make_unique<TStringList>()));
        DataLoaded = true;
    }
    CTextItemVector* items = Properties();
    if (!items)
        return;
    if (!Content.Lines)
        Content.Lines = std::make_unique<TStringList>();
    TStringList* raw = Content.Lines.get();
    raw->Clear();
    for (const CTextItem& item : *items)
        raw->Add(item.Text + "|" + item.Object);

    box->SetTitle(GetText(emtChangeSignature));
    int code = 0;
    bool first = true;
    do {
        box->SetThreeButtons(GetText(emtAccept), GetText(emtNewLine), GetText(emtCancel), true, true, true);
        box->AskTable("", *raw, '|');
        box->TableInput->setCurrentCell(first ? 0 : box->TableInput->rowCount() - 1, 0);
        first = false;
        // The entries are kept as Windows-1252: a character the code page
        // lacks is refused with a message naming it, and the box asks again
        // with the table as typed.
        std::string typed;
        while ((code = box->WaitForResult()) != 3 && !box->TakeInput(typed)) {
        }
        if (code == 3)
            break;
        raw->SetText(typed);
        if (code == 2)
            raw->Add("|");
    } while (code == 2);
    if (code == 1) {
        NeedsRepaint = true;
        *items = PropertiesFromLines(*raw);
    }
}

bool CReportElement::DefaultAction()
{
    switch (Kind) {
    case rekTable:
    case rekText:
        return MenuAction(2, nullptr);
    case rekSignature:
        return MenuAction(5, nullptr);
    default:
        return false;
    }
}
