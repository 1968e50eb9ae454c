#pragma once

#include "crew/CrewRecord.h"

#include <QString>

#include <vector>

struct sqlite3_stmt;

namespace crew {

// A column of the current row as a label shows it: NULL as empty, integers in
// decimal, reals in their shortest exact form ("2.5", "3", never "3.0"), text as stored.
QString fieldText(sqlite3_stmt *statement, int column);

QString realText(double value);

// count columns of the current row from firstColumn on, exactly as the file holds them (see
// StoredField). Read before any text of the columns, whose conversion would leave their types
// undefined.
std::vector<StoredField> storedFields(sqlite3_stmt *statement, int firstColumn, int count);

// Whether the column of the current row holds exactly field, as storedFields would read it;
// compared where SQLite holds the value, nothing copied.
bool holdsField(sqlite3_stmt *statement, int column, const StoredField &field);
// Whether the row holds fields, from firstColumn on.
bool holdsFields(sqlite3_stmt *statement, int firstColumn, const std::vector<StoredField> &fields);

} // namespace crew
