// Every method run over a field is long work on a large one: the window
// answers within each record, the user's input waits, and the status row
// reads "Auswertung wird berechnet" with how far the run is.
#include "analysis/AnalysisRun.h"
#include "tests/analysis/AnalysisPageFixture.h"
#include "tests/analysis/PromptAnswers.h"
#include "tests/support/LeapingClock.h"
#include "tests/support/UserInput.h"

#include "platform/Clock.h"
#include "platform/StepProgress.h"

#include <QPushButton>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class RunProgress : public AnalysisPageTest {
protected:
    void SetUp() override
    {
        AnalysisPageTest::SetUp();
        if (!ControlBox) {
            ASSERT_TRUE(CreateControlBox());
        }
    }
};

TEST_F(RunProgress, EveryMethodOverAFieldShowsItsStepAndHowFarItIs)
{
    struct Method {
        int Item;
        const char* Name;
        // Whether the work inside a record reports its share column by column.
        bool Share;
    };
    const Method methods[] = {
        {1, "Mittelwertvarianz", false},
        {2, "Histogramm", false},
        {3, "Feuchtegrad", true},
        {5, "Fehlstellenkorrektur", true},
        {7, "Objektzaehler", true},
    };
    for (const Method& method : methods) {
        SCOPED_TRACE(method.Name);
        // 40 x 30 cells, a skip among them and marked cells for the counter.
        MakeAnalysisField(*ProjectField(), 40, 30, 1, [](int c, int r) {
            return (c + r) % 7 == 0 ? 65535.0 : 100.0 + c + r;
        });
        ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
        ChooseMethod(method.Item);
        QWidget* window = Page->PageOfflineAnalyse->window();
        window->resize(1000, 400);
        window->show();
        ASSERT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());

        std::vector<std::pair<std::string, int>> shown;
        StepProgress::SetDisplay([&](const std::string& what, int percent) { shown.push_back({what, percent}); });
        const std::shared_ptr<void> noDisplay(nullptr, [](void*) { StepProgress::SetDisplay({}); });
        LeapingClock clock;
        SetClockSource(&clock);
        {
            // The patch skips' question is refused: nothing is written.
            PromptAnswers answers({{1, ""}});
            UserClick(Page->Button_StartOfflineAnalyse);
        }
        SetClockSource(nullptr);

        bool step = false, share = false;
        for (const auto& [what, percent] : shown) {
            step = step || what == CAnalysisRun::RecordWorkText();
            share = share || (what == CAnalysisRun::RecordWorkText() && percent > 0 && percent < 100);
        }
        EXPECT_TRUE(step) << "the run showed no step";
        if (method.Share) {
            EXPECT_TRUE(share) << "the run showed no share of its work";
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().first, "") << "the step ended";
        EXPECT_FALSE(Page->Running);
        Page->Unload();
    }
}

} // namespace
