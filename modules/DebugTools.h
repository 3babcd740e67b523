#pragma once
// The debug vuz window: a plain window of text lines into which any part of
// the program writes diagnostic lines (the serial layer its traffic while the
// communication vuz is on, the analysis its failed calculations). The window
// opens by itself with the first line written, keeps at most the newest 1000
// lines and writes nothing to a file. Closing it destroys it with its lines;
// the next line opens a new one.
//
// Only the window thread writes. Every write lets the window thread process
// its pending messages, so other handlers may run inside a call: a caller
// that logs in the middle of its work must allow that. A write never fails
// towards its caller; a line that cannot be written is lost.
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// Threshold of DebugWrite: a line of level l is written only when l is at
// most DebugLevel. 0 at start; every writer uses level 0.
extern int DebugLevel;

// mode 0 adds text as a new line, 1 appends it to the last line, 2 replaces
// the last line (1 and 2 add a new line while the window holds none); any
// other mode writes nothing. Text is Windows-1252.
void DebugWrite(int level, const std::string& text, int mode);
// DebugWrite(0, text, 0).
void DebugPrint(const std::string& text);
// DebugWrite(0, text, 1).
void DebugAppend(const std::string& text);

class TDebug_Screen;
// The open debug window, nullptr while none is open.
TDebug_Screen* DebugScreen();

class TDebug_Screen : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxLines = 1000;

    explicit TDebug_Screen(QWidget* parent = nullptr);
    ~TDebug_Screen() override;

    // Number of lines in the memo and line i (from 0), as 1252 text;
    // lines still waiting for the memo are written first.
    int LineCount();
    std::string Line(int index);
    // Writes by mode as DebugWrite does, into this window. The memo takes the
    // lines written within FlushDelayMs in one edit and repaints once for
    // them: at full traffic a repaint per line would cost more than the
    // serial line delivers.
    void WriteLine(const std::string& text, int mode);
    // Puts the waiting lines into the memo now.
    void Flush();

    static constexpr int FlushDelayMs = 25;

    QPlainTextEdit* Memo;
    QWidget* Panel1;
    QCheckBox* CheckBox_vordergrund;
    QPushButton* Button_loeschen;
    QPushButton* Button_schliessen;

public Q_SLOTS:
    void Button_schliessenClick();
    void Button_loeschenClick();
    void CheckBox_vordergrundClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct PendingWrite {
        QString text;
        int mode;
    };
    std::vector<PendingWrite> pending;
    QTimer* flushTimer;
    // The memo's document always holds one block, also while empty; this
    // tells an empty memo from one holding a single empty line.
    bool hasLines = false;
};
