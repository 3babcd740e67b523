#include "views/FormControls.h"

#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

QWidget* NewSheet(const char* name, int textId)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(name);
    SetTag(sheet, textId);
    return sheet;
}

QPushButton* NewButton(QWidget* parent, const char* name, int textId, int x, int y, int width, int height)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    SetTag(button, textId);
    button->setGeometry(x, y, width, height);
    return button;
}

QComboBox* NewCombo(QWidget* parent, const char* name, int x, int y, std::initializer_list<std::string> items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(x, y, 120, 22);
    for (const std::string& item : items)
        AddItem(box, item);
    return box;
}

QTableWidget* NewGrid(QWidget* parent, const char* name, int columns, int rows)
{
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    return grid;
}

QTreeWidget* NewTree(QWidget* parent, const char* name)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    // Trees select on right click; their popup menus follow.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    return tree;
}
