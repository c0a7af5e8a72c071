/*
 * Divides 7 by 2 and exits with runDivide's return value, not the quotient.
 */
#include "GuardedFunctions.hpp"

int main()
{
    GuardedFunctions functions;
    return functions.runDivide(7, 2);
}
