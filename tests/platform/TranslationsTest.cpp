// Qt's own texts follow the language switch: the standard buttons, the
// context menu of an edit and the file chooser speak German with the German
// catalogue and English again without it.
#include "platform/Translations.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>

namespace {

QString Plain(QString text)
{
    return text.remove('&');
}

// The texts a user meets in Qt's own parts, read from fresh widgets.
struct QtTexts {
    QString Yes, Cancel, Undo, FileName;
};

QtTexts Read()
{
    QtTexts texts;
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
    texts.Yes = Plain(buttons.button(QDialogButtonBox::Yes)->text());
    texts.Cancel = Plain(buttons.button(QDialogButtonBox::Cancel)->text());
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    texts.Undo = Plain(menu->actions().value(0)->text());
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    for (QLabel* label : chooser.findChildren<QLabel*>())
        if (label->objectName() == "fileNameLabel")
            texts.FileName = Plain(label->text());
    return texts;
}

TEST(QtTranslations, SwitchBothWays)
{
    struct Case {
        const char* code;
        const char* yes;
        const char* cancel;
        const char* undo;
        const char* fileName;
    };
    const Case cases[] = {
        {"de", "Ja", "Abbrechen", "Rückgängig", "Dateiname:"},
        {"", "Yes", "Cancel", "Undo", "File name:"},
        {"de", "Ja", "Abbrechen", "Rückgängig", "Dateiname:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(UseQtTranslations(c.code)) << "is qt6-translations-l10n installed?";
        EXPECT_EQ(QtTranslationsLanguage(), c.code);
        const QtTexts texts = Read();
        EXPECT_EQ(texts.Yes, QString::fromUtf8(c.yes));
        EXPECT_EQ(texts.Cancel, QString::fromUtf8(c.cancel));
        EXPECT_TRUE(texts.Undo.startsWith(QString::fromUtf8(c.undo))) << texts.Undo.toStdString();
        EXPECT_EQ(texts.FileName, QString::fromUtf8(c.fileName));
    }
    UseQtTranslations("");
}

TEST(QtTranslations, MissingCatalogueLeavesEnglish)
{
    ASSERT_TRUE(UseQtTranslations("de"));
    EXPECT_FALSE(UseQtTranslations("xx"));
    EXPECT_EQ(QtTranslationsLanguage(), "");
    EXPECT_EQ(Read().Cancel, "Cancel");
}

} // namespace
