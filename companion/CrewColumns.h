// The columns of the crew's CSV file: the rowid, every field of the crew table but Foto, in
// the table's order, and last the photo's file, named "Foto", relative to the CSV file.
#pragma once

namespace companion {

inline constexpr char CsvFileName[] = "tripulacao.csv";
inline constexpr char PhotoFolderName[] = "fotos";
inline constexpr char RowidColumn[] = "rowid";
inline constexpr char FotoColumn[] = "Foto";

} // namespace companion
