#pragma once
// The properties and format dialog of one measurement field, in the form its
// callers rely on: a page control (FormatPages) with the format page
// (DataFormatPage, which a caller may hide) and the properties page
// (PropertyPage), filled from the field. Saving marks the field Modified and
// calls the save callback with 1, plus 1 when the entries are to go to the
// other fields of the project too, plus 4 when they become the defaults.
// After the modal run the field's Consistent flag reflects its present
// state. The main window keeps one instance in FormatMessfeldForm and
// destroys it before it creates the next.
#include <QDialog>

#include <functional>

class CMessfeld;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TFormatMessfeldForm : public QDialog {
public:
    // mode: 1 format, 0 properties.
    TFormatMessfeldForm(QWidget* owner, int mode, std::function<bool(int)> onSaved, CMessfeld* field);
    ~TFormatMessfeldForm() override;

    // Takes the entries into the field, marks it Modified and calls the save callback.
    void Button_SaveClick();
    int exec() override;

    CMessfeld* Field;
    int Mode;
    QTabWidget* FormatPages;
    QWidget* DataFormatPage;
    QWidget* PropertyPage;
    QLabel* Label_Format;
    QLineEdit* Edit_Material;
    QLineEdit* Edit_Location;
    QLineEdit* Edit_Company;
    QLineEdit* Edit_Editor;
    QCheckBox* CheckBox_eintraege_uebernehmen;
    QCheckBox* CheckBox_SetDefault;
    QPushButton* Button_Save;
    QPushButton* Button_Close;

private:
    std::function<bool(int)> onSaved_;
};

extern TFormatMessfeldForm* FormatMessfeldForm;
