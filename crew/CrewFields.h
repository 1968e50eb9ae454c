// The crew table's fields, in the table's order, each with how it is read into a record: the
// one list that the schema check, the queries, the record's reading, the stream, the CSV
// file's columns and the window's bound controls are made from. The order is the order of a
// record's stored fields, and so of its fingerprint (RecordFingerprint.h).
#pragma once

#include "crew/CrewRecord.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>

namespace crew {

enum class Field { Nome, Foto, Profissao, Valor, StatusA, StatusB, Area, Saude, Stress, Fadiga };

struct FieldDescription {
    Field field;
    const char *name;
    // The type the game's own file declares; SQLite keeps a value of any type in any field, and
    // the editor reads each as it finds it.
    const char *sqlType;
    // Where a record holds the field: as text, as a label shows it (fieldText), or as a
    // picture's exact bytes. One of the two is set.
    QString CrewRecord::*text;
    QByteArray CrewRecord::*bytes;
};

inline constexpr std::array<FieldDescription, 10> CrewFields = {{
    {Field::Nome, "Nome", "TEXT", &CrewRecord::nome, nullptr},
    {Field::Foto, "Foto", "BLOB", nullptr, &CrewRecord::foto},
    {Field::Profissao, "Profissao", "TEXT", &CrewRecord::profissao, nullptr},
    {Field::Valor, "Valor", "INTEGER", &CrewRecord::valor, nullptr},
    {Field::StatusA, "StatusA", "INTEGER", &CrewRecord::statusA, nullptr},
    {Field::StatusB, "StatusB", "TEXT", &CrewRecord::statusB, nullptr},
    {Field::Area, "Area", "TEXT", &CrewRecord::area, nullptr},
    {Field::Saude, "Saude", "REAL", &CrewRecord::saude, nullptr},
    {Field::Stress, "Stress", "INTEGER", &CrewRecord::stress, nullptr},
    {Field::Fadiga, "Fadiga", "INTEGER", &CrewRecord::fadiga, nullptr},
}};

static_assert([] {
    for (std::size_t index = 0; index < CrewFields.size(); ++index) {
        if (CrewFields[index].field != Field(index) || !CrewFields[index].text == !CrewFields[index].bytes)
            return false;
    }
    return true;
}(), "CrewFields lists each Field at its own index, held one way");

constexpr const FieldDescription &describe(Field field)
{
    return CrewFields[std::size_t(field)];
}

constexpr const char *fieldName(Field field)
{
    return describe(field).name;
}

// The fields held as text, in the table's order: every field but the picture.
inline constexpr auto TextFields = [] {
    constexpr auto count = std::size_t(std::ranges::count_if(CrewFields, [](const FieldDescription &d) { return d.text != nullptr; }));
    std::array<Field, count> fields{};
    std::size_t next = 0;
    for (const FieldDescription &d : CrewFields) {
        if (d.text)
            fields[next++] = d.field;
    }
    return fields;
}();

// A field held as text, as the record holds it.
inline const QString &textOf(const CrewRecord &record, Field field)
{
    return record.*describe(field).text;
}

} // namespace crew
