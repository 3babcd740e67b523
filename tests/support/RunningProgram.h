#pragma once
// The built KelmoTools run as its own process, the way a user starts it,
// with a home, configuration, data and runtime folder of its own and the
// settings of a normal start (first run done, project folder in place) in
// its registry. The registry folder and the home of the test process are
// pointed at the same registry and home while the object lives, so that
// the test sees the program's lock where the program makes it.
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class PrivateProgramEnvironment {
public:
    // homeName: the home's path below the temporary folder (a long one for
    // a home whose socket path passes what a local socket's address holds).
    explicit PrivateProgramEnvironment(const std::string& homeName = "home") : homeName_(homeName)
    {
        for (const std::string& folder : {homeName, std::string("config"), std::string("data"), std::string("runtime"),
                                          std::string("projects"), homeName + "/Desktop", homeName + "/Documents"})
            std::filesystem::create_directories(Tmp / folder);
        ::chmod((Tmp / "runtime").c_str(), 0700);
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        savedRuntime_ = saved ? saved : "";
        hadRuntime_ = saved != nullptr;
        savedHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
        // The program's lock and the uninstaller's look at the same place.
        ::setenv("HOME", Home().c_str(), 1);
        SetRegistryFolder(Tmp / "config/kelmo-registry");
        RegistryIniStore store(HKEY_CURRENT_USER, "Software\\Quendra\\KelmoTools\\version325");
        store.WriteInteger("defaults", "firstrun", 0);
        store.WriteInteger("defaults", "language", 2);
        store.WriteString("defaults", "projectpath", Projects());
        store.UpdateFile();
    }
    ~PrivateProgramEnvironment()
    {
        SetRegistryFolder("");
        ::setenv("HOME", savedHome_.c_str(), 1);
        if (hadRuntime_)
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    PrivateProgramEnvironment(const PrivateProgramEnvironment&) = delete;
    PrivateProgramEnvironment& operator=(const PrivateProgramEnvironment&) = delete;

    std::string Runtime() const { return Tmp / "runtime"; }
    std::string Home() const { return Tmp / homeName_; }
    // Where every start of the user keeps the one lock, whatever its login.
    std::string LockFolder() const { return Home() + "/.local/state/Quendra"; }
    std::string Projects() const { return Tmp / "projects"; }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const auto set = [&](const char* name, const std::string& value) {
            environment.insert(name, QString::fromStdString(value));
        };
        set("HOME", Home());
        set("XDG_CONFIG_HOME", Tmp / "config");
        set("XDG_DATA_HOME", Tmp / "data");
        set("XDG_RUNTIME_DIR", Runtime());
        set("XDG_DESKTOP_DIR", Home() + "/Desktop");
        set("XDG_DOCUMENTS_DIR", Home() + "/Documents");
        set("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    // Waits while the program's lock is free and the process runs; true
    // once a copy holds it. The bound only ends a test whose program
    // never starts.
    bool WaitForRunningCopy(const QProcess& process, int boundMs = 60000) const
    {
        QElapsedTimer waited;
        waited.start();
        while (!InstanceLock::HeldElsewhere(LockFolder(), "KelmoTools")) {
            if (process.state() == QProcess::NotRunning || waited.elapsed() > boundMs)
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return true;
    }

    TempDir Tmp;

private:
    std::string homeName_;
    std::string savedRuntime_;
    bool hadRuntime_ = false;
    std::string savedHome_;
};

// The user a start runs as, where the test may start processes of another
// user (as root).
struct AsUser {
    uid_t uid;
    gid_t gid;
};

// One start of the built program; killed when the object goes, if it
// still runs.
class ProgramRun {
public:
    ProgramRun(const PrivateProgramEnvironment& environment, const std::string& program,
               const QStringList& arguments = {}, const std::string& workingFolder = "")
        : ProgramRun(environment.Environment(), program, arguments, workingFolder)
    {
    }
    // A start from a login that sets up the environment otherwise, or of
    // another user.
    ProgramRun(const QProcessEnvironment& environment, const std::string& program, const QStringList& arguments = {},
               const std::string& workingFolder = "", std::optional<AsUser> user = std::nullopt)
    {
        if (user) {
            process_.setChildProcessModifier([user] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0)
                    ::_exit(127);
            });
        }
        process_.setProcessEnvironment(environment);
        if (!workingFolder.empty())
            process_.setWorkingDirectory(QString::fromStdString(workingFolder));
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QString::fromStdString(program), arguments);
        process_.waitForStarted(30000);
    }
    ~ProgramRun() { Kill(); }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    QProcess& Process() { return process_; }
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    // Ends it as a crash or kill -9 would: nothing of it is cleaned up.
    void Kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(30000);
    }
    // Waits for its end while the test's own event loop keeps running (a
    // copy in the test process may have to answer it). The bound only ends
    // a test whose program never ends. -1 when it did not end.
    int WaitForExit(int boundMs = 60000)
    {
        QElapsedTimer waited;
        waited.start();
        while (process_.state() != QProcess::NotRunning && waited.elapsed() < boundMs) {
            QCoreApplication::processEvents();
            process_.waitForFinished(20);
        }
        if (process_.state() != QProcess::NotRunning)
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QProcess process_;
};
