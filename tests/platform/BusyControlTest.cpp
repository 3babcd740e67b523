// Controls under the user's hand: a button greyed by its own press hands its
// focus to no neighbour and takes it back when enabled again, and work that
// rebuilds boxes runs after the click or key that started it, never under it.
#include "platform/BusyControl.h"

#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the focus a widget is given.
class FocusCount : public QObject {
public:
    explicit FocusCount(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            ++count;
        return false;
    }
    int count = 0;
};

// "add", then "reset" beside it in the focus chain, as on the probe panel.
struct ButtonRow {
    ButtonRow()
    {
        auto* row = new QHBoxLayout(&window);
        add = new QPushButton("add", &window);
        reset = new QPushButton("reset", &window);
        row->addWidget(add);
        row->addWidget(reset);
        resetFocus = new FocusCount(reset);
        QObject::connect(reset, &QPushButton::clicked, [this] { ++resets; });
        window.resize(300, 80);
    }
    QWidget window;
    QPushButton* add;
    QPushButton* reset;
    FocusCount* resetFocus;
    int resets = 0;
};

// Space on a button whose press greys it for a while: enabled again at the
// end of its work, it has the focus back; left grey, the focus rests on no
// control. In neither case does the neighbour get the focus or the key.
TEST(BusyControl, AButtonGreyedByItsOwnPressHandsItsFocusToNoNeighbour)
{
    const struct {
        const char* what;
        bool enabledAgain;
    } cases[] = {{"enabled again at the end", true}, {"left grey", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonRow row;
        int adds = 0;
        QObject::connect(row.add, &QPushButton::clicked, [&] {
            ++adds;
            SetControlEnabled(row.add, false);
            SetControlEnabled(row.add, c.enabledAgain);
        });
        FocusOn(row.add);
        ASSERT_EQ(QApplication::focusWidget(), row.add);
        UserKey(row.add, Qt::Key_Space);
        UserKey(row.add, Qt::Key_Space);
        EXPECT_EQ(adds, c.enabledAgain ? 2 : 1);
        EXPECT_EQ(row.resets, 0);
        EXPECT_EQ(row.resetFocus->count, 0);
        EXPECT_EQ(row.window.focusWidget(), c.enabledAgain ? row.add : nullptr);
        // Enabled later, the button takes the focus back.
        SetControlEnabled(row.add, true);
        EXPECT_EQ(row.window.focusWidget(), row.add);
    }
}

// Greying a focused control twice keeps what the control holds besides its
// wait for the focus (here: an object of the caller's).
TEST(BusyControl, GreyingAControlKeepsTheObjectsItHolds)
{
    ButtonRow row;
    FocusOn(row.add);
    QPointer<QObject> held(new QObject(row.add));
    GreyWhileBusy(row.add);
    row.add->setEnabled(true);
    GreyWhileBusy(row.add);
    EXPECT_FALSE(held.isNull());
    row.add->setEnabled(true);
    EXPECT_EQ(row.window.focusWidget(), row.add);
}

// Two boxes and a button; leaving the first box rebuilds the second, as an
// entry with dependents does.
struct Boxes {
    Boxes()
    {
        auto* row = new QHBoxLayout(&window);
        first = new QLineEdit(&window);
        row->addWidget(first);
        second = new QLineEdit(&window);
        row->addWidget(second);
        button = new QPushButton("write", &window);
        row->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { steps.push_back("clicked"); });
        QObject::connect(first, &QLineEdit::editingFinished, [this] {
            steps.push_back("left");
            AfterThisEvent(&window, [this] {
                steps.push_back("rebuilt");
                const bool focused = second && second->hasFocus();
                delete second;
                second = new QLineEdit(&window);
                window.layout()->addWidget(second);
                second->show();
                if (focused)
                    second->setFocus();
            });
        });
        window.resize(400, 80);
        window.show();
    }
    QWidget window;
    QLineEdit* first;
    QPointer<QLineEdit> second;
    QPushButton* button;
    std::vector<std::string> steps;
};

// The work an entry's end starts runs once the event that ended it is done:
// a click straight into the box it rebuilds is not under it (the box rebuilt
// has the keys), and a click on a button sees the work done before it acts.
TEST(BusyControl, WorkAnEventStartsRunsAfterTheEvent)
{
    {
        Boxes boxes;
        FocusOn(boxes.first);
        UserType(boxes.first, "12");
        UserClick(boxes.second);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.steps, (std::vector<std::string> {"left", "rebuilt"}));
        ASSERT_FALSE(boxes.second.isNull());
        EXPECT_EQ(QApplication::focusWidget(), boxes.second.data());
        UserType(&boxes.window, "3");
        EXPECT_EQ(boxes.second->text().toStdString(), "3");
    }
    {
        Boxes boxes;
        FocusOn(boxes.first);
        UserType(boxes.first, "12");
        UserClick(boxes.button);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.steps, (std::vector<std::string> {"left", "rebuilt", "clicked"}));
    }
    {
        // Nothing runs for a context gone meanwhile.
        bool ran = false;
        auto context = std::make_unique<QObject>();
        AfterThisEvent(context.get(), [&ran] { ran = true; });
        context.reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran);
    }
}

} // namespace
