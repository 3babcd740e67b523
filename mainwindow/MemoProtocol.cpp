/*
 * Keeps a growing text memo short: repeated blocks of lines at its end shrink to one counter line,
 * and lines beyond MaxLines are removed from the top after pages of the memo have been written to
 * files. AddLines does this work and is meant to run after each change of the memo; its own edits
 * change the memo again, which the Busy flag catches. RemovedLines counts what has left the top,
 * so that memo positions can be turned into running line numbers for pages, file names and the
 * counter line. Failed writes are reported to the user and keep the lines in the memo.
 */
#include "mainwindow/MemoProtocol.h"

#include "app/Optionen.h"
#include "modules/ErrorTexts.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>

namespace {

constexpr int kFirstRepeatTextId = 1039;
constexpr int kLastRepeatTextId = 1040;
constexpr int kBlockOfTextId = 1041;
constexpr int kLinesRepeatedTextId = 1042;
constexpr const char* kExtension = ".vuz";

// Without Optionen the id itself becomes visible, for example "?1041?".
std::string Text(int id)
{
    return Optionen ? Optionen->GetText(id) : "?" + IntToStr(id) + "?";
}

// Suspends the memo's repainting while lines are taken away.
class QuietMemo {
public:
    // Updates are switched back on unconditionally at the end of the scope, so two of these must
    // not be nested on one memo.
    explicit QuietMemo(QPlainTextEdit* memo) : memo_(memo) { memo_->setUpdatesEnabled(false); }
    ~QuietMemo() { memo_->setUpdatesEnabled(true); }

private:
    QPlainTextEdit* memo_;
};

} // namespace

CMemoProtocol::CMemoProtocol(QPlainTextEdit* memo, const std::string& filePrefix, int maxLines, int blockSize)
    : FilePrefix(filePrefix), MaxLines(maxLines), BlockSize(blockSize), memo_(memo)
{
}

// An empty document still has one block, whose length of 1 is just its separator. That counts as
// no line, and so does a single empty line.
int CMemoProtocol::LineCount() const
{
    const QTextDocument* document = memo_->document();
    if (document->blockCount() == 1 && document->firstBlock().length() <= 1)
        return 0;
    return document->blockCount();
}

// The index counts from zero; one outside the document gives an empty string.
std::string CMemoProtocol::Line(int index) const
{
    return QStringToFileName(memo_->document()->findBlockByNumber(index).text());
}

void CMemoProtocol::AddLine(const std::string& line)
{
    if (LineCount() == 0)
        memo_->setPlainText(FileNameToQString(line));
    else
        memo_->appendPlainText(FileNameToQString(line));
}

void CMemoProtocol::DeleteLastLines(int count)
{
    const int lines = LineCount();
    if (count >= lines) {
        memo_->clear();
        return;
    }
    // With 10 lines and a count of 3 the cursor starts at the end of block 6, the seventh line.
    // The line break after it is selected too, so no empty line remains.
    QTextCursor cursor(memo_->document()->findBlockByNumber(lines - count - 1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void CMemoProtocol::DeleteFirstLine()
{
    // A single line has no next block to move to, so the selection below would be empty; the memo
    // is cleared instead.
    if (LineCount() <= 1) {
        memo_->clear();
        return;
    }
    QTextCursor cursor(memo_->document()->firstBlock());
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void CMemoProtocol::ReplaceLastLine(const std::string& line)
{
    QTextCursor cursor(memo_->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(FileNameToQString(line));
}

bool CMemoProtocol::PrefixFolderReady() const
{
    std::string folder = ExtractFilePath(FilePrefix);
    if (!folder.empty() && DirectoryExists(folder))
        return true;
    // A prefix naming a folder that is not there is said as a file that
    // cannot be written is, naming the folder.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // The slash is gone by now, so a plain file of that name is recognised and reported as "not a
    // directory". A prefix without any folder also counts as not ready and is reported as it
    // stands.
    TellNotWritten(folder.empty() ? FilePrefix : folder, SystemReasonPhrase(FileExists(folder) ? ENOTDIR : ENOENT));
    return false;
}

// Page 3 with 1000 lines is named prefix_3x1000.vuz; n = 1 gives prefix_3x1000(2).vuz.
std::string CMemoProtocol::PageFileName(int page, int n) const
{
    const std::string stem = FilePrefix + "_" + IntToStr(page) + "x" + IntToStr(MaxLines);
    return n == 0 ? stem + kExtension : stem + "(" + IntToStr(n + 1) + ")" + kExtension;
}

// The number is the running count, including lines already removed: 200 in the memo and 2000
// removed give "_upto2200".
std::string CMemoProtocol::SavedMemoFileName() const
{
    return FilePrefix + "_upto" + IntToStr(LineCount() + RemovedLines) + "x" + IntToStr(MaxLines) + kExtension;
}

bool CMemoProtocol::WriteLines(const std::string& path) const
{
    std::string reason;
    if (GetLines(memo_).SaveToFile(path, &reason))
        return true;
    TellNotWritten(path, reason);
    return false;
}

bool CMemoProtocol::WritePage(int page) const
{
    if (!PrefixFolderReady())
        return false;
    // A page never replaces a file: it takes the first of its names that no
    // file holds once it is written, also where one appeared meanwhile.
    constexpr int kNames = 10000;
    std::string path, reason;
    if (WriteNewFile([&](int n) { return n < kNames ? PageFileName(page, n) : std::string(); }, GetLines(memo_).Text(),
                     path, &reason))
        return true;
    TellNotWritten(path.empty() ? PageFileName(page, kNames - 1) : path, reason);
    return false;
}

void CMemoProtocol::TellNotWritten(const std::string& path, const std::string& reason) const
{
    if (Application)
        ShowError(path + ": " + reason);
}

// The count is of repetitions, not occurrences: the first counter line, with 1, stands for a block
// seen twice. Times appear from the second repetition on.
void CMemoProtocol::AddCounterLine()
{
    ++RepeatCount;
    const std::string now = DateTimeToStr(Now());
    std::string line = Text(kBlockOfTextId) + " " + IntToStr(BlockSize) + Text(kLinesRepeatedTextId) + ": "
                       + IntToStr(RepeatCount);
    if (RepeatCount == 1)
        FirstRepeatTime = now;
    else
        line += " ( " + Text(kFirstRepeatTextId) + ": " + FirstRepeatTime + "  " + Text(kLastRepeatTextId) + ": " + now
                + " )";
    AddLine(line);
    // Stored as a running line number, so it stays right when lines are removed from the top.
    CounterPosition = LineCount() + RemovedLines;
}

void CMemoProtocol::AddLines()
{
    if (Busy)
        return;
    Busy = true;
    const int block = BlockSize;
    int lines = LineCount();

    if (block >= 1) {
        if (RepeatCount == 0 && lines >= 2 * block) {
            bool repeated = true;
            for (int i = 1; i <= block && repeated; ++i)
                repeated = Line(lines - i) == Line(lines - i - block);
            if (repeated) {
                DeleteLastLines(block);
                AddCounterLine();
            }
        } else if (lines + RemovedLines - CounterPosition == block && lines > 2 * block && RepeatCount > 0) {
            // The new block against the block above the counter line.
            bool repeated = true;
            for (int i = 1; i <= block && repeated; ++i)
                repeated = Line(lines - i) == Line(lines - i - block - 1);
            if (repeated) {
                // Removes the old counter line along with the new block; its successor carries the
                // raised count.
                DeleteLastLines(block + 1);
                AddCounterLine();
            } else {
                // The old counter line stays as a record, and the next repetition starts counting
                // from 1.
                RepeatCount = 0;
            }
        }
    } else {
        RepeatCount = 0;
    }

    // Collapsing may have changed the count. With a block size of 0 the last line gets its running
    // number in front, such as "2005) " for 5 lines after 2000 removed.
    lines = LineCount();
    if (block == 0 && lines > 0)
        ReplaceLastLine(IntToStr(lines + RemovedLines) + ") " + Line(lines - 1));

    if (MaxLines > 0 && lines > MaxLines && lines >= RetryPageAt) {
        // A page begins with each MaxLines-th line to scroll out (the lines
        // that stay are no page's yet). Several page boundaries within one
        // change give the same page number and the same lines: one file is
        // enough.
        bool written = true;
        for (int k = lines - MaxLines - 1; k >= 0; --k) {
            if ((RemovedLines + k) % MaxLines == 0) {
                written = WritePage((lines + RemovedLines) / MaxLines);
                break;
            }
        }
        if (!written) {
            // The lines stay in the memo until a page holding them is
            // written; the next try (and message) comes a page later.
            RetryPageAt = lines + MaxLines;
            // This early exit must release the flag as well, or later calls would return at once.
            Busy = false;
            return;
        }
        RetryPageAt = 0;
        const QuietMemo quiet(memo_);
        while (LineCount() > MaxLines) {
            DeleteFirstLine();
            ++RemovedLines;
        }
        RepeatCount = 0;
    }
    Busy = false;
}

bool CMemoProtocol::SaveToFile()
{
    return PrefixFolderReady() && WriteLines(SavedMemoFileName());
}

void CMemoProtocol::Clear()
{
    // The previous value is restored, so clearing during a running AddLines does not lift its
    // guard.
    const bool wasBusy = Busy;
    Busy = true;
    memo_->clear();
    Busy = wasBusy;
    RemovedLines = 0;
    // CounterPosition can keep its old value, as it is only used while this count is above zero.
    RepeatCount = 0;
    RetryPageAt = 0;
}
