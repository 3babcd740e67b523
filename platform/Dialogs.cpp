#include "platform/Dialogs.h"

#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/WidgetText.h"
#include "platform/StorableText.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>

namespace {

// Whether a window stands on the screen: shown, and not put away as a
// button of the task bar.
bool OnScreen(const QWidget* window)
{
    return window->isVisible() && !window->isMinimized();
}

// The window a box or dialog goes over: the modal window in front, else the
// active window. A box stands over its parent and goes away with it: over a
// window hidden meanwhile (a dialog its timer closed, a splash screen gone)
// it would never come on the screen, and being modal it would freeze every
// window of the program behind it. Such a box goes over the nearest window
// on the screen the hidden one belongs to, or stands on its own.
QWidget* DialogParent()
{
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        for (QWidget* w = window ? window->window() : nullptr; w;
             w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            if (OnScreen(w))
                return w;
        }
    }
    return nullptr;
}

// Types and icons of the entries a file dialog lists, told by their names
// alone. Qt's own provider asks the MIME database, which reads a file whose
// name it does not know to recognise it, in the window thread: a file whose
// read never ends (a kernel file under /proc) would stop the program as soon
// as a dialog lists its folder.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(info);
        const QIcon themed = QIcon::fromTheme(ByName(info).iconName());
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        const QMimeType mime = ByName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType ByName(const QFileInfo& info) const
    {
        return database_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }

    QMimeDatabase database_;
};

// Qt's file dialog with the entries typed by their names.
class FileDialog : public QFileDialog {
public:
    explicit FileDialog(QWidget* parent, const QString& caption = QString())
        : QFileDialog(parent, caption)
    {
        static NameOnlyIconProvider provider;
        setIconProvider(&provider);
    }
};

// Whether path (cleaned) is root or lies below it.
bool Within(const QString& path, const QString& root)
{
    if (root == QLatin1String("/") || path == root)
        return true;
    return path.startsWith(root + QLatin1Char('/'));
}

// The folder browser. It does not leave its root: a folder typed or chosen
// outside it is not taken; the user is told as Qt's own dialog tells of a
// folder it cannot find (in the program's language, from Qt's catalogue),
// and the browser goes back to its root for another choice. Qt's dialog
// refuses a typed folder that does not exist; where the caller offers to
// create one, such a folder is taken as it was typed.
class FolderDialog : public FileDialog {
public:
    FolderDialog(QWidget* parent, const QString& caption, const QString& root, bool takesNewFolder)
        : FileDialog(parent, caption)
        , root_(root)
        , takesNewFolder_(takesNewFolder)
    {
        // A folder entered outside the root sends the browser back to it.
        QObject::connect(this, &QFileDialog::directoryEntered, this, [this](const QString& dir) {
            if (!Within(QDir::cleanPath(dir), root_))
                setDirectory(root_);
        });
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !Within(QDir::cleanPath(chosen.first()), root_)) {
            const QString notFound = QCoreApplication::translate("QFileDialog",
                "%1\nDirectory not found.\nPlease verify the correct directory name was given.");
            QMessageBox::warning(this, windowTitle(), notFound.arg(QDir::cleanPath(chosen.first())));
            setDirectory(root_);
            return;
        }
        if (takesNewFolder_ && !chosen.isEmpty() && !QFileInfo::exists(chosen.first())) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    QString root_;
    bool takesNewFolder_;
};

// The Qt dialogs of the running program.
class QtDialogs : public DialogProvider {
public:
    void ShowMessage(const std::string& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), DisplayText(text),
            QMessageBox::Ok, DialogParent());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
        MsgIcon icon, MsgAnswer enter) override
    {
        QMessageBox::StandardButtons set = QMessageBox::Ok;
        switch (buttons) {
        case MsgButtons::Ok: set = QMessageBox::Ok; break;
        case MsgButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
        case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
        case MsgButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        }
        QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
        switch (icon) {
        case MsgIcon::None: qtIcon = QMessageBox::NoIcon; break;
        case MsgIcon::Information: qtIcon = QMessageBox::Information; break;
        case MsgIcon::Warning: qtIcon = QMessageBox::Warning; break;
        case MsgIcon::Error: qtIcon = QMessageBox::Critical; break;
        case MsgIcon::Question: qtIcon = QMessageBox::Question; break;
        }
        QMessageBox box(qtIcon, DisplayText(caption), DisplayText(text), set, DialogParent());
        box.setTextFormat(Qt::PlainText);
        QMessageBox::StandardButton byEnter = QMessageBox::NoButton;
        switch (enter) {
        case MsgAnswer::Ok: byEnter = QMessageBox::Ok; break;
        case MsgAnswer::Yes: byEnter = QMessageBox::Yes; break;
        case MsgAnswer::No: byEnter = QMessageBox::No; break;
        case MsgAnswer::Cancel: byEnter = QMessageBox::Cancel; break;
        case MsgAnswer::None:
            byEnter = (set & QMessageBox::Cancel) ? QMessageBox::Cancel
                      : (set & QMessageBox::No)   ? QMessageBox::No
                                                  : QMessageBox::Ok;
            break;
        }
        if (box.button(byEnter))
            box.setDefaultButton(byEnter);
        box.exec();
        switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok: return MsgAnswer::Ok;
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        default: return MsgAnswer::None;
        }
    }

    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        // The answer is 1252 text: one holding characters 1252 lacks is
        // refused with a message and asked again with the typed text.
        QString text = AnsiToQString(value);
        for (;;) {
            bool ok = false;
            text = QInputDialog::getText(DialogParent(), DisplayText(caption), DisplayText(prompt), QLineEdit::Normal,
                                         text, &ok);
            if (!ok)
                return false;
            if (TakeTypedText(text, value))
                return true;
        }
    }

    bool OpenFile(const FileDialogRequest& request, FileChoice& choice) override
    {
        FileDialog dialog(DialogParent());
        Prepare(dialog, request);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.MultiSelect ? QFileDialog::ExistingFiles
                : request.MustExist            ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
        return Finish(dialog, choice);
    }

    bool SaveFile(const FileDialogRequest& request, FileChoice& choice) override
    {
        FileDialog dialog(DialogParent());
        Prepare(dialog, request);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.DefaultExt.empty())
            dialog.setDefaultSuffix(AnsiToQString(request.DefaultExt));
        return Finish(dialog, choice);
    }

    bool BrowseFolder(const FolderRequest& request, std::string& folder) override
    {
        const QString root = QDir::cleanPath(FileNameToQString(request.Root.empty() ? "/" : request.Root));
        FolderDialog dialog(DialogParent(), DisplayText(request.Caption), root, !request.CreatePrompt.empty());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        const QString start = request.InitialDir.empty() ? root : FileNameToQString(request.InitialDir);
        dialog.setDirectory(start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        const QString chosen = QDir::cleanPath(dialog.selectedFiles().first());
        if (!Within(chosen, root))
            return false;
        folder = QStringToFileName(chosen);
        return true;
    }

    bool ChooseColor(int& colour) override
    {
        const QColor start(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        const QColor chosen = QColorDialog::getColor(start, DialogParent());
        if (!chosen.isValid())
            return false;
        colour = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
        return true;
    }

private:
    static void Prepare(QFileDialog& dialog, const FileDialogRequest& request)
    {
        if (!request.Title.empty())
            dialog.setWindowTitle(DisplayText(request.Title));
        const QStringList filters = QString::fromStdString(QtFileFilter(AnsiToUtf8(request.Filter)))
                                        .split(QLatin1String(";;"), Qt::SkipEmptyParts);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            const int index = request.FilterIndex - 1;
            if (index >= 0 && index < filters.size())
                dialog.selectNameFilter(filters.at(index));
        }
        const QString name = FileNameToQString(request.FileName);
        const QFileInfo info(name);
        if (!request.InitialDir.empty())
            dialog.setDirectory(FileNameToQString(request.InitialDir));
        else if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        // A proposed name holding a pattern ("*.language") only narrows the view.
        if (!name.isEmpty() && !info.fileName().contains(QLatin1Char('*')))
            dialog.selectFile(info.isAbsolute() ? name : info.fileName());
    }

    static bool Finish(QFileDialog& dialog, FileChoice& choice)
    {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        choice.Files.clear();
        for (const QString& file : dialog.selectedFiles())
            choice.Files.push_back(QStringToFileName(file));
        choice.FileName = choice.Files.front();
        choice.FilterIndex = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
        if (choice.FilterIndex < 1)
            choice.FilterIndex = 1;
        return true;
    }
};

QtDialogs& QtProvider()
{
    static QtDialogs provider;
    return provider;
}

DialogProvider* g_provider = nullptr;

} // namespace

bool ModalBoxOpen(const QWidget* window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window && modal->isVisible();
}

DialogProvider& Dialogs()
{
    return g_provider ? *g_provider : QtProvider();
}

DialogProvider* SetDialogProvider(DialogProvider* provider)
{
    DialogProvider* previous = g_provider;
    g_provider = provider;
    return previous;
}

void ShowMessage(const std::string& text)
{
    Dialogs().ShowMessage(text);
}

MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                     MsgAnswer enter)
{
    return Dialogs().MessageBox(text, caption, buttons, icon, enter);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    return Dialogs().InputQuery(caption, prompt, value);
}

bool OpenFileDialog(const FileDialogRequest& request, FileChoice& choice)
{
    return Dialogs().OpenFile(request, choice);
}

bool SaveFileDialog(const FileDialogRequest& request, FileChoice& choice)
{
    return Dialogs().SaveFile(request, choice);
}

bool BrowseForFolder(const FolderRequest& request, std::string& folder)
{
    std::string chosen;
    for (;;) {
        if (!Dialogs().BrowseFolder(request, chosen))
            return false;
        if (request.CreatePrompt.empty() || DirectoryExists(chosen))
            break;
        // A new folder typed by the user: made after a Yes; after a No the
        // user chooses again. A folder that cannot be made is handed back
        // all the same, so the caller's own check of it speaks. Making it
        // destroys nothing: Enter makes it.
        if (Dialogs().MessageBox(chosen + "\r\n\r\n" + request.CreatePrompt, request.Caption, MsgButtons::YesNo,
                MsgIcon::Question, MsgAnswer::Yes)
            == MsgAnswer::Yes) {
            ForceDirectories(chosen);
            break;
        }
    }
    folder = chosen;
    return true;
}

bool ChooseColorDialog(int& colour)
{
    return Dialogs().ChooseColor(colour);
}

std::string QtFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= filter.size()) {
        const auto bar = filter.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::string result;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns) {
            if (c == ';')
                c = ' ';
        }
        if (patterns.empty())
            continue;
        if (!result.empty())
            result += ";;";
        // Qt reads the patterns from the last parentheses of an entry.
        result += (parts[i].empty() ? patterns : parts[i]) + " (" + patterns + ")";
    }
    return result;
}
