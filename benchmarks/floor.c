/* The start-up floor: a static C program that writes the same bytes as
   guarded-demo in the same five writes, and does nothing else. */
#include <unistd.h>

static const char function1[] = "Function 1 Hello World\nThe string was too short -> 12 -> Status: Failed\n";
static const char function2[] = "Function 2 Divide\nDivide by zero exception found -> 0 -> Status: Failed\n";
static const char function3[] = "Function 3 Iterater\nInput is less than 0 -> -1 -> Status: Failed\n";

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
