/* The start-up floor: a static C program that writes the same bytes as
   guarded-demo in the same five writes, and does nothing else. Its three
   reports are the fixture's, tests/expected-output.txt, which
   benchmarks/FloorText.cmake writes into floor-text.h for the build. */
#include "floor-text.h"

#include <unistd.h>

int main(void)
{
    const char* const pieces[] = {function1, "\n", function2, "\n", function3};
    const size_t sizes[] = {sizeof function1 - 1, 1, sizeof function2 - 1, 1, sizeof function3 - 1};
    for (size_t i = 0; i < 5; ++i) {
        if (write(STDOUT_FILENO, pieces[i], sizes[i]) < 0) {
            return 0;
        }
    }
    return 0;
}
