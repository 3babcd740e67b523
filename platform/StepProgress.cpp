/*
 * Links the running steps into a chain: innermost points at the newest step with a pulse, and
 * outer_ leads to the one around it. The pulse calls Show, which keeps the percentage in every
 * case but hands it to the display only from the innermost step. Steps have to end in the reverse
 * order of their start, because the destructor puts outer_ back as innermost.
 */
#include "platform/StepProgress.h"

#include <QApplication>

#include <QThread>
#include <utility>

namespace {

// How often the window answers while a step runs.
constexpr uint32_t kStepPulseMs = 50;

StepProgress* innermost = nullptr;

StepProgress::Display& TheDisplay()
{
    static StepProgress::Display display;
    return display;
}

bool OnWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

} // namespace

StepProgress::StepProgress(std::string what) : outer_(innermost), what_(std::move(what))
{
    // A part returns with pulse_ empty and never becomes innermost; the destructor takes the empty
    // pulse_ as the sign that there is nothing to undo.
    if (outer_ && outer_->what_ == what_)
        return;
    pulse_.emplace(kStepPulseMs, [this](int percent) { Show(percent); });
    innermost = this;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && OnWindowThread())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    Show(0);
}

StepProgress::~StepProgress()
{
    if (!pulse_)
        return;
    innermost = outer_;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && OnWindowThread())
        QApplication::restoreOverrideCursor();
    if (const Display& display = TheDisplay())
        display(outer_ ? outer_->what_ : std::string(), outer_ ? outer_->percent_ : 0);
}

void StepProgress::Show(int percent)
{
    percent_ = percent;
    // An outer step only remembers its percentage here; the destructor of the inner step shows it
    // later.
    if (innermost != this)
        return;
    if (const Display& display = TheDisplay())
        display(what_, percent);
}

void StepProgress::SetDisplay(Display display)
{
    TheDisplay() = std::move(display);
}

const StepProgress* StepProgress::Current()
{
    return innermost;
}
