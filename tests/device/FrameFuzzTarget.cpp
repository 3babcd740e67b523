// Fuzz target of the frame decoder (libFuzzer entry point). Built with clang's
// fuzzer where it is available; elsewhere a small driver runs it on files.
#include "tests/device/FrameFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzUnwrapOnce(data, size))
        std::abort();
    return 0;
}
