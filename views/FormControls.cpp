#include "views/FormControls.h"

#include "platform/Controls.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> click) : QObject(parent), click_(std::move(click)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            click_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> click_;
};

} // namespace

QWidget* NewSheet(const char* name, int textId)
{
    return NewControl<QWidget>(nullptr, name, textId);
}

QPushButton* NewButton(QWidget* parent, const char* name, int textId, int x, int y, int width, int height)
{
    return NewControl<QPushButton>(parent, name, textId, x, y, width, height);
}

QComboBox* NewCombo(QWidget* parent, const char* name, int x, int y, std::initializer_list<std::string> items)
{
    auto* box = NewControl<QComboBox>(parent, name, 0, x, y, 120, 22);
    for (const std::string& item : items)
        AddItem(box, item);
    return box;
}

QTableWidget* NewGrid(QWidget* parent, const char* name, int columns, int rows)
{
    auto* grid = NewControl<QTableWidget>(parent, name);
    grid->setRowCount(rows);
    grid->setColumnCount(columns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Tab and Shift+Tab pass on to the next control, as everywhere else in
    // the program; the arrow keys move between the cells. Qt's own Tab from
    // cell to cell wraps round at the table's end, so nothing after a table
    // could be reached by keyboard.
    grid->setTabKeyNavigation(false);
    // A grid shows: no key, click or double click opens an editor over a
    // cell. The few grids the user types into say so (AllowCellTyping).
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void AllowCellTyping(QTableWidget* grid)
{
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
}

QTableWidget* NewGrid(QWidget* parent, const char* name, int columns, int rows, int left, int top, int width,
                      int height)
{
    QTableWidget* grid = NewGrid(parent, name, columns, rows);
    grid->setGeometry(left, top, width, height);
    return grid;
}

QTreeWidget* NewTree(QWidget* parent, const char* name)
{
    auto* tree = NewControl<QTreeWidget>(parent, name);
    tree->setHeaderHidden(true);
    // A node's caption is never cut: the column is as wide as the widest
    // caption shown, and a narrow tree scrolls sideways instead.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Trees select on right click; their popup menus follow.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    return tree;
}

void OnClick(QWidget* control, std::function<void()> click)
{
    control->installEventFilter(new ClickFilter(control, std::move(click)));
}
