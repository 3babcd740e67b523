#include "modules/CControlBoxForm.h"

#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/Numbers.h"
#include "platform/StorableText.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTableWidget>

#include <algorithm>
#include <new>

TControlBox* ControlBox = nullptr;

namespace {

constexpr int kTitleTextId = 991;
constexpr int kHintTextId = 990;
constexpr const char* kPressedMark = " !";
// The places of the left, middle and right button in the bottom panel.
constexpr QRect kButtonPlaces[] = {QRect(16, 8, 121, 33), QRect(144, 8, 129, 33), QRect(280, 8, 129, 33)};
constexpr int kButtonGap = 7;

// Every box in order of nesting: [0] is the box CreateControlBox made, the
// others take the questions asked while the one before them is waited for.
std::vector<QPointer<TControlBox>>& Boxes()
{
    static std::vector<QPointer<TControlBox>> boxes;
    return boxes;
}

void ProcessMessages()
{
    if (Application)
        Application->ProcessMessages();
}

bool IsShown(const QWidget* control)
{
    return !control->isHidden();
}

bool IsEnabled(const QWidget* control)
{
    return !control->testAttribute(Qt::WA_Disabled);
}

} // namespace

// The border between message and input: dragging it moves the bottom of the
// message area, never closer than the minimum pane size to either edge.
class ControlBoxSplitter : public QWidget {
public:
    explicit ControlBoxSplitter(TControlBox* box, QWidget* parent) : QWidget(parent), box_(box)
    {
        setObjectName(QStringLiteral("SplitterTopMiddle"));
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            grabOffset_ = event->position().toPoint().y();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const int y = mapToParent(event->position().toPoint()).y() - grabOffset_;
        box_->DragSplitterTo(y);
    }

private:
    TControlBox* box_;
    int grabOffset_ = 0;
};

TControlBox::TControlBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ControlBox"));
    // The box is answered through its buttons only, and it never keeps the
    // program running on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    // While the box shows, it alone takes the user's input: a question asked
    // while a modal dialog runs can be answered (a box shown later stands in
    // front of that dialog), and nothing the waiting handler holds can be
    // closed or deleted by a click or key elsewhere in the meantime. Timers
    // run and the other windows repaint as before.
    setWindowModality(Qt::ApplicationModal);
    setFont(MakeFont("MS Sans Serif", 8));
    setFixedSize(ClientWidth, ClientHeight);
    move(325, 103);
    SetTag(this, kTitleTextId);
    SetCaption(this, GetText(kTitleTextId));

    Panel_top = new QWidget(this);
    Panel_top->setObjectName(QStringLiteral("Panel_top"));
    Message = new QPlainTextEdit(Panel_top);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setReadOnly(true);
    Message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette messagePalette = Message->palette();
    messagePalette.setColor(QPalette::Base, messagePalette.color(QPalette::Window));
    Message->setPalette(messagePalette);

    SplitterTopMiddle = new ControlBoxSplitter(this, this);

    // Created in tab order.
    Panel_middle = new QWidget(this);
    Panel_middle->setObjectName(QStringLiteral("Panel_middle"));
    StringInput = new QLineEdit(Panel_middle);
    StringInput->setObjectName(QStringLiteral("StringInput"));
    StringInput->setGeometry(17, 12, 393, 21);
    TextInput = NewMemo(Panel_middle, "TextInput");
    TextInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AuswahlInput = new QComboBox(Panel_middle);
    AuswahlInput->setObjectName(QStringLiteral("AuswahlInput"));
    // A typed text is an answer of its own, not a new item of the list.
    MakeTypedEntry(AuswahlInput);
    AuswahlInput->setGeometry(16, 12, 393, 21);
    TableInput = new QTableWidget(1, 1, Panel_middle);
    TableInput->setObjectName(QStringLiteral("TableInput"));
    TableInput->horizontalHeader()->hide();
    TableInput->verticalHeader()->hide();
    TableInput->setShowGrid(true);
    // Tab leaves the table for the buttons, as in every other table of the
    // program; the arrow keys move between its cells.
    TableInput->setTabKeyNavigation(false);
    TableInput->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    QCheckBox** boxes[8] = {&CheckBox0, &CheckBox1, &CheckBox2, &CheckBox3,
                            &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7};
    for (int i = 0; i < 8; ++i) {
        QCheckBox* box = new QCheckBox(Panel_middle);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i));
        if (i < 4)
            box->setGeometry(8, 8 + 24 * i, 217, 17);
        else
            box->setGeometry(232, 8 + 24 * (i - 4), 185, 17);
        *boxes[i] = box;
        CheckBoxes[i] = box;
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxClick(box); });
    }

    Panel_buttom = new QWidget(this);
    Panel_buttom->setObjectName(QStringLiteral("Panel_buttom"));
    Button_Left = new QPushButton(Panel_buttom);
    Button_Left->setObjectName(QStringLiteral("Button_Left"));
    Button_Middle = new QPushButton(Panel_buttom);
    Button_Middle->setObjectName(QStringLiteral("Button_Middle"));
    Button_Right = new QPushButton(Panel_buttom);
    Button_Right->setObjectName(QStringLiteral("Button_Right"));
    FitButtonRow();
    for (QPushButton* button : {Button_Left, Button_Middle, Button_Right}) {
        // Enter is handled by FormKeyPress alone, never by a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, [this, button] { Button_Click(button); });
        button->installEventFilter(this);
        enterWatched_.push_back(button);
    }
    Label1 = new QLabel(Panel_buttom);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(MakeFont("Small Fonts", -8));
    QPalette hintPalette = Label1->palette();
    hintPalette.setColor(QPalette::WindowText, hintPalette.color(QPalette::Disabled, QPalette::WindowText));
    Label1->setPalette(hintPalette);
    SetTag(Label1, kHintTextId);
    SetCaption(Label1, GetText(kHintTextId));
    Label1->move(16, 44);
    Label1->resize(ClientWidth - 16 - 8, Label1->sizeHint().height());

    // The choice box itself has the focus (its edit only shows the text),
    // so its keys are watched there.
    for (QWidget* control : {static_cast<QWidget*>(Message), static_cast<QWidget*>(StringInput),
                             static_cast<QWidget*>(AuswahlInput), static_cast<QWidget*>(TextInput)}) {
        control->installEventFilter(this);
        enterWatched_.push_back(control);
    }

    ShowOnlyInput(nullptr);
    ArrangePanels();
}

TControlBox::~TControlBox()
{
    if (ControlBox == this)
        ControlBox = nullptr;
}

void TControlBox::ArrangePanels()
{
    const int width = ClientWidth;
    const int bottom = ClientHeight - ButtomPanelHeight;
    int y = 0;
    if (IsShown(Panel_top)) {
        Panel_top->setGeometry(0, 0, width, topHeight);
        Message->setGeometry(8, 8, std::max(0, width - 16), std::max(0, topHeight - 16));
        y = topHeight;
    }
    SplitterTopMiddle->setGeometry(0, y, width, SplitterHeight);
    y += SplitterHeight;
    const int middleHeight = std::max(0, bottom - y);
    Panel_middle->setGeometry(0, y, width, middleHeight);
    // Anchored on all sides: they keep their designed distance to every edge.
    TextInput->setGeometry(9, 8, width - 9 - 10, std::max(0, middleHeight - 8 - 11));
    TableInput->setGeometry(8, 8, width - 8 - 10, std::max(0, middleHeight - 8 - 3));
    Panel_buttom->setGeometry(0, bottom, width, ButtomPanelHeight);
}

void TControlBox::DragSplitterTo(int height)
{
    if (!IsShown(Panel_top))
        return;
    const int maximum = ClientHeight - ButtomPanelHeight - SplitterHeight - SplitterMinSize;
    topHeight = std::clamp(height, SplitterMinSize, std::max(SplitterMinSize, maximum));
    ArrangePanels();
}

void TControlBox::SetMessage(const std::string& message, int height)
{
    // A message may name folders and files (a suggested project folder):
    // they show as the system names them.
    Message->setPlainText(DisplayText(message));
    Panel_top->setVisible(!message.empty());
    if (height >= 0 && !message.empty())
        topHeight = height;
    ArrangePanels();
}

void TControlBox::ShowOnlyInput(QWidget* input)
{
    for (QWidget* control : {static_cast<QWidget*>(StringInput), static_cast<QWidget*>(TextInput),
                             static_cast<QWidget*>(AuswahlInput), static_cast<QWidget*>(TableInput)})
        control->setVisible(control == input);
    for (QCheckBox* box : CheckBoxes)
        box->hide();
}

void TControlBox::ShowHint()
{
    // Looked up again for every question: the first-run questions come
    // before the main window first relabels the box.
    SetCaption(Label1, GetText(kHintTextId));
    Label1->show();
}

void TControlBox::FocusWhenShowing(QWidget* widget)
{
    focusOnShow_ = widget;
    if (isVisible() && widget)
        widget->setFocus(Qt::OtherFocusReason);
}

void TControlBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A question set up while the box was hidden gets the keys now: the
    // control it named, else the one that had them if it still shows, else
    // the first one in the box; never a control of an earlier question
    // that is hidden now.
    if (focusOnShow_ && focusOnShow_->isVisibleTo(this))
        focusOnShow_->setFocus(Qt::OtherFocusReason);
    else if (!focusWidget() || !focusWidget()->isVisibleTo(this))
        focusNextPrevChild(true);
}

void TControlBox::SetTitle(const std::string& title)
{
    SetCaption(this, title);
}

// ---- the layout operations -------------------------------------------------

void TControlBox::ShowText(const std::string& message)
{
    SetMessage(message, ClientHeight - ButtomPanelHeight - SplitterHeight);
    Panel_middle->hide();
    ShowOnlyInput(nullptr);
    ArrangePanels();
    FocusWhenShowing(Message);
    ResultCode = 0;
    ShowHint();
}

void TControlBox::AskPathInput(const std::string& message, const std::string& path)
{
    AskInput(message, std::string(), -1);
    SetText(StringInput, path);
}

void TControlBox::AskInput(const std::string& message, const std::string& inputText, int itemIndex)
{
    SetMessage(message, ClientHeight - ButtomPanelHeight - SplitterMinSize);
    Panel_middle->show();
    TStringList entries;
    SplitString(inputText, '#', entries);
    QWidget* input = nullptr;
    if (entries.Count() == 1 || inputText.empty()) {
        SetText(StringInput, inputText);
        input = StringInput;
    } else {
        AuswahlInput->clear();
        // A text followed by a whole number other than -1 is a text/value
        // pair; once the list has started with a pair, every even position
        // holds a text. An entry at a text position is taken as a text even
        // when it reads as a number.
        bool pairMode = false;
        const int count = entries.Count();
        int j = 0;
        while (j < count) {
            const bool textPosition = j == 0 || (pairMode && j % 2 == 0);
            int value = 0;
            if (textPosition && j + 1 < count && TryStrToInt(entries[j + 1], value) && value != -1) {
                AddItem(AuswahlInput, entries[j], value);
                pairMode = true;
                j += 2;
            } else {
                AddItem(AuswahlInput, entries[j]);
                ++j;
            }
        }
        int selected = -1;
        if (pairMode) {
            for (int i = 0; i < AuswahlInput->count(); ++i) {
                int value = 0;
                if (ItemValue(AuswahlInput, i, value) && value == itemIndex)
                    selected = i;
            }
        }
        if (selected < 0)
            selected = itemIndex;
        if (selected < 0 || selected >= AuswahlInput->count())
            selected = -1;
        AuswahlInput->setCurrentIndex(selected);
        if (selected < 0)
            AuswahlInput->setEditText(QString());
        input = AuswahlInput;
    }
    ShowOnlyInput(input);
    ArrangePanels();
    FocusWhenShowing(input);
    Beep();
    ResultCode = 0;
    ShowHint();
}

void TControlBox::AskChoice(const std::string& message, const std::vector<ChoiceItem>& items, int itemIndex)
{
    SetMessage(message, ClientHeight - ButtomPanelHeight - SplitterMinSize);
    Panel_middle->show();
    AuswahlInput->clear();
    for (const ChoiceItem& item : items) {
        if (item.Value)
            AddItem(AuswahlInput, item.Text, *item.Value);
        else
            AddItem(AuswahlInput, item.Text);
    }
    const int selected = itemIndex >= 0 && itemIndex < AuswahlInput->count() ? itemIndex : -1;
    AuswahlInput->setCurrentIndex(selected);
    if (selected < 0)
        AuswahlInput->setEditText(QString());
    ShowOnlyInput(AuswahlInput);
    ArrangePanels();
    FocusWhenShowing(AuswahlInput);
}

void TControlBox::AskCheckBoxes(const std::string& message, const TStringList& captions,
                                int s0, int s1, int s2, int s3, int s4, int s5, int s6, int s7)
{
    const int count = captions.Count();
    SetMessage(message, ClientHeight - ButtomPanelHeight - SplitterMinSize
                            - CheckBoxRowHeight * std::min(4, count));
    Panel_middle->show();
    ShowOnlyInput(nullptr);
    const int states[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    for (int i = 0; i < 8; ++i) {
        QCheckBox* box = CheckBoxes[i];
        if (i < count) {
            SetCaption(box, captions[i]);
            box->setChecked(states[i] > 0);
            checkBoxGroups[i] = std::abs(states[i]);
            box->show();
        } else {
            box->setChecked(false);
            box->hide();
        }
    }
    ArrangePanels();
}

void TControlBox::AskTextLines(const std::string& message, const TStringList& lines)
{
    // The height stays as the previous question left it, but never leaves the
    // input less room than a one-line question does.
    SetMessage(message, std::min(topHeight, ClientHeight - ButtomPanelHeight - SplitterMinSize));
    Panel_middle->show();
    SetLines(TextInput, lines);
    ShowOnlyInput(TextInput);
    ArrangePanels();
    FocusWhenShowing(TextInput);
    ResultCode = 0;
    Beep();
    Label1->hide();
}

void TControlBox::AskTable(const std::string& message, const TStringList& rows, char separator)
{
    SetMessage(message, std::min(topHeight, ClientHeight - ButtomPanelHeight - SplitterMinSize));
    Panel_middle->show();
    TableSeparator = separator;
    TableInput->clearContents();
    TableInput->setRowCount(std::max(1, rows.Count()));
    TableInput->setColumnCount(1);
    for (int row = 0; row < rows.Count(); ++row) {
        TStringList entries;
        SplitString(rows[row], separator, entries);
        if (entries.Count() > TableInput->columnCount())
            TableInput->setColumnCount(entries.Count());
        for (int col = 0; col < entries.Count(); ++col)
            SetCell(TableInput, col, row, entries[col]);
    }
    ShowOnlyInput(TableInput);
    ArrangePanels();
    const int columnWidth = (TableInput->width() - 4) / TableInput->columnCount();
    TableInput->horizontalHeader()->setDefaultSectionSize(columnWidth);
    for (int col = 0; col < TableInput->columnCount(); ++col)
        TableInput->setColumnWidth(col, columnWidth);
    // The cell in the second column and second row, or the nearest one a
    // smaller table has.
    TableInput->setCurrentCell(std::min(1, TableInput->rowCount() - 1),
                               std::min(1, TableInput->columnCount() - 1));
    FocusWhenShowing(TableInput);
    ResultCode = 0;
    Beep();
    ShowHint();
}

// ---- the button row --------------------------------------------------------

void TControlBox::SetUnderline(QPushButton* button, bool underline)
{
    QFont font = button->font();
    font.setUnderline(underline);
    button->setFont(font);
}

void TControlBox::SetButton(QPushButton* button, const std::string& caption, bool enabled)
{
    // A new button row: the latest press is no longer the question's.
    pressedButton_ = nullptr;
    SetCaption(button, caption);
    button->setEnabled(enabled);
    button->show();
}

// Each button keeps its place while its caption fits; a longer one (a long
// text of the language shown, or the marks of repeated presses) widens the
// button from its side of the row, the left one to the right, the right one
// to the left, the middle one both ways, and where the widened buttons would
// meet, the shown ones share the row by what their captions need.
void TControlBox::FitButtonRow()
{
    QPushButton* const buttons[] = {Button_Left, Button_Middle, Button_Right};
    const int rowLeft = kButtonPlaces[0].left();
    const int rowRight = kButtonPlaces[2].left() + kButtonPlaces[2].width();
    QRect places[3];
    int need[3];
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        places[i] = kButtonPlaces[i];
        need[i] = std::max(kButtonPlaces[i].width(), buttons[i]->sizeHint().width());
        if (!buttons[i]->isHidden())
            shown.push_back(i);
        if (need[i] == kButtonPlaces[i].width())
            continue;
        if (i == 0)
            places[i].setWidth(need[i]);
        else if (i == 2)
            places[i].setLeft(rowRight - need[i]);
        else
            places[i] = QRect(kButtonPlaces[i].center().x() - need[i] / 2, kButtonPlaces[i].top(), need[i],
                              kButtonPlaces[i].height());
    }
    bool meet = false;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const QRect& place = places[shown[k]];
        if (place.left() < rowLeft || place.left() + place.width() > rowRight)
            meet = true;
        if (k > 0) {
            const QRect& before = places[shown[k - 1]];
            if (before.left() + before.width() + kButtonGap > place.left())
                meet = true;
        }
    }
    if (meet) {
        // What each caption needs, the room left over shared evenly.
        int total = 0;
        for (int i : shown)
            total += buttons[i]->sizeHint().width();
        const int count = static_cast<int>(shown.size());
        const int room = rowRight - rowLeft - kButtonGap * (count - 1);
        const int extra = std::max(0, room - total) / count;
        int x = rowLeft;
        for (int k = 0; k < count; ++k) {
            const int i = shown[static_cast<std::size_t>(k)];
            const int natural = buttons[i]->sizeHint().width();
            const int width = k + 1 == count ? rowRight - x
                              : total > room ? natural * room / total
                                             : natural + extra;
            places[i] = QRect(x, kButtonPlaces[i].top(), width, kButtonPlaces[i].height());
            x += width + kButtonGap;
        }
    }
    for (int i = 0; i < 3; ++i)
        buttons[i]->setGeometry(places[i]);
}

void TControlBox::ApplyButtonRow(const std::vector<QPushButton*>& row, bool changed)
{
    FitButtonRow();
    ResultCode = 0;
    if (!changed)
        return;
    if (isVisible()) {
        QWidget* focus = nullptr;
        if (IsShown(StringInput))
            focus = StringInput;
        else if (IsShown(AuswahlInput))
            focus = AuswahlInput;
        else if (IsShown(TextInput))
            focus = TextInput;
        else {
            for (QPushButton* button : row) {
                if (IsEnabled(button)) {
                    focus = button;
                    break;
                }
            }
        }
        FocusWhenShowing(focus ? focus : Message);
    }
    if (std::any_of(row.begin(), row.end(), [](QPushButton* b) { return IsEnabled(b); }))
        Beep();
}

void TControlBox::SetOneButton(const std::string& caption, bool enabled)
{
    Button_Left->hide();
    SetUnderline(Button_Left, false);
    Button_Right->hide();
    const bool changed = IsEnabled(Button_Middle) != enabled;
    SetButton(Button_Middle, caption, enabled);
    SetUnderline(Button_Middle, enabled);
    ApplyButtonRow({Button_Middle}, changed);
}

void TControlBox::ShowOneButton(const std::string& caption)
{
    SetOneButton(caption, true);
}

void TControlBox::SetTwoButtons(const std::string& leftCaption, const std::string& rightCaption,
                                bool leftEnabled, bool rightEnabled)
{
    Button_Middle->hide();
    SetUnderline(Button_Middle, false);
    const bool changed = IsEnabled(Button_Left) != leftEnabled || IsEnabled(Button_Right) != rightEnabled;
    SetButton(Button_Left, leftCaption, leftEnabled);
    SetButton(Button_Right, rightCaption, rightEnabled);
    SetUnderline(Button_Left, leftEnabled);
    ApplyButtonRow({Button_Left, Button_Right}, changed);
}

void TControlBox::ShowTwoButtons(const std::string& leftCaption, const std::string& rightCaption)
{
    SetTwoButtons(leftCaption, rightCaption, true, true);
}

void TControlBox::EnableTwoButtons(bool leftEnabled, bool rightEnabled)
{
    SetTwoButtons(GetCaption(Button_Left), GetCaption(Button_Right), leftEnabled, rightEnabled);
}

void TControlBox::SetThreeButtons(const std::string& leftCaption, const std::string& middleCaption,
                                  const std::string& rightCaption, bool leftEnabled, bool middleEnabled,
                                  bool rightEnabled)
{
    SetUnderline(Button_Middle, false);
    const bool changed = IsEnabled(Button_Left) != leftEnabled || IsEnabled(Button_Middle) != middleEnabled
                         || IsEnabled(Button_Right) != rightEnabled;
    SetButton(Button_Left, leftCaption, leftEnabled);
    SetButton(Button_Middle, middleCaption, middleEnabled);
    SetButton(Button_Right, rightCaption, rightEnabled);
    SetUnderline(Button_Left, leftEnabled);
    ApplyButtonRow({Button_Left, Button_Middle, Button_Right}, changed);
}

void TControlBox::ShowThreeButtons(const std::string& leftCaption, const std::string& middleCaption,
                                   const std::string& rightCaption)
{
    SetThreeButtons(leftCaption, middleCaption, rightCaption, true, true, true);
}

void TControlBox::EnableThreeButtons(bool leftEnabled, bool middleEnabled, bool rightEnabled)
{
    SetThreeButtons(GetCaption(Button_Left), GetCaption(Button_Middle), GetCaption(Button_Right),
                    leftEnabled, middleEnabled, rightEnabled);
}

// ---- handlers --------------------------------------------------------------

void TControlBox::Button_Click(QPushButton* button)
{
    int n = 0;
    for (QPushButton* b : {Button_Left, Button_Middle, Button_Right}) {
        if (!IsShown(b))
            continue;
        ++n;
        if (b == button) {
            ResultCode = n;
            pressedCaption_ = GetCaption(b);
            SetCaption(b, pressedCaption_ + kPressedMark);
            FitButtonRow();
        }
    }
    pressedButton_ = button;
    for (int i = 0; i < 3; ++i) {
        QPushButton* b = ButtonRow()[i];
        enabledBeforePress_[i] = b->isEnabled();
        b->setEnabled(false);
    }
    // Ends a modal showing; a box shown modelessly stays up until its caller
    // hides it.
    if (modalShowing)
        done(n);
}

void TControlBox::FormKeyPress(char key)
{
    if (key != '\r')
        return;
    // In the text input Enter makes a new line.
    if (focusWidget() == TextInput)
        return;
    if (enterChoice_ && IsShown(enterChoice_)) {
        if (IsEnabled(enterChoice_))
            Button_Click(enterChoice_);
        return;
    }
    if (IsShown(Button_Left)) {
        if (IsEnabled(Button_Left))
            Button_Click(Button_Left);
    } else if (IsShown(Button_Middle) && IsEnabled(Button_Middle) && !IsShown(Button_Right)) {
        Button_Click(Button_Middle);
    }
}

void TControlBox::CheckBoxClick(QCheckBox* box)
{
    const int k = static_cast<int>(std::find(std::begin(CheckBoxes), std::end(CheckBoxes), box)
                                   - std::begin(CheckBoxes));
    if (k >= 8)
        return;
    int others = 0;
    bool otherChecked = false;
    for (int i = 0; i < 8; ++i) {
        if (i == k || checkBoxGroups[i] != checkBoxGroups[k])
            continue;
        ++others;
        if (box->isChecked())
            CheckBoxes[i]->setChecked(false);
        else if (CheckBoxes[i]->isChecked())
            otherChecked = true;
    }
    // The only checked box of a group stays checked.
    if (!box->isChecked() && others > 0 && !otherChecked)
        box->setChecked(true);
}

int TControlBox::CheckBoxGroup(int index) const
{
    return index >= 0 && index < 8 ? checkBoxGroups[index] : 0;
}

// ---- the answer ------------------------------------------------------------

int TControlBox::TakeResult()
{
    const int code = ResultCode;
    ResultCode = 0;
    return code;
}

bool TControlBox::TakeInput(std::string& input)
{
    // The typed text of the shown input, all cells of a table together.
    QWidget* typedInto = nullptr;
    QString typed;
    if (IsShown(StringInput) || IsShown(AuswahlInput) || IsShown(TextInput)) {
        typedInto = IsShown(StringInput) ? static_cast<QWidget*>(StringInput)
                    : IsShown(AuswahlInput) ? static_cast<QWidget*>(AuswahlInput)
                                            : static_cast<QWidget*>(TextInput);
        typed = ControlText(typedInto);
    } else if (IsShown(TableInput)) {
        typedInto = TableInput;
        for (int row = 0; row < TableInput->rowCount(); ++row)
            for (int col = 0; col < TableInput->columnCount(); ++col)
                if (const QTableWidgetItem* cell = TableInput->item(row, col))
                    typed += cell->text();
    }
    if (!TextStorable(typed)) {
        // The buttons as they were before the press: the same question asks
        // again.
        if (pressedButton_) {
            SetCaption(pressedButton_, pressedCaption_);
            FitButtonRow();
            for (int i = 0; i < 3; ++i)
                ButtonRow()[i]->setEnabled(enabledBeforePress_[i]);
            pressedButton_ = nullptr;
        }
        FocusWhenShowing(typedInto);
        return false;
    }
    input = GetInput();
    return true;
}

std::array<QPushButton*, 3> TControlBox::ButtonRow() const
{
    return {Button_Left, Button_Middle, Button_Right};
}

std::string TControlBox::GetInput()
{
    if (IsShown(StringInput))
        return GetText(StringInput);
    if (IsShown(AuswahlInput)) {
        int index = AuswahlInput->currentIndex();
        const std::string typed = GetText(AuswahlInput);
        // A text typed over the chosen item is what the user answers.
        if (index >= 0 && ItemText(AuswahlInput, index) != typed)
            index = -1;
        if (index < 0)
            return typed;
        int value = 0;
        if (ItemValue(AuswahlInput, index, value))
            return IntToStr(value);
        return ItemText(AuswahlInput, index);
    }
    if (IsShown(TextInput))
        return GetLines(TextInput).Text();
    if (IsShown(TableInput))
        return TableText();
    if (IsShown(CheckBox0)) {
        int sum = 0;
        for (int i = 0; i < 8; ++i) {
            if (CheckBoxes[i]->isChecked())
                sum += 1 << i;
        }
        return IntToStr(sum);
    }
    return std::string();
}

bool TControlBox::HasInput() const
{
    return IsShown(StringInput) || IsShown(AuswahlInput) || IsShown(TextInput) || IsShown(TableInput)
           || IsShown(CheckBox0);
}

std::string TControlBox::TableText()
{
    const char separator = TableSeparator;
    std::vector<std::string> lines;
    for (int row = TableInput->rowCount() - 1; row >= 0; --row) {
        std::string line;
        bool empty = true;
        for (int col = 0; col < TableInput->columnCount(); ++col) {
            std::string cell = GetCell(TableInput, col, row);
            const auto end = std::remove(cell.begin(), cell.end(), separator);
            if (end != cell.end()) {
                cell.erase(end, cell.end());
                SetCell(TableInput, col, row, cell);
            }
            empty = empty && cell.empty();
            line += separator;
            line += cell;
        }
        if (!empty)
            lines.insert(lines.begin(), line);
    }
    // Drop the leading separator, then every column that is empty in all
    // kept rows in front of the first filled one.
    if (!lines.empty()) {
        do {
            for (std::string& line : lines)
                line.erase(0, 1);
        } while (std::all_of(lines.begin(), lines.end(),
                             [separator](const std::string& l) { return !l.empty() && l[0] == separator; }));
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// ---- showing and waiting ---------------------------------------------------

int TControlBox::exec()
{
    modalShowing = true;
    const int result = QDialog::exec();
    modalShowing = false;
    return result;
}

int TControlBox::WaitForResult()
{
    std::vector<QPointer<TControlBox>>& boxes = Boxes();
    auto self = std::find(boxes.begin(), boxes.end(), this);
    const std::size_t depth = self == boxes.end() ? boxes.size() : static_cast<std::size_t>(self - boxes.begin());
    if (self == boxes.end())
        boxes.emplace_back(this);

    // A handler that runs while this question waits and asks one of its own
    // gets the next box, so it neither replaces this question nor takes its
    // answer.
    if (depth + 1 >= boxes.size() || boxes[depth + 1].isNull()) {
        // Owned by this box, so it goes with it.
        auto* spare = new (std::nothrow) TControlBox(this);
        if (spare) {
            spare->move(pos() + QPoint(24, 24));
            if (depth + 1 >= boxes.size())
                boxes.emplace_back(spare);
            else
                boxes[depth + 1] = spare;
        }
    }
    TControlBox* previous = ControlBox;
    if (depth + 1 < boxes.size() && boxes[depth + 1])
        ControlBox = boxes[depth + 1];

    // Where the keys went before the question: they go there again after it.
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    if (focusBefore && focusBefore->window() == this)
        focusBefore = nullptr;
    show();
    raise();
    activateWindow();
    // A question asked while the box was hidden gave no focus: the user
    // types the answer as soon as the box is up, so a shown input takes it.
    for (QWidget* input : {static_cast<QWidget*>(StringInput), static_cast<QWidget*>(AuswahlInput),
                           static_cast<QWidget*>(TextInput), static_cast<QWidget*>(TableInput)}) {
        if (IsShown(input)) {
            if (!input->hasFocus())
                input->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    int code = 0;
    while ((code = TakeResult()) == 0) {
        ProcessMessages();
        if (ResultCode == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ControlBox = previous;
    hide();
    // The window system need not give the focus back when the box goes: a
    // user at the keyboard goes on where they were.
    QWidget* focusNow = QApplication::focusWidget();
    if (focusBefore && focusBefore->isVisible() && focusBefore->isEnabled() && (!focusNow || focusNow->window() == this)) {
        focusBefore->window()->activateWindow();
        focusBefore->setFocus(Qt::OtherFocusReason);
    }
    return code;
}

bool TControlBox::CloseRequest()
{
    bool mayClose = true;
    for (const QPointer<TControlBox>& box : Boxes()) {
        if (!box || !box->isVisible())
            continue;
        const bool loneMessage = !IsShown(box->Button_Left) && !IsShown(box->Button_Right)
                                 && IsShown(box->Button_Middle) && IsEnabled(box->Button_Middle)
                                 && !box->HasInput();
        if (loneMessage) {
            box->Button_Click(box->Button_Middle);
        } else if (IsShown(box->Button_Left) || IsShown(box->Button_Middle) || IsShown(box->Button_Right)) {
            box->raise();
            box->activateWindow();
            mayClose = false;
        }
    }
    return mayClose;
}

// ---- keys and closing ------------------------------------------------------

bool TControlBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A button with the focus answers Enter itself, as the
            // platform's buttons do.
            for (QPushButton* button : {Button_Left, Button_Middle, Button_Right}) {
                if (watched == button) {
                    if (button->isEnabled())
                        Button_Click(button);
                    return true;
                }
            }
            FormKeyPress('\r');
        }
    }
    // The key itself goes on to the control.
    return QDialog::eventFilter(watched, event);
}

bool TControlBox::EnterWatched(const QWidget* control) const
{
    return control && std::any_of(enterWatched_.begin(), enterWatched_.end(), [control](const QWidget* watched) {
               return control == watched || watched->isAncestorOf(control);
           });
}

void TControlBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An Enter that no control of the box took (a check box, the
        // table, the box itself) answers as the underlined button; those of
        // the watched controls were handled by the event filter.
        if (!EnterWatched(focusWidget()))
            FormKeyPress('\r');
        event->accept();
        return;
    case Qt::Key_Escape: {
        // Escape answers with the question's safe choice; while that button
        // is off, Escape does nothing.
        QPushButton* safe = SafeChoice();
        if (safe && IsEnabled(safe))
            Button_Click(safe);
        event->accept();
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

void TControlBox::closeEvent(QCloseEvent* event)
{
    // No close box: the window manager's close does not answer the question.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TControlBox::hideEvent(QHideEvent* event)
{
    // The next question names its own safe choice, if it differs.
    if (!event->spontaneous()) {
        safeChoice_ = nullptr;
        noSafeChoice_ = false;
        enterChoice_ = nullptr;
    }
    QDialog::hideEvent(event);
}

void TControlBox::SetSafeChoice(QPushButton* button)
{
    safeChoice_ = button;
    noSafeChoice_ = false;
}

void TControlBox::SetNoSafeChoice()
{
    safeChoice_ = nullptr;
    noSafeChoice_ = true;
}

void TControlBox::SetEnterChoice(QPushButton* button)
{
    enterChoice_ = button;
    // The underline shows which button Enter presses.
    for (QPushButton* b : {Button_Left, Button_Middle, Button_Right})
        SetUnderline(b, b == button && IsEnabled(b));
}

QPushButton* TControlBox::SafeChoice() const
{
    if (noSafeChoice_)
        return nullptr;
    if (safeChoice_ && IsShown(safeChoice_))
        return safeChoice_;
    for (QPushButton* button : {Button_Right, Button_Middle, Button_Left})
        if (IsShown(button))
            return button;
    return nullptr;
}

bool CreateControlBox()
{
    try {
        auto* box = new TControlBox(nullptr);
        ControlBox = box;
        Boxes().clear();
        Boxes().emplace_back(box);
        return true;
    } catch (...) {
        ControlBox = nullptr;
        return false;
    }
}
