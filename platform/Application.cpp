#include "platform/Application.h"

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/ScreenFit.h"
#include "platform/SystemReason.h"

#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <stdexcept>

TApplication* Application = nullptr;

namespace {

// Debian 12's Qt (6.4.2) crashes when a paste key reaches an editable text
// edit while nothing owns the clipboard (it reads null mime data). Such a
// paste would insert nothing: the key is taken before the edit sees it.
class EmptyPasteGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) || !IsEditableText(watched))
            return false;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data && !data->formats().isEmpty())
            return false;
        event->accept();
        return true;
    }

private:
    static bool IsEditableText(QObject* object)
    {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(object))
            return !plain->isReadOnly();
        if (auto* rich = qobject_cast<QTextEdit*>(object))
            return !rich->isReadOnly();
        return false;
    }
};

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    Application = this;
    // Qt took its own options out of argv by now.
    for (int i = 1; i < argc; ++i)
        arguments_.push_back(FileNameToAnsi(argv[i]));
    InstallFontFaces();
    // The forms were laid out in pixels for this face and size; controls
    // without a font of their own take it.
    setFont(MakeFont("MS Sans Serif", 8));
    // The loop ends when the main form closes, not when the last window does:
    // the prompt box or a tool window may still be open.
    setQuitOnLastWindowClosed(false);
    installEventFilter(new EmptyPasteGuard(this));
    FitWindowsOnScreen(this, [this]() -> const QWidget* { return mainForm_; });
}

TApplication::~TApplication()
{
    DeleteForms();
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
        // A form deleted on close counts as closed; forms destroyed and
        // created anew in the meantime do not.
        const int generation = generation_;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_ && (!mainForm_ || !mainForm_->isVisible()))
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
    } catch (...) {
        HandleException();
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
    if (!terminated_) {
        exec();
        quitPending_ = false;
    }
    return exitCode_;
}

void TApplication::ProcessMessages()
{
    processEvents(QEventLoop::AllEvents);
}

void ProcessPendingMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void ShowError(const std::string& message)
{
    MessageBox(message, Application ? Application->Title() : std::string(), MsgButtons::Ok, MsgIcon::Error);
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Qt refuses to start any event loop (a modal dialog's too) once told to
    // quit, until its main loop starts again; so it is only told while a loop
    // runs. Run does not start its loop after a Terminate.
    if (QThread::currentThread()->loopLevel() > 0) {
        exit(exitCode_);
        quitPending_ = true;
    }
}

void TApplication::HandleException()
{
    exitCode_ = 1;
    // An exception raised by the display itself only ends the program.
    if (!handlingException_) {
        handlingException_ = true;
        try {
            ShowError(InterfaceText("Ein unerwarteter Fehler ist aufgetreten; das Programm wird beendet.",
                                    "An unexpected error occurred; the program ends."));
        } catch (...) {
        }
        handlingException_ = false;
    }
    Terminate();
}

void TApplication::DeleteForms()
{
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        delete it->data();
    forms_.clear();
    mainForm_.clear();
    ++generation_;
}

void TApplication::DestroyForms()
{
    DeleteForms();
    // A quit told to a loop other than the main one stays in force until the
    // main loop runs; run it once, so that dialogs work again.
    if (quitPending_ && QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
        exec();
        quitPending_ = false;
    }
    terminated_ = false;
    exitCode_ = 0;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    return false;
}
