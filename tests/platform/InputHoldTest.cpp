// Holding the user's input back while a handler waits: clicks and keys reach
// only the windows the hold leaves open and windows shown modally since it
// began; they flow freely again once the last hold ends.
#include "platform/InputHold.h"

#include "platform/SystemInfo.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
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

} // namespace
