/*
 * Measures texts with the fonts, sizes and styles of live widgets and reports the ones that do not
 * fit as lines of text. CutTexts() walks the visible widgets and hands each to the check for its
 * kind; the checks append to one shared list, so an empty list means that none found anything.
 * CutComboItems() collects the combo boxes on its own and compares their items with the field the
 * style gives them. DarkTextLineHeights() measures no font but the drawn pixels. Widgets must be
 * shown and laid out beforehand, since hidden ones are skipped and the current geometry is what
 * counts.
 */
#include "tests/support/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Falls back to the class name, so that a message about a widget without an object name still says
// what kind it is.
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

// Reports each occurrence, so a missing letter used twice in a text gives two lines. Spaces are
// passed over because they draw nothing.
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
    // A label that wraps its words is left out entirely, its letters included, because the width
    // of its unwrapped text says nothing about whether it fits.
    if (text.trimmed().isEmpty() || label->wordWrap())
        return;
    MissingLetters(label, text, out);
    const QFontMetrics metrics(label->font());
    // A negative indent is Qt's mark for "not set" and counts as 0 here. With a contents width of
    // 100, a margin of 2 and an indent of 8, the room is 100 - 4 - 8 = 88; with an indent of -1 it
    // is 96.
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
        // The label must reach out and its text must also be too long for the part still in view.
        // In a parent 100 wide the last column is 99; a right edge at 100 is tolerated, 101 is
        // not. If that label starts at 20, only a text wider than 80 is reported.
        if (shown.right() >= parent->width() + 1 && widest > parent->width() - shown.left())
            out.push_back(Name(label) + ": \"" + text.toStdString() + "\" reaches outside " + Name(parent));
    }
}

void CheckTabs(const QTabBar* bar, std::vector<std::string>& out)
{
    // The space the style adds around a tab's text along the bar. It is part of the need: a text
    // of 40 with a space of 24 needs a tab of 64.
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
        // For a vertical bar the text runs along the tab's height, so length and overrun are both
        // taken from the vertical axis. A tab that is long enough is still reported when it ends
        // beyond the bar.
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
        // Top-level items have depth 0 and are indented only when the root is decorated. With an
        // indentation of 20, an item at depth 2 starts at 60 in a decorated tree and at 40 in an
        // undecorated one.
        const int indent = tree->indentation() * (depth + (tree->rootIsDecorated() ? 1 : 0));
        const int icon = item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
        const int room = tree->header()->sectionSize(0) - indent - icon;
        const int needed = tree->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            out.push_back(Name(tree) + " node \"" + text.toStdString() + "\" needs " + std::to_string(needed)
                          + " px, has " + std::to_string(room));
    }
    // Children of a collapsed node are not shown and therefore not measured; a test that wants
    // them checked must expand the node first.
    if (item->isExpanded())
        for (int i = 0; i < item->childCount(); ++i)
            CheckTreeItem(tree, item->child(i), depth + 1, out);
}

// A control wider than its parent is cut by the parent where its text
// would show.
void CheckInsideParent(const QWidget* control, const QString& text, std::vector<std::string>& out)
{
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return;
    const QRect shown = control->geometry();
    // Unlike the check for labels, this one looks at the control's edges alone; the text only goes
    // into the message. One pixel beyond the right edge is tolerated, none at the left.
    if (shown.left() < 0 || shown.right() >= parent->width() + 1)
        out.push_back(Name(control) + ": \"" + text.toStdString() + "\" reaches outside " + Name(parent));
}

// Push buttons, check boxes and radio buttons; tool buttons size themselves
// to their icon or text.
bool IsTextButton(const QAbstractButton* button)
{
    return qobject_cast<const QPushButton*>(button) || qobject_cast<const QCheckBox*>(button)
        || qobject_cast<const QRadioButton*>(button);
}

// A push button, check box or radio button: its text (and icon) against the
// room the style leaves beside the frame or the indicator.
void CheckButton(const QAbstractButton* button, std::vector<std::string>& out)
{
    const QString text = QString(button->text()).remove('&');
    if (text.trimmed().isEmpty())
        return;
    MissingLetters(button, text, out);
    QStyleOptionButton option;
    option.initFrom(button);
    // The style gets the text with its mnemonic marks, as the button holds it, while the measuring
    // below uses the text without them.
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const int room = button->style()->subElementRect(contents, &option, button).width();
    const QFontMetrics metrics(button->font());
    // The widest line decides, and an icon adds to it: lines of 60 and 45 with an icon 16 wide
    // need 60 + 16 + 4 = 80.
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // An icon stands before the text with a few pixels between.
    if (!button->icon().isNull())
        widest += button->iconSize().width() + 4;
    if (widest > room)
        out.push_back(Name(button) + ": \"" + text.toStdString() + "\" needs " + std::to_string(widest) + " px, has "
                      + std::to_string(room));
    CheckInsideParent(button, text, out);
}

// A group box's title, with its check box when it has one, against the
// width of the box.
void CheckGroupTitle(const QGroupBox* group, std::vector<std::string>& out)
{
    const QString text = QString(group->title()).remove('&');
    if (text.trimmed().isEmpty())
        return;
    MissingLetters(group, text, out);
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.textAlignment = group->alignment();
    // The parts named here tell the style what the box shows. For a checkable group the indicator
    // must be among them, so that the title's rectangle is placed with the indicator in mind.
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const int needed = QFontMetrics(group->font()).horizontalAdvance(text);
    // The title fails when it starts left of the box, ends beyond its last column, or gets a
    // rectangle narrower than its text. In a box 200 wide a title may end at column 199 at most.
    if (title.left() < 0 || title.right() >= group->width() || title.width() < needed)
        out.push_back(Name(group) + " title \"" + text.toStdString() + "\" needs " + std::to_string(needed)
                      + " px from " + std::to_string(title.left()) + ", the box is " + std::to_string(group->width())
                      + " px wide");
    CheckInsideParent(group, text, out);
}

// Checks one widget, then its children. A hidden widget ends its branch, as nothing below it is on
// the screen. The chain picks at most one check per widget; a tool button matches none of them,
// but its children are still walked.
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
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && IsTextButton(button))
        CheckButton(button, out);
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        CheckGroupTitle(group, out);
    // Dialogs and other windows owned by a widget have a place of their own on the screen and are
    // skipped. To check one, pass it as the root, which is not put to this test.
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            Walk(static_cast<const QWidget*>(child), out);
}

} // namespace

std::vector<std::string> CutComboItems(const QWidget* root)
{
    std::vector<std::string> out;
    if (!root)
        return out;
    std::vector<const QComboBox*> boxes;
    if (const auto* box = qobject_cast<const QComboBox*>(root))
        boxes.push_back(box);
    // findChildren() searches all levels below root but leaves out root itself, which is why root
    // was added above.
    for (const QComboBox* box : root->findChildren<const QComboBox*>())
        boxes.push_back(box);
    for (const QComboBox* box : boxes) {
        // An editable box shows its text in a line edit, so the style's field does not describe
        // it.
        if (!box->isVisible() || box->isEditable())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        option.frame = box->hasFrame();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const QFontMetrics metrics(box->font());
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            // The style draws the text a pixel in from the field's edges.
            const int needed = metrics.horizontalAdvance(text) + 2;
            if (needed > field.width())
                out.push_back(Name(box) + ": \"" + text.toStdString() + "\" needs " + std::to_string(needed)
                              + " px, has " + std::to_string(field.width()));
        }
    }
    return out;
}

std::vector<std::string> CutTexts(const QWidget* root)
{
    std::vector<std::string> out;
    if (root)
        Walk(root, out);
    return out;
}

std::vector<int> DarkTextLineHeights(QWidget* control, int left, int right)
{
    std::vector<int> heights;
    if (!control)
        return heights;
    // Renders the control with its children into an image; columns, rows and the returned heights
    // all count in that image's pixels.
    const QImage image = control->grab().toImage();
    // Grey lines (and the light edges of letters) are not dark; the thin
    // sides of a small round letter may leave up to three light rows
    // inside the line.
    constexpr int kGap = 3;
    // Far enough above the image that even a dark row 0 starts a new line: 0 - (-5) = 5 is more
    // than 4. Without this, back() would be called on an empty list.
    int lastDark = -kGap - 2;
    for (int y = 0; y < image.height(); ++y) {
        bool dark = false;
        // The column range is cut to the image, and the search stops at the first dark pixel, as
        // one is enough for the row.
        for (int x = std::max(left, 0); x < std::min(right, image.width()) && !dark; ++x)
            dark = qGray(image.pixel(x, y)) < 100;
        if (!dark)
            continue;
        // The light rows inside a line count towards its height. Dark rows 10, 11 and 15 give 1,
        // then 2, then 2 + 4 = 6, the span from 10 to 15; a dark row 20 is 5 further on and starts
        // the next line.
        if (y - lastDark > kGap + 1)
            heights.push_back(1);
        else
            heights.back() += y - lastDark;
        lastDark = y;
    }
    return heights;
}
