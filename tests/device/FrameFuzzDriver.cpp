// Runs the fuzz target without libFuzzer: on each file named on the command
// line, or, without arguments, on a number of seeded random receipts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(data.data(), data.size());
        }
        return 0;
    }
    std::mt19937 random(42);
    for (int round = 0; round < 1000000; ++round) {
        std::vector<uint8_t> data(random() % 600);
        for (auto& b : data)
            b = static_cast<uint8_t>(random());
        if (data.size() > 4 && (round & 1)) {
            data[0] = 0x02;
            data[4] = static_cast<uint8_t>(data.size() > 7 ? data.size() - 7 : 0);
        }
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::puts("1000000 receipts decoded");
    return 0;
}
