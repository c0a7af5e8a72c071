#pragma once

#include <cstdint>
#include <string>

// The state the three demonstration functions share, and the functions
// themselves without any input guard. Each operation writes its own result
// to std::cout; every line end is std::endl, so each one flushes.
class DemoFunctions {
public:
    // The last quotient computed by divide().
    double quotient = 0.0;
    // Set on construction; no operation reads or changes it.
    std::int32_t preset = 5;
    // Accumulated by iterate() over the object's lifetime; never reset.
    std::int32_t runningSum = 0;

    // Writes every byte of the phrase (embedded zero bytes included), then
    // two line ends. The phrase is taken by value: the call owns its copy.
    void printText(std::string phrase);

    // Precondition: y != 0. Writes "Result = " and the quotient truncated
    // toward zero, stores it in `quotient` and returns it. The one pair whose
    // quotient does not fit, INT32_MIN / -1, is computed exactly (2147483648)
    // and its result saturates to INT32_MAX.
    std::int32_t divide(std::int32_t x, std::int32_t y);

    // Adds x + i for i = 0 .. x-1 to `runningSum` (nothing when x <= 0) and,
    // unless the sum exceeds 10 * x, writes the "itter" line and returns true.
    // The sum and the bound are exact for every input; `runningSum` saturates
    // at INT32_MAX when the exact sum no longer fits.
    bool iterate(std::int32_t x);
};
