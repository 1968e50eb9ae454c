// A seeded generator whose sequence is the same on every platform and compiler:
// the standard distributions are not, and the demo data must be reproducible.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace make_crew_db {

class Random {
public:
    explicit Random(std::uint64_t seed);

    std::uint64_t next();
    // A value in [0, bound), bound > 0.
    std::uint64_t below(std::uint64_t bound);
    // A value in [low, high].
    int between(int low, int high);
    bool chance(int percent);

    template <typename T>
    const T &pick(std::span<const T> items) { return items[below(items.size())]; }

private:
    std::uint64_t m_state;
};

} // namespace make_crew_db
