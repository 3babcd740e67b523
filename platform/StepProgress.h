#pragma once
// A step of the user's that runs on the window thread and may take long
// (reading or writing a big file): while it lasts the window answers between
// pieces of the work (the work reports how far it is with PulseProgress,
// platform/MessagePulse.h), the user's clicks and keys are held back
// (platform/InputHold.h), the wait cursor shows, and the program's progress
// display (the status line of the main window) shows what the step does and
// how far it is. A step inside another shows itself until it ends; the outer
// one shows again then. A step inside another of the same text is a part of
// it (reading a file, as the last part of a larger step of reading): it
// shows nothing of its own, and its work counts in the outer step's span of
// the moment (ProgressSpan), so that the percentage the user reads never
// goes back.
#include "platform/InputHold.h"
#include "platform/MessagePulse.h"

#include <functional>
#include <optional>
#include <string>

class StepProgress {
public:
    // what: the step as the user reads it; the display adds the percentage.
    explicit StepProgress(std::string what);
    ~StepProgress();
    StepProgress(const StepProgress&) = delete;
    StepProgress& operator=(const StepProgress&) = delete;

    // The program's display of the steps: it gets the innermost step's text
    // and percentage whenever the percentage has grown at a turn of the
    // window's messages, and an empty text once no step runs any more.
    // None: the steps show nothing.
    using Display = std::function<void(const std::string& what, int percent)>;
    static void SetDisplay(Display display);
    // The step that runs now (the innermost); null when none does.
    static const StepProgress* Current();
    const std::string& What() const { return what_; }

private:
    void Show(int percent);

    StepProgress* outer_;
    std::string what_;
    int percent_ = 0;
    UserInputHold hold_;
    // None for a part of the outer step.
    std::optional<MessagePulse> pulse_;
};
