// Shared main of every test binary. Listing the tests (which CMake does at
// build time, without the tests' environment) must not create the
// application; a real run gets an offscreen application and private XDG
// folders, so no test ever touches the real home folder. Nobody can click
// a dialog offscreen: unless a test installs its own provider, questions go to
// a script that answers OK boxes, refuses the rest and fails the test that
// asked them, instead of hanging.
#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/DialogScript.h"
#include "tests/support/TestProcesses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
void SetPrivateFolder(const char* variable, const std::string& base, const char* name)
{
    std::string path = base + "/" + name;
    std::filesystem::create_directories(path);
    ::setenv(variable, path.c_str(), 1);
}

// The offscreen platform's screen: a desktop of 1280 x 1024 pixels (as the
// display runs under xvfb), or the size that KELMO_TEST_SCREEN gives as
// WIDTHxHEIGHT, for the runs that check the windows on a small screen;
// WIDTHxHEIGHT+WIDTHxHEIGHT gives two monitors side by side, the second
// right of the first. Returns the path of the platform's configuration
// file, empty on failure.
std::string WriteScreenConfig(const std::string& folder)
{
    std::string screens;
    int x = 0;
    const char* sizes = std::getenv("KELMO_TEST_SCREEN");
    for (const char* at = sizes ? sizes : "1280x1024"; at;) {
        int width = 0;
        int height = 0;
        if (std::sscanf(at, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
            return {};
        char screen[256];
        std::snprintf(screen, sizeof screen,
                      "%s{\"name\": \"OffscreenScreen%s\", \"x\": %d, \"y\": 0, \"width\": %d, \"height\": %d, "
                      "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}",
                      screens.empty() ? "" : ", ", screens.empty() ? "" : std::to_string(x).c_str(), x, width,
                      height);
        screens += screen;
        x += width;
        at = std::strchr(at, '+');
        if (at)
            ++at;
    }
    const std::string path = folder + "/screen.json";
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return {};
    std::fprintf(file, "{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": true, \"screens\": [%s]}\n",
                 screens.c_str());
    return std::fclose(file) == 0 ? path : std::string();
}

// Fails a test that left a question unanswered or an exception shown.
class UnansweredDialogs : public ::testing::EmptyTestEventListener {
public:
    explicit UnansweredDialogs(DialogScript& script) : script_(script) {}

    void OnTestStart(const ::testing::TestInfo&) override { script_.Clear(); }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (const std::string& problem : script_.Problems())
            ADD_FAILURE() << "dialog nobody answered: " << problem;
        if (Application && Application->ExitCode() != 0) {
            ADD_FAILURE() << "an exception ended the program's loop during this test"
                          << (script_.Asked().empty() ? std::string() : ": " + script_.Last().Text);
            Application->DestroyForms();
        }
        script_.Clear();
    }

private:
    DialogScript& script_;
};
} // namespace

int main(int argc, char** argv)
{
    // The arguments as given: GoogleTest takes its own out of argv.
    const std::vector<char*> arguments(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (const int processes = TestProcessesAsked())
        return RunTestProcesses(processes, arguments);

    std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-home-XXXXXX").string();
    const bool home = ::mkdtemp(pattern.data()) != nullptr;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) == "offscreen") {
        const std::string screen = home ? WriteScreenConfig(pattern) : std::string();
        ::setenv("QT_QPA_PLATFORM", screen.empty() ? "offscreen" : ("offscreen:configfile=" + screen).c_str(), 1);
    }
    if (home) {
        ::chmod(pattern.c_str(), 0700);
        SetPrivateFolder("XDG_RUNTIME_DIR", pattern, "runtime");
        ::chmod((pattern + "/runtime").c_str(), 0700);
        SetPrivateFolder("XDG_CONFIG_HOME", pattern, "config");
        SetPrivateFolder("XDG_DATA_HOME", pattern, "data");
        SetPrivateFolder("XDG_DOCUMENTS_DIR", pattern, "Documents");
        SetPrivateFolder("XDG_DESKTOP_DIR", pattern, "Desktop");
        ::setenv("HOME", pattern.c_str(), 1);
    }

    int result = 0;
    {
        // The program's application object, so that handlers' exceptions,
        // forms and message processing behave in tests as in the program.
        TApplication application(argc, argv);
        DialogScript unanswered;
        SetDialogProvider(&unanswered);
        ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
        // After the printer: end events run last-added first, so the printer
        // reports these failures with the test.
        listeners.Append(new UnansweredDialogs(unanswered));
        result = RUN_ALL_TESTS();
        SetDialogProvider(nullptr);
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return result;
}
