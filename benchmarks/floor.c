/* The start-up floor: a static C program that writes the same bytes as
   guarded-demo in the same writes, and does nothing else. Its writes are
   the fixture's, tests/expected-output.txt, which
   benchmarks/FloorText.cmake writes into floor-text.h for the build. */
#include "floor-text.h"

#include <unistd.h>

int main(void)
{
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        if (write(STDOUT_FILENO, writes[i], sizes[i]) < 0) {
            return 0;
        }
    }
    return 0;
}
