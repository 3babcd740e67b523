#pragma once
#include <cstddef>

// Hands memory that the program has freed back to the system. After a big
// step (the conversion of an import of many megabytes) the allocator keeps
// the freed blocks for later; the next big step, which takes fresh memory of
// its own, would then sit on top of them.
void ReturnFreeMemory();

// A big buffer about to be filled for the first time (bytes from data on):
// the system is asked to back it with large pages where it can, so that
// filling it takes one page fault for every 2 MB instead of one for every
// 4 KB. Each fault costs microseconds, in a virtual machine many; a table
// of many megabytes would spend more time in them than in its numbers.
// Small buffers, and systems without large pages, stay as they are.
void PreferLargePages(void* data, std::size_t bytes);
