#pragma once
// The prompt box answered by the test while the code under test waits for
// it: each question in turn gets its button (1 left, 2 right) after the
// input is typed, when one is given; each message is kept.
#include "modules/CControlBoxForm.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

class PromptAnswers {
public:
    struct Answer {
        int Button;
        std::string Input;
    };
    explicit PromptAnswers(std::deque<Answer> answers) : box_(ControlBox), answers_(std::move(answers))
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!box_ || !box_->isVisible() || box_->ResultCode != 0 || answers_.empty())
                return;
            Messages.push_back(GetText(box_->Message));
            Proposals.push_back(box_->AuswahlInput->isVisible() ? std::string(ChoiceShown)
                                                                 : GetText(box_->StringInput));
            const Answer answer = answers_.front();
            answers_.pop_front();
            if (!answer.Input.empty())
                SetText(box_->StringInput, answer.Input);
            (answer.Button == 1 ? box_->Button_Left : box_->Button_Right)->click();
        });
        timer_.start();
    }
    int Pending() const { return static_cast<int>(answers_.size()); }
    std::vector<std::string> Messages;
    // What each question offered: the line input's text, or ChoiceShown
    // when it offered a choice list instead.
    std::vector<std::string> Proposals;
    static constexpr const char* ChoiceShown = "(choice list)";

private:
    TControlBox* box_;
    std::deque<Answer> answers_;
    QTimer timer_;
};
