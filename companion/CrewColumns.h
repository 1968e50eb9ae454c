// The columns of the crew's CSV file: the rowid, every field of the crew table but Foto, in
// the table's order, the photo's file, named "Foto", relative to the CSV file, and last the
// record's fingerprint as exported (crew/RecordFingerprint.h), which the import checks.
#pragma once

#include "crew/CrewFields.h"

namespace companion {

inline constexpr char CsvFileName[] = "tripulacao.csv";
inline constexpr char PhotoFolderName[] = "fotos";
inline constexpr char RowidColumn[] = "rowid";
inline constexpr const char *FotoColumn = crew::fieldName(crew::Field::Foto);
inline constexpr char FingerprintColumn[] = "Impressao";

} // namespace companion
