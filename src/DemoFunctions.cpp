#include "DemoFunctions.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

namespace {

constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();

// Values above INT32_MAX become INT32_MAX; callers only pass values that
// cannot be below INT32_MIN.
std::int32_t saturateToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::min(value, int32Max));
}

} // namespace

// The phrase is taken by value on purpose (the call owns its copy), and this
// stays a member like the other two operations although it reads no state.
// cppcheck-suppress passedByValue
// NOLINTNEXTLINE(performance-unnecessary-value-param,readability-convert-member-functions-to-static)
void DemoFunctions::printText(std::string phrase)
{
    std::cout << phrase << std::endl << std::endl;
}

std::int32_t DemoFunctions::divide(std::int32_t x, std::int32_t y)
{
    // 64-bit division: exact and defined for INT32_MIN / -1 as for every
    // other pair, and it truncates toward zero like 32-bit division.
    const std::int64_t exact = std::int64_t{x} / y;
    quotient = static_cast<double>(exact);
    std::cout << "Result = " << quotient << std::endl << std::endl;
    return saturateToInt32(exact);
}

bool DemoFunctions::iterate(std::int32_t x)
{
    const std::int64_t n = x;
    // Closed form of the x rounds of sum += x + i: x^2 + x(x-1)/2. Below 2^63
    // for every int32 x (3x^2 would not be), so the cost does not grow with x.
    const std::int64_t series = n > 0 ? (n * n) + (n * (n - 1) / 2) : 0;
    const std::int64_t sum = std::int64_t{runningSum} + series;
    runningSum = saturateToInt32(sum);
    // The exact sum against the exact bound: neither wraps for any input.
    if (sum > 10 * n) {
        return false;
    }
    std::cout << "Result = itter value is less than 10*x" << std::endl << std::endl;
    return true;
}
