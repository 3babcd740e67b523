#pragma once

// Hands memory that the program has freed back to the system. After a big
// step (the conversion of an import of many megabytes) the allocator keeps
// the freed blocks for later; the next big step, which takes fresh memory of
// its own, would then sit on top of them.
void ReturnFreeMemory();
