#pragma once
// The program's start-up, in its fixed order: the splash screen (with its
// pause), the prompt box, then the forms that live for the whole run in the
// order given (the first becomes the main window; its constructor creates
// the settings, which the later forms read), the pending messages, and the
// message loop until the main window closes or the program is ended.
//
// An exception that escapes the start-up or the loop is shown by the
// application's exception display and ends the program with exit code 1.
#include <functional>
#include <vector>

// Each entry creates one form through the application's form creation.
// Returns the program's exit code.
int RunStartUp(const std::vector<std::function<void()>>& createForms);
