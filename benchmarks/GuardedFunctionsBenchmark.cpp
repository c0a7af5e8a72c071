#include "GuardedFunctions.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// Accepts and drops every byte, so that the benchmarks time the functions
// rather than a terminal or a file.
class DiscardBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char_type* /*s*/, std::streamsize count) override { return count; }
};

// Sends std::cout to a DiscardBuffer for as long as it lives.
class DiscardCout {
public:
    DiscardCout() : saved_(std::cout.rdbuf(&buffer_)) {}
    ~DiscardCout() { std::cout.rdbuf(saved_); }

    DiscardCout(const DiscardCout&) = delete;
    DiscardCout& operator=(const DiscardCout&) = delete;
    DiscardCout(DiscardCout&&) = delete;
    DiscardCout& operator=(DiscardCout&&) = delete;

private:
    DiscardBuffer buffer_;
    std::streambuf* saved_;
};

void BM_divide(benchmark::State& state)
{
    const DiscardCout discard;
    DemoFunctions functions;
    for (auto _ : state) {
        benchmark::DoNotOptimize(functions.divide(7, 2));
    }
}
BENCHMARK(BM_divide);

// A fresh object in every iteration, so every call starts from a zero sum.
void BM_iterate(benchmark::State& state)
{
    const DiscardCout discard;
    const auto x = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        DemoFunctions functions;
        benchmark::DoNotOptimize(functions.iterate(x));
        benchmark::DoNotOptimize(functions.runningSum);
    }
    // The fit needs a positive N; x + 1 keeps x = 0 in it.
    state.SetComplexityN(state.range(0) + 1);
}
BENCHMARK(BM_iterate)->Arg(0)->Arg(1)->Arg(7)->Arg(8)->Arg(37837)->Arg(1048576)->Arg(2147483647)->Complexity();

void BM_runHelloWorld(benchmark::State& state)
{
    const DiscardCout discard;
    const std::string phrase(static_cast<std::size_t>(state.range(0)), 'x');
    GuardedFunctions functions;
    for (auto _ : state) {
        functions.runHelloWorld(phrase);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_runHelloWorld)->Arg(12)->Arg(15)->Arg(1024)->Arg(1048576);

} // namespace

BENCHMARK_MAIN();
