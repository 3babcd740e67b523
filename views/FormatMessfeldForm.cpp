#include "views/FormatMessfeldForm.h"

#include "data/Messfeld.h"
#include "modules/TextLookup.h"
#include "platform/Controls.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormatMessfeldForm* FormatMessfeldForm = nullptr;

namespace {
QLineEdit* NewEdit(QFormLayout* form, const char* name, const std::string& label, const std::string& text)
{
    auto* edit = NewControl<QLineEdit>(nullptr, name);
    SetText(edit, text);
    form->addRow(DisplayText(label), edit);
    return edit;
}
} // namespace

TFormatMessfeldForm::TFormatMessfeldForm(QWidget* owner, int mode, std::function<bool(int)> onSaved, CMessfeld* field)
    : QDialog(owner), Field(field), Mode(mode), onSaved_(std::move(onSaved))
{
    setObjectName("FormatMessfeldForm");
    setModal(true);
    SetCaption(this, field ? field->Name : std::string());
    FormatPages = new QTabWidget(this);
    FormatPages->setObjectName("FormatPages");

    DataFormatPage = new QWidget;
    DataFormatPage->setObjectName("DataFormatPage");
    Label_Format = new QLabel(DataFormatPage);
    Label_Format->setObjectName("Label_Format");
    if (field)
        SetCaption(Label_Format, IntToStr(field->Type) + ": " + IntToStr(field->Columns) + " x " + IntToStr(field->Rows)
                                     + " x " + IntToStr(static_cast<int>(field->Layers.size())));
    auto* formatLayout = new QVBoxLayout(DataFormatPage);
    formatLayout->addWidget(Label_Format);
    formatLayout->addStretch();

    PropertyPage = new QWidget;
    PropertyPage->setObjectName("PropertyPage");
    auto* properties = new QFormLayout(PropertyPage);
    Edit_Material = NewEdit(properties, "Edit_Material", GetText(5013), field ? field->Material : "");
    Edit_Location = NewEdit(properties, "Edit_Location", GetText(5003), field ? field->Location : "");
    Edit_Company = NewEdit(properties, "Edit_Company", GetText(5005), field ? field->Company : "");
    Edit_Editor = NewEdit(properties, "Edit_Editor", GetText(5006), field ? field->Editor : "");

    FormatPages->addTab(DataFormatPage, QString());
    FormatPages->addTab(PropertyPage, QString());
    SetTag(DataFormatPage, 2106);
    SetCaption(DataFormatPage, GetText(2106));
    SetTag(PropertyPage, 2102);
    SetCaption(PropertyPage, GetText(2102));
    if (mode == 0)
        FormatPages->setTabVisible(0, false);

    CheckBox_eintraege_uebernehmen = new QCheckBox(this);
    CheckBox_eintraege_uebernehmen->setObjectName("CheckBox_eintraege_uebernehmen");
    CheckBox_SetDefault = new QCheckBox(this);
    CheckBox_SetDefault->setObjectName("CheckBox_SetDefault");
    Button_Save = new QPushButton(this);
    Button_Save->setObjectName("Button_Save");
    SetTag(Button_Save, 1011);
    SetCaption(Button_Save, GetText(1011));
    Button_Close = new QPushButton(this);
    Button_Close->setObjectName("Button_Close");
    SetTag(Button_Close, 821);
    SetCaption(Button_Close, GetText(821));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox_eintraege_uebernehmen);
    buttons->addWidget(CheckBox_SetDefault);
    buttons->addStretch();
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormatPages);
    layout->addLayout(buttons);

    QObject::connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
    QObject::connect(Button_Close, &QPushButton::clicked, this, [this] { reject(); });
}

TFormatMessfeldForm::~TFormatMessfeldForm()
{
    if (FormatMessfeldForm == this)
        FormatMessfeldForm = nullptr;
}

void TFormatMessfeldForm::Button_SaveClick()
{
    if (!Field)
        return;
    Field->Material = GetText(Edit_Material);
    Field->Location = GetText(Edit_Location);
    Field->Company = GetText(Edit_Company);
    Field->Editor = GetText(Edit_Editor);
    Field->Modified = true;
    int flags = 1;
    if (CheckBox_eintraege_uebernehmen->isChecked())
        flags += 1;
    if (CheckBox_SetDefault->isChecked())
        flags += 4;
    if (onSaved_)
        onSaved_(flags);
}

int TFormatMessfeldForm::exec()
{
    const int result = QDialog::exec();
    if (Field)
        Field->Consistent = Field->CheckConsistency(Field->ConsistencyError);
    return result;
}
