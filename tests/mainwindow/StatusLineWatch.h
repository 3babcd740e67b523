#pragma once
// What the status line at the main window's foot shows while a step runs,
// seen at every turn the window gets (a timer of its event loop): the texts
// in their order, and whether each could be read whole where it stood.
#include "mainwindow/MainForm.h"
#include "platform/Cp1252.h"

#include <QLabel>
#include <QTimer>

#include <string>
#include <vector>

class StatusLineWatch {
public:
    explicit StatusLineWatch(TMainForm* form) : form_(form)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(0);
    }

    // The texts seen, each once in a row.
    const std::vector<std::string>& Shown() const { return shown_; }
    // The texts seen that did not fit whole into the status line.
    const std::vector<std::string>& Cut() const { return cut_; }
    // The percentages of the texts that begin with lead (followed by a
    // blank and the percentage), in the order they were seen.
    std::vector<int> Percents(const std::string& lead) const
    {
        std::vector<int> percents;
        for (const std::string& text : shown_)
            if (text.rfind(lead + " ", 0) == 0 && text.size() > lead.size() + 3
                && text.compare(text.size() - 2, 2, " %") == 0)
                percents.push_back(std::stoi(text.substr(lead.size() + 1)));
        return percents;
    }
    // The turns the window had.
    int Turns() const { return turns_; }
    // What the status line shows now.
    std::string Now() const
    {
        const QLabel* line = form_->findChild<QLabel*>("Label_Step");
        return line ? QStringToFileName(line->text()) : std::string();
    }

private:
    void Look()
    {
        ++turns_;
        const QLabel* line = form_->findChild<QLabel*>("Label_Step");
        const QString text = line ? line->text() : QString();
        if (text.isEmpty())
            return;
        const std::string seen = QStringToFileName(text);
        if (shown_.empty() || shown_.back() != seen) {
            shown_.push_back(seen);
            if (!line->isVisible() || line->fontMetrics().horizontalAdvance(text) > line->contentsRect().width())
                cut_.push_back(seen);
        }
    }

    TMainForm* form_;
    QTimer timer_;
    std::vector<std::string> shown_;
    std::vector<std::string> cut_;
    int turns_ = 0;
};
