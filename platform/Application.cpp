#include "platform/Application.h"

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"

#include <QEvent>
#include <QTimer>

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    Application = this;
    InstallFontFaces();
    // The loop ends when the main form closes, not when the last window does:
    // the prompt box or a tool window may still be open.
    setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication()
{
    DestroyForms();
    if (Application == this)
        Application = nullptr;
}

std::string TApplication::Title() const
{
    return QStringToAnsi(applicationDisplayName());
}

void TApplication::SetTitle(const std::string& title)
{
    setApplicationDisplayName(AnsiToQString(title));
}

void TApplication::AddForm(QWidget* form)
{
    forms_.emplace_back(form);
    if (!mainForm_) {
        mainForm_ = form;
        form->installEventFilter(this);
    }
}

bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mainForm_ && event->type() == QEvent::Close) {
        // The form may still refuse to close; look once the close is decided.
        QTimer::singleShot(0, this, [this] {
            if (mainForm_ && !mainForm_->isVisible())
                Terminate();
        });
    }
    return QApplication::eventFilter(watched, event);
}

int TApplication::Execute(const std::function<void()>& startUp)
{
    try {
        if (startUp)
            startUp();
    } catch (const std::exception& error) {
        HandleException(&error);
    } catch (...) {
        HandleException(nullptr);
    }
    return Run();
}

int TApplication::Run()
{
    if (terminated_)
        return exitCode_;
    if (mainForm_)
        mainForm_->show();
    // Terminate may already have been called by a handler of the show.
    if (!terminated_)
        exec();
    return exitCode_;
}

void TApplication::ProcessMessages()
{
    processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate()
{
    terminated_ = true;
    exit(exitCode_);
}

void TApplication::ShowException(const std::exception& error)
{
    MessageBox(error.what(), Title(), MsgButtons::Ok, MsgIcon::Error);
}

void TApplication::HandleException(const std::exception* error)
{
    exitCode_ = 1;
    // An exception raised by the display itself only ends the program.
    if (!handlingException_) {
        handlingException_ = true;
        try {
            if (error)
                ShowException(*error);
            else
                ShowException(std::runtime_error("Unbekannter Fehler"));
        } catch (...) {
        }
        handlingException_ = false;
    }
    Terminate();
}

void TApplication::DestroyForms()
{
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        delete it->data();
    forms_.clear();
    mainForm_.clear();
    terminated_ = false;
    exitCode_ = 0;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(&error);
    } catch (...) {
        HandleException(nullptr);
    }
    return false;
}
