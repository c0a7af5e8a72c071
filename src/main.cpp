#include "GuardedFunctions.hpp"

#include <cstdint>
#include <string>

// Runs the three guarded functions once each, in order, on fixed inputs that
// fail all three guards. Reads no argument, environment, input or file.
int main()
{
    const std::string str = "Hello World!";
    const std::int32_t x = -1;
    const std::int32_t y = 0;
    // One object per run, so each starts from the initial state.
    GuardedFunctions ob1;
    GuardedFunctions ob2;
    GuardedFunctions ob3;

    ob1.runHelloWorld(str);
    ob2.runDivide(x, y);
    ob3.runIterate(x);
    return 0;
}
