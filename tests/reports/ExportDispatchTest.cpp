// Which branch each source takes, and the checks before a 2D element.
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DialogScript.h"
#include "platform/StringList.h"
#include "reports/ExportDispatch.h"
#include "reports/ReportSource.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/LowMemory.h"

#include "data/ReadFailure.h"

#include <QLabel>
#include <QPushButton>

#include <cerrno>
#include <malloc.h>

namespace {

// Two separate fields let a test tell the current field from one a plot still shows; the context
// starts out pointing at current, and each test changes only what its branch depends on.
struct ExportDispatch : ReportTest {
    DialogScript script;
    CMessfeld current, other;
    ExportContext context;
    void SetUp() override
    {
        ReportTest::SetUp();
        SetDialogProvider(&script);
        MakeField(current);
        MakeField(other);
        context.CurrentField = &current;
    }
    // The provider is a pointer to the member script, so it is cleared before the fixture and its
    // script are destroyed.
    void TearDown() override { SetDialogProvider(nullptr); }
};

} // namespace

TEST_F(ExportDispatch, WithoutASourceOnlyA2DFieldOfType0Or2MakesAnElement)
{
    CReportSource none;
    for (const auto& [type, made] : {std::pair{0, true}, std::pair{2, true}, std::pair{1, false}, std::pair{3, false}}) {
        current.Type = type;
        // A new element for each type, so that Kind 0 after a refusal can't be hidden by the
        // result of an earlier pass.
        CReportElement element;
        std::string target;
        EXPECT_EQ(ExportToReportElement(none, &element, target, context), made) << type;
        EXPECT_EQ(element.Kind, made ? rekPlot2D : 0);
    }
    context.CurrentField = nullptr;
    CReportElement element;
    std::string target;
    EXPECT_FALSE(ExportToReportElement(none, &element, target, context));
    // Covers all five calls above: refusing type 1, type 3 or a missing field asks nothing, unlike
    // the plot mismatch, which shows a message.
    EXPECT_TRUE(script.Asked().empty());
}

// A map too large for the memory left: the copy into an element says why and
// makes nothing.
TEST_F(ExportDispatch, AMapWhoseCopyFindsNoMemorySaysWhyAndMakesNothing)
{
    if (kUnderAllocatingSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process itself when memory runs out";
    // In this style the death test's child process runs the test binary anew instead of continuing
    // from a bare fork. The lambda's memory limit and its _Exit calls stay in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto copyWithLittleMemory = [&] {
        CMessfeld big;
        // 3000 x 3000 gives 9,000,000 values. Even at one byte each, a copy would exceed the 4u <<
        // 20 = 4,194,304 passed to LeaveOnlyMemory below, so the field has to be filled before the
        // limit is set.
        big.Init(0, 3000, 3000, 1, nullptr, false);
        for (int c = 0; c < 3000; ++c)
            for (int r = 0; r < 3000; ++r)
                big.Values[c][r] = c * 3000.5 + r;
        big.SelectLayer(big.CurrentLayerIndex);
        context.CurrentField = &big;
        // Hands free heap memory back to the system first, so the copy can't be served from
        // leftovers the limit would not count.
        malloc_trim(0);
        // Exit code 3 marks a limit that could not be set, as opposed to 1 for a wrong result;
        // both fail the test, which expects 0.
        if (!LeaveOnlyMemory(4u << 20))
            std::_Exit(3);
        CReportSource none;
        CReportElement element;
        std::string target;
        const bool made = ExportToReportElement(none, &element, target, context);
        const bool told = script.Asked().size() == 1 && script.Asked()[0].Text == FileFailureReason(ENOMEM);
        // _Exit ends the child without running destructors or exit handlers, which would otherwise
        // run with almost no memory left.
        std::_Exit(!made && told && element.Kind == 0 ? 0 : 1);
    };
    EXPECT_EXIT(copyWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ExportDispatch, APlotShowingAnotherFieldGivesMessage5551AndNothing)
{
    QLabel image;
    CReportSource source;
    source.SetControl(&image);
    context.HasPlot2D = true;
    // The plot shows other while CurrentField is still &current; this mismatch alone causes the
    // refusal.
    context.PlotShows = &other;
    CReportElement element;
    std::string target;
    EXPECT_FALSE(ExportToReportElement(source, &element, target, context));
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].Text, "The view has to be recreated by selecting a measurement array!");
    EXPECT_EQ(element.Kind, 0);

    // Same source, element and target as before: once the pointers match, the export succeeds, so
    // the refusal left nothing behind that blocks a retry.
    context.PlotShows = &current;
    EXPECT_TRUE(ExportToReportElement(source, &element, target, context));
    EXPECT_EQ(element.Kind, rekPlot2D);
}

TEST_F(ExportDispatch, ChartsTextListsAndOtherControlsTakeTheirBranches)
{
    CChart chart;
    chart.resize(200, 100);
    CChartSeries series(SeriesKind::Bar);
    series.AddXY(1, 2);
    chart.AddSeries(&series);
    CReportSource source;
    source.SetControl(&chart);
    CReportElement page, pool;
    std::string target;
    ASSERT_TRUE(ExportToReportElement(source, &page, target, context));
    EXPECT_EQ(page.Kind, rekDiagramSection);
    EXPECT_EQ(page.Caption, "Balkendiagram (detail view)");
    // The first export ran with an empty target, this one with "[]"; the chart branch gives the
    // same kind for both.
    target = "[]";
    ASSERT_TRUE(ExportToReportElement(source, &pool, target, context));
    EXPECT_EQ(pool.Kind, rekDiagramSection);

    auto list = std::make_unique<TStringList>();
    // The address is taken before the move, as list is null afterwards. Comparing it with Lines()
    // below proves that the element received this very list and not a copy.
    TStringList* raw = list.get();
    source.SetTextList(std::move(list));
    CReportElement text;
    target.clear();
    ASSERT_TRUE(ExportToReportElement(source, &text, target, context));
    EXPECT_EQ(text.Lines(), raw);
    EXPECT_EQ(source.Kind(), ReportSourceKind::None); // a second element needs a new list

    QPushButton button;
    // The source is empty after giving up its list, so it needs a new control here; a plain button
    // matches no branch and leaves the element at Kind 0.
    source.SetControl(&button);
    CReportElement unknown;
    EXPECT_FALSE(ExportToReportElement(source, &unknown, target, context));
    EXPECT_FALSE(ExportToReportElement(source, nullptr, target, context));
    EXPECT_EQ(unknown.Kind, 0);
}
