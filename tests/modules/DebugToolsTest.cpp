/*
 * Drives the debug window through DebugPrint, DebugAppend and DebugWrite, or straight through
 * WriteLine, and reads the result back from the window that DebugScreen() returns. That window,
 * DebugLevel and the clipboard are shared by the whole process, so the fixture deletes the window
 * before and after each test and puts the level back to 0. Expected contents are compared as whole
 * lists of lines. Timers, lines from other threads and deferred deletion need events to be
 * processed, so the order of prints and event handling matters in those tests.
 */
#include "modules/DebugTools.h"
#include "tests/support/WaitUntil.h"

#include "platform/Application.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every test starts without a debug window and leaves none behind.
class DebugToolsTest : public ::testing::Test {
protected:
    void SetUp() override { CloseScreen(); }
    void TearDown() override
    {
        // A test that raises the level would otherwise let more detailed lines through in the
        // tests after it.
        DebugLevel = 0;
        CloseScreen();
    }

    static void CloseScreen()
    {
        // Deleting takes effect at once, while closing could leave a deferred deletion for the
        // next test to run into.
        if (TDebug_Screen* screen = DebugScreen())
            delete screen;
        // ASSERT_EQ needs a function returning void and leaves only this helper; a fatal failure
        // during SetUp still keeps the test body from running.
        ASSERT_EQ(DebugScreen(), nullptr);
    }

    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        TDebug_Screen* screen = DebugScreen();
        // A missing window and an empty one both give an empty list, so tests that care about the
        // difference check DebugScreen() too.
        if (!screen)
            return lines;
        for (int i = 0; i < screen->LineCount(); ++i)
            lines.push_back(screen->Line(i));
        return lines;
    }
};

using Lines_t = std::vector<std::string>;

TEST_F(DebugToolsTest, FirstPrintOpensTheWindowWithOneLine)
{
    DebugPrint("TX 02 41 03");
    TDebug_Screen* screen = DebugScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("DebugScreen"));
    EXPECT_EQ(Lines(), Lines_t({"TX 02 41 03"}));
}

TEST_F(DebugToolsTest, LinesReachTheMemoWhileMessagesAreProcessed)
{
    DebugPrint("shown soon");
    QPlainTextEdit* memo = DebugScreen()->Memo;
    // Looks at the widget's own text instead of Line(), so it shows when the line has really
    // arrived there.
    WaitUntil([&] { return !memo->toPlainText().isEmpty(); });
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("shown soon"));
}

TEST_F(DebugToolsTest, APasteKeyWithNothingOnTheClipboardChangesNothingOnADisplay)
{
    DebugPrint("RX 06");
    TDebug_Screen* screen = DebugScreen();
    ASSERT_NE(screen, nullptr);
    QGuiApplication::clipboard()->clear();
    screen->activateWindow();
    screen->Memo->setFocus();
    UserKey(screen->Memo, Qt::Key_V, Qt::ControlModifier);
    UserKey(screen->Memo, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Lines(), Lines_t({"RX 06"}));

    // With text on the clipboard the key pastes as ever.
    QGuiApplication::clipboard()->setText(QStringLiteral("typed"));
    // Pasting inserts at the cursor; with the cursor at the start the result would be "typedRX
    // 06".
    screen->Memo->moveCursor(QTextCursor::End);
    UserKey(screen->Memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Lines(), Lines_t({"RX 06typed"}));
    QGuiApplication::clipboard()->clear();
}

TEST_F(DebugToolsTest, WritesByMode)
{
    // Appending and replacing on an empty memo add a new line.
    DebugAppend("a");
    EXPECT_EQ(Lines(), Lines_t({"a"}));
    DebugAppend("b");
    EXPECT_EQ(Lines(), Lines_t({"ab"}));
    // The empty print opens a fresh line, which the next append fills; without it "c" would give
    // "abc".
    DebugPrint("");
    DebugAppend("c");
    EXPECT_EQ(Lines(), Lines_t({"ab", "c"}));
    // The arguments are level, text and mode: 0 adds a line, 1 appends to the last one, 2 replaces
    // it. Here "c" goes and "ab" stays.
    DebugWrite(0, "replaced", 2);
    EXPECT_EQ(Lines(), Lines_t({"ab", "replaced"}));
    DebugWrite(0, "ignored", 3);
    DebugWrite(0, "ignored", -1);
    EXPECT_EQ(Lines(), Lines_t({"ab", "replaced"}));

    DebugScreen()->Button_loeschen->click();
    EXPECT_EQ(DebugScreen()->LineCount(), 0);
    DebugWrite(0, "x", 2);
    EXPECT_EQ(Lines(), Lines_t({"x"}));
}

TEST_F(DebugToolsTest, EmptyLinesAreLinesToo)
{
    // An empty QPlainTextEdit still has one text block, so the block count alone cannot tell no
    // line from one empty line.
    DebugPrint("");
    DebugPrint("");
    DebugPrint("z");
    EXPECT_EQ(Lines(), Lines_t({"", "", "z"}));
}

TEST_F(DebugToolsTest, KeepsTextByteForByteAndSplitsLineBreaks)
{
    // The literal is split before C because a hex escape takes in every hex digit that follows,
    // and C is one.
    DebugPrint("Messger\xE4t \xB0" "C");
    // CR LF together is one break, and a lone CR or LF is one as well, so this single call gives
    // four lines.
    DebugPrint("one\r\ntwo\rthree\nfour");
    EXPECT_EQ(Lines(), Lines_t({"Messger\xE4t \xB0" "C", "one", "two", "three", "four"}));
}

TEST_F(DebugToolsTest, KeepsTheNewest1000Lines)
{
    for (int i = 1; i <= 1000; ++i)
        DebugPrint("line " + std::to_string(i));
    ASSERT_EQ(DebugScreen()->LineCount(), 1000);
    EXPECT_EQ(DebugScreen()->Line(0), "line 1");

    DebugPrint("line 1001");
    EXPECT_EQ(DebugScreen()->LineCount(), 1000);
    EXPECT_EQ(DebugScreen()->Line(0), "line 2");
    EXPECT_EQ(DebugScreen()->Line(999), "line 1001");

    DebugAppend(" more");
    EXPECT_EQ(DebugScreen()->LineCount(), 1000);
    EXPECT_EQ(DebugScreen()->Line(999), "line 1001 more");
}

// The window takes waiting lines in batches; whatever the batches, the memo
// must hold what writing line by line into an unlimited list and keeping its
// newest 1000 lines gives.
TEST_F(DebugToolsTest, BatchedLinesMatchLineByLineWriting)
{
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> pick(0, 99);
    DebugPrint("start");
    std::vector<std::string> model = {"start"};
    for (int i = 0; i < 6000; ++i) {
        // Of the values 0 to 99, 70 add a line, 15 append, 10 replace, 2 flush and 3 add an empty
        // line.
        const int r = pick(rng);
        const std::string text = std::to_string(i);
        if (r < 70) {
            DebugScreen()->WriteLine(text, 0);
            model.push_back(text);
        } else if (r < 85) {
            DebugScreen()->WriteLine(text, 1);
            model.back() += text;
        } else if (r < 95) {
            DebugScreen()->WriteLine(text, 2);
            model.back() = text;
        } else if (r < 97) {
            // From 3000 on the lines wait unflushed: more than the memo holds.
            if (i < 3000)
                DebugScreen()->Flush();
        } else {
            DebugScreen()->WriteLine("", 0);
            model.push_back("");
        }
        if (i == 1500 || i == 5999) {
            SCOPED_TRACE(i);
            // The minimum keeps the start iterator inside the model when it holds fewer than 1000
            // lines.
            const std::vector<std::string> newest(model.end() - std::min<std::size_t>(model.size(), 1000), model.end());
            EXPECT_EQ(Lines(), newest);
        }
    }
}

TEST_F(DebugToolsTest, ClosingDestroysTheWindowAndTheNextLineOpensANewOne)
{
    DebugPrint("old");
    QPointer<TDebug_Screen> first = DebugScreen();
    first->Button_schliessen->click();
    EXPECT_EQ(DebugScreen(), nullptr);
    // Deletion by deleteLater waits for an event loop, and this test runs none, so the event is
    // delivered by hand before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    DebugPrint("new");
    ASSERT_NE(DebugScreen(), nullptr);
    EXPECT_EQ(Lines(), Lines_t({"new"}));
}

TEST_F(DebugToolsTest, ClosingByTheWindowFrameDestroysItToo)
{
    DebugPrint("old");
    DebugScreen()->close();
    EXPECT_EQ(DebugScreen(), nullptr);
    DebugPrint("new");
    EXPECT_EQ(Lines(), Lines_t({"new"}));
}

TEST_F(DebugToolsTest, StayOnTopFollowsTheCheckBox)
{
    DebugPrint("x");
    TDebug_Screen* screen = DebugScreen();
    EXPECT_FALSE(screen->CheckBox_vordergrund->isChecked());
    screen->CheckBox_vordergrund->click();
    // Changing window flags hides a QWidget, so each click is followed by a check that the window
    // is visible again.
    EXPECT_TRUE(screen->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(screen->isVisible());
    screen->CheckBox_vordergrund->click();
    EXPECT_FALSE(screen->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(DebugToolsTest, HiddenWindowIsShownAgainByTheNextLine)
{
    DebugPrint("x");
    DebugScreen()->hide();
    DebugPrint("y");
    EXPECT_TRUE(DebugScreen()->isVisible());
    EXPECT_EQ(Lines(), Lines_t({"x", "y"}));
}

TEST_F(DebugToolsTest, ALineAboveTheLevelIsNotWrittenButMessagesAreProcessed)
{
    bool ticked = false;
    QTimer::singleShot(0, [&ticked] { ticked = true; });
    DebugWrite(1, "too detailed", 0);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(DebugScreen(), nullptr);

    // A line is written when its level is not above DebugLevel: 1 against 0 was dropped, 1 against
    // 1 passes.
    DebugLevel = 1;
    DebugWrite(1, "now wanted", 0);
    EXPECT_EQ(Lines(), Lines_t({"now wanted"}));
}

TEST_F(DebugToolsTest, HandlersRunInsideAWriteMayWriteThemselves)
{
    // The timer fires while DebugPrint("first") is still running, so the inner call re-enters the
    // writer; "first" must already be stored to keep its place.
    QTimer::singleShot(0, [] { DebugPrint("from the timer"); });
    DebugPrint("first");
    EXPECT_EQ(Lines(), Lines_t({"first", "from the timer"}));
}

TEST_F(DebugToolsTest, LinesFromAnotherThreadReachTheWindowThread)
{
    std::thread worker([] { DebugPrint("from the reader"); });
    // The window thread handles no events while it waits here, so a print that waited for that
    // thread would never return.
    worker.join();
    EXPECT_EQ(DebugScreen(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(Lines(), Lines_t({"from the reader"}));
}

TEST_F(DebugToolsTest, PrintingDuringShutDownCreatesNoWindow)
{
    // Starts as true so that the test fails if the timer handler never runs.
    bool opened = true;
    bool raised = false;
    QTimer::singleShot(0, [&] {
        Application->Terminate();
        // Qt does not support exceptions leaving an event handler, so they are caught here and
        // reported after the loop has ended.
        try {
            DebugPrint("late");
            DebugAppend("later");
        } catch (...) {
            raised = true;
        }
        opened = DebugScreen() != nullptr;
    });
    Application->exec();
    Application->DestroyForms(); // lets the following tests run a loop again
    EXPECT_FALSE(opened);
    EXPECT_FALSE(raised);
}

} // namespace
