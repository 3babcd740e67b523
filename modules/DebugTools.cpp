#include "modules/DebugTools.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/Fonts.h"
#include "platform/WidgetText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

int DebugLevel = 0;

namespace {

QPointer<TDebug_Screen> TheScreen;

// The memo splits lines at LF only; lines written with CR LF or CR must not
// show stray control characters.
QString ToMemoText(const std::string& text)
{
    QString result = AnsiToQString(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

bool OnWindowThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// True once the program is ending: no new window may be created then.
bool ApplicationTerminating()
{
    return !Application || Application->Terminated() || QCoreApplication::closingDown();
}

void ProcessPending()
{
    if (Application && OnWindowThread() && !QCoreApplication::closingDown())
        Application->ProcessMessages();
}

} // namespace

TDebug_Screen* DebugScreen()
{
    return TheScreen.data();
}

TDebug_Screen::TDebug_Screen(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Debug_Screen"));
    SetCaption(this, "DebugScreen");
    // The program ends with its main window, not with this one.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, true);

    Memo = NewMemo(this, "Memo");
    Memo->setFont(MakeFont("Courier New", 9));
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Memo->setPalette(palette);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setUndoRedoEnabled(false);
    // The document drops its oldest blocks itself once there are more than
    // this many, in one edit and so with one repaint; a line is appended
    // without laying out the lines before it.
    Memo->document()->setMaximumBlockCount(MaxLines);
    flushTimer = new QTimer(this);
    flushTimer->setSingleShot(true);
    flushTimer->setInterval(FlushDelayMs);
    connect(flushTimer, &QTimer::timeout, this, &TDebug_Screen::Flush);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    CheckBox_vordergrund = new QCheckBox(Panel1);
    SetCaption(CheckBox_vordergrund, "im Vordergrund");
    CheckBox_vordergrund->setObjectName(QStringLiteral("CheckBox_vordergrund"));
    CheckBox_vordergrund->setGeometry(7, 4, 97, 17);
    Button_loeschen = new QPushButton(Panel1);
    SetCaption(Button_loeschen, "L\xF6schen");
    Button_loeschen->setObjectName(QStringLiteral("Button_loeschen"));
    Button_loeschen->setGeometry(101, 4, 58, 18);
    Button_schliessen = new QPushButton(Panel1);
    SetCaption(Button_schliessen, "Schlie\xDF" "en");
    Button_schliessen->setObjectName(QStringLiteral("Button_schliessen"));
    Button_schliessen->setGeometry(251, 4, 60, 18);

    connect(Button_schliessen, &QPushButton::clicked, this, &TDebug_Screen::Button_schliessenClick);
    connect(Button_loeschen, &QPushButton::clicked, this, &TDebug_Screen::Button_loeschenClick);
    connect(CheckBox_vordergrund, &QCheckBox::clicked, this, &TDebug_Screen::CheckBox_vordergrundClick);

    setGeometry(834, 178, 325, 283);
}

TDebug_Screen::~TDebug_Screen()
{
    if (TheScreen == this)
        TheScreen = nullptr;
}

void TDebug_Screen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int panelHeight = 25;
    Memo->setGeometry(0, 0, width(), std::max(0, height() - panelHeight));
    Panel1->setGeometry(0, height() - panelHeight, width(), panelHeight);
}

int TDebug_Screen::LineCount()
{
    Flush();
    const QTextDocument* document = Memo->document();
    if (!hasLines && document->isEmpty())
        return 0;
    return document->blockCount();
}

std::string TDebug_Screen::Line(int index)
{
    if (index < 0 || index >= LineCount())
        return std::string();
    return QStringToAnsi(Memo->document()->findBlockByNumber(index).text());
}

void TDebug_Screen::WriteLine(const std::string& text, int mode)
{
    if (mode < 0 || mode > 2)
        return;
    pending.push_back({ToMemoText(text), mode});
    if (!flushTimer->isActive())
        flushTimer->start();
}

void TDebug_Screen::Flush()
{
    flushTimer->stop();
    if (pending.empty())
        return;
    QScrollBar* bar = Memo->verticalScrollBar();
    const bool wasAtEnd = bar->value() >= bar->maximum();

    // When the waiting lines alone fill the memo, everything before the
    // newest MaxLines of them would be dropped at once: leave it out.
    std::size_t first = 0;
    int newLines = 0;
    for (std::size_t i = pending.size(); i-- > 0;) {
        if (pending[i].mode == 0 && ++newLines == MaxLines) {
            first = i;
            Memo->clear();
            hasLines = false;
            break;
        }
    }

    QTextCursor cursor(Memo->document());
    cursor.beginEditBlock();
    for (std::size_t i = first; i < pending.size(); ++i) {
        const PendingWrite& write = pending[i];
        cursor.movePosition(QTextCursor::End);
        const bool empty = !hasLines && Memo->document()->isEmpty();
        if (write.mode == 0 && !empty)
            cursor.insertBlock();
        else if (write.mode == 2 && !empty)
            cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(write.text);
        hasLines = true;
    }
    // Ending the edit drops the lines over the limit, oldest first.
    cursor.endEditBlock();
    pending.clear();

    if (wasAtEnd)
        bar->setValue(bar->maximum());
}

void TDebug_Screen::Button_schliessenClick()
{
    close();
}

void TDebug_Screen::Button_loeschenClick()
{
    pending.clear();
    flushTimer->stop();
    Memo->clear();
    hasLines = false;
}

void TDebug_Screen::CheckBox_vordergrundClick()
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, CheckBox_vordergrund->isChecked());
    // Changing the window flags hides the window.
    if (wasVisible)
        show();
}

void TDebug_Screen::closeEvent(QCloseEvent* event)
{
    // Closing frees the window with its lines; the next line opens a new one.
    if (TheScreen == this)
        TheScreen = nullptr;
    QWidget::closeEvent(event);
}

void DebugWrite(int level, const std::string& text, int mode)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !OnWindowThread()) {
        // Widgets live on the window thread only: hand the line over.
        QMetaObject::invokeMethod(app, [level, text, mode] { DebugWrite(level, text, mode); },
                                  Qt::QueuedConnection);
        return;
    }
    try {
        if (level <= DebugLevel) {
            TDebug_Screen* screen = TheScreen.data();
            if (!screen && !ApplicationTerminating()) {
                screen = new TDebug_Screen();
                TheScreen = screen;
                screen->show();
            }
            if (screen) {
                screen->WriteLine(text, mode);
                if (!screen->isVisible())
                    screen->show();
            }
        }
    } catch (...) {
        // A diagnostic line must never disturb its writer.
    }
    try {
        ProcessPending();
    } catch (...) {
    }
}

void DebugPrint(const std::string& text)
{
    DebugWrite(0, text, 0);
}

void DebugAppend(const std::string& text)
{
    DebugWrite(0, text, 1);
}
