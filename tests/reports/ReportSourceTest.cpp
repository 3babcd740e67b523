// The copy-to menu's source: which branch each view's control takes.
#include "platform/Chart.h"
#include "platform/StringGrid.h"
#include "reports/ReportSource.h"

#include <QLabel>
#include <QOpenGLWidget>
#include <QPushButton>

#include <gtest/gtest.h>

// Puts control after control into a single source object, then a text list, and checks that the
// kind is worked out from whatever is held when it is asked for. The object is never reset between
// steps, so each check starts from the state the last one left.
TEST(ReportSource, EachControlTakesItsBranchAndAControlWinsOverAStaleTextList)
{
    CReportSource source;
    EXPECT_EQ(source.Kind(), ReportSourceKind::None);

    QLabel image;
    CChart chart;
    TStringGrid grid;
    QOpenGLWidget panel; // the 3D plot's panel is one
    QPushButton button;
    const struct {
        QWidget* Control;
        ReportSourceKind Kind;
    } cases[] = {
        {&image, ReportSourceKind::PlotCanvas}, {&chart, ReportSourceKind::Chart},
        {&grid, ReportSourceKind::TableGrid},   {&panel, ReportSourceKind::GlPanel},
        {&button, ReportSourceKind::Other},
    };
    for (const auto& c : cases) {
        *source.ControlSlot() = c.Control; // as the views write it
        EXPECT_EQ(source.Kind(), c.Kind);
        EXPECT_TRUE(source == c.Control);
    }
    // The slot still holds the push button here, and the typed getters give null for a control of
    // another class.
    EXPECT_EQ(source.Chart(), nullptr);
    EXPECT_EQ(source.Grid(), nullptr);

    auto list = std::make_unique<TStringList>();
    TStringList* raw = list.get();
    source.SetTextList(std::move(list));
    EXPECT_EQ(source.Kind(), ReportSourceKind::TextList);
    // Taking a list empties the control slot, which held the button until now.
    EXPECT_EQ(source.Control(), nullptr);
    *source.ControlSlot() = &chart;
    EXPECT_EQ(source.Kind(), ReportSourceKind::Chart);
    // While a control is set the list can't be taken, but it isn't lost either: once the slot is
    // null again, the same pointer comes out.
    EXPECT_EQ(source.TakeTextList(), nullptr);
    *source.ControlSlot() = nullptr;
    auto taken = source.TakeTextList(); // the element takes the list over
    EXPECT_EQ(taken.get(), raw);
    EXPECT_EQ(source.Kind(), ReportSourceKind::None);
}
