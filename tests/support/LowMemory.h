#pragma once
// A machine with little memory left, for tests of what the program does when
// an allocation fails (in a child process of a death test: the limit stays).
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

// The sanitizers that bring an allocator of their own (address, thread,
// memory, hardware-assisted address) end the process themselves when an
// allocation fails, before the program can see the failure: such tests skip
// under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
constexpr bool kUnderAllocatingSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) \
    || __has_feature(hwaddress_sanitizer)
constexpr bool kUnderAllocatingSanitizer = true;
#else
constexpr bool kUnderAllocatingSanitizer = false;
#endif
#else
constexpr bool kUnderAllocatingSanitizer = false;
#endif

// Limits the process's address space to what it holds now and margin bytes
// more; false when the limit could not be set.
inline bool LeaveOnlyMemory(std::size_t margin)
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t left = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + margin;
    const rlimit limit {left, left};
    return pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}
