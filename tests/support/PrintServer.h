#pragma once
// A print server (cupsd) of the test's own: its configuration, spool and
// output in a temporary folder, listening on a free port of 127.0.0.1, with
// queues that write what they print into files there. While it lives, the
// test's process (and Qt's printing in it) prints to this server and no
// other. Needs cupsd, lpadmin, cupsreject and cupsdisable (packages
// cups-daemon and cups-client); Available() says whether they are there.
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <QProcess>
#include <QStringList>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

class PrintServer {
public:
    PrintServer() = default;
    ~PrintServer()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(30000)) {
                daemon_.kill();
                daemon_.waitForFinished(30000);
            }
        }
        if (started_) {
            if (savedServer_)
                ::setenv("CUPS_SERVER", savedServer_->c_str(), 1);
            else
                ::unsetenv("CUPS_SERVER");
            cupsSetServer(nullptr);
        }
    }
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    static bool Available()
    {
        return !Tool("cupsd").empty() && !Tool("lpadmin").empty() && !Tool("cupsreject").empty()
            && !Tool("cupsdisable").empty();
    }

    // Starts the server and points the process at it; false when it does
    // not answer.
    bool Start()
    {
        port_ = FreePort();
        if (!port_)
            return false;
        // The server's jobs run under a user of their own, which reaches
        // the output folder through this one.
        using std::filesystem::perms;
        std::filesystem::permissions(dir_.Path(), perms::owner_all | perms::group_read | perms::group_exec
                                                      | perms::others_read | perms::others_exec);
        for (const char* folder : {"spool", "cache", "state", "log", "temp", "out"})
            std::filesystem::create_directories(dir_ / folder);
        std::filesystem::permissions(dir_ / "out", std::filesystem::perms::all);
        WriteTestFile(dir_ / "cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) + "\n"
                                               "LogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                               "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                               "    Allow all\n  </Limit>\n</Policy>\n");
        WriteTestFile(dir_ / "cups-files.conf", "FileDevice Yes\nServerRoot " + dir_.Path() + "\nStateDir "
                                                    + (dir_ / "state") + "\nCacheDir " + (dir_ / "cache")
                                                    + "\nRequestRoot " + (dir_ / "spool") + "\nTempDir "
                                                    + (dir_ / "temp") + "\nErrorLog " + (dir_ / "log/error_log")
                                                    + "\nAccessLog " + (dir_ / "log/access_log") + "\nPageLog "
                                                    + (dir_ / "log/page_log") + "\n");
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(QString::fromStdString(Tool("cupsd")),
                      {"-f", "-c", QString::fromStdString(dir_ / "cupsd.conf"), "-s",
                       QString::fromStdString(dir_ / "cups-files.conf")});
        if (!daemon_.waitForStarted(30000))
            return false;
        if (!WaitUntil([this] { return daemon_.state() != QProcess::Running || Answers(); }) || !Answers())
            return false;
        if (const char* old = std::getenv("CUPS_SERVER"))
            savedServer_ = old;
        ::setenv("CUPS_SERVER", Host().c_str(), 1);
        cupsSetServer(nullptr);
        started_ = true;
        return true;
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

    // A queue that takes jobs and writes them into the file of its name in
    // the server's output folder; more lpadmin options (e.g. "-u",
    // "deny:all") as given.
    bool AddQueue(const std::string& name, const QStringList& more = {})
    {
        return Run("lpadmin", QStringList {"-h", QString::fromStdString(Host()), "-p", QString::fromStdString(name),
                                           "-E", "-v", QString::fromStdString("file://" + (dir_ / "out/" + name)),
                                           "-m", "raw"}
                                  + more);
    }
    // The queue takes no more jobs, for the reason given.
    bool Reject(const std::string& name, const std::string& reason)
    {
        return Run("cupsreject", {"-h", QString::fromStdString(Host()), "-r", QString::fromStdString(reason),
                                  QString::fromStdString(name)});
    }
    // The queue takes jobs but holds them (it is stopped), for the reason
    // given.
    bool Stop(const std::string& name, const std::string& reason)
    {
        return Run("cupsdisable", {"-h", QString::fromStdString(Host()), "-r", QString::fromStdString(reason),
                                   QString::fromStdString(name)});
    }
    // The queue is removed from the server.
    bool RemoveQueue(const std::string& name)
    {
        return Run("lpadmin", {"-h", QString::fromStdString(Host()), "-x", QString::fromStdString(name)});
    }
    // The server goes down; the process still points at it.
    bool Shutdown()
    {
        daemon_.terminate();
        return daemon_.waitForFinished(30000) && WaitUntil([this] { return !Answers(); });
    }
    // How many jobs the queue has taken so far, printed or not.
    int JobsTaken(const std::string& name) const
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 0, CUPS_WHICHJOBS_ALL);
        cupsFreeJobs(count, jobs);
        return count < 0 ? 0 : count;
    }

private:
    static std::string Tool(const std::string& name)
    {
        for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
            if (::access((folder + name).c_str(), X_OK) == 0)
                return folder + name;
        return {};
    }
    bool Run(const std::string& tool, const QStringList& arguments) const
    {
        // Its output (lpadmin's warning about raw queues) is not shown.
        QProcess process;
        process.start(QString::fromStdString(Tool(tool)), arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    static int FreePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0)
            return 0;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(s);
        return port;
    }
    // Whether the server takes connections.
    bool Answers() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0)
            return false;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return connected;
    }

    TempDir dir_;
    QProcess daemon_;
    int port_ = 0;
    bool started_ = false;
    std::optional<std::string> savedServer_;
};
