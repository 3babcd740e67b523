// What widgets show of a file name and read back, and the one way from
// typed text to the Windows-1252 text the program keeps.
#include "platform/Cp1252.h"
#include "platform/DialogScript.h"
#include "platform/StorableText.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>

namespace {

const char* const kFolderUtf8 = "/daten/Projekte Pr\xC3\xBC" "fung \xC5\x91";

// A folder beyond Windows-1252, put into each kind of widget and read back:
// it shows as the system names it, and reads back as the same bytes.
TEST(TypedText, EveryWidgetShowsAFileNameAsTheSystemNamesIt)
{
    const std::string path = FileNameToAnsi(kFolderUtf8);
    const QString shown = QString::fromUtf8(kFolderUtf8);
    QWidget form;
    auto* label = new QLabel(&form);
    auto* edit = new QLineEdit(&form);
    auto* combo = new QComboBox(&form);
    auto* list = new QListWidget(&form);
    auto* grid = new QTableWidget(1, 1, &form);
    auto* memo = new QPlainTextEdit(&form);
    QTreeWidget tree;
    QTreeWidgetItem* node = AddNode(&tree, "");
    TStringList lines;
    lines.Add(path);
    const struct {
        const char* what;
        std::function<void()> set;
        std::function<QString()> shows;
        std::function<std::string()> get;
    } cases[] = {
        {"label", [&] { SetCaption(label, path); }, [&] { return label->text(); }, [&] { return GetCaption(label); }},
        {"edit", [&] { SetText(edit, path); }, [&] { return edit->text(); }, [&] { return GetText(edit); }},
        {"combo item", [&] { AddItem(combo, path); }, [&] { return combo->itemText(0); },
         [&] { return ItemText(combo, 0); }},
        {"list item", [&] { AddItem(list, path); }, [&] { return list->item(0)->text(); },
         [&] { return ItemText(list, 0); }},
        {"grid cell", [&] { SetCell(grid, 0, 0, path); }, [&] { return grid->item(0, 0)->text(); },
         [&] { return GetCell(grid, 0, 0); }},
        {"memo", [&] { SetLines(memo, lines); }, [&] { return memo->toPlainText(); },
         [&] { return GetLines(memo)[0]; }},
        {"tree node", [&] { SetNodeText(node, path); }, [&] { return node->text(0); }, [&] { return GetNodeText(node); }},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(c.shows(), shown) << c.what;
        EXPECT_EQ(c.get(), path) << c.what;
    }
    EXPECT_EQ(DisplayText(path + "\r\n"), shown + "\n");
}

// Typed text is taken as Windows-1252 whole, or refused with a message that
// names the characters the code page lacks: never with "?" in their place.
// Read for a number or a comparison it keeps them as well.
TEST(TypedText, TypedTextIsTakenWholeOrRefusedNamingTheCharacters)
{
    ScopedDialogScript dialogs;
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    form.show();
    const QString typed = QString::fromUtf8("Boden \xC4\x9F \xC4\xB0 \xC3\xA4");
    edit->setText(typed);
    other->setText(QStringLiteral("Halle"));
    other->setFocus();
    std::string taken = "before";
    std::string second = "before";
    EXPECT_FALSE(TakeTexts({{other, &second}, {edit, &taken}}));
    EXPECT_EQ(taken, "before");
    EXPECT_EQ(second, "before") << "all or none";
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_NE(dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC4\x9F\xC4\xB0"))), std::string::npos)
        << dialogs.Last().Text;
    EXPECT_EQ(dialogs.Last().Text.find('?'), std::string::npos) << dialogs.Last().Text;
    EXPECT_EQ(form.focusWidget(), edit) << "the refused input has the focus";
    EXPECT_EQ(GetText(edit).find('?'), std::string::npos);
    EXPECT_EQ(FileNameToQString(GetText(edit)), typed);

    edit->setText(QString::fromUtf8("Boden \xC3\xA4"));
    EXPECT_TRUE(TakeText(edit, taken));
    EXPECT_EQ(taken, "Boden \xE4");
    QString live = typed;
    EXPECT_TRUE(DropUnstorableCharacters(live));
    EXPECT_EQ(live, QString::fromUtf8("Boden   \xC3\xA4"));
    EXPECT_EQ(dialogs.Asked().size(), 2u);
}

} // namespace
