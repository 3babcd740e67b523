#pragma once
// Fields for the join tests: type-2 fields on evenly spaced rulers whose
// cells carry recognisable values.
#include "data/Messfeld.h"

#include <functional>

// columns x rows cells in the given number of layers, rulers 0, dx, 2dx ...
// and 0, dy, 2dy ...; cell (c, r) of layer l = value(c, r, l).
inline void MakeJoinField(CMessfeld& f, int columns, int rows, int layers, int dx, int dy,
                          const std::function<double(int, int, int)>& value)
{
    f.Init(MF_TYPE_2D_LAYERS, columns, rows, layers, nullptr, false);
    for (int c = 0; c < columns; ++c)
        f.XRuler[c] = c * dx;
    for (int r = 0; r < rows; ++r)
        f.YRuler[r] = r * dy;
    f.Width = (columns - 1) * dx;
    f.Height = (rows - 1) * dy;
    f.XOffset = f.YOffset = 0;
    for (int l = 0; l < layers; ++l)
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                f.Layers[l]->Values[c][r] = value(c, r, l);
    f.SelectLayer(-1);
}

// A field whose every cell of every layer holds v.
inline void MakeFlatField(CMessfeld& f, int columns, int rows, double v, int layers = 1, int step = 100)
{
    MakeJoinField(f, columns, rows, layers, step, step, [v](int, int, int) { return v; });
}

// ---- the prompt box answered by script ----------------------------------------

#include "modules/CControlBoxForm.h"
#include "platform/WidgetText.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Answers every question of the prompt box with its one enabled button,
// typing the queued text into the input first, and records what was asked.
class PromptAnswers {
public:
    struct Question {
        std::string Title;
        std::string Message;
        std::optional<std::string> Input; // the proposal, when there is an input
    };

    PromptAnswers()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }

    // The text to type at the next question with an input.
    void Type(const std::string& text) { typed_.push_back(text); }
    // The text to type with the keys at the next question with an input, as
    // a user does once the box is up: all of the input selected, the text,
    // then Enter (small letters and blanks only). The keys go to the box's window
    // and so to its focus.
    void TypeKeys(const std::string& text) { keys_.push_back(text); }
    // The same for any characters, as a keyboard layout or an input method
    // gives them.
    void TypeText(const QString& text) { keys_.push_back(text); }

    std::vector<Question> Asked;

private:
    void Tick()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<TControlBox*>(window);
            if (!box || !box->isVisible() || box->ResultCode != 0)
                continue;
            Question q{GetCaption(box), box->Message->isVisible() ? GetText(box->Message) : "", std::nullopt};
            if (box->StringInput->isVisible()) {
                q.Input = GetText(box->StringInput);
                if (!keys_.empty()) {
                    Asked.push_back(q);
                    UserKey(box, Qt::Key_A, Qt::ControlModifier);
                    if (const auto* text = std::get_if<QString>(&keys_.front())) {
                        UserTypeText(box, *text);
                    } else {
                        for (const char c : std::get<std::string>(keys_.front())) {
                            if (c >= 'a' && c <= 'z')
                                UserKey(box, static_cast<Qt::Key>(Qt::Key_A + (c - 'a')));
                            else if (c == ' ')
                                UserKey(box, Qt::Key_Space);
                        }
                    }
                    keys_.pop_front();
                    UserKey(box, Qt::Key_Return);
                    return;
                }
                if (!typed_.empty()) {
                    SetText(box->StringInput, typed_.front());
                    typed_.pop_front();
                }
            }
            Asked.push_back(q);
            if (Asked.size() > 50) {
                ADD_FAILURE() << "the questions do not end";
                std::abort();
            }
            for (QPushButton* button : {box->Button_Left, box->Button_Middle, box->Button_Right}) {
                if (button->isVisible() && button->isEnabled()) {
                    button->click();
                    return;
                }
            }
        }
    }

    QTimer timer_;
    std::deque<std::string> typed_;
    std::deque<std::variant<std::string, QString>> keys_;
};
