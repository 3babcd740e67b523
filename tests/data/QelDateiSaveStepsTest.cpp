// A project file's save cut short at each of its steps on the disk.
#include "data/QelDatei.h"
#include "platform/SystemReason.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/SaveSteps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kSaver = 4002;

// Sets an environment variable while it lives.
class VariableSet {
public:
    VariableSet(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~VariableSet()
    {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace

// A project saved by renaming its new file into place, and one saved into
// the file itself (its folder takes no new file from the user), each cut
// short at every step by an error or by the end of the program: the file
// holds the old or the new project whole once it is opened again, a failed
// save names its reason, and an opening that had to put the old content
// back says so, naming the file.
TEST(QelDateiSaveSteps, AProjectIsOldOrNewAtWhicheverStepItsSaveIsCutShort)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the user whose folder takes no new file needs root";
    for (const bool intoItself : {false, true}) {
        for (const int error : {EIO, 0}) {
            SCOPED_TRACE(std::string(intoItself ? "into itself" : "by rename") + (error ? ", an error" : ", ended"));
            const uid_t saver = intoItself ? kSaver : 0;
            TempDir dir;
            ::chmod(dir.Path().c_str(), 0755);
            const std::string folder = dir / "projekte", keeping = dir / "cache", home = dir / "home";
            ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
            for (const std::string& own : {keeping, home}) {
                ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
                ASSERT_EQ(::chown(own.c_str(), saver, saver), 0);
            }
            VariableSet cache("XDG_CACHE_HOME", keeping), user("HOME", home);
            const std::string file = folder + "/baustelle.qel";
            std::string oldBytes, newBytes;
            {
                ScriptedServices services;
                CQelDatei project(file);
                // The new content is the shorter: a write into the file
                // itself cut short after its bytes leaves the old file's end
                // behind them.
                auto* field = new CMessfeld();
                MakeField(*field, 40, 40);
                field->Name = "Wand Nord-Ost";
                ASSERT_TRUE(project.AddField(field));
                oldBytes = ReadTestFile(file);
            }
            // The project as the user has it open, read anew for each run
            // (each in a process of its own saves it).
            std::optional<CQelDatei> project;
            ScriptedServices services;
            const auto reset = [&] {
                WriteTestFile(file, oldBytes);
                ASSERT_EQ(::chown(file.c_str(), saver, saver), 0);
                project.reset();
                project.emplace(file, CQelDatei::UnreadReport::Keep);
                project->Fields[0]->Name = "Wand";
            };
            reset();
            newBytes = project->ToText();
            ASSERT_LT(newBytes.size(), oldBytes.size());
            int toldRuns = 0;
            const unsigned long walked = WalkSaveSteps(error, [&](std::string& reason) {
                const bool saved = project->Save();
                reason = saved ? std::string() : project->RefusalReason();
                return saved;
            }, [&](const CutSave& run) {
                SCOPED_TRACE("step " + std::to_string(run.step));
                const std::string now = ReadTestFile(file);
                EXPECT_TRUE(now == oldBytes || now == newBytes) << "a mixture of " << now.size() << " bytes";
                if (run.saved) {
                    EXPECT_TRUE(now == newBytes);
                }
                if (!run.saved && !run.killed) {
                    EXPECT_TRUE(now == oldBytes);
                    EXPECT_EQ(run.reason.rfind(SystemReasonPhrase(error), 0), 0u) << run.reason;
                }
                for (const std::string& told : run.told)
                    EXPECT_NE(told.find(file), std::string::npos) << told;
                toldRuns += !run.told.empty();
                reset();
            }, saver, saver, [&] {
                // The next opening of the project.
                ScriptedServices told;
                CQelDatei opened(file, CQelDatei::UnreadReport::Keep);
                return told.messages;
            });
            std::cout << "[ walked   ] project " << (intoItself ? "into itself" : "by rename")
                      << (error ? ", error: " : ", ended: ") << walked << " steps, " << toldRuns
                      << " put back and named\n";
            EXPECT_GT(walked, 3u);
            if (intoItself && !error) {
                EXPECT_GT(toldRuns, 0);
            }
        }
    }
}
