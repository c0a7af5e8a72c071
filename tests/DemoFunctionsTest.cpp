/*
 * Checks DemoFunctions by what it prints, where it flushes, what it returns and what it leaves in
 * its members. Each call that prints runs inside expectWrites, which captures std::cout and
 * compares one entry per flush. The tables give each case a new object, so no sum carries over;
 * only the last test keeps one object across several calls.
 */
#include "DemoFunctions.hpp"

#include "CoutCapture.hpp"
#include "Int32Limits.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Two entries because each std::endl flushes: the text with its line end, then the empty line
// alone.
const Flushes iterateLine{"Result = itter value is less than 10*x\n", "\n"};

TEST(DemoFunctions, StartsWithDocumentedState)
{
    const DemoFunctions functions;
    EXPECT_EQ(functions.quotient, 0.0);
    EXPECT_EQ(functions.preset, 5);
    EXPECT_EQ(functions.runningSum, 0);
}

TEST(DemoFunctions, PrintTextWritesEveryByteThenTwoFlushedLineEnds)
{
    // The s suffix keeps all five bytes of the last phrase; a plain literal would end at the
    // embedded zero.
    const auto phrases = std::to_array<std::string>({"", "Hello World!", "ab\0cd"s});
    for (const std::string& phrase : phrases) {
        SCOPED_TRACE(testing::PrintToString(phrase));
        DemoFunctions functions;
        expectWrites([&] { functions.printText(phrase); }, {phrase + "\n", "\n"});
    }
}

TEST(DemoFunctions, DivideTruncatesTowardZeroAndStoresTheQuotient)
{
    struct Case {
        std::int32_t x;
        std::int32_t y;
        // The quotient as a stream prints a double by default, with six significant digits, so
        // 1234567 shows as 1.23457e+06 while the member stays exact.
        const char* written;
        double quotient;
        std::int32_t result;
    };
    const auto cases = std::to_array<Case>({
        {7, 2, "3", 3.0, 3},
        {-7, 2, "-3", -3.0, -3},
        {7, -2, "-3", -3.0, -3},
        {-7, -2, "3", 3.0, 3},
        {0, 5, "0", 0.0, 0},
        {-1, 5, "0", 0.0, 0}, // never "-0"
        {1234567, 1, "1.23457e+06", 1234567.0, 1234567},
        {int32Min, 1, "-2.14748e+09", -2147483648.0, int32Min},
        // The quotient that does not fit in 32 bits: exact, result saturated.
        {int32Min, -1, "2.14748e+09", 2147483648.0, int32Max},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " / " << c.y);
        DemoFunctions functions;
        expectWrites([&] { EXPECT_EQ(functions.divide(c.x, c.y), c.result); },
                     {std::string("Result = ") + c.written + "\n", "\n"});
        EXPECT_EQ(functions.quotient, c.quotient);
    }
}

TEST(DemoFunctions, IterateOnFreshObjectComparesExactSumWithTenTimesX)
{
    struct Case {
        std::int32_t x;
        bool result;
        std::int32_t runningSum;
    };
    // A call adds x * x + x * (x - 1) / 2: 8 gives 64 + 28 = 92, above 80, so it returns false.
    const auto cases = std::to_array<Case>({
        {0, true, 0},
        {1, true, 1},
        {7, true, 70}, // equal to 10 * 7 still counts as less
        {8, false, 92},
        {37837, false, 2147438935}, // the largest exact sum that fits
        {37838, false, int32Max},   // saturated from here on
        {int32Max, false, int32Max},
        {-1, false, 0}, // no rounds: 0 > -10
        {int32Min, false, 0},
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        DemoFunctions functions;
        // A false result must write nothing and flush nothing, hence the empty list.
        expectWrites([&] { EXPECT_EQ(functions.iterate(c.x), c.result); }, c.result ? iterateLine : Flushes{});
        EXPECT_EQ(functions.runningSum, c.runningSum);
    }
}

TEST(DemoFunctions, IterateAccumulatesAcrossCallsOnOneObject)
{
    struct Call {
        std::int32_t x;
        bool result;
        std::int32_t runningSum;
    };
    // The bound uses only the current x but the sum is carried over, so 0 passes on a new object
    // and fails after 70.
    const std::vector<std::vector<Call>> sequences = {
        {{1, true, 1}, {1, true, 2}},
        // Each call alone stays within 10 * 2; the sum reaches the bound on
        // the fourth call (equal still passes) and crosses it on the fifth.
        {{2, true, 5}, {2, true, 10}, {2, true, 15}, {2, true, 20}, {2, false, 25}},
        // 44 is past 10 * 4 only by what the first call left.
        {{4, true, 22}, {4, false, 44}},
        {{7, true, 70}, {0, false, 70}},
        {{37838, false, int32Max}, {0, false, int32Max}, {-5, false, int32Max}},
    };
    for (const std::vector<Call>& calls : sequences) {
        // Declared outside the inner loop: an object per call would restart the sum at 0.
        DemoFunctions functions;
        for (const Call& call : calls) {
            // Built before the call, so it shows the sum the call starts from.
            SCOPED_TRACE(testing::Message() << "iterate(" << call.x << ") after sum " << functions.runningSum);
            expectWrites([&] { EXPECT_EQ(functions.iterate(call.x), call.result); },
                         call.result ? iterateLine : Flushes{});
            EXPECT_EQ(functions.runningSum, call.runningSum);
        }
    }
}

} // namespace
