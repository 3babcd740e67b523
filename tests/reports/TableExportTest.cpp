// The table branch: selected cells with or without the fixed ones.
#include "platform/DialogScript.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "reports/TableExport.h"
#include "tests/reports/ReportTestSupport.h"

namespace {

using TableExport = ReportTest;

} // namespace

// The grid's cells read "column.row", with columns 2 to 3 and rows 3 to 4 selected. Yes adds the
// fixed cells belonging to the selection: the header line is 0.0, 2.0, 3.0, without column 1 or 4,
// and each row starts with its cell of column 0. Cells are parted by tabs, or by "|" for an
// element.
TEST_F(TableExport, YesTakesTheFixedRowAndColumnNoOnlyTheSelectionSeparatorsByTarget)
{
    TStringGrid grid;
    MakeExportGrid(grid);
    DialogScript script;
    SetDialogProvider(&script);
    const struct {
        MsgAnswer Answer;
        TableTarget Target;
        const char* Text;
        const char* Caption;
    } cases[] = {
        {MsgAnswer::Yes, TableTarget::Clipboard, "0.0\t2.0\t3.0\r\n0.3\t2.3\t3.3\r\n0.4\t2.4\t3.4\r\n",
            "copy to windows clipboard"},
        {MsgAnswer::No, TableTarget::Clipboard, "2.3\t3.3\r\n2.4\t3.4\r\n", "copy to windows clipboard"},
        {MsgAnswer::Yes, TableTarget::File, "0.0\t2.0\t3.0\r\n0.3\t2.3\t3.3\r\n0.4\t2.4\t3.4\r\n",
            "copy to export file"},
        {MsgAnswer::Yes, TableTarget::Element, "0.0|2.0|3.0\r\n0.3|2.3|3.3\r\n0.4|2.4|3.4\r\n",
            "copy to windows clipboard"},
    };
    for (const auto& c : cases) {
        // Clearing the script makes the count of one question below hold for each case by itself.
        script.Clear();
        script.AnswerButton(c.Answer);
        std::string text;
        ASSERT_TRUE(TableExportText(grid, c.Target, text));
        EXPECT_EQ(text, c.Text);
        ASSERT_EQ(script.Asked().size(), 1u);
        EXPECT_EQ(script.Asked()[0].Caption, c.Caption);
        EXPECT_EQ(script.Asked()[0].Buttons, MsgButtons::YesNoCancel);
    }
    // The element's text is split back into one entry per row, and the last CR LF adds no empty
    // fourth one.
    auto lines = TableElementLines(cases[3].Text);
    ASSERT_EQ(lines->Count(), 3);
    EXPECT_EQ((*lines)[1], "0.3|2.3|3.3");

    script.AnswerButton(MsgAnswer::Cancel);
    std::string untouched = "before";
    EXPECT_FALSE(TableExportText(grid, TableTarget::Element, untouched));
    // On Cancel the caller's string keeps its old value; it isn't emptied.
    EXPECT_EQ(untouched, "before");

    // No cell selected: nothing is asked and nothing copied.
    script.Clear();
    grid.SetSelection({});
    EXPECT_FALSE(TableExportText(grid, TableTarget::Clipboard, untouched));
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_EQ(untouched, "before");
    // The script is a local object, so the provider is unset before it goes out of scope.
    SetDialogProvider(nullptr);

    // The template takes the fixed cells always and ends rows with a CR alone.
    MakeExportGrid(grid);
    EXPECT_EQ(TableSelectionText(grid, true, "\t", "\r"), "0.0\t2.0\t3.0\r0.3\t2.3\t3.3\r0.4\t2.4\t3.4\r");
}
