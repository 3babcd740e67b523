#pragma once
// The window of the Uninstall program.
#include <QDialog>

class TUninstallForm : public QDialog {
public:
    explicit TUninstallForm(QWidget* parent = nullptr);
};
