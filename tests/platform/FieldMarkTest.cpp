// The red mark of an input field, as the user sees it: the field is drawn
// and its red pixels counted, for an edit and for combo boxes with and
// without an edit field.
#include "platform/FieldMark.h"
#include "tests/support/RedPixels.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace {

TEST(FieldMark, RedMarkIsDrawnOnEveryKindOfField)
{
    const struct {
        const char* kind;
        std::function<QWidget*()> make;
    } kinds[] = {
        {"edit", [] { return new QLineEdit; }},
        {"editable combo box", [] {
             auto* combo = new QComboBox;
             combo->setEditable(true);
             combo->addItems({"a", "b"});
             return combo;
         }},
        {"combo box without edit field", [] {
             auto* combo = new QComboBox;
             combo->addItems({"one", "two"});
             combo->setCurrentIndex(-1);
             return combo;
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        std::unique_ptr<QWidget> control(k.make());
        control->resize(120, 24);
        control->show();
        EXPECT_EQ(RedPixels(control.get()), 0);
        MarkField(control.get(), true);
        EXPECT_TRUE(IsFieldMarked(control.get()));
        EXPECT_GT(RedPixels(control.get()), 120 * 24 / 3) << "most of the field is red";
        MarkField(control.get(), false);
        EXPECT_FALSE(IsFieldMarked(control.get()));
        EXPECT_EQ(RedPixels(control.get()), 0);
    }
}

} // namespace
