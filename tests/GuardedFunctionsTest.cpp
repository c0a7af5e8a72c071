/*
 * Runs the three guarded functions and the length helper over tables of inputs and checks both the
 * bytes they write and the state they leave behind. Each case builds a fresh GuardedFunctions, so
 * no quotient or sum carries over from the case before. The call goes to expectWrites as a lambda,
 * together with the expected report split at its flushes, so a line end moved to another flush
 * fails as surely as a changed word. The public fields are read only after that call has returned.
 */
#include "GuardedFunctions.hpp"

#include "CoutCapture.hpp"
#include "Int32Limits.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A failed guard must leave the state exactly as construction set it.
void expectInitialState(const GuardedFunctions& functions)
{
    EXPECT_EQ(functions.quotient, 0.0);
    EXPECT_EQ(functions.preset, 5);
    EXPECT_EQ(functions.runningSum, 0);
}

// The bound is spelled out in the phrases, one byte short of it failing and
// one of its length passing, rather than taken from
// GuardedFunctions::shortestPhrase: a changed bound fails here until this
// table says so too.
TEST(GuardedFunctions, RunHelloWorldPassesFromTheShortestPhraseAndReportsTheLengthBelow)
{
    struct Case {
        std::string phrase;
        // One string per flush, in order: the second, "\n", is the blank line flushed on its own.
        Flushes report;
    };
    const auto cases = std::to_array<Case>({
        {"", {"Function 1 Hello World\nThe string was too short -> 0 -> Status: Failed\n", "\n"}},
        {"Hello World!", {"Function 1 Hello World\nThe string was too short -> 12 -> Status: Failed\n", "\n"}},
        {"Hello, World!!", {"Function 1 Hello World\nThe string was too short -> 14 -> Status: Failed\n", "\n"}},
        {"Hello, World!!!", {"Function 1 Hello World\nStatus: Passed -> Hello, World!!!\n", "\n"}},
        // Bytes are counted and written past an embedded zero byte.
        {"Hello\0World!!!!"s, {"Function 1 Hello World\nStatus: Passed -> Hello\0World!!!!\n"s, "\n"}},
        {"Hello\0World"s, {"Function 1 Hello World\nThe string was too short -> 11 -> Status: Failed\n", "\n"}},
    });
    for (const Case& c : cases) {
        // PrintToString escapes the embedded zero bytes, which would otherwise be hard to see in a
        // failure message.
        SCOPED_TRACE(testing::PrintToString(c.phrase));
        GuardedFunctions functions;
        expectWrites([&] { functions.runHelloWorld(c.phrase); }, c.report);
        // Checked for passing phrases as well: this function reports but stores nothing.
        expectInitialState(functions);
    }
}

TEST(GuardedFunctions, PhraseLengthClampsSizesBeyondInt32InsteadOfWrapping)
{
    struct Case {
        std::size_t size;
        std::int32_t length;
    };
    constexpr auto maxSize = static_cast<std::size_t>(int32Max);
    // Not const, because the case that needs a 64-bit size_t is appended below.
    std::vector<Case> cases = {
        {0, 0},
        {14, 14},
        {maxSize, int32Max},
        {maxSize + 1, int32Max}, // would wrap to INT32_MIN
        {std::numeric_limits<std::size_t>::max(), int32Max},
    };
#if SIZE_MAX > UINT32_MAX
    // Only a 64-bit size_t holds it; a plain cast would wrap it to 5 and fail the guard.
    cases.push_back({(std::size_t{1} << 32U) + 5U, int32Max});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size = " << c.size);
        EXPECT_EQ(GuardedFunctions::phraseLength(c.size), c.length);
    }
}

TEST(GuardedFunctions, RunDivideFailsForZeroDivisorAndLeavesQuotientUntouched)
{
    // The report shows the divisor, not x, so its text is the same for every x here, 0 / 0
    // included.
    for (const std::int32_t x : {-1, 0, 7, int32Min, int32Max}) {
        SCOPED_TRACE(testing::Message() << "x = " << x);
        GuardedFunctions functions;
        // The return value is 0 here and after a successful division alike, so only the report and
        // the quotient tell the two apart.
        expectWrites([&] { EXPECT_EQ(functions.runDivide(x, 0), 0); },
                     {"Function 2 Divide\nDivide by zero exception found -> 0 -> Status: Failed\n", "\n"});
        expectInitialState(functions);
    }
}

TEST(GuardedFunctions, RunDividePassesAndReportsTheQuotient)
{
    struct Case {
        std::int32_t x;
        std::int32_t y;
        double quotient;
        Flushes report;
    };
    // The quotient drops its fraction: 7 / 2 gives 3. For -1 / 5 a negative zero would still
    // compare equal to 0.0, but it would print as "-0", so the report catches it. int32Min / -1 is
    // 2147483648, one more than int32Max, so it must not be computed in 32 bits; the stream's
    // default six significant digits print it as 2.14748e+09.
    const auto cases = std::to_array<Case>({
        {7, 2, 3.0, {"Function 2 Divide\nStatus: Passed -> Result = 3\n", "\n"}},
        {-1, 5, 0.0, {"Function 2 Divide\nStatus: Passed -> Result = 0\n", "\n"}},
        {int32Min, -1, 2147483648.0, {"Function 2 Divide\nStatus: Passed -> Result = 2.14748e+09\n", "\n"}},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " / " << c.y);
        GuardedFunctions functions;
        expectWrites([&] { EXPECT_EQ(functions.runDivide(c.x, c.y), 0); }, c.report);
        EXPECT_EQ(functions.quotient, c.quotient);
    }
}

TEST(GuardedFunctions, RunIterateFailsForNegativeInputWithASingleLineEnd)
{
    struct Case {
        std::int32_t x;
        Flushes report;
    };
    // One flush here, where the other reports end with a second, blank line.
    const auto cases = std::to_array<Case>({
        {-1, {"Function 3 Iterater\nInput is less than 0 -> -1 -> Status: Failed\n"}},
        {int32Min, {"Function 3 Iterater\nInput is less than 0 -> -2147483648 -> Status: Failed\n"}},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        GuardedFunctions functions;
        expectWrites([&] { EXPECT_TRUE(functions.runIterate(c.x)); }, c.report);
        expectInitialState(functions);
    }
}

TEST(GuardedFunctions, RunIteratePassesAndEndsAfterTheMarkerWhenTheSumExceedsTheBound)
{
    struct Case {
        std::int32_t x;
        std::int32_t runningSum;
        Flushes report;
        // Text written but not yet flushed when the call returns.
        std::string unflushed;
    };
    // The bound is 10*x and may be met but not exceeded: 7 gives 70, which equals 70 and passes,
    // while 8 gives 92, over 80, and the report stops after the marker with nothing flushed. For
    // int32Max the sum is expected to end at int32Max, not at a wrapped value.
    const auto cases = std::to_array<Case>({
        {0, 0, {"Function 3 Iterater\nStatus: Passed -> Result = itter value is less than 10*x\n", "\n"}, ""},
        {7, 70, {"Function 3 Iterater\nStatus: Passed -> Result = itter value is less than 10*x\n", "\n"}, ""},
        {8, 92, {}, "Function 3 Iterater\nStatus: Passed -> "},
        {int32Max, int32Max, {}, "Function 3 Iterater\nStatus: Passed -> "},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        GuardedFunctions functions;
        // True is expected on both paths, as it is for negative input, so the result does not
        // reveal which path ran.
        expectWrites([&] { EXPECT_TRUE(functions.runIterate(c.x)); }, c.report, c.unflushed);
        EXPECT_EQ(functions.runningSum, c.runningSum);
    }
}

} // namespace
