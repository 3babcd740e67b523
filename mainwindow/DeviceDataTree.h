#pragma once
// The device-data tree of the file chooser: one root for the device file
// (the terminal buffer file the import dialog loaded, or a project file the
// open routine put in its place), one node per field and one per layer. From
// it the user starts an import, erases a device, opens or formats a field
// and chooses where the terminal buffer file lies.
//
// The tree holds no state beyond its nodes: it mirrors the import dialog's
// device file (or its converter's results) at the last FillDeviceDataTree.
// The root refers to the device file without owning it. The field commands
// belong to the project tree; the main window hands them in through CTreeHost.
#include "mainwindow/TreeHost.h"
#include "modules/OwningVector.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class CMessfeld;
class CQelDatei;
class CWorkspace;
class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TTerminalForm;

class CDeviceDataTree : public QObject {
public:
    // The project tree's field menu, whose entries the tree enables.
    struct FieldMenu {
        QMenu* Menu = nullptr;
        QAction* Open = nullptr;
        QAction* Delete = nullptr;
        QAction* Rename = nullptr;
    };

    // terminalMenu: the tree's popup menu; the four import entries are put
    // in front of what it holds.
    CDeviceDataTree(QTreeWidget* tree, QPushButton* readDevice, QMenu* terminalMenu, CWorkspace& workspace,
                    FieldMenu fieldMenu, CTreeHost& host);
    ~CDeviceDataTree() override;
    CDeviceDataTree(const CDeviceDataTree&) = delete;
    CDeviceDataTree& operator=(const CDeviceDataTree&) = delete;

    // Pops a menu up at a position of the tree's viewport; empty: at once,
    // not waiting for the choice (a test watches the menus here).
    std::function<void(QMenu*, QPoint)> PopupMenu;

    // Rebuilds the tree from the import dialog.
    void FillDeviceDataTree();
    // Gives the root its caption again, in the current language.
    void RelabelRoot();

    // Handlers.
    void Terminal_TreeViewMouseDown(Qt::MouseButton button, QPoint position);
    void Terminal_TreeViewDblClick(QObject* sender);
    void Button_ReadDeviceClick();
    void TML_COM_LoadClick();
    void TML_COM_ClearClick();
    void TML_File_LoadClick();
    void TML_Clipboard_LoadClick();
    // The options menu's choice of the terminal buffer file, in the prompt box.
    void SubMenu_TerminalBufferfileClick();

    // Whether path may become the terminal buffer file, which every import
    // rewrites whole: its folder passes a write test, and it is none of the
    // linked project files and lies in no linked folder.
    static bool UsableBufferPath(const std::string& path);

    QTreeWidget* Tree() const { return tree_; }
    QAction* TML_COM_Load = nullptr;
    QAction* TML_COM_Clear = nullptr;
    QAction* TML_File_Load = nullptr;
    QAction* TML_Clipboard_Load = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Mode() const;
    TTerminalForm* Dialog() const;
    // Whether the terminal buffer file is open as the current project.
    bool BufferOpenAsProject() const;
    // False, with the system's beep, while an import would free the buffer
    // file that is open as the project.
    bool MayImport() const;
    void Popup(QMenu* menu, QPoint position);
    // Resolves the selection and sets SelectedMessfeld; false when it fails.
    bool SelectField();
    void AddFieldNodes(QTreeWidgetItem* root, const OwningVector<CMessfeld>& fields);
    // The root's caption: the device the import dialog read, else the
    // terminal buffer file's name, else "device type ???".
    std::string RootCaption() const;
    // Before the nodes go: the selection forgets them and a device file an
    // import has replaced since; the open field's node is remembered by
    // its index (-1: none in this tree).
    int ForgetNodes(const CQelDatei* file);

    QTreeWidget* tree_;
    QPushButton* readDevice_;
    QMenu* terminalMenu_;
    // The selection the commands act on.
    CWorkspace& ws_;
    FieldMenu fieldMenu_;
    CTreeHost& host_;
    int subscription_ = 0;
    // The device file the nodes showed at the last fill (only compared).
    const CQelDatei* shownFile_ = nullptr;
};
