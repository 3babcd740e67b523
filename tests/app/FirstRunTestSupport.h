#pragma once
// Answers the prompt box by script and records every question it showed,
// and a settings fixture whose desktop, data and configuration folders are
// private to the test.
#include "app/FirstRun.h"
#include "modules/CControlBoxForm.h"
#include "platform/Shell.h"
#include "platform/WidgetText.h"
#include "tests/app/SettingsTestSupport.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One question as the user saw it.
struct PromptRecord {
    std::string Title;
    std::string Message;
    QString ShownMessage;                 // the message as the box shows it
    std::optional<std::string> Input;     // the one-line input, when shown
    std::vector<std::string> Buttons;     // visible buttons, from the left
    std::vector<bool> Enabled;
};

class PromptScript {
public:
    PromptScript()
    {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    ~PromptScript() { timer_.stop(); }

    // Presses the button at that position (from 1, among the visible ones),
    // after typing text into the input when one is given.
    void Press(int button, std::optional<std::string> typed = std::nullopt)
    {
        answers_.push_back({button, std::move(typed), {}, {}});
    }
    // Does something else while the question is open, pressing nothing.
    void Act(std::function<void()> action) { answers_.push_back({0, std::nullopt, std::move(action), {}}); }
    // Presses a key in the box.
    void PressKey(Qt::Key key) { answers_.push_back({0, std::nullopt, {}, key}); }
    int Pending() const { return static_cast<int>(answers_.size()); }

    std::vector<PromptRecord> Seen;
    std::vector<std::string> Problems;

private:
    struct Answer {
        int button;
        std::optional<std::string> typed;
        std::function<void()> action;
        std::optional<Qt::Key> key;
    };

    // A box that shows has a window of its own: the few windows shown are
    // looked through, not every widget of the program (QApplication::
    // topLevelWidgets walks them all, at every tick).
    static TControlBox* OpenBox()
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible())
                continue;
            auto* box = qobject_cast<TControlBox*>(QWidget::find(window->winId()));
            if (box && box->isVisible() && box->ResultCode == 0)
                return box;
        }
        return nullptr;
    }

    void Tick()
    {
        TControlBox* box = OpenBox();
        if (!box)
            return;
        PromptRecord record;
        record.Title = GetCaption(box);
        record.Message = box->Message->isVisible() ? GetText(box->Message) : "";
        record.ShownMessage = box->Message->isVisible() ? box->Message->toPlainText() : QString();
        if (box->StringInput->isVisible())
            record.Input = GetText(box->StringInput);
        std::vector<QPushButton*> visible;
        for (QPushButton* button : {box->Button_Left, box->Button_Middle, box->Button_Right}) {
            if (button->isVisible()) {
                visible.push_back(button);
                record.Buttons.push_back(GetCaption(button));
                record.Enabled.push_back(button->isEnabled());
            }
        }
        Seen.push_back(record);

        QPushButton* press = nullptr;
        if (!answers_.empty()) {
            const Answer answer = answers_.front();
            answers_.pop_front();
            if (answer.action) {
                answer.action();
                return;
            }
            if (answer.key) {
                UserKey(box, *answer.key);
                return;
            }
            if (answer.typed && box->StringInput->isVisible())
                SetText(box->StringInput, *answer.typed);
            if (answer.button >= 1 && answer.button <= static_cast<int>(visible.size())
                && visible[answer.button - 1]->isEnabled())
                press = visible[answer.button - 1];
            else
                Problems.push_back("button " + std::to_string(answer.button) + " not pressable in: " + record.Title);
        } else {
            Problems.push_back("unanswered prompt: " + record.Title);
        }
        if (!press) {
            // Get out of the question by the rightmost button that works.
            for (auto it = visible.rbegin(); it != visible.rend() && !press; ++it)
                if ((*it)->isEnabled())
                    press = *it;
        }
        if (Problems.size() > 20) {
            ADD_FAILURE() << "the prompts do not end";
            std::abort();
        }
        if (press)
            press->click();
    }

    QTimer timer_;
    std::deque<Answer> answers_;
};

// A settings test with the prompt box, private desktop folders and no
// desktop tools started.
class DesktopSettingsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        for (const char* name : {"XDG_DESKTOP_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? value : ""});
        }
        DesktopDir = Tmp / "Desktop";
        DocumentsDir = Tmp / "Documents";
        ForceDirectories(DesktopDir);
        ::setenv("XDG_DESKTOP_DIR", DesktopDir.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (Tmp / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (Tmp / "config").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", DocumentsDir.c_str(), 1);
        SetProgramLauncher([this](const std::string& program, const std::vector<std::string>&) {
            Launched.push_back(program);
            return true;
        });
        CreateControlBox();
    }

    void TearDown() override
    {
        delete ControlBox;
        ControlBox = nullptr;
        SetProgramLauncher({});
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        EXPECT_EQ(Prompts.Problems, std::vector<std::string>{});
        EXPECT_EQ(Prompts.Pending(), 0);
        EXPECT_EQ(Dialogs.Problems(), std::vector<std::string>{});
        SettingsTest::TearDown();
    }

    // Settings of a normal start (first run done, project folder in place).
    std::unique_ptr<COptionen> ReadySettings()
    {
        WriteNormalIni();
        auto settings = Construct();
        EXPECT_TRUE(settings->Ready);
        return settings;
    }

    std::string DesktopDir;
    std::string DocumentsDir;
    std::vector<std::string> Launched;
    PromptScript Prompts;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};
