#include "tests/support/TextFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

std::string Name(const QWidget* widget)
{
    const std::string name = widget->objectName().toStdString();
    return name.empty() ? widget->metaObject()->className() : name;
}

// The text a label draws: rich text reduced to its plain letters, mnemonics
// without their '&'.
QString Drawn(const QLabel* label)
{
    QString text = label->text();
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text.remove('&');
}

void MissingLetters(const QWidget* widget, const QString& text, std::vector<std::string>& out)
{
    const QFontMetrics metrics(widget->font());
    for (const QChar c : text)
        if (!c.isSpace() && !metrics.inFont(c))
            out.push_back(Name(widget) + ": the font " + widget->font().family().toStdString() + " has no letter U+"
                          + QString::number(c.unicode(), 16).toStdString());
}

void CheckLabel(const QLabel* label, std::vector<std::string>& out)
{
    const QString text = Drawn(label);
    if (text.trimmed().isEmpty() || label->wordWrap())
        return;
    MissingLetters(label, text, out);
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width() - 2 * label->margin() - label->indent() * (label->indent() > 0);
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest > room)
        out.push_back(Name(label) + ": \"" + text.toStdString() + "\" needs " + std::to_string(widest) + " px, has "
                      + std::to_string(room));
    // A label wider than its parent is cut by the parent.
    if (const QWidget* parent = label->parentWidget()) {
        const QRect shown = label->geometry();
        if (shown.right() >= parent->width() + 1 && widest > parent->width() - shown.left())
            out.push_back(Name(label) + ": \"" + text.toStdString() + "\" reaches outside " + Name(parent));
    }
}

void CheckTabs(const QTabBar* bar, std::vector<std::string>& out)
{
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    // Tabs at the side of a page control run downwards, their text turned.
    const QTabBar::Shape shape = bar->shape();
    const bool vertical = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast
        || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QString text = QString(bar->tabText(i)).remove('&');
        MissingLetters(bar, text, out);
        const QRect tab = bar->tabRect(i);
        const int length = vertical ? tab.height() : tab.width();
        const bool outside = vertical ? tab.bottom() >= bar->height() : tab.right() >= bar->width();
        const int needed = bar->fontMetrics().horizontalAdvance(text) + space;
        if (length < needed || outside)
            out.push_back(Name(bar->parentWidget() ? bar->parentWidget() : bar) + " tab \"" + text.toStdString()
                          + "\" needs " + std::to_string(needed) + " px, has " + std::to_string(length)
                          + (outside ? " and lies outside the bar" : ""));
    }
}

// A node's caption against the room its column leaves it beside the
// indentation and the icon; a column narrower than its widest caption cuts
// the caption whatever the tree's scroll position.
void CheckTreeItem(const QTreeWidget* tree, const QTreeWidgetItem* item, int depth, std::vector<std::string>& out)
{
    const QString text = item->text(0);
    if (!text.isEmpty()) {
        MissingLetters(tree, text, out);
        const int indent = tree->indentation() * (depth + (tree->rootIsDecorated() ? 1 : 0));
        const int icon = item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
        const int room = tree->header()->sectionSize(0) - indent - icon;
        const int needed = tree->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            out.push_back(Name(tree) + " node \"" + text.toStdString() + "\" needs " + std::to_string(needed)
                          + " px, has " + std::to_string(room));
    }
    if (item->isExpanded())
        for (int i = 0; i < item->childCount(); ++i)
            CheckTreeItem(tree, item->child(i), depth + 1, out);
}

void Walk(const QWidget* widget, std::vector<std::string>& out)
{
    if (!widget->isVisible())
        return;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        CheckLabel(label, out);
    else if (const auto* bar = qobject_cast<const QTabBar*>(widget))
        CheckTabs(bar, out);
    else if (const auto* tree = qobject_cast<const QTreeWidget*>(widget))
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            CheckTreeItem(tree, tree->topLevelItem(i), 0, out);
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            Walk(static_cast<const QWidget*>(child), out);
}

} // namespace

std::vector<std::string> CutTexts(const QWidget* root)
{
    std::vector<std::string> out;
    if (root)
        Walk(root, out);
    return out;
}
