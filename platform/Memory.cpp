#include "platform/Memory.h"

#include <cstdint>

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void PreferLargePages(void* data, std::size_t bytes)
{
    // Only the whole large pages within the buffer: the system's advice
    // covers whole pages, and the buffer's neighbours are none of its
    // business.
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    if (bytes < large)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + large - 1) & ~(large - 1);
    const std::uintptr_t end = (start + bytes) & ~(large - 1);
#if defined(MADV_HUGEPAGE)
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE); // advice only: a refusal changes nothing
#endif
}
