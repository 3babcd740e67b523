#pragma once
// Answers the program's questions as a scripted user does, and lets
// something happen while the next question stands (another program writes
// a file the question is about) before it is answered. Messages that only
// tell (an OK button alone) are no question.
#include "platform/DialogScript.h"

#include <functional>
#include <string>
#include <utility>

class ActWhileAsked : public ScopedDialogScript {
public:
    std::function<void()> Act;
    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                         MsgAnswer enter) override
    {
        if (Act && buttons != MsgButtons::Ok)
            std::exchange(Act, nullptr)();
        return ScopedDialogScript::MessageBox(text, caption, buttons, icon, enter);
    }
};
