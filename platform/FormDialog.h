#pragma once
// The base of the program's own dialogs. The class library the forms were
// laid out for has no automatic default button: Enter typed into an edit
// does what that edit does with it and clicks no button, Enter on a button
// that has the focus clicks that button, and Escape or the window's close
// button take the dialog's own cancel road. Qt instead lets the first
// button of a dialog become its default, so that Enter anywhere clicks it.
//
// A dialog derived from TFormDialog makes none of its buttons a default on
// its own (a button it marks default with setDefault stays the one Enter
// clicks) and overrides reject() with its cancel handler: QDialog sends
// Escape and the close button there.
#include <QDialog>

class QPushButton;

class TFormDialog : public QDialog {
public:
    explicit TFormDialog(QWidget* owner = nullptr, Qt::WindowFlags flags = {});

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Takes the automatic default from every button of dialog, made so far.
void NoAutomaticDefaults(QWidget* dialog);

// Shows a window that stays open beside the main window (not modal) and
// gives it the keyboard, as the user expects of a dialog just opened:
// Escape and the other keys go to it, not to the window behind.
void ShowActive(QWidget* window);
