#pragma once
// Cuts a save short at each of its steps on the disk in turn (creating,
// writing, syncing, renaming, removing; platform/FileSteps.h), once with an
// error at that step and once by ending the process there, as a full disk,
// a failing device or a kill would. Each run takes place in a child
// process, so that the one ended there leaves the disk as a killed program
// does; the next start's look for cut-short saves follows it.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct CutSave {
    unsigned long step = 0; // the step that failed, or where the process ended
    bool saved = false;     // the save reported success
    bool reached = false;   // the save came to that step (false: it was done before)
    bool killed = false;    // the process ended there
    std::string reason;     // the save's message on failure
    std::vector<std::string> told; // what the next start told
};

// What the next start tells the user: the program's look for cut-short
// saves (RecoverInterruptedSaves), as the start makes it.
std::vector<std::string> StartLooksForCutSaves();

// Runs save for each n = 1, 2, ... with its nth step failing with error (0:
// the process ends there), each in a child process as user uid of group gid
// (0: as this process), then nextStart (the start's look, when not given)
// in another child as that user, and hands each outcome with what
// nextStart told to check (in this process); stops after the first run
// that was done before its nth step. Returns the number of steps walked.
unsigned long WalkSaveSteps(int error, const std::function<bool(std::string& reason)>& save,
                            const std::function<void(const CutSave&)>& check, uid_t uid = 0, gid_t gid = 0,
                            const std::function<std::vector<std::string>()>& nextStart = StartLooksForCutSaves);

// Runs step in a child process as user uid of group gid (0: as this one),
// its nth step on the disk ending the process as a kill would (n 0: none
// does). Returns whether the child was ended there; said (when given) gets
// what a step that ran to its end returned.
bool EndedAtStep(unsigned long n, uid_t uid, gid_t gid, const std::function<std::string()>& step,
                 std::string* said = nullptr);
