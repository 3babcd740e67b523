/*
 * Checks how documents and addresses are handed to the desktop's opener, how desktop links are
 * written and how a file extension is tied to the program. A recorder takes the launcher's place,
 * so nothing is started and the tests read program and arguments from its list. The association
 * tests first point the registry at a temporary folder, then register and look at the outcome.
 * Launcher, registry folder and environment variables are shared by the whole process, so each is
 * set through an object that resets it at the end of the test.
 */
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/IniStore.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Launch {
    std::string program;
    std::vector<std::string> arguments;
};

// Records what would be started instead of starting it.
class LaunchRecorder {
public:
    // The installed launcher keeps a pointer to this recorder, so the destructor has to remove it
    // before the list goes away. Returning true makes each start look successful to the caller.
    LaunchRecorder()
    {
        SetProgramLauncher([this](const std::string& program, const std::vector<std::string>& args) {
            launches.push_back({program, args});
            return true;
        });
    }
    ~LaunchRecorder() { SetProgramLauncher(nullptr); }
    std::vector<Launch> launches;
};

TEST(Shell, OpensADocumentAsOneArgumentAndNeverThroughAShell)
{
    TempDir dir;
    // Spaces, a semicolon and a command substitution would each be acted on by a shell. The byte
    // E4 is a Windows-1252 letter, which must come out as UTF-8 both in the file's name and in the
    // argument.
    const std::string document = dir / "Bericht 1; $(rm -rf x) \xE4.pdf";
    WriteTestFile(AnsiToUtf8(document), "%PDF");
    LaunchRecorder recorder;
    ASSERT_TRUE(ShellOpen(document));
    ASSERT_EQ(recorder.launches.size(), 1u);
    EXPECT_EQ(recorder.launches[0].program, "xdg-open");
    EXPECT_EQ(recorder.launches[0].arguments, (std::vector<std::string>{AnsiToUtf8(document)}));

    ASSERT_TRUE(ShellOpen("https://example.org/a b"));
    EXPECT_EQ(recorder.launches[1].arguments, (std::vector<std::string>{"https://example.org/a b"}));

    std::string error;
    EXPECT_FALSE(ShellOpen(dir / "missing.html", &error));
    EXPECT_NE(error.find("missing.html"), std::string::npos);
    EXPECT_EQ(recorder.launches.size(), 2u);
}

TEST(Shell, ExecArgumentsAreQuotedAndEscaped)
{
    // Escaping happens twice, once for the quoted Exec argument and once for the string value in
    // the file. So a dollar sign gets two backslashes, one backslash becomes four, and a percent
    // sign is doubled because it would otherwise start a field code: /a\b/100% gives
    // "/a\\\\b/100%%".
    struct Case {
        const char* argument;
        const char* expected;
    } cases[] = {
        {"/opt/KelmoTools/KelmoTools", "\"/opt/KelmoTools/KelmoTools\""},
        {"/opt/Kelmo  Tools/x", "\"/opt/Kelmo  Tools/x\""},
        {"/a/$HOME/`x`/\"q\"", "\"/a/\\\\$HOME/\\\\`x\\\\`/\\\\\"q\\\\\"\""},
        {"/a\\b/100%", "\"/a\\\\\\\\b/100%%\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopExecArgument(c.argument), c.expected) << c.argument;
}

TEST(Shell, DesktopLinkStartsTheProgramInItsFolder)
{
    TempDir dir;
    DesktopLink link;
    // The Desktop folder does not exist yet, so creating the link has to create it as well.
    link.linkPath = dir / ("Desktop/" + DesktopLinkFileName("KelmoTools"));
    link.name = "KelmoTools";
    link.target = "/opt/Kelmo Tools/KelmoTools";
    link.workingFolder = "/opt/Kelmo Tools/";
    ASSERT_TRUE(CreateDesktopLink(link));
    EXPECT_EQ(ReadTestFile(dir / "Desktop/KelmoTools.desktop"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=KelmoTools\n"
              "Exec=\"/opt/Kelmo Tools/KelmoTools\"\n"
              "Path=/opt/Kelmo Tools/\n"
              "Terminal=false\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "Desktop/KelmoTools.desktop").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST(Shell, FileAssociationIsWrittenPerUserAndReadsBackAsCurrent)
{
    RegistryFolderGuard registry;
    TempDir home;
    EnvGuard data("XDG_DATA_HOME", (home / "data").c_str());
    EnvGuard config("XDG_CONFIG_HOME", (home / "config").c_str());
    // The condition creates the folder before the file is written into it. The text/html line
    // stands for a choice the user already made, which registering must leave alone.
    WriteTestFile(ForceDirectories(home / "config") ? home / "config/mimeapps.list" : "",
                  "[Default Applications]\ntext/html=firefox.desktop\n");
    LaunchRecorder recorder;

    FileAssociation a;
    a.extension = ".qel";
    a.typeName = "Quendra-Projektdatei";
    a.programFile = "/opt/Kelmo Tools/KelmoTools";
    ASSERT_TRUE(RegisterFileAssociation(a));

    // The check the program makes: the extension names the type, and the
    // type's command names this program file.
    Registry reg(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey("\\.qel", false));
    EXPECT_EQ(reg.ReadString(""), "Quendra-Projektdatei");
    ASSERT_TRUE(reg.OpenKey("\\Quendra-Projektdatei", false));
    EXPECT_EQ(reg.ReadString(""), "Quendra-Projektdatei");
    ASSERT_TRUE(reg.OpenKey("\\Quendra-Projektdatei\\shell\\open\\command", false));
    EXPECT_EQ(reg.ReadString(""), "/opt/Kelmo Tools/KelmoTools %1");
    ASSERT_TRUE(reg.OpenKey("\\Quendra-Projektdatei\\DefaultIcon", false));
    EXPECT_EQ(reg.ReadString(""), "/opt/Kelmo Tools/KelmoTools,1");

    EXPECT_EQ(MimePackageFile(a), home / "data/mime/packages/application-x-kelmotools-project.xml");
    const std::string mime = ReadTestFile(MimePackageFile(a));
    EXPECT_NE(mime.find("<mime-type type=\"application/x-kelmotools-project\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.qel\"/>"), std::string::npos);
    const std::string entry = ReadTestFile(DesktopEntryFile(a));
    // The line breaks around the text make it match a whole line, and %f must stand outside the
    // quotes to be replaced by the file's path.
    EXPECT_NE(entry.find("\nExec=\"/opt/Kelmo Tools/KelmoTools\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=application/x-kelmotools-project;\n"), std::string::npos);

    IniStore defaults(home / "config/mimeapps.list");
    EXPECT_EQ(defaults.ReadString("Default Applications", "application/x-kelmotools-project", ""),
              "kelmotools-project.desktop");
    EXPECT_EQ(defaults.ReadString("Default Applications", "text/html", ""), "firefox.desktop");
    ASSERT_EQ(recorder.launches.size(), 2u);
    EXPECT_EQ(recorder.launches[0].program, "update-mime-database");
    EXPECT_EQ(recorder.launches[0].arguments, (std::vector<std::string>{home / "data/mime"}));
}

TEST(Shell, AssociationReportsARegistryThatCannotBeWritten)
{
    RegistryFolderGuard registry;
    ASSERT_TRUE(ForceDirectories(registry.Folder()));
    // The other user must be able to pass through the parent folder, so that the failure comes
    // from the registry folder, which is read-only.
    OpenToOthers(ExtractFilePath(registry.Folder()));
    ::chmod(registry.Folder().c_str(), 0555);
    LaunchRecorder recorder;
    // Under root the step runs in a child process, so its verdict comes back only as the returned
    // bool.
    EXPECT_TRUE(RunUnprivileged([] {
        FileAssociation a;
        a.extension = ".qel";
        a.typeName = "Quendra-project-file";
        a.programFile = "/opt/KelmoTools/KelmoTools";
        std::string error;
        return !RegisterFileAssociation(a, &error) && !error.empty();
    }));
    EXPECT_TRUE(recorder.launches.empty());
}

} // namespace
