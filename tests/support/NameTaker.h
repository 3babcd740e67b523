#pragma once
// Another program that takes a name the moment this program begins to write
// a file for it: a temporary file "<name>.tmp" and six letters appearing in
// the folder (the form in which this program writes a file before the file
// gets its name) makes it create <name> at once, holding its own text. It
// acts inside the very call that creates the temporary file: the kernel
// signals the creating thread (the one that made the taker), which creates
// the name before that call returns, so the program always meets the name
// taken, however fast it writes.
// Given a trigger, it instead makes an empty folder at the path to take the
// moment an entry of the trigger's name appears in the folder (made there or
// renamed into it), as another program that makes a folder for its own work
// in that moment.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

class NameTaker {
public:
    NameTaker(const std::string& folder, const std::string& text) : NameTaker(folder, text, {}, {}) {}
    NameTaker(const std::string& folder, const std::string& trigger, const std::string& toTake)
        : NameTaker(folder, {}, trigger, toTake)
    {
    }
    ~NameTaker()
    {
        State& s = state();
        if (s.fd >= 0)
            ::close(s.fd);
        s.fd = -1;
        ::sigaction(Signal(), &former_, nullptr);
    }
    NameTaker(const NameTaker&) = delete;
    NameTaker& operator=(const NameTaker&) = delete;

    // How many names it took.
    int Taken() const { return state().taken; }

private:
    NameTaker(const std::string& folder, const std::string& text, const std::string& trigger,
              const std::string& toTake)
    {
        State& s = state();
        if (folder.size() + 1 > sizeof s.folder || text.size() > sizeof s.text
            || trigger.size() + 1 > sizeof s.trigger || toTake.size() + 1 > sizeof s.toTake) {
            ADD_FAILURE() << "folder, text or name too long for the name taker";
            return;
        }
        std::memcpy(s.folder, folder.c_str(), folder.size() + 1);
        std::memcpy(s.text, text.data(), text.size());
        s.textSize = text.size();
        std::memcpy(s.trigger, trigger.c_str(), trigger.size() + 1);
        std::memcpy(s.toTake, toTake.c_str(), toTake.size() + 1);
        s.taken = 0;
        s.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        struct sigaction action {};
        action.sa_sigaction = &Taken;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        const struct f_owner_ex owner = {F_OWNER_TID, static_cast<pid_t>(::syscall(SYS_gettid))};
        const bool ready = s.fd >= 0 && ::inotify_add_watch(s.fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0
                           && ::sigaction(Signal(), &action, &former_) == 0 && ::fcntl(s.fd, F_SETOWN_EX, &owner) == 0
                           && ::fcntl(s.fd, F_SETSIG, Signal()) == 0 && ::fcntl(s.fd, F_SETFL, O_NONBLOCK | O_ASYNC) == 0;
        EXPECT_TRUE(ready) << "the name taker watches " << folder;
    }
    struct State {
        int fd = -1;
        char folder[4096] = {};
        char text[256] = {};
        std::size_t textSize = 0;
        char trigger[256] = {};
        char toTake[4096] = {};
        volatile sig_atomic_t taken = 0;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static int Signal() { return SIGRTMIN + 4; }

    // Only what may run inside a signal handler: reads the events, and for
    // each temporary file creates the name it stands for.
    static void Taken(int, siginfo_t*, void*)
    {
        // The interrupted call's errno is the program's: the handler's own
        // calls (the last read ends with EAGAIN) must not change it.
        const int savedErrno = errno;
        State& s = state();
        alignas(inotify_event) char events[4096];
        for (ssize_t n; s.fd >= 0 && (n = ::read(s.fd, events, sizeof events)) > 0;) {
            for (char* at = events; at < events + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                const std::size_t length = event->len ? std::strlen(event->name) : 0;
                if (s.trigger[0] != '\0') {
                    if (length > 0 && std::strcmp(event->name, s.trigger) == 0 && ::mkdir(s.toTake, 0755) == 0)
                        s.taken = s.taken + 1;
                    continue;
                }
                if (length <= 10 || std::memcmp(event->name + length - 10, ".tmp", 4) != 0)
                    continue;
                char path[4096 + 256];
                const std::size_t folderLength = std::strlen(s.folder);
                if (folderLength + 1 + length >= sizeof path)
                    continue;
                std::memcpy(path, s.folder, folderLength);
                path[folderLength] = '/';
                std::memcpy(path + folderLength + 1, event->name, length - 10);
                path[folderLength + 1 + length - 10] = '\0';
                const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd < 0)
                    continue;
                const ssize_t written = ::write(fd, s.text, s.textSize);
                (void)written;
                ::close(fd);
                s.taken = s.taken + 1;
            }
        }
        errno = savedErrno;
    }

    struct sigaction former_ {};
};
