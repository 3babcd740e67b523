#pragma once
// One running copy of a program per user. The running copy holds a lock
// file in the user's lock folder (an flock, which the system releases when
// the process ends, however it ends, so a crashed or killed copy never
// blocks the next start) and listens on a local socket beside it. A second
// start finds the lock taken, hands its command line and working folder to
// the running copy over the socket and ends.
//
// The lock file names the program folder and the settings store of the copy
// that holds it, so that another program (the uninstaller) can tell whether
// a copy that writes a given installation's record runs, and can hold the
// lock itself while it removes one; then its version and the hand-over
// exchange it speaks, so that a later start of another version can tell
// the user what runs.
//
// The handed message: a QDataStream (Qt 6) framed by its length, of three
// fields: the working folder, the arguments (both in the form
// FileNameToQString gives a file name, which QStringToFileName reads back
// to the very bytes the system gave) and a list of "NAME=value" entries:
// the start settings it carries, "version=" the program's version and
// "exchange=" the number of the exchange (SingleInstance::Exchange). A
// reader takes the entries it knows, passes by the others and reads
// nothing behind the three fields, so a later version adds what it needs
// as entries (or behind the three fields, which every copy since exchange
// 2 passes by) and is still understood. The copy before exchange 2 read
// exactly these three fields and ignores entries it does not know, so it
// takes this message too.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;
class ClockTimer;

// What the running copy does with a command line handed on by a later
// start: it opens what the arguments name as its own command line would,
// relative paths taken from workingFolder, and comes to the front.
class HandedCommandLineReceiver {
public:
    virtual ~HandedCommandLineReceiver() = default;
    virtual void OpenHandedCommandLine(const std::string& workingFolder, const std::vector<std::string>& arguments) = 0;
    // False while work runs on what opening might release (the receiver
    // tells the user why): the handed command lines wait until it ends.
    virtual bool TakesCommandLineNow() { return true; }
};

// What could not be made where no lock can be held: the folder or file and
// the system's reason (an errno value).
struct LockFailure {
    std::string Path;
    int Error = 0;
};

// The user's lock folder: one fixed place per user, whatever the login sets
// up ($XDG_RUNTIME_DIR is there in a desktop session and missing after su,
// ssh or cron): ".local/state/Quendra" in the user's home, made on demand and
// open to the user alone. Empty when it cannot be made so (then there is no
// lock to hold); failure, when given, then names what could not be made.
std::string UserLockFolder(LockFailure* failure = nullptr);

// What the running copy of this process tells those who look at its lock:
// the program folder and the settings store whose record it writes. Called
// again whenever either changes (a first run that copies the program
// elsewhere); does nothing when this process holds no lock.
void DescribeRunningCopy(const std::string& programFolder, const std::string& settingsStore);

// A running copy holds its own program file for as long as it runs, whoever
// started it and whatever becomes of its lock: an uninstaller of another
// user, who cannot look into this user's lock folder, still sees that the
// program runs from that installation. The hold needs no right to read the
// file (a program that may be run but not read is held too): it is a local
// socket address that names the file's device and inode, which every user
// can see and the system gives up when the process ends, however it ends.
// Nothing happens when the file cannot be found.
void HoldProgramFile(const std::string& programFile);
// Whether a running copy (of any user) holds programFile so.
bool ProgramFileInUse(const std::string& programFile);

// The lock alone: taken without waiting, released when the object goes or
// the process ends.
class InstanceLock {
public:
    // What the lock file tells of the copy that holds it.
    struct Holder {
        std::string ProgramFolder;
        std::string SettingsStore; // empty until it wrote one
        std::string Version;       // empty: a copy earlier than exchange 2, which names none
        int Exchange = 1;          // the hand-over exchange it speaks
    };

    // The lock of program name in folder (full path of the lock file:
    // folder/name.lock).
    InstanceLock(const std::string& folder, const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock when no other process holds it; programFolder is
    // written into the lock file for those who ask who holds it, with the
    // version given here (see Holder).
    bool TryTake(const std::string& programFolder);
    void SetVersion(const std::string& version, int exchange);
    // While held: whether the lock file at the lock's path is still the one
    // this process holds (a clean-up may have removed the lock folder, or
    // the file in it, while the copy runs).
    bool StillHeld() const;
    // Where it is not: makes the folder and the lock file again and takes
    // the lock there, unless another process holds that lock by now, which
    // HeldByOther then tells; nothing changes then.
    bool TakeAgain();
    // While held: the lock file names programFolder and settingsStore now.
    void Describe(const std::string& programFolder, const std::string& settingsStore);
    // After a failed TryTake: whether another process holds the lock (false
    // when the lock file could not be opened or locked at all, which
    // Failure then tells).
    bool HeldByOther() const { return heldByOther_; }
    LockFailure Failure() const { return {path_, error_}; }
    void Release();
    bool Held() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // Whether another process holds the lock of name in folder; when it
    // does, holderFolder gets the program folder and holderStore the
    // settings store it wrote (empty when it wrote none yet).
    static bool HeldElsewhere(const std::string& folder, const std::string& name, std::string* holderFolder = nullptr,
                              std::string* holderStore = nullptr);
    // Whether another process holds the lock, with what it wrote in holder.
    static bool HeldElsewhere(const std::string& folder, const std::string& name, Holder& holder);

private:
    // The lock file opened (made where missing) and locked without waiting;
    // -1 with error_ and heldByOther_ telling why not.
    int OpenAndLock();

    std::string folder_;
    std::string path_;
    Holder holder_;
    int fd_ = -1;
    bool heldByOther_ = false;
    int error_ = 0;
};

class SingleInstance : public QObject {
public:
    enum class Start {
        First,      // this is the running copy now: it holds the lock and listens
        Unguarded,  // no lock can be made here (Failure tells why): this start
                    // runs without one, as it would without the lock
        HandedOver, // a running copy took the command line; this start ends
        NoAnswer,   // a copy holds the lock but took nothing within the wait
        OtherVersion, // a copy of another version holds the lock and closed
                      // the connection without taking the command line
                      // (RunningVersion tells which); this start ends
    };
    // The hand-over exchange this program speaks (see the message above).
    static constexpr int Exchange = 2;

    // version: the program's version, which the lock file and the handed
    // message carry.
    SingleInstance(const std::string& folder, const std::string& name, const std::string& version = {});
    ~SingleInstance() override;

    // Takes the lock, or hands arguments and workingFolder (as the system
    // gave them, in the file-name form of FileNameToAnsi) to the copy that
    // holds it. Tries again until waitMs of the clock have passed, since a
    // copy that has just taken the lock may not listen yet, and a copy that
    // ends meanwhile leaves the lock free. The running copy opens a command
    // line only once this start has confirmed that it counts as taken, so
    // a start that gives up (NoAnswer) has its command line opened never,
    // and one that handed over has it opened once.
    Start Claim(const std::vector<std::string>& arguments, const std::string& workingFolder,
                const std::string& programFolder, uint32_t waitMs);
    // After OtherVersion: the version the running copy's lock names (empty
    // when it names none: a version before exchange 2).
    const std::string& RunningVersion() const { return runningVersion_; }
    // After Unguarded: the folder or file that could not be made, and why.
    const LockFailure& Failure() const { return failure_; }

    // Settings of the environment that count only when a copy starts (a map
    // of port names, say), by the names of their variables; given before
    // Claim. A later start carries those it has to the running copy, which
    // compares them with its own: a copy takes no such setting over while it
    // runs.
    void CarryStartSettings(const std::vector<std::string>& variables);
    // After HandedOver: the settings this start carried ("NAME=value") when
    // the running copy runs with other ones; they do not apply there.
    const std::vector<std::string>& SettingsNotApplied() const { return notApplied_; }

    // Where handed command lines go. Those that came before a receiver was
    // set wait for it. A command line is delivered only while the window
    // thread is idle (no modal window, no prompt, no held input), so it
    // never lands in the middle of a dialog or of long work.
    void SetReceiver(HandedCommandLineReceiver* receiver);

    // A handed message longer than this is no command line (twice the
    // kernel's most argument bytes, as UTF-16, and a working folder).
    static constexpr uint32_t LongestMessage = 2 * (6u << 20) + 2 * 4096 + 64;
    // How long the running copy waits for a message, and then for the
    // sender's confirmation, before it drops the connection.
    static constexpr uint32_t MessageWaitMs = 3000;
    // The most connections of later starts the running copy holds at once;
    // one more is closed as it comes, so that a process that opens
    // connections without end never takes all of the copy's files.
    static constexpr int MostConnections = 32;
    // How often the running copy looks whether it still holds its lock and
    // still listens (its socket may have failed when it started, on a full
    // disk, or closed when the process had no file left to accept with; its
    // lock folder may have been cleaned away) and makes them again, or,
    // where another copy took the lock meanwhile, steps back: it no longer
    // listens and leaves that copy's socket alone, and takes the lock again
    // at a later look once that copy has ended.
    static constexpr uint32_t ListenCheckMs = 1000;

private:
    struct Handed {
        std::string WorkingFolder;
        std::vector<std::string> Arguments;
    };
    bool Listen();
    // Whether the socket listens and its file is still the one it listens on.
    bool Listening() const;
    void CheckListening();
    enum class Delivery { Taken, NotTaken, Dropped };
    Delivery HandOver(const std::vector<std::string>& arguments, const std::string& workingFolder, uint64_t endMs);
    // Where the lock is not this copy's any more: stops listening until it
    // can take the lock again.
    void StepBack();
    void Take(std::string workingFolder, std::vector<std::string> arguments);
    void TakeConnection();
    void Deliver();
    // Whether carried start settings ("NAME=value") differ from this copy's.
    bool DiffersFromOwnSettings(const QStringList& carried) const;
    friend class IncomingCommandLine;

    std::string folder_;
    std::string name_;
    std::string version_;
    std::string runningVersion_;
    InstanceLock lock_;
    LockFailure failure_;
    QLocalServer* server_ = nullptr;
    unsigned long long socketDevice_ = 0;
    unsigned long long socketInode_ = 0;
    std::unique_ptr<ClockTimer> listenCheck_;
    int connections_ = 0; // incoming connections held now
    HandedCommandLineReceiver* receiver_ = nullptr;
    std::vector<Handed> pending_;
    std::unique_ptr<ClockTimer> retry_;
    std::vector<std::string> startVariables_;
    QStringList startSettings_; // "NAME=value" of those this process has
    std::vector<std::string> notApplied_;
};
