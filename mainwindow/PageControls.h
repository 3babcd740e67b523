#pragma once
// Sheets of the main window's page controls as the shell handles them: a
// sheet's tab can be shown or hidden, and a sheet can be made the active one
// in code. Changes made here never reach the page control's change handler,
// which is meant for the user's tab clicks only; code that changes a sheet
// calls the handler itself where it should run.
class QTabWidget;
class QWidget;

// The page control that holds the sheet, or nullptr.
QTabWidget* PageControlOf(const QWidget* sheet);
bool TabShown(const QWidget* sheet);
void SetTabShown(QWidget* sheet, bool shown);
// Makes the sheet the active one of its page control.
void SetActiveSheet(QWidget* sheet);
QWidget* ActiveSheet(const QTabWidget* pages);
bool IsActiveSheet(const QWidget* sheet);
