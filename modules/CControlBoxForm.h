#pragma once
// The program-wide prompt box: one stay-on-top window that shows a message
// and takes the user's answer by one of up to three buttons, optionally with
// an input (one line, a choice from a list, up to eight check boxes, several
// lines or a table). It never blocks its caller: a caller sets the box up,
// shows it and polls TakeResult while it lets the window thread process
// pending messages, then reads the input with GetInput and hides the box.
// While it shows, the box is application-modal: timers run and the other
// windows repaint, but the user's clicks and keys reach only the box (also
// when it is asked from inside a modal dialog), so a waiting handler finds
// what it holds as it left it.
//
//   ControlBox->SetTitle(GetText(...));
//   ControlBox->ShowTwoButtons(yes, no);
//   ControlBox->AskInput(message, "mm#10#cm#100", 100);
//   int code = ControlBox->WaitForResult();   // shows, polls, hides
//   std::string input = ControlBox->GetInput();   // or TakeInput to keep it
//
// Answer codes: the position of the pressed button among the buttons visible
// when it was pressed, from the left, from 1; 0 while no button has been
// pressed since the code was last taken. Every code is returned once.
#include <QDialog>
#include <QPointer>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TStringList;

// An item of the choice list: its text and an optional value that GetInput
// returns in place of the text when the item is chosen.
struct ChoiceItem {
    std::string Text;
    std::optional<int> Value;
};

class TControlBox : public QDialog {
    Q_OBJECT
public:
    // Designed client size and the heights the layout operations use.
    static constexpr int ClientWidth = 427;
    static constexpr int ClientHeight = 276;
    static constexpr int ButtomPanelHeight = 62;
    static constexpr int SplitterHeight = 3;
    static constexpr int SplitterMinSize = 40;
    static constexpr int CheckBoxRowHeight = 25;

    explicit TControlBox(QWidget* parent = nullptr);
    ~TControlBox() override;

    void SetTitle(const std::string& title);

    // The button row.
    void SetOneButton(const std::string& caption, bool enabled);
    void ShowOneButton(const std::string& caption);
    void SetTwoButtons(const std::string& leftCaption, const std::string& rightCaption,
                       bool leftEnabled, bool rightEnabled);
    void ShowTwoButtons(const std::string& leftCaption, const std::string& rightCaption);
    void EnableTwoButtons(bool leftEnabled, bool rightEnabled);
    void SetThreeButtons(const std::string& leftCaption, const std::string& middleCaption,
                         const std::string& rightCaption, bool leftEnabled, bool middleEnabled,
                         bool rightEnabled);
    void ShowThreeButtons(const std::string& leftCaption, const std::string& middleCaption,
                          const std::string& rightCaption);
    void EnableThreeButtons(bool leftEnabled, bool middleEnabled, bool rightEnabled);

    // The layout operations. A message may hold several lines; an empty one
    // hides the message area.
    void ShowText(const std::string& message);
    // One line of input (inputText with at most one '#'-entry), or a choice
    // from the '#'-list inputText: a plain list (itemIndex a position) or
    // text/value pairs such as mm#10#cm#100 (itemIndex the value to
    // preselect, else a position). -1 selects nothing.
    void AskInput(const std::string& message, const std::string& inputText, int itemIndex);
    // A one-line input holding a file or folder name or path, also one
    // holding '#': shown as the system names it, read back with GetInput as
    // the same bytes (a character beyond 1252 included).
    void AskPathInput(const std::string& message, const std::string& path);
    void AskChoice(const std::string& message, const std::vector<ChoiceItem>& items, int itemIndex);
    // Up to eight check boxes; state s checks a box when greater than 0, and
    // its absolute value is the box's group (the user's clicks keep exactly
    // one box of a group of two or more checked).
    void AskCheckBoxes(const std::string& message, const TStringList& captions,
                       int s0 = 0, int s1 = 0, int s2 = 0, int s3 = 0,
                       int s4 = 0, int s5 = 0, int s6 = 0, int s7 = 0);
    void AskTextLines(const std::string& message, const TStringList& lines);
    void AskTable(const std::string& message, const TStringList& rows, char separator);

    // Names the question's safe choice, the button Escape presses: the one
    // that cancels, refuses or changes nothing. Without a name it is the
    // rightmost shown button, where a question puts its cancelling button;
    // a question that puts it elsewhere names it. Kept until the box is
    // hidden, so the next question starts from the rightmost again.
    void SetSafeChoice(QPushButton* button);
    // A question none of whose answers is safe to give unasked (each starts
    // or chooses something): Escape leaves it standing. Kept until the box is
    // hidden, as a named safe choice.
    void SetNoSafeChoice();
    // Names the button Enter presses in place of the underlined left one,
    // for a question whose left button destroys what the user typed a name
    // for: Enter never gives a destroying answer. Kept until the box is
    // hidden, as a named safe choice.
    void SetEnterChoice(QPushButton* button);

    // The code of the pressed button, which is cleared by taking it.
    int TakeResult();
    // The input as one text (see GetInput in the source for each kind), for
    // reading a number, a choice or a path: a character beyond 1252 keeps
    // the file-name form (platform/Cp1252.h), so a path reads back as the
    // system names it.
    std::string GetInput();
    // The input as GetInput gives it, for keeping in a file or sending to a
    // device: false when the user typed characters Windows-1252 lacks. The
    // user is then told which, and the input keeps what was typed and takes
    // the focus, so that waiting again asks again with it.
    bool TakeInput(std::string& input);

    // Shows the box (not modally), lets the window thread process pending
    // messages until a button is pressed, hides the box and returns the
    // code. A question asked by a handler that runs while this one waits is
    // asked in a box of its own, so neither caller reads the other's answer.
    int WaitForResult();

    // The main window's close request while a question may be open. Returns
    // true when the main window may close: no question is open, or the open
    // one was a lone message that has now been acknowledged. A real choice
    // is never answered for the user; the box is brought to the front.
    static bool CloseRequest();

    // Handlers.
    void Button_Click(QPushButton* button);
    void FormKeyPress(char key);
    void CheckBoxClick(QCheckBox* box);

    // Group number of check box i.
    int CheckBoxGroup(int index) const;

    int exec() override;

    QWidget* Panel_top;
    QPlainTextEdit* Message;
    QWidget* SplitterTopMiddle;
    QWidget* Panel_middle;
    QLineEdit* StringInput;
    QComboBox* AuswahlInput;
    QPlainTextEdit* TextInput;
    QTableWidget* TableInput;
    QCheckBox* CheckBox0;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;
    QWidget* Panel_buttom;
    QPushButton* Button_Left;
    QPushButton* Button_Middle;
    QPushButton* Button_Right;
    QLabel* Label1;

    QCheckBox* CheckBoxes[8];
    int ResultCode = 0;
    char TableSeparator = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class ControlBoxSplitter;

    // Whether control is (or lies in) one whose Enter the event filter
    // answers.
    bool EnterWatched(const QWidget* control) const;
    // The controls whose keys the event filter watches.
    std::vector<QWidget*> enterWatched_;
    // The control the latest question gives the keys to (FocusWhenShowing).
    QPointer<QWidget> focusOnShow_;
    // Places the three panels and the splitter from top to bottom and the
    // anchored controls inside them.
    void ArrangePanels();
    // Sets the message and shows or hides the message area; while shown its
    // height becomes topHeight (a negative value keeps the height).
    void SetMessage(const std::string& message, int topHeight);
    // Shows only the given input of the middle panel (nullptr: none).
    void ShowOnlyInput(QWidget* input);
    void FocusWhenShowing(QWidget* widget);
    void ShowHint();
    void ApplyButtonRow(const std::vector<QPushButton*>& row, bool changed);
    void FitButtonRow();
    void SetButton(QPushButton* button, const std::string& caption, bool enabled);
    static void SetUnderline(QPushButton* button, bool underline);
    std::string TableText();
    // True while GetInput answers from an input control.
    bool HasInput() const;
    // Height of the message area the user's splitter drag asks for, kept
    // within the splitter's minimum sizes.
    void DragSplitterTo(int topHeight);

    // The button Escape presses (see SetSafeChoice); nullptr while no
    // button shows.
    QPushButton* SafeChoice() const;
    // The three buttons from the left.
    std::array<QPushButton*, 3> ButtonRow() const;
    // The latest press: the button, its caption before the press mark and
    // which buttons were enabled, for asking the same question again.
    QPushButton* pressedButton_ = nullptr;
    std::string pressedCaption_;
    bool enabledBeforePress_[3] = {};

    int topHeight = 103;
    int checkBoxGroups[8] = {};
    bool modalShowing = false;
    QPushButton* safeChoice_ = nullptr;
    bool noSafeChoice_ = false;
    QPushButton* enterChoice_ = nullptr;
};

// The one prompt box, created by CreateControlBox before the main window.
extern TControlBox* ControlBox;

// Creates ControlBox (not as the main window). Returns false when the box
// could not be created; the program cannot ask questions then and start-up
// must end with a message.
bool CreateControlBox();
