// Our number texts against the standard library's fastest conversions on the
// same values: the general-form writer against std::to_chars and the strict
// reader against std::from_chars.
#include "platform/Numbers.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace {

// The fixed seed gives each benchmark the same sequence of values. The length of 4096 is a power
// of two, which the index masks below rely on.
std::vector<double> Values()
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mantissa(-1000.0, 1000.0);
    std::uniform_int_distribution<int> scale(-4, 6);
    std::vector<double> v(4096);
    for (double& x : v) {
        x = mantissa(rng);
        // Zero and negative draws skip the loop, so 5 of the 11 possible scales leave x as drawn;
        // a draw of 6 turns 1000 into 1e9.
        for (int s = scale(rng); s > 0; --s)
            x *= 10;
        // A fresh draw, true for -4 and -3 only. The cast drops the fraction, and magnitudes up to
        // 1e9 fit long long easily.
        if (scale(rng) < -2)
            x = static_cast<double>(static_cast<long long>(x)); // whole numbers too
    }
    return v;
}

std::vector<std::string> Texts(bool ours)
{
    std::vector<std::string> out;
    for (double x : Values()) {
        if (ours) {
            out.push_back(FloatToStr(x, '.'));
        } else {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, x);
            // to_chars writes no terminating zero, so r.ptr marks the end of the text.
            out.emplace_back(buf, r.ptr);
        }
    }
    return out;
}

void BM_FloatToStr(benchmark::State& state)
{
    auto values = Values();
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division: 4096 & 4095 is 0 again.
        benchmark::DoNotOptimize(FloatToStr(values[i++ & 4095], '.'));
    }
}
BENCHMARK(BM_FloatToStr);

void BM_ToChars(benchmark::State& state)
{
    auto values = Values();
    size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        auto r = std::to_chars(buf, buf + sizeof buf, values[i++ & 4095]);
        // Build a string too, as FloatToStr does.
        benchmark::DoNotOptimize(std::string(buf, r.ptr));
    }
}
BENCHMARK(BM_ToChars);

void BM_StrToFloat(benchmark::State& state)
{
    auto texts = Texts(true);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrToFloat(texts[i++ & 4095], '.'));
    }
}
BENCHMARK(BM_StrToFloat);

void BM_FromChars(benchmark::State& state)
{
    // The same texts as in BM_StrToFloat, so both readers parse identical input.
    auto texts = Texts(true);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& t = texts[i++ & 4095];
        double v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_FromChars);

} // namespace
