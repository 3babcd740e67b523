// The main window's splitters dragged with the mouse as far as they go, at
// the window's first size and a smaller one.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/UserInput.h"

#include <QSplitter>
#include <QToolButton>

namespace {

class SplitterUserDrag : public MainWindowTest {};

// Neither side of the border between file chooser and the right side, nor of
// the one between control panel and views, gets smaller than the splitter's
// least size, so no pane leaves the window.
TEST_F(SplitterUserDrag, TheMainSplittersKeepBothSidesInViewAtEitherEnd)
{
    TMainForm* form = CreateAndShow();
    form->ModeButton_Analyse->click(); // shows the control and view panels
    Application->ProcessMessages();
    for (const QSize size : {QSize(946, 800), QSize(700, 450)}) {
        form->resize(size);
        Application->ProcessMessages();
        for (QSplitter* splitter : {form->SplitterMainVert, form->SplitterRightHoriz}) {
            for (const bool toEnd : {false, true}) {
                // To just beyond the window's edge on either side.
                QSplitterHandle* handle = splitter->handle(1);
                const QPoint from = handle->rect().center();
                const QPoint at = handle->mapTo(form, from);
                const bool horizontal = splitter->orientation() == Qt::Horizontal;
                const int edge = toEnd ? (horizontal ? form->width() : form->height()) + 40 : -40;
                UserDrag(handle, from, form, horizontal ? QPoint(edge, at.y()) : QPoint(at.x(), edge));
                Application->ProcessMessages();
                const QList<int> sizes = splitter->sizes();
                ASSERT_EQ(sizes.size(), 2);
                EXPECT_GE(std::min(sizes[0], sizes[1]), kSplitterMinSize)
                    << splitter->objectName().toStdString() << " at " << size.width() << "x" << size.height()
                    << (toEnd ? " to the end: " : " to the start: ") << sizes[0] << " / " << sizes[1];
            }
        }
    }
}

} // namespace
