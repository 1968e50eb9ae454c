/*
 * Builds random crew members from fixed Portuguese word lists. Each member gets a first name and
 * one or two surnames, a profession in the form that matches the drawn gender, and numeric fields
 * scaled from drawn integers. All randomness comes from the seeded Random member, so the same seed
 * gives the same sequence of members. The order of draws inside next is part of that sequence.
 */
#include "CrewGenerator.h"

#include <array>
#include <string_view>

namespace make_crew_db {

namespace {

using Words = std::span<const std::string_view>;

constexpr std::array<std::string_view, 24> kWomen = {
    "Ana", "Beatriz", "Carla", "Catarina", "Sofia", "Inês", "Joana", "Leonor",
    "Mariana", "Marta", "Patrícia", "Rita", "Teresa", "Helena", "Luísa", "Margarida",
    "Filipa", "Raquel", "Vera", "Sara", "Cláudia", "Débora", "Íris", "Matilde"};

constexpr std::array<std::string_view, 24> kMen = {
    "João", "António", "José", "Manuel", "Francisco", "Rui", "Pedro", "Tiago",
    "Miguel", "Nuno", "Ricardo", "Gonçalo", "Duarte", "Bernardo", "Vasco", "Afonso",
    "Henrique", "Sebastião", "Luís", "Fábio", "Sérgio", "Hugo", "Álvaro", "Simão"};

constexpr std::array<std::string_view, 32> kSurnames = {
    "Silva", "Santos", "Ferreira", "Pereira", "Oliveira", "Costa", "Rodrigues", "Martins",
    "Jesus", "Sousa", "Fernandes", "Gonçalves", "Gomes", "Lopes", "Marques", "Alves",
    "Almeida", "Ribeiro", "Pinto", "Carvalho", "Teixeira", "Moreira", "Correia", "Mendes",
    "Nunes", "Soares", "Vieira", "Monteiro", "Cardoso", "Rocha", "Brandão", "Magalhães"};

// Holds the masculine and feminine forms of a profession; some pairs hold the same word for both.
struct Profession {
    std::string_view man;
    std::string_view woman;
};

constexpr std::array<Profession, 12> kProfessions = {{
    {"Comandante", "Comandante"},
    {"Engenheiro de Voo", "Engenheira de Voo"},
    {"Médico de Bordo", "Médica de Bordo"},
    {"Especialista de Missão", "Especialista de Missão"},
    {"Piloto", "Piloto"},
    {"Técnico de Comunicações", "Técnica de Comunicações"},
    {"Biólogo", "Bióloga"},
    {"Geólogo Planetário", "Geóloga Planetária"},
    {"Astrofísico", "Astrofísica"},
    {"Engenheiro de Sistemas", "Engenheira de Sistemas"},
    {"Técnico de Manutenção", "Técnica de Manutenção"},
    {"Químico", "Química"},
}};

constexpr std::array<std::string_view, 5> kStatusB = {
    "Em órbita", "Em treino", "Em terra", "De licença", "Em quarentena"};

constexpr std::array<std::string_view, 10> kAreas = {
    "Módulo de Comando", "Laboratório Destiny", "Módulo Zvezda", "Nó Unity",
    "Módulo Columbus", "Laboratório Kibo", "Cúpula de Observação", "Nó Harmony",
    "Nó Tranquility", "Câmara Quest"};

std::string word(Random &random, Words words)
{
    // Copies the picked entry, because the string_view points into the constant arrays above.
    return std::string(random.pick(words));
}

} // namespace

CrewGenerator::CrewGenerator(std::uint64_t seed)
    : m_random(seed)
{
}

CrewMember CrewGenerator::next()
{
    // Adding, removing or reordering any draw below changes every later member for a given seed.
    CrewMember member;
    // This single draw decides both the first-name list and the profession's form.
    const bool woman = m_random.chance(50);
    member.nome = word(m_random, woman ? Words(kWomen) : Words(kMen)) + ' ' + word(m_random, kSurnames);
    // The second surname is drawn independently of the first, so it can repeat it.
    if (m_random.chance(40))
        member.nome += ' ' + word(m_random, kSurnames);
    const Profession &profession = m_random.pick(std::span<const Profession>(kProfessions));
    member.profissao = std::string(woman ? profession.woman : profession.man);
    // The value is always a multiple of 500: a draw of 80 gives 40000.
    member.valor = static_cast<std::int64_t>(m_random.between(80, 1900)) * 500;
    member.statusA = m_random.between(1, 10);
    member.statusB = word(m_random, kStatusB);
    member.area = word(m_random, kAreas);
    // One decimal place, and a whole number now and then.
    member.saude = m_random.between(300, 1000) / 10.0;
    member.stress = m_random.between(0, 100);
    member.fadiga = m_random.between(0, 100);
    return member;
}

} // namespace make_crew_db
