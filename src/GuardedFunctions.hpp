#pragma once

#include "DemoFunctions.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// Runs each demonstration function behind an input guard and writes a status
// report: the function's header, then "Status: Passed -> " and the function's
// own output, or a failure line with the reason and the offending value. A
// failed guard throws an std::int32_t that the same run catches.
class GuardedFunctions : public DemoFunctions {
public:
    // Function 1's guard: the fewest bytes of a phrase that passes.
    static constexpr std::int32_t shortestPhrase = 15;

    // Function 1: passes when the phrase has shortestPhrase bytes or more.
    void runHelloWorld(std::string phrase);

    // Function 2: passes when y is not 0. Always returns 0.
    std::int32_t runDivide(std::int32_t x, std::int32_t y);

    // Function 3: passes when x is 0 or more. Always returns true.
    bool runIterate(std::int32_t x);

    // The length runHelloWorld tests and reports: a size beyond INT32_MAX
    // counts as INT32_MAX (so it passes), never as a wrapped negative number.
    static std::int32_t phraseLength(std::size_t size) noexcept;
};
