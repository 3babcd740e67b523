#pragma once
// The application object of both programs: Qt's application with what the
// program's start-up and its handlers expect of it. It creates the forms that
// live for the whole run (the first becomes the main form), runs the message
// loop until the main form closes or Terminate is called, lets a handler
// process pending messages while it works or waits for an answer, and shows
// an exception that escapes a handler or the start-up in its standard
// display, after which the program ends with a non-zero exit code.
//
// The global Application points at the one object while it exists.
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <string>
#include <vector>

class TApplication : public QApplication {
public:
    // Also installs the font faces (platform/Fonts.h) and makes MS Sans Serif
    // 8 pt the font of every control that sets none, and fits every window
    // into its screen when it shows (platform/ScreenFit.h). The program entry reads
    // the user's number and date conventions (platform/Locale.h).
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Creates a top-level form of class T (constructed with a null owner),
    // stores it in reference and keeps it until the application ends. The
    // first form created becomes the main form; the forms created after it
    // belong to it and open on its monitor, centred on it
    // (platform/ScreenFit.h). reference is set once the constructor has
    // returned.
    template <class T>
    T* CreateForm(T*& reference)
    {
        T* form = new T(nullptr);
        reference = form;
        AddForm(form);
        return form;
    }
    QWidget* MainForm() const { return mainForm_; }

    // The command line's arguments after the program's name (those of Qt's
    // own taken out), as the system gave them: in the file-name form of
    // FileNameToAnsi, so that a path opens whatever its bytes, not as text
    // decoded as UTF-8, which garbles a name in the system's own encoding.
    const std::vector<std::string>& Arguments() const { return arguments_; }

    // Title of the program: the caption of plain messages and of the
    // exception display.
    std::string Title() const;
    void SetTitle(const std::string& title);

    // Runs start-up (the forms' creation), then the message loop; an
    // exception out of start-up is shown like one out of a handler. Returns
    // the exit code: 0, or 1 when an exception ended the program.
    int Execute(const std::function<void()>& startUp);
    // Shows the main form and runs the message loop until the main form is
    // closed or Terminate is called (at once when that happened before).
    // Returns the exit code.
    int Run();
    // Handles the pending messages and returns; from inside a handler this
    // keeps the windows alive during long work and polled prompts.
    void ProcessMessages();
    // Ends the message loop after the current message; no new loop starts.
    void Terminate();
    bool Terminated() const { return terminated_; }
    int ExitCode() const { return exitCode_; }

    // An exception that nothing else caught: a general error message in the
    // interface's language (never the exception's own text, which is the
    // library's), then the program ends with exit code 1.
    void HandleException();

    // Destroys the forms created here (last created first) and forgets the
    // main form and the end of the loop, so that a test can run another.
    void DestroyForms();

    // Exceptions out of event handlers end here instead of unwinding through Qt.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::vector<std::string> arguments_;
    void AddForm(QWidget* form);
    void DeleteForms();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<QPointer<QWidget>> forms_;
    QPointer<QWidget> mainForm_;
    bool terminated_ = false;
    bool handlingException_ = false;
    int exitCode_ = 0;
    int generation_ = 0; // counts DestroyForms
    bool quitPending_ = false; // a loop was told to quit outside Run's loop
};

extern TApplication* Application;

// Handles the pending messages where an application object exists (and does
// nothing in code run without one, such as a command-line tool or a test):
// long work and polled waits call this to keep the windows alive.
void ProcessPendingMessages();

// Shows the program's own message of a failure (in the interface's
// language) as the program shows an error: in an error box with the
// program's title, or without a title where no application object exists.
void ShowError(const std::string& message);
