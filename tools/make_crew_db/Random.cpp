/*
 * Implements the seeded generator: next advances a 64-bit state by a fixed step and mixes the
 * result, while below, between and chance all derive their values from next by reducing it modulo
 * a bound, so each call consumes exactly one step of the sequence.
 */
#include "Random.h"

namespace make_crew_db {

Random::Random(std::uint64_t seed)
    : m_state(seed)
{
}

// SplitMix64.
std::uint64_t Random::next()
{
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t Random::below(std::uint64_t bound)
{
    return next() % bound;
}

int Random::between(int low, int high)
{
    return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low) + 1));
}

bool Random::chance(int percent)
{
    return below(100) < static_cast<std::uint64_t>(percent);
}

} // namespace make_crew_db
