#pragma once
// Real key and mouse events for the table tests: keys go to the widget that
// has the focus of the activated page, mouse events to the grid's viewport.
#include "tests/views/TableTestSupport.h"

#include "platform/Cp1252.h"
#include "platform/DialogScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

class TableInputTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        Activate();
    }

    void Activate()
    {
        page.activateWindow();
        QApplication::processEvents();
    }

    static void Key(int key, const QString& text = QString())
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no widget has the focus";
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        QApplication::processEvents();
    }

    // Types text (Windows-1252) into the focused widget, after selecting
    // everything so that it replaces the old text.
    static void Type(const std::string& text)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(target, &selectAll);
        for (QChar c : AnsiToQString(text))
            Key(c.toUpper().unicode(), QString(c));
    }

    static void Enter() { Key(Qt::Key_Return, QStringLiteral("\r")); }
    static void Escape() { Key(Qt::Key_Escape); }

    QPoint CellCentre(int col, int row) const { return grid->CellRect(col, row).center(); }

    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
        QApplication::processEvents();
    }

    void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, button, CellCentre(col, row));
        Mouse(QEvent::MouseButtonRelease, button, CellCentre(col, row));
    }

    // Selects a block of data cells as a drag would.
    void Select(int left, int top, int right, int bottom)
    {
        grid->SetSelection({left, top, right, bottom});
        table->UpdatePopupMenu();
    }

    ScopedDialogScript dialogs;
};
