// Plausible astronauts of the station, one after another, from a seed.
#pragma once

#include "Random.h"

#include <cstdint>
#include <string>

namespace make_crew_db {

struct CrewMember {
    std::string nome;
    std::string profissao;
    std::int64_t valor = 0;
    int statusA = 0;
    std::string statusB;
    std::string area;
    double saude = 0;
    int stress = 0;
    int fadiga = 0;
};

class CrewGenerator {
public:
    explicit CrewGenerator(std::uint64_t seed);

    CrewMember next();

private:
    Random m_random;
};

} // namespace make_crew_db
