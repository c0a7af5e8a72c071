#include "GuardedFunctions.hpp"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

namespace {

// What a failed guard throws; the handler never looks at the value.
constexpr std::int32_t failureSignal = 0;

} // namespace

std::int32_t GuardedFunctions::phraseLength(std::size_t size) noexcept
{
    constexpr auto int32Max = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return size > int32Max ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(size);
}

// The phrase is taken by value on purpose: the run owns its copy.
// cppcheck-suppress passedByValue
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void GuardedFunctions::runHelloWorld(std::string phrase)
{
    const std::int32_t length = phraseLength(phrase.size());
    try {
        if (length < shortestPhrase) {
            throw failureSignal;
        }
        std::cout << "Function 1 Hello World"
                  << "\nStatus: Passed -> ";
        // The copy is made only now, after the header and the pass marker.
        printText(phrase);
    } catch (std::int32_t) {
        std::cout << "Function 1 Hello World"
                  << "\nThe string was too short -> " << length << " -> Status: Failed" << std::endl
                  << std::endl;
    }
}

std::int32_t GuardedFunctions::runDivide(std::int32_t x, std::int32_t y)
{
    try {
        if (y == 0) {
            throw failureSignal;
        }
        std::cout << "Function 2 Divide"
                  << "\nStatus: Passed -> ";
        divide(x, y);
    } catch (std::int32_t) {
        std::cout << "Function 2 Divide"
                  << "\nDivide by zero exception found -> " << y << " -> Status: Failed" << std::endl
                  << std::endl;
    }
    return 0;
}

bool GuardedFunctions::runIterate(std::int32_t x)
{
    try {
        if (x < 0) {
            throw failureSignal;
        }
        std::cout << "Function 3 Iterater"
                  << "\nStatus: Passed -> ";
        iterate(x);
    } catch (std::int32_t) {
        // A single line end here, unlike the other two runs.
        std::cout << "Function 3 Iterater"
                  << "\nInput is less than 0 -> " << x << " -> Status: Failed" << std::endl;
    }
    return true;
}
