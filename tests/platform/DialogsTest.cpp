// Message boxes and common dialogs: the script that answers them in tests,
// the filter translation, and the Qt dialogs of the program answered by a
// simulated user.
#include "platform/Application.h"
#include "platform/DialogScript.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

TEST(DialogScript, OkBoxesAndMessagesNeedNoAnswer)
{
    ScopedDialogScript script;
    ShowMessage("Datei fehlt");
    EXPECT_EQ(MessageBox("Projekt ist leer!", "Warnung"), MsgAnswer::Ok);
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[0].Kind, DialogKind::Message);
    EXPECT_EQ(script.Asked()[1].Caption, "Warnung");
    EXPECT_TRUE(script.Problems().empty());
}

TEST(DialogScript, AnswersAreTakenInOrder)
{
    ScopedDialogScript script;
    script.AnswerButton(MsgAnswer::Cancel);
    script.AnswerInput("Profil 1");
    script.AnswerFile("/daten/a.qel", 2);
    script.AnswerFiles({"/daten/b.qel", "/daten/c.qel"});

    EXPECT_EQ(MessageBox("Speichern?", "Proben", MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    std::string name = "0..10";
    EXPECT_TRUE(InputQuery("neues Farbprofil benennen:", "Profilname:", name));
    EXPECT_EQ(name, "Profil 1");

    FileDialogRequest save;
    save.Title = "Speichern unter";
    save.Filter = "*.hex|*.hex|*.*|*.*";
    save.DefaultExt = "hex";
    FileChoice chosen;
    ASSERT_TRUE(SaveFileDialog(save, chosen));
    EXPECT_EQ(chosen.FileName, "/daten/a.qel");
    EXPECT_EQ(chosen.FilterIndex, 2);

    FileDialogRequest open;
    open.MultiSelect = true;
    ASSERT_TRUE(OpenFileDialog(open, chosen));
    EXPECT_EQ(chosen.Files.size(), 2u);
    EXPECT_EQ(chosen.FileName, "/daten/b.qel");

    EXPECT_EQ(script.Asked()[1].Value, "0..10");
    EXPECT_EQ(script.Asked()[2].File.DefaultExt, "hex");
    EXPECT_EQ(script.Asked()[2].Kind, DialogKind::SaveFile);
    EXPECT_TRUE(script.Problems().empty());
}

TEST(DialogScript, CancelAndMissingOrWrongAnswersRefuse)
{
    ScopedDialogScript script;
    std::string folder = "unchanged";
    script.AnswerCancel();
    EXPECT_FALSE(BrowseForFolder({"Ordner", "/", ""}, folder));
    EXPECT_EQ(folder, "unchanged");
    EXPECT_TRUE(script.Problems().empty());

    // Nothing queued: the question is refused and reported.
    EXPECT_EQ(MessageBox("L\xF6schen?", "", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(script.Problems().size(), 1u);

    // A folder queued for a file dialog, a Yes for an OK/Cancel box.
    script.AnswerFolder("/tmp");
    FileChoice chosen;
    EXPECT_FALSE(OpenFileDialog({}, chosen));
    script.AnswerButton(MsgAnswer::Yes);
    EXPECT_EQ(MessageBox("Seite l\xF6schen?", "", MsgButtons::OkCancel), MsgAnswer::Cancel);
    EXPECT_EQ(script.Problems().size(), 3u);
}

TEST(DialogScript, ScopeRestoresTheProviderBefore)
{
    ScopedDialogScript outer;
    {
        ScopedDialogScript inner;
        ShowMessage("innen");
        EXPECT_EQ(inner.Asked().size(), 1u);
    }
    ShowMessage("au\xDF" "en");
    EXPECT_EQ(outer.Asked().size(), 1u);
    EXPECT_EQ(&Dialogs(), &outer);
}

TEST(DialogFilter, ClassLibraryFilterBecomesQtFilter)
{
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"*.qel|*.qel", "*.qel (*.qel)"},
        {"*.*|*.*|*.txt|*.txt|*.csv|*.csv", "*.* (*.*);;*.txt (*.txt);;*.csv (*.csv)"},
        {"Bilddatei (*.jpg / *.bmp)|*.jpg;*.bmp;*.jpeg", "Bilddatei (*.jpg / *.bmp) (*.jpg *.bmp *.jpeg)"},
        {"Sprache \xE4|*.language", "Sprache \xE4 (*.language)"},
        {"", ""},
        {"nur Beschreibung", ""},
        {"leer|", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFileFilter(c.filter), c.expected) << c.filter;
}

// The Qt dialogs of the program, answered by a user who waits until the
// dialog is up and then acts on it.
void WhenModal(const std::function<void(QWidget*)>& act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->deleteLater();
            poll->stop();
            act(modal);
        }
    });
    poll->start(5);
}

TEST(QtDialogs, MessageBoxAnswersWithTheButtonClicked)
{
    ASSERT_EQ(SetDialogProvider(nullptr), nullptr);
    QString shownText;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageBox("Wirklich l\xF6schen?\r\nAlle Daten", "L\xF6schen", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(shownText, QString::fromUtf8("Wirklich l\xC3\xB6schen?\nAlle Daten"));
}

TEST(QtDialogs, InputQueryReturnsTheTypedText)
{
    WhenModal([](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(input, nullptr);
        input->setTextValue(QString::fromUtf8("Ma\xC3\x9F"));
        input->accept();
    });
    std::string value = "alt";
    EXPECT_TRUE(InputQuery("Neuer Wert", "Wert:", value));
    EXPECT_EQ(value, "Ma\xDF");
}

} // namespace
