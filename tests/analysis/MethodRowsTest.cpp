// The method list's parameter rows: which rows each method brings, when
// they are kept, the layouts of the degree of moisture, the saved filters'
// names, the analysing sequence's table and its warning, and value vectors.
#include "analysis/MethodRows.h"
#include "tests/analysis/AnalysisPageFixture.h"

#include "platform/Numbers.h"

#include <QGroupBox>
#include <QTableWidget>

namespace {

// KeepMethodRows compares the method and kind now chosen with those chosen last, and each table
// row states whether the rows stay and which method is remembered. Method 0 with the kind
// unchanged passes on the last method, so 4, then 0, then 4 still compares 4 with 4 and keeps the
// rows. With another kind, 0 itself is remembered.
TEST(MethodRows, KeepingFollowsTheLastMethodAndKind)
{
    const struct {
        int method, kind, lastMethod, lastKind;
        bool keep;
        int remembered;
    } cases[] = {
        {4, 0, -1, -1, false, 4}, // first choice after a load
        {0, 0, 4, 0, true, 4},    // the info screen keeps the rows ...
        {4, 0, 4, 0, true, 4},    // ... and the method chosen again finds them
        {1, 0, 5, 0, false, 1},   // a method without rows: rebuild (of nothing)
        {3, 0, 1, 0, false, 3},
        {3, 2, 3, 0, false, 3},   // another kind rebuilds
        {0, 2, 3, 0, false, 0},
    };
    for (const auto& c : cases) {
        const MethodKeep keep = KeepMethodRows(c.method, c.kind, c.lastMethod, c.lastKind);
        EXPECT_EQ(keep.Keep, c.keep) << c.method << " after " << c.lastMethod;
        EXPECT_EQ(keep.LastMethod, c.remembered) << c.method << " after " << c.lastMethod;
    }
}

TEST_F(AnalysisPageTest, RowsAreKeptOrRebuiltByMethod)
{
    Archive = Make2DArchive(2);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(4);
    ASSERT_EQ(Page->ParamEditors.size(), 5u);
    EXPECT_FALSE(Page->Button_SaveNewAlgo->isHidden());
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled()) << "no filter chosen";
    SetText(Page->ParamEditors[3]->Combo, "12");
    // The address tells a kept editor from a rebuilt one that shows the same text; the "12" typed
    // above shows that the entry survives too.
    const CInputValue* first = Page->ParamEditors[0].get();
    ChooseMethod(0);
    ChooseMethod(4);
    ASSERT_EQ(Page->ParamEditors.size(), 5u);
    EXPECT_EQ(Page->ParamEditors[0].get(), first);
    EXPECT_EQ(RowText(3), "12");

    // Patch skips, then a method without rows: the rows stay behind the
    // diagram panel; the degree of moisture afterwards rebuilds.
    ChooseMethod(5);
    ASSERT_EQ(Page->ParamEditors.size(), 3u);
    EXPECT_EQ(RowText(1), "65000");
    EXPECT_EQ(RowText(2), ItemText(Page->ParamEditors[2]->Combo, 1));
    EXPECT_FALSE(Page->ParamEditors[1]->Label->isVisibleTo(Page->OfflineAnalyse_MethodParams));
    const CInputValue* patch = Page->ParamEditors[0].get();
    // Method 1 does not count as keeping the rows, yet the same three editors are still there. The
    // number of rows alone therefore does not tell which method is chosen.
    ChooseMethod(1);
    EXPECT_EQ(Page->ParamEditors.size(), 3u);
    EXPECT_EQ(Page->ParamEditors[0].get(), patch);
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    // The last method is now 1 and not 5, so 3 differs from it and the three rows are replaced by
    // four.
    ChooseMethod(3);
    EXPECT_EQ(Page->ParamEditors.size(), 4u) << "linear layout of an archive: no save row";

    ChooseMethod(7);
    ASSERT_EQ(Page->ParamEditors.size(), 2u);
    EXPECT_EQ(RowText(0), ">");
    EXPECT_EQ(RowText(1), "2000");
    EXPECT_DOUBLE_EQ(Page->ParamEditors[1]->Max, 65535);
}

TEST_F(AnalysisPageTest, DegreeOfMoistureLayouts)
{
    CMessfeld* field = ProjectField();
    // The largest value is in column 2, row 1: 2 * 1.255 + 1 = 3.51. The smallest is 0, in column
    // 0, row 0. Both return below as the texts of the first two parameter rows.
    MakeAnalysisField(*field, 3, 2, 2, [](int c, int r) { return c * 1.255 + r; }, 1);

    // Quantity 1: linear, prefilled with the layer's minimum and maximum.
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(3);
    ASSERT_EQ(Page->ParamEditors.size(), 5u) << "a project field of kind 2 and version 321 saves";
    EXPECT_EQ(RowText(0), "0");
    EXPECT_EQ(RowText(1), FormatFloat("0.##", 3.51));
    EXPECT_EQ(RowText(2), "0");
    EXPECT_EQ(RowText(3), "100");
    EXPECT_EQ(GetItems(Page->ParamEditors[4]->Combo).Count(), 2);
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());

    // Quantity 3 without a saturation moisture: "??", not startable.
    field->CurrentLayer->Quantity = 3;
    // Method 3 was also the last one chosen, and the same method chosen again can keep its rows.
    // The load in between makes the next choice a first one, so the changed quantity gets its own
    // layout.
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(3);
    ASSERT_EQ(Page->ParamEditors.size(), 2u);
    EXPECT_EQ(RowText(0), "??");
    EXPECT_EQ(Caption(Page->ParamEditors[0]->Label), T(1846));
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
    EXPECT_EQ(ItemText(Page->ParamEditors[1]->Combo, 1), Optionen->GetQuantityText(44, 1));

    // Quantity 0 in version 300 with a saturation moisture.
    field->CurrentLayer->Quantity = 0;
    field->Version = 300;
    field->SaturationWaterContent = 12.25;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(3);
    ASSERT_EQ(Page->ParamEditors.size(), 1u) << "version 300 keeps no derived layer";
    EXPECT_EQ(RowText(0), FormatFloat("0.0", 12.25));
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());

    // Quantity 0 in a newer version is linear.
    field->Version = 321;
    EXPECT_FALSE(UsesSaturationLayout(field));
    EXPECT_FALSE(UsesSaturationLayout(nullptr));
}

TEST_F(AnalysisPageTest, SavedFiltersAreNamedByTextId)
{
    Optionen->SpatialFilters.Clear();
    Optionen->SpatialFilters.Add("1853 3 3 0 0");
    Optionen->SpatialFilters.Add("Mein 3 3 0 0");
    Optionen->SpatialFilters.Add("Glatt");
    // The first word of an entry is its name. A number there is a text id and gives way to that
    // text, while any other word is taken as it is. The names are joined by '#', and an empty list
    // gives an empty string.
    EXPECT_EQ(FilterChoiceList(Optionen->SpatialFilters), T(1853) + "#Mein#Glatt");
    EXPECT_EQ(FilterChoiceList(TStringList()), "");

    Archive = Make2DArchive(1);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(4);
    EXPECT_EQ(Page->ParamEditors[0]->Combo->count(), 3);
    EXPECT_EQ(Page->ParamEditors[0]->Combo->currentIndex(), -1);
    EXPECT_TRUE(Page->ParamEditors[1]->Combo->isHidden()) << "kind 0 saves no layer";
    EXPECT_FALSE(Page->ParamEditors[3]->Combo->isEnabled());
    EXPECT_EQ(RowText(2), ItemText(Page->ParamEditors[2]->Combo, 1));
}

TEST_F(AnalysisPageTest, TheSequenceTableAndItsWarning)
{
    MakeAnalysisField(*ProjectField(), 3, 2, 1, [](int c, int r) { return c + r; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));

    // Without steps: the head and "[+]", only "do not save", no start.
    Optionen->OfflineAnalysisSteps.Clear();
    ChooseMethod(6);
    QTableWidget* table = Page->OfflineAnalyseMethode_Table;
    EXPECT_FALSE(table->isHidden());
    // One line for the head and one for "[+]"; each step adds a line between them, so the two
    // steps below give 4. GetCell takes the column first, then the line.
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(GetCell(table, 0, 1), "[+]");
    ASSERT_EQ(Page->ParamEditors.size(), 5u);
    EXPECT_EQ(Page->ParamEditors[0]->Combo->count(), 1);
    EXPECT_TRUE(Page->ParamEditors[4]->Combo->isHidden());
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());

    // Step 0 names a layer the single-layer field lacks: warned, kept.
    Optionen->OfflineAnalysisSteps.Add("far|0|1|3|1|0|0");
    Optionen->OfflineAnalysisSteps.Add("plain|0|1,5|0|1|0|0");
    // The steps were added after the rows of method 6 were built, and method 0 alone can leave
    // rows in place for the next choice. The handler runs once more without a sender before 6 is
    // chosen again, and the checks below see both steps read.
    ChooseMethod(0);
    Page->OfflineAnalyse_ComboboxMethodesChange(nullptr);
    ChooseMethod(6);
    ASSERT_FALSE(Dialogs.Asked().empty());
    const DialogRecord& warning = Dialogs.Asked().back();
    EXPECT_EQ(warning.Caption, T(2304));
    EXPECT_EQ(warning.Text, T(2305) + " 0 " + T(2306) + " 2 " + T(2308));
    ASSERT_EQ(Page->OfflineSteps.size(), 2u);
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(GetCell(table, 0, 1), "0");
    EXPECT_EQ(GetCell(table, 0, 2), "[-]");
    EXPECT_EQ(GetCell(table, 0, 3), "[+]");
    EXPECT_EQ(GetCell(table, 7, 2), "-");
    EXPECT_EQ(GetCell(table, 4, 2), "-");
    // There are two steps but one entry beside "do not save", and it ends in 1: step 0 is not
    // offered.
    EXPECT_EQ(Page->ParamEditors[0]->Combo->count(), 2);
    EXPECT_EQ(ItemText(Page->ParamEditors[0]->Combo, 1), T(2309) + " 1");
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
}

TEST_F(AnalysisPageTest, ValueVectorRowsStartAfterATimePoint)
{
    CMessfeld* vector = ProjectField("v.qel");
    MakeAnalysisVector(*vector, {6, 7, QUANTITY_TIME_STAMP, 1, 1, QUANTITY_INFO_TEXT}, 4);
    // The time stamp is at row 2, so the values start at row 3, and the text at row 5 is left out:
    // 3 and 4 remain.
    EXPECT_EQ(ValueVectorRows(*vector), (std::vector<int>{3, 4}));
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(0);
    ASSERT_EQ(Page->ParamEditors.size(), 1u);
    EXPECT_EQ(GetItems(Page->ParamEditors[0]->Combo).Lines(), (std::vector<std::string>{"name3", "name4"}));
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());

    ChooseMethod(1);
    ASSERT_EQ(Page->ParamEditors.size(), 2u);
    EXPECT_EQ(RowText(1), "50");
    EXPECT_DOUBLE_EQ(Page->ParamEditors[1]->Min, 2);
    ChooseMethod(3);
    ASSERT_EQ(Page->ParamEditors.size(), 3u);
    EXPECT_EQ(RowText(1), "8:2");
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());

    // Without a time point the values start at row 2.
    MakeAnalysisVector(*vector, {6, 7, 1, QUANTITY_INFO_TEXT, 1}, 2);
    // Rows 0 and 1 are passed over even without a time stamp, and the text at row 3 is skipped, so
    // the rows returned need not be consecutive.
    EXPECT_EQ(ValueVectorRows(*vector), (std::vector<int>{2, 4}));
}

} // namespace
