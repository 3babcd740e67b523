/*
 * Runs the test binary as several forked copies of itself and joins their results into one exit
 * code. Each child writes to a temporary file of its own, so the outputs of processes running side
 * by side do not mix; the parent prints the files in shard order once each child has ended. The
 * shard index put into a child's environment also makes TestProcessesAsked() return 0 there, which
 * keeps a child from splitting again.
 */
#include "tests/support/TestProcesses.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

int TestProcessesAsked()
{
    const char* asked = std::getenv("KELMO_TEST_PROCESSES");
    if (!asked || std::getenv("GTEST_SHARD_INDEX"))
        return 0;
    // atoi() gives 0 for text that is no number, so "x", "1" and "-2" all mean an ordinary run
    // here.
    const int count = std::atoi(asked);
    return count > 1 ? count : 0;
}

int RunTestProcesses(int count, const std::vector<char*>& arguments)
{
    std::vector<char*> argv = arguments;
    argv.push_back(nullptr);
    struct Shard {
        pid_t pid = -1;
        std::FILE* output = nullptr;
    };
    std::vector<Shard> shards(static_cast<size_t>(count));
    bool passed = true;
    for (int i = 0; i < count; ++i) {
        Shard& shard = shards[static_cast<size_t>(i)];
        shard.output = std::tmpfile();
        if (!shard.output) {
            std::perror("test processes: output file");
            passed = false;
            continue;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        shard.pid = ::fork();
        if (shard.pid == 0) {
            ::setenv("GTEST_TOTAL_SHARDS", std::to_string(count).c_str(), 1);
            ::setenv("GTEST_SHARD_INDEX", std::to_string(i).c_str(), 1);
            ::dup2(::fileno(shard.output), STDOUT_FILENO);
            ::dup2(::fileno(shard.output), STDERR_FILENO);
            ::execv("/proc/self/exe", argv.data());
            // Reached only when execv() failed. Stderr is the shard's file by now, so the message
            // comes out with that shard's output, and status 127 counts as a failure.
            std::perror("test processes: exec");
            ::_exit(127);
        }
        if (shard.pid < 0) {
            std::perror("test processes: fork");
            passed = false;
        }
    }
    for (size_t i = 0; i < shards.size(); ++i) {
        Shard& shard = shards[i];
        if (shard.pid > 0) {
            int status = 0;
            pid_t ended = -1;
            while ((ended = ::waitpid(shard.pid, &status, 0)) < 0 && errno == EINTR) {
            }
            const bool ok = ended == shard.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            passed = passed && ok;
            std::printf("[ process %zu of %d %s ]\n", i + 1, count, ok ? "passed" : "FAILED");
        }
        if (shard.output) {
            // The child wrote through the same open file, so the shared offset stands at the end
            // of its output.
            std::rewind(shard.output);
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, shard.output)) > 0)
                std::fwrite(buffer, 1, n, stdout);
            std::fclose(shard.output);
        }
    }
    std::fflush(stdout);
    return passed ? 0 : 1;
}
