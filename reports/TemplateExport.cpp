#include "reports/TemplateExport.h"

#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "reports/TableExport.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryFile>

#include <exception>

namespace {

constexpr int kTemplateMissingText = 1241;
constexpr int kTemplateNotOpenedText = 741;

// A file the desktop would start rather than open as a document.
bool TemplateIsProgram(const QFileInfo& file)
{
    const QString suffix = file.suffix().toLower();
    return file.isExecutable() || suffix == "desktop" || suffix == "sh" || suffix == "exe" || suffix == "bat";
}

// A copy of the template beside the temporary files, so that the template
// itself stays untouched, as a new document made from it would leave it.
bool OpenTemplateCopy(const std::string& templatePath)
{
    const QFileInfo file(FileNameToQString(templatePath));
    if (!file.isFile() || TemplateIsProgram(file))
        return false;
    QString pattern = QDir::temp().filePath(file.completeBaseName() + "_XXXXXX");
    if (!file.suffix().isEmpty())
        pattern += "." + file.suffix();
    QTemporaryFile copy(pattern);
    copy.setAutoRemove(false);
    if (!copy.open())
        return false;
    const QString copyPath = copy.fileName();
    copy.close();
    if (!DeleteFile(QStringToFileName(copyPath)))
        return false;
    // The template is read the guarded way (a named pipe under its name would
    // stop the program), and the copy takes the name only where no file is.
    if (!CopyFile(QStringToFileName(file.absoluteFilePath()), QStringToFileName(copyPath), true))
        return false;
    QFile::setPermissions(copyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ShellOpen(QStringToFileName(copyPath));
}

} // namespace

std::string ExportTemplatePath(const std::vector<std::string>& templates, const std::string& programFolder)
{
    if (templates.size() != 1)
        return {};
    std::string path = templates.front();
    if (path.empty())
        return {};
    if (path.front() != '/' && path.find(':') == std::string::npos) {
        std::string folder = programFolder;
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        path = folder + path;
    }
    if (!FileExists(path)) {
        ShowMessage(GetText(kTemplateMissingText) + "\r\n " + path);
        return {};
    }
    return path;
}

bool PassToExportTemplate(const TStringGrid& grid, const std::string& templatePath)
{
    bool opened = false;
    try {
        const std::string text = TableSelectionText(grid, true, "\t", "\r");
        QGuiApplication::clipboard()->setText(AnsiToQString(text));
        opened = OpenTemplateCopy(templatePath);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened)
        MessageBox(GetText(kTemplateNotOpenedText) + templatePath, QStringToAnsi(QGuiApplication::applicationDisplayName()));
    return opened;
}
