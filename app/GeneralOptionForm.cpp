#include "app/GeneralOptionForm.h"

#include "platform/Fonts.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

TGeneralOptionForm* GeneralOptionForm = nullptr;

namespace {

template <class Control>
Control* Place(QWidget* parent, const char* name, int textId, int left, int top, int width, int height)
{
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    SetTag(control, textId);
    return control;
}

} // namespace

TGeneralOptionForm::TGeneralOptionForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("GeneralOptionForm");
    setFont(MakeFont("MS Sans Serif", -11));
    SetTag(this, 1412);
    resize(ClientWidth, ClientHeight);

    Label_CalibDataPool = Place<QLabel>(this, "Label_CalibDataPool", 1456, 8, 224, 200, 13);
    Calibpool_TreeView = Place<QTreeWidget>(this, "Calibpool_TreeView", 0, 8, 240, 393, 97);
    Calibpool_TreeView->setHeaderHidden(true);
    Button_CalibClear = Place<QPushButton>(this, "Button_CalibClear", 1459, 408, 240, 97, 25);
    Label_Calibpool_load = Place<QLabel>(this, "Label_Calibpool_load", 1462, 8, 344, 150, 13);
    Button_CalibFromFile = Place<QPushButton>(this, "Button_CalibFromFile", 1460, 160, 340, 97, 25);
    Button_CalibFromSensor = Place<QPushButton>(this, "Button_CalibFromSensor", 1461, 264, 340, 97, 25);
    Label_CalibFromSensorID = Place<QLabel>(this, "Label_CalibFromSensorID", 1463, 368, 344, 80, 13);
    Edit_SensorID = Place<QLineEdit>(this, "Edit_SensorID", 0, 448, 340, 25, 21);
    SetText(Edit_SensorID, "10");

    Button_Abbort = Place<QPushButton>(this, "Button_Abbort", 1004, 160, ClientHeight - ButtonsFromBottom, 75, 25);
    Button_Save = Place<QPushButton>(this, "Button_Save", 1033, 264, ClientHeight - ButtonsFromBottom, 75, 25);
    Button_Save->setEnabled(false);
}

void TGeneralOptionForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The two buttons are tied to the lower edge.
    for (QPushButton* button : {Button_Abbort, Button_Save})
        button->move(button->x(), height() - ButtonsFromBottom);
}

void TGeneralOptionForm::LoadOptions()
{
    // The dialog's setting controls come with the dialog itself; until then
    // there is nothing to copy.
}

TGeneralOptionForm::~TGeneralOptionForm()
{
    if (GeneralOptionForm == this)
        GeneralOptionForm = nullptr;
}
