// The start-up order, the splash screen's timing and its info view.
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "app/Texts.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DialogScript.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/WidgetText.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Makes a manual clock the global time source for as long as the object lives. The destructor
// takes the pointer back before the clock it names is gone.
class ClockScope {
public:
    explicit ClockScope(uint64_t start) : clock(start) { SetClockSource(&clock); }
    ~ClockScope() { SetClockSource(nullptr); }
    ManualClock clock;
};

class StartUpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Forms made through Application go first, then the two global windows. Deleting null does
        // nothing, so tests that never created them pass through here as well.
        Application->DestroyForms();
        delete SplashScreen;
        delete ControlBox;
        // The pointer is global and outlives the test; left set, it would show the next test a
        // deleted form.
        ControlBox = nullptr;
    }
    // A start of 100000 gives the fixed numbers below, such as 100300 after the pause. Both
    // members are destroyed after TearDown, so the forms are still torn down under the manual
    // clock.
    ClockScope time{100000};
    ScopedDialogScript dialogs;
};

class PlainForm : public QWidget {
public:
    explicit PlainForm(QWidget* owner) : QWidget(owner) {}
};

TEST_F(StartUpTest, RunsItsStepsInTheFixedOrderAndEntersTheLoop)
{
    std::vector<std::string> steps;
    // Captured by reference, because CreateForm fills the pointers later and the queued timers
    // read them after that.
    PlainForm* main = nullptr;
    PlainForm* second = nullptr;
    bool pendingRunBeforeLoop = false;
    const auto created = [&](const char* name) {
        steps.push_back(name);
        // What each form may rely on when it is created.
        EXPECT_NE(SplashScreen, nullptr);
        EXPECT_NE(ControlBox, nullptr);
        // The clock moves only when told to, so the exact value shows that the pause was taken
        // once: 100000 + 300.
        EXPECT_EQ(time.clock.TickMs(), 100300u) << "the 300 ms pause comes before the forms";
    };
    const int code = RunStartUp({
        [&] {
            // A failing ASSERT leaves just this lambda, not the test; main would then stay null.
            ASSERT_TRUE(SplashScreen->isVisible());
            created("main");
            Application->CreateForm(main);
        },
        [&] {
            created("second");
            Application->CreateForm(second);
            // A zero timer fires when events are next processed. Finding the main form still
            // hidden shows that start-up handles waiting events before it shows the form.
            QTimer::singleShot(0, [&] { pendingRunBeforeLoop = !main->isVisible(); });
            // Ends the loop once it runs.
            QTimer::singleShot(0, [&] {
                // Runs first in that early pass and notes "pending", then queues itself once more
                // for the real loop, where it notes "loop" and ends it. If the early pass were
                // dropped, "pending" would be missing from the steps.
                steps.push_back(main->isVisible() ? "loop" : "pending");
                if (main->isVisible())
                    Application->Terminate();
                else
                    QTimer::singleShot(0, [&] {
                        steps.push_back("loop");
                        Application->Terminate();
                    });
            });
        },
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(pendingRunBeforeLoop);
    EXPECT_EQ(steps, (std::vector<std::string>{"main", "second", "pending", "loop"}));
    // The form created first becomes the main form.
    EXPECT_EQ(Application->MainForm(), main);
}

TEST_F(StartUpTest, AnExceptionOutOfStartUpIsShownAndEndsWithAFailureCode)
{
    bool laterFormCreated = false;
    // The first step throws, so the second must not run; the exception is caught inside RunStartUp
    // and turned into the code 1.
    const int code = RunStartUp({
        [] { throw std::runtime_error("Formular kaputt"); },
        [&] { laterFormCreated = true; },
    });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(laterFormCreated);
    // Asserted first, because Last() needs at least one dialog.
    ASSERT_FALSE(dialogs.Asked().empty());
    // The exception's own text is the library's: the user is told what happened.
    EXPECT_EQ(dialogs.Last().Text, "An unexpected error occurred; the program ends.");
}

TEST_F(StartUpTest, SplashHidesAtTheFirstTickAfterItsMinimumTime)
{
    ShowSplashScreen();
    ASSERT_NE(SplashScreen, nullptr);
    EXPECT_EQ(SplashScreen->StartTime, 100000u);
    // Showing the splash screen does not start its timer. The test starts it and calls the tick
    // itself, so no real time is involved.
    EXPECT_FALSE(SplashScreen->Timer1->isActive());
    EXPECT_EQ(GetCaption(SplashScreen->Label0), "3.25");
    EXPECT_FALSE(SplashScreen->Button_close->isVisible());

    SplashScreen->Timer1->start();
    // The clock stands at 100000 + 300 + 2200 = 102500, exactly StartTime + 2500. The limit must
    // be passed, not just reached, so the window stays.
    time.clock.Advance(2200); // 2500 ms after construction, with the pause
    SplashScreen->Timer1Timer();
    EXPECT_TRUE(SplashScreen->isVisible());
    EXPECT_TRUE(SplashScreen->Timer1->isActive());

    // 102501 is the first value past the limit.
    time.clock.Advance(1);
    SplashScreen->Timer1Timer();
    EXPECT_FALSE(SplashScreen->isVisible());
    EXPECT_FALSE(SplashScreen->Timer1->isActive());
}

// A question asked at start-up stands over the splash screen. The splash
// screen stays while the question is open, however long the user takes, so
// that the question stays on the screen; it goes at the first tick after the
// answer.
TEST_F(StartUpTest, SplashStaysWhileAQuestionStandsOverIt)
{
    SetDialogProvider(nullptr); // the program's own box, which the window system shows
    ShowSplashScreen();
    ASSERT_NE(SplashScreen, nullptr);
    SplashScreen->Timer1->start();
    bool asked = false, splashWhileAsked = false, boxOverShownWindow = false;
    QTimer user;
    // MessageBox blocks in a modal loop of its own, so the user's part has to run from a timer
    // inside that loop. It polls until the box is active.
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the key press, so that the answer is given once.
        user.stop();
        asked = true;
        // Takes the clock to 110300, far past 102500: by time alone this tick would hide the
        // window, and just the open question keeps it.
        time.clock.Advance(10000); // the user reads the question a while
        SplashScreen->Timer1Timer();
        splashWhileAsked = SplashScreen->isVisible() && SplashScreen->Timer1->isActive();
        // A box whose parent window is hidden could go unseen, so it needs either no parent or a
        // visible one.
        boxOverShownWindow = !box->parentWidget() || box->parentWidget()->window()->isVisible();
        UserKey(box, Qt::Key_Return);
    });
    user.start(1);
    // Enter gives the question's refusing answer.
    EXPECT_EQ(MessageBox("Weiter?", "", MsgButtons::OkCancel), MsgAnswer::Cancel);
    // If the timer never met the box, the flags below would hold their starting values and say
    // nothing.
    ASSERT_TRUE(asked);
    EXPECT_TRUE(splashWhileAsked) << "the splash screen stays under the open question";
    EXPECT_TRUE(boxOverShownWindow);
    SplashScreen->Timer1Timer();
    EXPECT_FALSE(SplashScreen->isVisible());
    EXPECT_FALSE(SplashScreen->Timer1->isActive());
}

TEST_F(StartUpTest, SplashClockSumWrapsAt32Bits)
{
    time.clock.Advance(0xFFFFFF00ull - 100000); // StartTime + 2500 wraps to 2244
    TSplashScreen splash;
    splash.show();
    splash.Timer1->start();
    // The clock now reads 4294967140, still below the 32-bit limit. Compared with the wrapped 2244
    // that is already later, so the splash screen goes after 100 ms instead of 2500.
    time.clock.Advance(100);
    splash.Timer1Timer();
    EXPECT_FALSE(splash.isVisible());
}

TEST_F(StartUpTest, InfoViewShowsTheFullVersionAndACloseButtonEveryTime)
{
    CTexts texts;
    texts.Language = CTexts::English;
    // Installed before the form is built, and declared before it too, so the texts outlive the
    // form that shows them.
    texts.Install();
    TSplashScreen splash;
    // A tick would hide the window by the start-up rule, so PrepareInfoView has to stop a timer
    // that is already running.
    splash.Timer1->start();
    // Closing hides the form and it is shown again, so the second round checks that nothing is
    // lost. The loop variable hides the fixture's clock of the same name.
    for (int time = 0; time < 2; ++time) {
        splash.PrepareInfoView();
        splash.show();
        EXPECT_FALSE(splash.Timer1->isActive());
        EXPECT_TRUE(splash.Button_close->isVisible());
        EXPECT_EQ(GetCaption(splash.Button_close), "close");
        EXPECT_EQ(GetCaption(splash.Label0), "3.25.2");
        EXPECT_EQ(GetCaption(splash.Label1), texts.GetText(1238, 1));
        for (QLabel* label : {splash.Label0, splash.Label1}) {
            // The start view has -16 and bold, so the info view has to reset both size and style.
            EXPECT_EQ(FontSize(label->font()), 8);
            EXPECT_EQ(FontStyles(label->font()), unsigned(fsNone));
        }
        splash.Button_close->click();
        EXPECT_FALSE(splash.isVisible());
    }
}

TEST_F(StartUpTest, StartViewUsesBoldSixteenPixelType)
{
    TSplashScreen splash;
    EXPECT_EQ(GetCaption(splash.Label1), "Version ");
    EXPECT_EQ(FontSize(splash.Label1->font()), -16);
    EXPECT_EQ(FontStyles(splash.Label0->font()), unsigned(fsBold));
    EXPECT_EQ(splash.size(), QSize(344, 217));
}

} // namespace

namespace {

TEST_F(StartUpTest, SplashAndInfoViewShowNameAndWebAddressWhole)
{
    // The texts differ in length between the languages, so each has to fit by itself.
    for (int language : {CTexts::German, CTexts::English}) {
        SCOPED_TRACE(language);
        CTexts texts;
        texts.Language = language;
        texts.Install();
        TSplashScreen splash;
        // The main window puts the program name in after construction.
        SetCaption(splash.Splash_Progname, texts.GetText(1270));
        splash.show();
        // Comparing with an empty list prints the cut texts when it fails.
        EXPECT_EQ(CutTexts(&splash), std::vector<std::string>()) << "start view";
        splash.PrepareInfoView();
        EXPECT_EQ(CutTexts(&splash), std::vector<std::string>()) << "info view";
        const QRect link = splash.Webadress->geometry();
        EXPECT_TRUE(QRect(QPoint(0, 0), splash.size()).contains(link)) << "the web address lies inside the form";
        // Eight pixels of slack over the text's own width; a label stretched across the form would
        // also react to clicks beside the address.
        EXPECT_LE(link.width(), splash.Webadress->fontMetrics().horizontalAdvance(splash.Webadress->text()) + 8)
            << "only the address itself opens the link";
    }
}

} // namespace
