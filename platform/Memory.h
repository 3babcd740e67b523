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

// The same for a column of a field that is filled whole at once, between
// two looks at the window's messages: its pages are also taken at once, in
// one call, up to its first few megabytes (a column of a big table whole),
// so that filling them takes no page fault of its own. The call keeps the
// thread for as long as the system takes for them; a bigger buffer faults
// in the rest as it fills.
void TakeRoomNow(void* data, std::size_t bytes);
