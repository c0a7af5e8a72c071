#include "DescriptorBuffer.hpp"
#include "GuardedFunctions.hpp"
#include "OutputCheck.hpp"

#include <cstdint>
#include <iostream>
#include <string>

// Runs the three guarded functions once each, in order, on fixed inputs that
// fail all three guards. Reads no argument, environment, input or file.
// Exits with 0 when standard output took the whole report and closed without
// an error, whatever the runs reported, and with 1, after one line on
// standard error, when it did not.
int main()
{
    // Both streams write to their descriptors in the program's own loop, so
    // that a write which takes nothing fails instead of hanging in stdio.
    // They end after OutputCheck, and give the streams back their own
    // buffers, which are empty, for the flushes at exit.
    const DescriptorBuffer standardOutput(std::cout, 1);
    const DescriptorBuffer standardError(std::cerr, 2);
    // Passes the report through to standard output and notes the first
    // write that fails; the runs themselves never look at the stream.
    OutputCheck output(std::cout);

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
    return output.finish(std::cerr, closeStandardOutput);
}
