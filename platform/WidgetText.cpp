#include "platform/WidgetText.h"
#include "platform/LabelAutoSize.h"

#include "platform/Cp1252.h"
#include "platform/StringList.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// The dynamic property that marks a label sizing itself to its caption.
constexpr const char* AutoSizeProperty = "kelmoAutoSize";

// A widget's text with its line breaks as CR LF.
QString WithCrLf(const QString& text)
{
    QString s = text;
    s.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    s.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return s;
}

// What a widget shows, read back without loss: a character beyond 1252 (one
// the user typed or the system named in a file name) keeps the file-name
// form, never "?".
std::string FromWidget(const QString& text)
{
    return CharactersBeyondCp1252(text).isEmpty() ? QStringToAnsi(text) : QStringToFileName(text);
}

// What a widget shows of a text: the program's 1252 text as it reads, and a
// file name it holds (a path, a folder in a tree) as the system names it.
// What FromWidget read back shows again as it was.
QString Shown(std::string_view text)
{
    return FileNameToQString(text);
}

// The page control a page sits in, and the page's index there.
QTabWidget* PageControlOf(const QWidget* page, int& index)
{
    const QWidget* stack = page->parentWidget();
    if (!qobject_cast<const QStackedWidget*>(stack))
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!tabs)
        return nullptr;
    index = tabs->indexOf(const_cast<QWidget*>(page));
    return index >= 0 ? tabs : nullptr;
}

} // namespace

void SetAutoSize(QObject* label)
{
    if (auto* shown = qobject_cast<QLabel*>(label)) {
        shown->setProperty(AutoSizeProperty, true);
        shown->adjustSize();
    }
}

QString DisplayText(const std::string& text)
{
    QString s = Shown(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

namespace {

// A text the program puts into a line edit shows from its start, as a
// number's leading digits and sign matter most: Qt leaves the cursor at the
// end and shows a text longer than the field by its tail
// ("6931348623157E308"). A field the user is typing in keeps Qt's cursor.
void SetLineText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    if (!edit->hasFocus())
        edit->setCursorPosition(0);
}

void SetShownCaption(QObject* control, const QString& text)
{
    if (!control)
        return;
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
        return;
    }
    if (!control->isWidgetType())
        return;
    auto* widget = static_cast<QWidget*>(control);
    int page = -1;
    if (auto* menu = qobject_cast<QMenu*>(widget))
        menu->setTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // The program's texts are never markup, even when they look like it.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        if (label->property(AutoSizeProperty).toBool())
            label->adjustSize();
    }
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (QTabWidget* tabs = PageControlOf(widget, page))
        tabs->setTabText(page, text);
    else if (widget->isWindow())
        widget->setWindowTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        SetLineText(edit, text);
}

QString ShownCaption(const QObject* control)
{
    if (!control)
        return {};
    if (auto* action = qobject_cast<const QAction*>(control))
        return action->text();
    if (!control->isWidgetType())
        return {};
    auto* widget = static_cast<const QWidget*>(control);
    int page = -1;
    if (auto* menu = qobject_cast<const QMenu*>(widget))
        return menu->title();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (QTabWidget* tabs = PageControlOf(widget, page))
        return tabs->tabText(page);
    if (widget->isWindow())
        return widget->windowTitle();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return {};
}

} // namespace

void SetCaption(QObject* control, const std::string& caption)
{
    SetShownCaption(control, DisplayText(caption));
}

std::string GetCaption(const QObject* control)
{
    return FromWidget(WithCrLf(ShownCaption(control)));
}

void SetText(QObject* control, const std::string& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        SetLineText(edit, Shown(text));
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setPlainText(DisplayText(text));
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(DisplayText(text));
    else if (auto* box = qobject_cast<QComboBox*>(control)) {
        const QString value = Shown(text);
        if (box->isEditable())
            box->setEditText(value);
        else
            box->setCurrentIndex(box->findText(value, Qt::MatchExactly));
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        if (QLineEdit* line = spin->findChild<QLineEdit*>())
            line->setText(Shown(text));
        spin->interpretText();
    } else
        SetCaption(control, text);
}

QString ControlText(const QObject* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return WithCrLf(memo->toPlainText());
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return WithCrLf(rich->toPlainText());
    if (auto* box = qobject_cast<const QComboBox*>(control))
        return box->currentText();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    return WithCrLf(ShownCaption(control));
}

std::string GetText(const QObject* control)
{
    return FromWidget(ControlText(control));
}

void SetLines(QPlainTextEdit* memo, const TStringList& lines)
{
    QStringList list;
    for (int i = 0; i < lines.Count(); ++i)
        list << Shown(lines[i]);
    memo->setPlainText(list.join(QLatin1Char('\n')));
}

TStringList GetLines(const QPlainTextEdit* memo)
{
    TStringList lines;
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.Add(FromWidget(line));
    return lines;
}

void AddLine(QPlainTextEdit* memo, const std::string& line)
{
    memo->appendPlainText(DisplayText(line));
}

void AddLines(QPlainTextEdit* memo, const TStringList& lines)
{
    // An append to an empty memo starts no new line, and an empty line
    // leaves it empty: the empty lines before the first text are dropped.
    // The lines are joined by paragraph separators, each one line break
    // however the line before it ends.
    bool empty = memo->document()->isEmpty();
    bool first = true;
    QString text;
    for (int i = 0; i < lines.Count(); ++i) {
        if (empty && lines[i].empty())
            continue;
        if (!first)
            text += QChar::ParagraphSeparator;
        text += DisplayText(lines[i]);
        first = false;
        empty = false;
    }
    if (!first)
        memo->appendPlainText(text);
}

void SetItems(QComboBox* box, const TStringList& items)
{
    box->clear();
    for (int i = 0; i < items.Count(); ++i)
        box->addItem(Shown(items[i]));
}

TStringList GetItems(const QComboBox* box)
{
    TStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.Add(FromWidget(box->itemText(i)));
    return items;
}

int AddItem(QComboBox* box, const std::string& text)
{
    box->addItem(Shown(text));
    return box->count() - 1;
}

int AddItem(QComboBox* box, const std::string& text, int value)
{
    box->addItem(Shown(text), value);
    return box->count() - 1;
}

std::string ItemText(const QComboBox* box, int index)
{
    return FromWidget(box->itemText(index));
}

void SetItemText(QComboBox* box, int index, const std::string& text)
{
    box->setItemText(index, Shown(text));
}

bool ItemValue(const QComboBox* box, int index, int& value)
{
    const QVariant data = box->itemData(index);
    if (!data.isValid())
        return false;
    bool ok = false;
    const int v = data.toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

void SetItems(QListWidget* list, const TStringList& items)
{
    list->clear();
    for (int i = 0; i < items.Count(); ++i)
        list->addItem(Shown(items[i]));
}

TStringList GetItems(const QListWidget* list)
{
    TStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.Add(FromWidget(list->item(i)->text()));
    return items;
}

int AddItem(QListWidget* list, const std::string& text)
{
    list->addItem(Shown(text));
    return list->count() - 1;
}

std::string ItemText(const QListWidget* list, int index)
{
    const QListWidgetItem* item = list->item(index);
    return item ? FromWidget(item->text()) : std::string();
}

void SetCell(QTableWidget* grid, int col, int row, const std::string& text)
{
    if (col < 0 || row < 0 || col >= grid->columnCount() || row >= grid->rowCount())
        return;
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(Shown(text));
}

std::string GetCell(const QTableWidget* grid, int col, int row)
{
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? FromWidget(item->text()) : std::string();
}

QTreeWidgetItem* AddNode(QTreeWidget* tree, const std::string& text)
{
    auto* node = new QTreeWidgetItem(tree);
    node->setText(0, Shown(text));
    return node;
}

QTreeWidgetItem* AddChildNode(QTreeWidgetItem* parent, const std::string& text)
{
    auto* node = new QTreeWidgetItem(parent);
    node->setText(0, Shown(text));
    return node;
}

void SetNodeText(QTreeWidgetItem* node, const std::string& text)
{
    node->setText(0, Shown(text));
}

std::string GetNodeText(const QTreeWidgetItem* node)
{
    return node ? FromWidget(node->text(0)) : std::string();
}
