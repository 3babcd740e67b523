// Message boxes and common dialogs: the script that answers them in tests,
// the filter translation, and the Qt dialogs of the program answered by a
// simulated user.
#include "platform/Application.h"
#include "tests/support/WaitUntil.h"
#include "platform/DialogScript.h"
#include "platform/Dialogs.h"
#include "tests/support/FilesOpened.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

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
    EXPECT_FALSE(BrowseForFolder({"Ordner", "/", "", ""}, folder));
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
// dialog is up and then acts on it, once. A dialog the user does not know is
// closed, so a failing test cannot hang.
class ModalUser {
public:
    template <class Dialog>
    explicit ModalUser(const std::function<void(Dialog*)>& act)
    {
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            poll_.stop();
            if (auto* dialog = qobject_cast<Dialog*>(modal))
                act(dialog);
            else if (auto* other = qobject_cast<QDialog*>(modal)) {
                ADD_FAILURE() << "unexpected dialog " << other->metaObject()->className();
                other->reject();
            }
        });
        poll_.start(5);
    }

private:
    QTimer poll_;
};

// The program's own dialogs in place of the tests' script.
class QtDialogs : public ::testing::Test {
protected:
    void SetUp() override { before_ = SetDialogProvider(nullptr); }
    void TearDown() override { SetDialogProvider(before_); }

private:
    DialogProvider* before_ = nullptr;
};

TEST_F(QtDialogs, MessageBoxAnswersWithTheButtonClicked)
{
    QString shownText;
    ModalUser user(std::function<void(QMessageBox*)>([&](QMessageBox* box) {
        shownText = box->text();
        box->button(QMessageBox::No)->click();
    }));
    EXPECT_EQ(MessageBox("Wirklich l\xF6schen?\r\nAlle Daten", "L\xF6schen", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(shownText, QString::fromUtf8("Wirklich l\xC3\xB6schen?\nAlle Daten"));
}

// Enter answers a question with its refusing answer, so that a key never
// deletes, overwrites, discards or sends; a question whose refusal loses
// something names the answer that keeps it.
TEST_F(QtDialogs, EnterGivesTheRefusingAnswerUnlessTheQuestionNamesAnother)
{
    const struct {
        MsgButtons buttons;
        MsgAnswer enter;
        MsgAnswer answer;
    } cases[] = {
        {MsgButtons::YesNo, MsgAnswer::None, MsgAnswer::No},
        {MsgButtons::OkCancel, MsgAnswer::None, MsgAnswer::Cancel},
        {MsgButtons::YesNoCancel, MsgAnswer::None, MsgAnswer::Cancel},
        {MsgButtons::Ok, MsgAnswer::None, MsgAnswer::Ok},
        {MsgButtons::YesNo, MsgAnswer::Yes, MsgAnswer::Yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons) * 10 + static_cast<int>(c.enter));
        ModalUser user(std::function<void(QMessageBox*)>([](QMessageBox* box) { UserKey(box, Qt::Key_Return); }));
        EXPECT_EQ(MessageBox("Alle Daten l\xF6schen?", "L\xF6schen", c.buttons, MsgIcon::Question, c.enter), c.answer);
    }
}

TEST_F(QtDialogs, InputQueryReturnsTheTypedText)
{
    ModalUser user(std::function<void(QInputDialog*)>([](QInputDialog* input) {
        input->setTextValue(QString::fromUtf8("Ma\xC3\x9F"));
        input->accept();
    }));
    std::string value = "alt";
    EXPECT_TRUE(InputQuery("Neuer Wert", "Wert:", value));
    EXPECT_EQ(value, "Ma\xDF");
}

TEST_F(QtDialogs, OpenDialogStartsWhereAskedAndReturnsTheFile)
{
    TempDir folder;
    WriteTestFile(folder / "a.qel", "322 0\r\n");
    WriteTestFile(folder / "b.txt", "x");
    QStringList filters;
    QString shownDir;
    ModalUser user(std::function<void(QFileDialog*)>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        shownDir = dialog->directory().absolutePath();
        dialog->selectNameFilter(filters.value(1));
        dialog->selectFile(QString::fromStdString(folder / "b.txt"));
        static_cast<QDialog*>(dialog)->accept();
    }));
    FileDialogRequest request;
    request.Title = "Datei \xF6" "ffnen";
    request.Filter = "*.qel|*.qel|Text|*.txt;*.csv";
    request.InitialDir = folder.Path();
    request.MustExist = true;
    FileChoice chosen;
    ASSERT_TRUE(OpenFileDialog(request, chosen));
    EXPECT_EQ(filters, QStringList({"*.qel (*.qel)", "Text (*.txt *.csv)"}));
    EXPECT_EQ(shownDir.toStdString(), QDir(QString::fromStdString(folder.Path())).absolutePath().toStdString());
    EXPECT_EQ(chosen.FileName, folder / "b.txt");
    EXPECT_EQ(chosen.FilterIndex, 2);
}

TEST_F(QtDialogs, CancelledSaveDialogChangesNothing)
{
    ModalUser user(std::function<void(QFileDialog*)>([](QFileDialog* dialog) { dialog->reject(); }));
    FileChoice chosen;
    chosen.FileName = "vorher";
    EXPECT_FALSE(SaveFileDialog(FileDialogRequest{}, chosen));
    EXPECT_EQ(chosen.FileName, "vorher");
}

TEST_F(QtDialogs, FolderBrowserStaysBelowItsRoot)
{
    TempDir root;
    std::filesystem::create_directories(root / "projekte/alt");
    std::filesystem::create_directories(root / "fremd");
    const FolderRequest request{"Projektordner", root / "projekte", "", ""};
    // A folder below the root is taken, typed or chosen.
    ModalUser inside(std::function<void(QFileDialog*)>([](QFileDialog* dialog) {
        QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        UserClick(name);
        UserType(name, "alt\r");
    }));
    std::string folder;
    ASSERT_TRUE(BrowseForFolder(request, folder));
    EXPECT_EQ(folder, root / "projekte/alt");

    // One outside it is refused with a message that names it; the browser
    // stays open at its root until the user cancels.
    QTimer told;
    QString message;
    QString shownAfter;
    ModalUser outside(std::function<void(QFileDialog*)>([&](QFileDialog* dialog) {
        QObject::connect(&told, &QTimer::timeout, dialog, [&, dialog] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            told.stop();
            message = box->text();
            UserKey(box, Qt::Key_Return);
            QTimer::singleShot(0, dialog, [&, dialog] {
                shownAfter = dialog->directory().absolutePath();
                UserKey(dialog, Qt::Key_Escape);
            });
        });
        told.start(5);
        QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        UserClick(name);
        UserType(name, "../fremd\r");
    }));
    folder = "(none)";
    EXPECT_FALSE(BrowseForFolder(request, folder));
    EXPECT_EQ(folder, "(none)");
    EXPECT_TRUE(message.startsWith(QString::fromStdString(root / "fremd\n"))) << message.toStdString();
    EXPECT_EQ(shownAfter.toStdString(), root / "projekte");
}

TEST_F(QtDialogs, AFolderTypedThatDoesNotExistIsMadeAfterAYes)
{
    TempDir root;
    const std::string typed = root / "neu/Projekte";
    std::optional<ModalUser> confirm;
    QString question;
    ModalUser user(std::function<void(QFileDialog*)>([&](QFileDialog* dialog) {
        confirm.emplace(std::function<void(QMessageBox*)>([&](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        }));
        QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(typed));
        static_cast<QDialog*>(dialog)->accept();
    }));
    const FolderRequest request{"Projektordner", root.Path(), "", "Anlegen?"};
    std::string folder;
    ASSERT_TRUE(BrowseForFolder(request, folder));
    EXPECT_EQ(folder, typed);
    EXPECT_TRUE(std::filesystem::is_directory(typed));
    EXPECT_EQ(question.toStdString(), typed + "\n\nAnlegen?");
}

// Every file dialog lists the folder a user types into it without reading
// its files: a file whose read blocks (a kernel file under /proc) would stop
// the program. A file without an ending is the one a content check reads.
TEST_F(QtDialogs, AFolderTypedIntoADialogIsListedWithoutReadingItsFiles)
{
    TempDir root;
    std::filesystem::create_directories(root / "liste/unter");
    WriteTestFile(root / "liste/daten", "%PDF-1.4\n");
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        {"open", [&] {
             FileChoice chosen;
             FileDialogRequest request;
             request.InitialDir = root.Path();
             OpenFileDialog(request, chosen);
         }},
        {"save", [&] {
             FileChoice chosen;
             FileDialogRequest request;
             request.InitialDir = root.Path();
             SaveFileDialog(request, chosen);
         }},
        {"folder", [&] {
             std::string folder;
             BrowseForFolder({"Ordner", root.Path(), "", ""}, folder);
         }},
    };
    for (const auto& [kind, show] : dialogs) {
        FilesOpened opened(root / "liste");
        bool listed = false;
        ModalUser user(std::function<void(QFileDialog*)>([&](QFileDialog* dialog) {
            QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            UserClick(name);
            UserType(name, "liste/");
            // The dialog lists the folder (for the completion of the name)
            // from a thread of its own, its files and folders in one go; the
            // user waits until it is there.
            const auto* model = dialog->findChild<QFileSystemModel*>();
            const QString shown = QString::fromStdString(root / "liste/unter");
            listed = WaitUntil([&] { return model->index(shown).isValid(); });
            UserKey(name, Qt::Key_Escape);
            if (dialog->isVisible())
                UserKey(dialog, Qt::Key_Escape);
        }));
        show();
        EXPECT_TRUE(listed) << kind;
        EXPECT_EQ(opened.Names(), std::vector<std::string>()) << kind;
    }
}

// A dialog that is hidden while its work still runs (its own timer closed
// it) asks a question: the box goes over the program's window that is on the
// screen, never over the hidden dialog, where it would not be shown and would
// freeze the program behind it.
TEST_F(QtDialogs, ABoxAskedFromAHiddenDialogGoesOverAWindowOnTheScreen)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QDialog dialog(&window);
    QWidget* parent = nullptr;
    bool parentShown = false;
    ModalUser user(std::function<void(QMessageBox*)>([&](QMessageBox* box) {
        parent = box->parentWidget();
        parentShown = parent && parent->window()->isVisible();
        UserKey(box, Qt::Key_Return);
    }));
    MsgAnswer answer = MsgAnswer::None;
    // Once the dialog is the active window, it is hidden and asks.
    QTimer work;
    QObject::connect(&work, &QTimer::timeout, &dialog, [&] {
        if (QApplication::activeWindow() != &dialog)
            return;
        work.stop();
        dialog.hide();
        // The window system tells of the focus that went with it only later.
        QApplication::setActiveWindow(&dialog);
        answer = MessageBox("Weiter?", "", MsgButtons::OkCancel);
    });
    work.start(1);
    dialog.exec();
    ASSERT_FALSE(work.isActive()) << "the dialog became the active window";
    EXPECT_EQ(answer, MsgAnswer::Cancel) << "the box came up and took Enter, its refusing answer";
    EXPECT_NE(parent, &dialog);
    EXPECT_TRUE(!parent || parentShown) << "over a shown window, or on its own";
}

TEST_F(QtDialogs, WorkAgainAfterAProgramEndedBeforeItsLoop)
{
    // Ended inside a loop that is not the main one (a start-up dialog's).
    QTimer::singleShot(0, [] { Application->Terminate(); });
    QEventLoop startUpDialog;
    startUpDialog.exec();
    Application->DestroyForms();

    ModalUser user(std::function<void(QMessageBox*)>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }));
    EXPECT_EQ(MessageBox("Weiter?", "", MsgButtons::OkCancel), MsgAnswer::Ok);
}

} // namespace
