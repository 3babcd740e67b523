#pragma once
// The main window of KelmoTools: the shell that the features plug into.
#include <QMainWindow>

class TMainForm : public QMainWindow {
public:
    explicit TMainForm(QWidget* parent = nullptr);
};
