#pragma once

#include <cstdint>
#include <limits>

// The ends of the 32-bit range, where the tables of cases test the guards.
inline constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
