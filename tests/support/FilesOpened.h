#pragma once
// The files of a folder that were opened (to read them, or to write them in
// place) since the watch began, as the kernel reports it for a watch on the
// folder: one name per opening.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

class FilesOpened {
public:
    explicit FilesOpened(const std::string& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    }
    ~FilesOpened() { ::close(fd_); }
    FilesOpened(const FilesOpened&) = delete;
    FilesOpened& operator=(const FilesOpened&) = delete;

    // The names opened since the last call.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    names.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }
    // How often name was opened since the last call.
    long Count(const std::string& name) const
    {
        const std::vector<std::string> names = Names();
        return static_cast<long>(std::count(names.begin(), names.end(), name));
    }

private:
    int fd_;
};
