// A small stand-in for libFuzzer's driver where the compiler has none: runs
// the seed files, then mutated copies of them (bytes flipped, inserted,
// deleted, duplicated, and the format's own separators and markers spliced
// in) until a time or run budget is spent. A crash or an endless loop shows
// as a failing or timed-out test.
//
//   fuzz_x [-max_total_time=S] [-runs=N] [-seed=N] [-max_len=N] dir-or-file...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Drives the one fuzz target linked in through this entry point, calling it again and again in the
// same process, so a trap in the target ends the whole run. Seeds are read into memory first and
// passed on unchanged; then each round copies a random seed and passes it through a chain of
// growing mutations. One generator, seeded from the command line, makes every random choice, so a
// run can be repeated as long as the seeds load in the same order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::string> LoadSeeds(const std::string& path)
{
    std::vector<std::string> seeds;
    auto load = [&](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file())
                load(entry.path());
    } else if (std::filesystem::exists(path)) {
        load(path);
    }
    return seeds;
}

const char* const Tokens[] = {"|", " ", "  ", "\r\n", "\r", "\n", "d", "s", "-", "- - ", ":", "#", "#6#", "3#6#",
                              "1#6#", "2#6#", ",", ".", "0", "1", "-1", "25", "322", "2147483649",
                              "-2147483649", "2147483647", "-2147483648", "1E308", "999999999999", "\x00", "\xA6"};

// Applies one to four random edits in place. Draws 4 and 5 both land in the default branch, so a
// token is spliced in about twice as often as any other edit is chosen. The length limit is
// applied only after the last edit.
void Mutate(std::string& s, std::mt19937_64& rng, std::size_t maxLen)
{
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        // The position may equal the size, which lets inserts append; the bit flip must therefore
        // test for it, while erasing there just removes nothing.
        const std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 6) {
        case 0:
            if (!s.empty() && pos < s.size())
                s[pos] = static_cast<char>(s[pos] ^ (1u << (rng() % 8)));
            break;
        case 1:
            s.insert(pos, 1, static_cast<char>(rng() % 256));
            break;
        case 2:
            if (!s.empty())
                s.erase(pos, 1 + rng() % 8);
            break;
        case 3: {
            if (s.empty())
                break;
            const std::size_t from = rng() % s.size();
            // Keeps the copied piece inside the string: with size 10 and from 7, the length is 1
            // to 3.
            const std::size_t len = 1 + rng() % std::min<std::size_t>(64, s.size() - from);
            s.insert(pos, s.substr(from, len));
            break;
        }
        default: {
            const char* token = Tokens[rng() % std::size(Tokens)];
            // The token holding a zero byte has strlen 0; the minimum of 1 still inserts that
            // byte.
            s.insert(pos, token, std::max<std::size_t>(1, std::strlen(token)));
            break;
        }
        }
    }
    if (s.size() > maxLen)
        s.resize(maxLen);
}

long Option(const std::string& arg, const char* name, long fallback)
{
    const std::string prefix = std::string("-") + name + "=";
    // An argument with another name gives the fallback, so main can try each option in turn
    // without losing earlier values. A value that is not a number makes std::stol throw.
    return arg.rfind(prefix, 0) == 0 ? std::stol(arg.substr(prefix.size())) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    long seconds = 10, runs = -1, seed = 1, maxLen = 8192;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-", 0) == 0) {
            seconds = Option(arg, "max_total_time", seconds);
            runs = Option(arg, "runs", runs);
            seed = Option(arg, "seed", seed);
            maxLen = Option(arg, "max_len", maxLen);
            continue;
        }
        for (auto& s : LoadSeeds(arg))
            seeds.push_back(std::move(s));
    }
    // One empty seed keeps the modulo by seeds.size() below from dividing by zero.
    if (seeds.empty())
        seeds.emplace_back();
    for (const auto& s : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());

    std::mt19937_64 rng(static_cast<std::uint64_t>(seed));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long done = 0;
    std::string input;
    // Both budgets are checked only between rounds of four inputs, so -runs=10 runs 12. A negative
    // count means time alone decides.
    while ((runs < 0 || done < runs) && std::chrono::steady_clock::now() < end) {
        input = seeds[rng() % seeds.size()];
        Mutate(input, rng, static_cast<std::size_t>(maxLen));
        // Mutants of mutants reach deeper.
        for (int generation = 0; generation < 4; ++generation) {
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
            ++done;
            Mutate(input, rng, static_cast<std::size_t>(maxLen));
        }
    }
    std::printf("%ld inputs run from %zu seeds\n", done, seeds.size());
    return 0;
}
