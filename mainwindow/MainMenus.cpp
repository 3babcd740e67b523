// The data-import menu of the main window and the terminal buffer-file entry
// of the options menu. Every import entry ends in the import dialog, shown
// by the device-data tree, which shows the device file afterwards.
#include "mainwindow/MainForm.h"
#include "mainwindow/DeviceDataTree.h"
#include "mainwindow/MenuEntries.h"

#include "app/Optionen.h"
#include "device/TerminalForm.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

namespace {

constexpr int kComLoadTextId = 2120;
constexpr int kFileLoadTextId = 2122;
constexpr int kClipboardLoadTextId = 2123;
constexpr int kBufferFileTextId = 2023;
constexpr int kDeviceOnTextId = 2038;
constexpr int kTextFileSourceTextId = 2037;
constexpr int kClipboardSourceTextId = 2036;

} // namespace

QAction* NewTaggedEntry(QMenu* menu, QAction* before, const QString& name, int textId)
{
    auto* entry = new QAction(menu);
    entry->setObjectName(name);
    SetTag(entry, textId);
    if (Optionen)
        entry->setText(AnsiToQString(Optionen->GetText(textId)));
    menu->insertAction(before, entry);
    return entry;
}

void TMainForm::BuildImportMenus()
{
    Terminal_Submenu_COM_Load =
        NewTaggedEntry(MainMenue_TML, Terminal_Submenu_Splitter1, "Terminal_Submenu_COM_Load", kComLoadTextId);
    Terminal_Submenu_File_Load =
        NewTaggedEntry(MainMenue_TML, Terminal_Submenu_Splitter1, "Terminal_Submenu_File_Load", kFileLoadTextId);
    Terminal_Submenu_WinClipboard_Load = NewTaggedEntry(MainMenue_TML, Terminal_Submenu_Splitter1,
                                                      "Terminal_Submenu_WinClipboard_Load", kClipboardLoadTextId);
    QObject::connect(Terminal_Submenu_COM_Load, &QAction::triggered, this, [this] { Terminal_Submenu_COM_LoadClick(); });
    QObject::connect(Terminal_Submenu_File_Load, &QAction::triggered, this,
                     [this] { Terminal_Submenu_File_LoadClick(); });
    QObject::connect(Terminal_Submenu_WinClipboard_Load, &QAction::triggered, this,
                     [this] { Terminal_Submenu_WinClipboard_LoadClick(); });

    // The terminal options hold the choice of the terminal buffer file.
    auto* terminalOptions = new QMenu(this);
    terminalOptions->setObjectName("SubMenue_TerminalMenu");
    SubMenue_Terminal->setMenu(terminalOptions);
    SubMenu_TerminalBufferfile = NewTaggedEntry(terminalOptions, nullptr, "SubMenu_TerminalBufferfile", kBufferFileTextId);
    QObject::connect(SubMenu_TerminalBufferfile, &QAction::triggered, this, [this] {
        if (DeviceDataTree)
            DeviceDataTree->SubMenu_TerminalBufferfileClick();
    });
}

void TMainForm::Terminal_Submenu_COM_LoadClick()
{
    if (!DeviceDataTree || !TerminalForm) {
        FillDeviceDataTree();
        return;
    }
    // Without a chosen COM source the dialog preselects the default port.
    QComboBox* sources = TerminalForm->ComboBox_TerminalPort;
    const bool comChosen = sources->currentIndex() >= 0 && sources->currentText().contains("COM");
    if (!comChosen) {
        TerminalForm->SourceText =
            Optionen->GetText(kDeviceOnTextId) + "COM" + IntToStr(Optionen->PortIndex + 1);
        if (sources->currentIndex() >= 0)
            sources->setCurrentIndex(-1);
    }
    DeviceDataTree->Button_ReadDeviceClick();
}

void TMainForm::ImportFromSource(int sourceTextId)
{
    if (!DeviceDataTree || !TerminalForm)
        return;
    TerminalForm->ComboBox_TerminalPort->setCurrentIndex(-1);
    TerminalForm->SourceText = Optionen->GetText(sourceTextId);
    TerminalForm->LoadOnShow = true;
    DeviceDataTree->Button_ReadDeviceClick();
}

void TMainForm::Terminal_Submenu_File_LoadClick()
{
    ImportFromSource(kTextFileSourceTextId);
}

void TMainForm::Terminal_Submenu_WinClipboard_LoadClick()
{
    ImportFromSource(kClipboardSourceTextId);
}
