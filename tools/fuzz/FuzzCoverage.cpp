// The coverage feedback of the fuzzers. GCC's block callback (-fsanitize-coverage=trace-pc) is turned into
// the 8-bit counters libFuzzer reads: each instrumented block's return address selects one counter of a
// table registered with the runtime at start-up. The comparison callbacks (trace-cmp) go to the runtime
// as they are.

#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

namespace
{

constexpr std::size_t CounterCount = std::size_t(1) << 18;
alignas(64) std::uint8_t Counters[CounterCount];

struct Registration
{
    Registration() { __sanitizer_cov_8bit_counters_init(Counters, Counters + CounterCount); }
} registration;

} // namespace

extern "C" __attribute__((no_sanitize("address", "undefined"), no_sanitize_coverage)) void
__sanitizer_cov_trace_pc()
{
    std::uintptr_t pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    pc ^= pc >> 17;
    pc *= 0x9E3779B97F4A7C15ull;
    ++Counters[(pc >> 40) & (CounterCount - 1)];
}

// GCC also reports floating-point comparisons, which the runtime does not take.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
