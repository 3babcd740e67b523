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

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {
void SetPrivateFolder(const char* variable, const std::string& base, const char* name)
{
    std::string path = base + "/" + name;
    std::filesystem::create_directories(path);
    ::setenv(variable, path.c_str(), 1);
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
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-home-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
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
