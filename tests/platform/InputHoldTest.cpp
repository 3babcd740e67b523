// Holding the user's input back while a handler waits: clicks and keys reach
// only the windows the hold leaves open and windows shown modally since it
// began; they flow freely again once the last hold ends.
#include "platform/InputHold.h"

#include "platform/SystemInfo.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

struct Window {
    Window()
    {
        button = new QPushButton("ok", &widget);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        widget.show();
    }
    QWidget widget;
    QPushButton* button;
    int clicks = 0;
};

TEST(InputHold, OnlyOpenWindowsAndModalWindowsShownSinceTakeInput)
{
    int beeps = 0;
    SetBeepHook([&beeps] { ++beeps; });
    Window main, progress;
    {
        const UserInputHold hold {progress.button};
        EXPECT_TRUE(UserInputHold::Active());
        UserClick(main.button);
        UserClick(progress.button);
        EXPECT_EQ(main.clicks, 0);
        EXPECT_EQ(progress.clicks, 1);
        EXPECT_EQ(beeps, 1);

        // A question the waiting handler shows modally takes its answer.
        QDialog question;
        auto* answer = new QPushButton("ja", &question);
        int answered = 0;
        QObject::connect(answer, &QPushButton::clicked, [&answered] { ++answered; });
        question.setModal(true);
        question.show();
        UserClick(answer);
        EXPECT_EQ(answered, 1);
        question.hide();

        // Held twice: both must leave a window open.
        {
            const UserInputHold inner;
            UserClick(progress.button);
            EXPECT_EQ(progress.clicks, 1);
        }
        UserClick(progress.button);
        EXPECT_EQ(progress.clicks, 2);
    }
    EXPECT_FALSE(UserInputHold::Active());
    UserClick(main.button);
    EXPECT_EQ(main.clicks, 1);
    SetBeepHook(nullptr);
}

// A file dialog the waiting handler shows offers completions of the typed
// name in a popup without a parent window; the popup takes every key while
// it is open, so the user types on through it. A completion list of a held
// window stays held.
TEST(InputHold, ACompletionListOfAWindowShownSinceTakesTheKeys)
{
    int beeps = 0;
    SetBeepHook([&beeps] { ++beeps; });
    Window main;
    auto* mainEdit = new QLineEdit(&main.widget);
    auto* mainCompleter = new QCompleter(QStringList {"alpha.mkp", "beta.mkp", "bet.mkp"}, mainEdit);
    mainEdit->setCompleter(mainCompleter);
    {
        const UserInputHold hold;
        QDialog files;
        auto* name = new QLineEdit(&files);
        name->setCompleter(new QCompleter(QStringList {"alpha.mkp", "beta.mkp", "bet.mkp"}, name));
        files.setModal(true);
        files.show();
        files.activateWindow();
        name->setFocus();
        UserKey(name, Qt::Key_B);
        QWidget* popup = name->completer()->popup();
        ASSERT_TRUE(popup->isVisible());
        ASSERT_EQ(popup->parentWidget(), nullptr);
        UserKey(popup, Qt::Key_E);
        UserKey(popup, Qt::Key_T);
        EXPECT_EQ(name->text(), "bet");
        EXPECT_EQ(beeps, 0);
        UserKey(popup, Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
        files.hide();

        // The held window's own completion list, opened by the program.
        mainCompleter->setCompletionPrefix("a");
        mainCompleter->complete();
        QWidget* held = mainCompleter->popup();
        ASSERT_TRUE(held->isVisible());
        UserKey(held, Qt::Key_Return);
        EXPECT_EQ(mainEdit->text(), "");
        EXPECT_EQ(beeps, 1);
        held->hide();
    }
    SetBeepHook(nullptr);
}

} // namespace
