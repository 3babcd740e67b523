#pragma once
// A folder on a file system that keeps the times of a file in whole
// seconds, as ext2 and ext3 with small inodes do (many network and FAT
// mounts keep steps as coarse): a small ext2 image made with the system's
// mkfs.ext2 and mounted through a loop device for the test, which needs
// root; Available() is false where it cannot be made, and such a test
// skips. Unmounted and removed when the object goes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

class CoarseTimesDisk {
public:
    CoarseTimesDisk()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-coarse-XXXXXX").string();
        if (::geteuid() != 0 || !::mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        image_ = folder_ + ".img";
        path_ = folder_;
        std::filesystem::resize_file(CreateEmpty(image_), 4 << 20);
        mounted_ = Run({"mkfs.ext2", "-q", "-F", "-I", "128", image_}) && Run({"mount", "-o", "loop", image_, path_});
    }
    ~CoarseTimesDisk()
    {
        if (mounted_)
            Run({"umount", path_});
        if (!image_.empty())
            ::unlink(image_.c_str());
        if (!folder_.empty())
            ::rmdir(folder_.c_str());
    }
    CoarseTimesDisk(const CoarseTimesDisk&) = delete;
    CoarseTimesDisk& operator=(const CoarseTimesDisk&) = delete;

    bool Available() const { return mounted_; }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    static const std::string& CreateEmpty(const std::string& path)
    {
        std::filesystem::remove(path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file)
            std::fclose(file);
        return path;
    }
    // Runs a system tool quietly; whether it succeeded.
    static bool Run(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const bool spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        return spawned && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string folder_;
    std::string image_;
    std::string path_;
    bool mounted_ = false;
};
