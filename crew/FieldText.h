#pragma once

#include "crew/CrewRecord.h"

#include <QString>

struct sqlite3_stmt;

namespace crew {

// A column of the current row as a label shows it: NULL as empty, integers in
// decimal, reals in their shortest exact form ("2.5", "3", never "3.0"), text as stored.
QString fieldText(sqlite3_stmt *statement, int column);

QString realText(double value);

// A column of the current row exactly as the file holds it (see StoredField). Read before any
// text of the column, whose conversion would leave its type undefined.
StoredField storedField(sqlite3_stmt *statement, int column);

} // namespace crew
