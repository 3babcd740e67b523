/*
 * Opens documents through xdg-open and writes the small text files by which a desktop knows the
 * program: link, MIME type and application entry. Every program start goes through Launch, which
 * prefers a launcher set by SetProgramLauncher. The link, the MIME type and the entry are written
 * by WriteIn, and failures mostly return through Fail, which fills the optional error text.
 * DesktopLinkStarts and DesktopEntryStarts search for the exact Exec line that CreateDesktopLink
 * and WriteDesktopAssociation write, so the writer and the check must change together.
 */
#include "platform/Shell.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace {

// Guards g_launcher, which SetProgramLauncher replaces and Launch copies.
std::mutex g_shellMutex;
ProgramLauncher g_launcher;

bool Launch(const std::string& program, const std::vector<std::string>& arguments)
{
    ProgramLauncher launcher;
    {
        // The launcher is copied under the lock and called after it is released, so a launcher may
        // itself call SetProgramLauncher or ShellOpen without a deadlock.
        std::lock_guard<std::mutex> lock(g_shellMutex);
        launcher = g_launcher;
    }
    if (launcher)
        return launcher(program, arguments);
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromUtf8(a);
    return QProcess::startDetached(QString::fromUtf8(program), args);
}

// Returns false in every case, so a caller can report and leave in one statement; a null errorText
// just drops the reason.
bool Fail(std::string* errorText, const std::string& text)
{
    if (errorText)
        *errorText = text;
    return false;
}

bool IsLink(const std::string& s)
{
    // Something must follow the scheme: "mailto:" alone has 7 characters, is not longer than the
    // scheme, and is therefore treated as a path.
    for (const char* scheme : {"http://", "https://", "mailto:", "file://"})
        if (s.size() > std::strlen(scheme) && SameTextCI(s.substr(0, std::strlen(scheme)), scheme))
            return true;
    return false;
}

// A value of a desktop entry: backslashes and line breaks escaped.
std::string EntryValue(const std::string& utf8)
{
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        // A raw line break would end the value, and the rest would be read as a line of its own in
        // the entry.
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Escapes text for XML content and double-quoted attributes; an apostrophe needs no escape in
// either. Each input character is handled once, so the & of an escape just written is not escaped
// again.
std::string XmlText(const std::string& utf8)
{
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Makes the folder first, then replaces the file, and sets the mode last because it applies to the
// finished file. Where errno is 0 after a failed folder creation, EACCES stands in so that the
// message still has a reason.
bool WriteIn(const std::string& path, const std::string& content, mode_t mode, std::string* errorText)
{
    if (!ForceDirectories(ExtractFilePath(path)))
        return Fail(errorText, ExtractFilePath(path) + ": " + SystemReasonPhrase(errno ? errno : EACCES));
    std::string reason;
    if (!WriteFileAtomic(path, content, &reason))
        return Fail(errorText, path + ": " + reason);
    ::chmod(NativePath(path).c_str(), mode);
    return true;
}

} // namespace

void SetProgramLauncher(ProgramLauncher launcher)
{
    std::lock_guard<std::mutex> lock(g_shellMutex);
    g_launcher = std::move(launcher);
}

bool ShellOpen(const std::string& documentOrLink, std::string* errorText)
{
    std::string argument;
    if (IsLink(documentOrLink)) {
        argument = AnsiToUtf8(documentOrLink);
    } else {
        if (!FileExists(documentOrLink) && !DirectoryExists(documentOrLink))
            return Fail(errorText, documentOrLink + ": " + SystemReasonPhrase(ENOENT));
        argument = NativePath(documentOrLink);
    }
    if (!Launch("xdg-open", {argument}))
        return Fail(errorText, "xdg-open could not be started");
    return true;
}

// Two layers of escaping, applied in the reverse of the order in which a desktop undoes them:
// first the quoting of the Exec argument, then that of the entry's value. For a$b the first gives
// "a\$b" and the second "a\\$b"; one backslash in the argument ends up as four.
std::string DesktopExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        // A single % would begin a field code such as %f, so 100% is written as 100%%. The callers
        // add their real %f after this function, outside the quotes.
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return EntryValue(quoted);
}

std::string DesktopLinkFileName(const std::string& programName)
{
    return programName + ".desktop";
}

bool CreateDesktopLink(const DesktopLink& link, std::string* errorText)
{
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Version=1.0\n"
                        "Name=" + EntryValue(AnsiToUtf8(link.name)) + "\n"
                        "Exec=" + DesktopExecArgument(NativePath(link.target)) + "\n"
                        "Path=" + EntryValue(NativePath(link.workingFolder)) + "\n";
    if (!link.icon.empty())
        entry += "Icon=" + EntryValue(NativePath(link.icon)) + "\n";
    entry += "Terminal=false\n";
    // Desktops start only links that may be executed.
    return WriteIn(link.linkPath, entry, 0755, errorText);
}

bool DesktopLinkStarts(const std::string& linkPath, const std::string& target)
{
    std::string link;
    // The line breaks on both sides make this a match of the whole line: TryExec= does not count,
    // nor does the target followed by further arguments. Exec must therefore never be the first
    // line of the file.
    return ReadWholeFile(linkPath, link)
           && link.find("\nExec=" + DesktopExecArgument(NativePath(target)) + "\n") != std::string::npos;
}

std::string MimePackageFile(const FileAssociation& association)
{
    std::string name = association.mimeType;
    // The slash would otherwise name a subfolder: application/x-kelmotools-project gives
    // application-x-kelmotools-project.xml.
    for (char& c : name)
        if (c == '/')
            c = '-';
    return UserDataFolder() + "/mime/packages/" + name + ".xml";
}

std::string DesktopEntryFile(const FileAssociation& association)
{
    return UserDataFolder() + "/applications/" + association.desktopId;
}

bool DesktopEntryStarts(const FileAssociation& association)
{
    std::string entry;
    // The %f belongs to the match, so an entry that starts the program without passing it the file
    // is not accepted. An unreadable or absent entry gives false.
    return ReadWholeFile(DesktopEntryFile(association), entry)
           && entry.find("\nExec=" + DesktopExecArgument(NativePath(association.programFile)) + " %f\n")
                  != std::string::npos;
}

bool RegisterFileAssociation(const FileAssociation& a, std::string* errorText)
{
    // The registry keys, in the order the program's check reads them.
    Registry registry(HKEY_CLASSES_ROOT);
    const std::pair<std::string, std::string> values[] = {
        {"\\" + a.extension, a.typeName},
        {"\\" + a.typeName, a.typeName},
        {"\\" + a.typeName + "\\shell\\open\\command", a.programFile + " %1"},
        {"\\" + a.typeName + "\\DefaultIcon", a.programFile + ",1"},
    };
    for (const auto& [key, value] : values) {
        // The empty name addresses the key's default value.
        if (!registry.OpenKey(key, true) || !registry.WriteString("", value))
            return Fail(errorText, registry.LastErrorText());
    }
    registry.CloseKey();
    return WriteDesktopAssociation(a, errorText);
}

bool WriteDesktopAssociation(const FileAssociation& a, std::string* errorText)
{
    // The extension brings its own dot: ".qel" becomes the pattern "*.qel".
    std::string glob = a.extension;
    const std::string mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + XmlText(a.mimeType) + "\">\n"
        "    <comment>" + XmlText(AnsiToUtf8(a.typeName)) + "</comment>\n"
        "    <glob pattern=\"*" + XmlText(AnsiToUtf8(glob)) + "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    if (!WriteIn(MimePackageFile(a), mime, 0644, errorText))
        return false;

    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Version=1.0\n"
                              "Name=" + EntryValue(AnsiToUtf8(a.programName)) + "\n"
                              "Comment=" + EntryValue(AnsiToUtf8(a.typeName)) + "\n"
                              "Exec=" + DesktopExecArgument(NativePath(a.programFile)) + " %f\n"
                              "MimeType=" + a.mimeType + ";\n"
                              "NoDisplay=true\n"
                              "Terminal=false\n";
    if (!WriteIn(DesktopEntryFile(a), entry, 0644, errorText))
        return false;

    // The user's default program for the type; every other line of the
    // user's list stays as it is.
    IniStore defaults(UserConfigFolder() + "/mimeapps.list");
    // Set only after both files are written, so the user's default does not name an entry that
    // failed to be written.
    defaults.WriteString("Default Applications", a.mimeType, a.desktopId);
    if (!ForceDirectories(UserConfigFolder()) || !defaults.UpdateFile(errorText))
        return false;

    // The desktop's caches pick the new files up; without these tools the
    // desktop finds them at its next scan.
    Launch("update-mime-database", {NativePath(UserDataFolder() + "/mime")});
    Launch("update-desktop-database", {NativePath(UserDataFolder() + "/applications")});
    return true;
}

// Works in the opposite order to WriteDesktopAssociation: the default goes first, so a failure
// there leaves both files in place and no default pointing at a deleted entry. Files already
// absent are skipped, so a repeated call, or one after a partial failure, can still succeed.
bool RemoveDesktopAssociation(const FileAssociation& a, std::vector<std::string>& removed, std::string* errorText)
{
    IniStore defaults(UserConfigFolder() + "/mimeapps.list");
    if (defaults.ReadString("Default Applications", a.mimeType, "") == a.desktopId) {
        defaults.DeleteKey("Default Applications", a.mimeType);
        if (!defaults.UpdateFile(errorText))
            return false;
    }
    for (const std::string& path : {DesktopEntryFile(a), MimePackageFile(a)}) {
        if (!FileExists(path))
            continue;
        if (!DeleteFile(path))
            return Fail(errorText, path + ": " + SystemReasonPhrase(errno ? errno : EACCES));
        // Appended one by one, so after a failure the list still tells what was deleted; earlier
        // contents of removed stay.
        removed.push_back(path);
    }
    // The results are ignored: the files are gone already, and a cache tool that does not start is
    // no failure of the removal.
    Launch("update-mime-database", {NativePath(UserDataFolder() + "/mime")});
    Launch("update-desktop-database", {NativePath(UserDataFolder() + "/applications")});
    return true;
}
