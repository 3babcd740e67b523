/*
 * Runs steps in forked children and brings their results back as text over a pipe. WalkSaveSteps
 * forks twice per round, once for the save with its nth step set to fail and once for the next
 * start's look, then hands the decoded outcome to check. What a child changes in memory is lost
 * with it, so only the disk and the piped text carry over.
 */
#include "tests/support/SaveSteps.h"

#include "platform/FileSteps.h"
#include "platform/InPlaceSave.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs step in a child process as user uid of group gid (0: this one); what
// it writes to its pipe comes back, and whether the child was killed.
std::string InChild(uid_t uid, gid_t gid, const std::function<std::string()>& step, bool& killed)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // Groups and gid go first, because after setuid the child may no longer change them.
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        const std::string said = step();
        for (size_t done = 0; done < said.size();) {
            const ssize_t n = ::write(ends[1], said.data() + done, said.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    // The pipe is drained before waitpid: a child with more output than the pipe holds would block
    // in write while the parent waited for it.
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    killed = WIFSIGNALED(status);
    return said;
}

} // namespace

std::vector<std::string> StartLooksForCutSaves()
{
    std::vector<std::string> told;
    for (const InterruptedSave& save : RecoverInterruptedSaves())
        told.push_back(InterruptedSaveText(save));
    return told;
}

unsigned long WalkSaveSteps(int error, const std::function<bool(std::string& reason)>& save,
                            const std::function<void(const CutSave&)>& check, uid_t uid, gid_t gid,
                            const std::function<std::vector<std::string>()>& nextStart)
{
    constexpr unsigned long kAtMost = 100000;
    for (unsigned long n = 1; n < kAtMost; ++n) {
        CutSave run;
        run.step = n;
        const std::string said = InChild(uid, gid, [&] {
            FailFileStep(n, error);
            std::string reason;
            const bool saved = save(reason);
            const bool reached = FileStepsTaken() >= n;
            FailFileStep(0, 0);
            // Two flags, then the message: "01disk full" is a failed save that reached step n,
            // with the reason "disk full".
            return std::string(saved ? "1" : "0") + (reached ? "1" : "0") + reason;
        }, run.killed);
        run.saved = said.size() >= 2 && said[0] == '1';
        // A killed child sends no flags, so its death itself counts as reaching the step.
        run.reached = run.killed || (said.size() >= 2 && said[1] == '1');
        if (said.size() > 2)
            run.reason = said.substr(2);
        bool recoveryKilled = false;
        const std::string told = InChild(uid, gid, [&] {
            std::string all;
            for (const std::string& text : nextStart())
                all += text + '\n';
            return all;
        }, recoveryKilled);
        // Texts are split at newlines, so one that contains a newline arrives as two entries.
        for (size_t at = 0, end; (end = told.find('\n', at)) != std::string::npos; at = end + 1)
            run.told.push_back(told.substr(at, end - at));
        check(run);
        // For a save of 5 steps, run 6 is the first not to reach its step, and 5 is returned;
        // check has seen that complete run too.
        if (!run.reached)
            return n - 1;
    }
    return kAtMost;
}

bool EndedAtStep(unsigned long n, uid_t uid, gid_t gid, const std::function<std::string()>& step, std::string* said)
{
    bool killed = false;
    const std::string out = InChild(uid, gid, [&] {
        FailFileStep(n, 0);
        std::string result = step();
        FailFileStep(0, 0);
        return result;
    }, killed);
    // Empty when the child was killed, since the text is sent only after step returns.
    if (said)
        *said = out;
    return killed;
}
