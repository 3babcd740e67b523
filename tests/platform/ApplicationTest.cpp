// The application object: forms it creates, the loop it runs and ends, and
// exceptions that escape handlers or the start-up.
#include "platform/Application.h"
#include "platform/DialogScript.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Counts constructions and destructions in class-wide counters, so a test can still check a form's
// end once its pointer dangles. The counters carry over from test to test; whoever reads them sets
// them to 0 first.
class TPlainForm : public QWidget {
public:
    explicit TPlainForm(QWidget* owner) : QWidget(owner) { ++created; }
    ~TPlainForm() override { ++destroyed; }
    static inline int created = 0;
    static inline int destroyed = 0;
};

// A form that refuses to close while it is busy.
class TBusyForm : public QWidget {
public:
    explicit TBusyForm(QWidget* owner) : QWidget(owner) {}
    // Stays true throughout these tests, so each close() is refused and only Terminate() can end
    // the loop.
    bool Busy = true;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // An ignored close event leaves the widget visible, which the test checks later through
        // isVisible().
        if (Busy)
            event->ignore();
        else
            event->accept();
    }
};

// Application outlives each test, so TearDown destroys the forms and the next test's first
// CreateForm yields the main form again. The dialog script is a member and starts fresh with each
// test.
class ApplicationLoop : public ::testing::Test {
protected:
    void SetUp() override { Application->SetTitle("KelmoTools"); }
    void TearDown() override { Application->DestroyForms(); }
    ScopedDialogScript dialogs;
};

TEST_F(ApplicationLoop, FirstFormIsMainAndFormsLiveUntilDestroyed)
{
    TPlainForm* first = nullptr;
    TPlainForm* second = nullptr;
    TPlainForm::created = TPlainForm::destroyed = 0;
    Application->CreateForm(first);
    Application->CreateForm(second);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Application->MainForm(), first);
    EXPECT_EQ(TPlainForm::created, 2);
    // Brings destroyed to 1; DestroyForms then adds only the first form, giving 2. A form still
    // listed here would be deleted twice.
    delete second; // a form may go early; the application forgets it
    Application->DestroyForms();
    EXPECT_EQ(TPlainForm::destroyed, 2);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationLoop, ClosingTheMainFormEndsTheLoop)
{
    TPlainForm* main = nullptr;
    TPlainForm* tool = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(tool);
    // The tool window is still open when the main form closes at 20 ms, so the loop's end cannot
    // come from the last window closing.
    QTimer::singleShot(0, tool, [tool] { tool->show(); });
    QTimer::singleShot(20, main, [main] { main->close(); });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(ApplicationLoop, RefusedCloseKeepsTheLoopUntilTerminate)
{
    TBusyForm* main = nullptr;
    Application->CreateForm(main);
    bool closeTried = false;
    QTimer::singleShot(0, main, [&] {
        main->close();
        closeTried = true;
    });
    // Fires well after the close attempt at 0 ms, leaving a loop that wrongly ended on a refused
    // close time to show it.
    QTimer::singleShot(60, main, [&] {
        EXPECT_FALSE(Application->Terminated());
        EXPECT_TRUE(main->isVisible());
        Application->Terminate();
    });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_TRUE(closeTried);
}

TEST_F(ApplicationLoop, TerminateBeforeRunShowsNothing)
{
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    Application->Terminate();
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(ApplicationLoop, ExceptionInHandlerIsShownAndEndsWithNonZeroCode)
{
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    QTimer::singleShot(0, main, [] { throw EConvertError("'1,2x' ist kein g\xFCltiger Gleitkommawert"); });
    EXPECT_NE(Application->Run(), 0);
    // ASSERT rather than EXPECT: with no dialog recorded, the test stops before Last() is asked
    // for one.
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const DialogRecord& shown = dialogs.Last();
    EXPECT_EQ(shown.Kind, DialogKind::MessageBox);
    // A general message: the exception's own text is never shown.
    EXPECT_EQ(shown.Text, "An unexpected error occurred; the program ends.");
    EXPECT_EQ(shown.Caption, "KelmoTools");
    EXPECT_EQ(shown.Icon, MsgIcon::Error);
    EXPECT_NE(Application->ExitCode(), 0);
}

TEST_F(ApplicationLoop, ExceptionOfUnknownTypeIsShownToo)
{
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    // An int shares no base with the exception classes, so only a catch-all handler can meet it.
    QTimer::singleShot(0, main, [] { throw 42; });
    EXPECT_NE(Application->Run(), 0);
    EXPECT_EQ(dialogs.Asked().size(), 1u);
}

TEST_F(ApplicationLoop, ExceptionInsideProcessMessagesReachesTheDisplay)
{
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    // A long handler that keeps the windows alive while a timer fails.
    QTimer::singleShot(0, main, [] {
        // The literal is split because b and e are hex digits: unsplit, the escape would read as
        // \xFCbe, too large for a char.
        QTimer::singleShot(0, [] { throw Exception("Zeit\xFC" "berschreitung"); });
        // The inner timer fires from within ProcessMessages, below this handler. The loop stops
        // once the application is terminated, and after 50 rounds at the latest.
        for (int i = 0; i < 50 && !Application->Terminated(); ++i)
            Application->ProcessMessages();
    });
    EXPECT_EQ(Application->Run(), 1);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, "An unexpected error occurred; the program ends.");
}

TEST_F(ApplicationLoop, ExceptionOutOfStartUpIsShownAndNoLoopRuns)
{
    TPlainForm* main = nullptr;
    const int code = Application->Execute([&] {
        Application->CreateForm(main);
        throw Exception("Start fehlgeschlagen");
    });
    EXPECT_EQ(code, 1);
    // CreateForm filled the pointer before the throw, and the form must outlive the failed
    // start-up for this call to be valid.
    EXPECT_FALSE(main->isVisible());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, "An unexpected error occurred; the program ends.");
}

TEST_F(ApplicationLoop, StartUpWithoutErrorRunsTheLoop)
{
    TPlainForm* main = nullptr;
    const int code = Application->Execute([&] {
        Application->CreateForm(main);
        // Capturing the local by reference works because Execute returns only after the loop in
        // which this timer fires.
        QTimer::singleShot(0, main, [&] { main->close(); });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(dialogs.Asked().empty());
}

} // namespace
