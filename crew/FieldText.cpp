/*
 * Reads columns of a statement's current row in two ways. fieldText renders them as display text,
 * while storedField and storedFields capture their exact stored form: integers and reals as their
 * native bytes, text and blobs as stored. holdsField and holdsFields compare a row against fields
 * read earlier, so a row still holding them is recognised without copying.
 */
#include "crew/FieldText.h"

#include <QLocale>
#include <QStringDecoder>

#include <sqlite3.h>

namespace crew {

QString realText(double value)
{
    // FloatingPointShortest picks the fewest digits that read back to the same double, so 0.1
    // prints as "0.1", not its longer binary expansion.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString fieldText(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return realText(sqlite3_column_double(statement, column));
    // Text and blobs both take this path, so a blob is shown as its bytes decoded as UTF-8.
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        // QString::fromUtf8 would drop a leading byte order mark, which a name may hold.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(text, size));
    }
    }
}

namespace {

StoredField storedField(sqlite3_stmt *statement, int column)
{
    StoredField field;
    // The type is read before any value, because fetching a number as text converts it in place
    // and changes what sqlite3_column_type reports afterwards.
    field.type = sqlite3_column_type(statement, column);
    switch (field.type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        field.bytes = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
        break;
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        field.bytes = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
        break;
    }
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        field.bytes = QByteArray(text, sqlite3_column_bytes(statement, column));
        break;
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, column));
        field.bytes = QByteArray(blob, sqlite3_column_bytes(statement, column));
        break;
    }
    // A NULL keeps empty bytes, which the default case of holdsField expects.
    default:
        break;
    }
    return field;
}

} // namespace

bool holdsField(sqlite3_stmt *statement, int column, const StoredField &field)
{
    // A different type fails at once, so integer 5 never matches real 5.0 or text "5".
    if (sqlite3_column_type(statement, column) != field.type)
        return false;
    switch (field.type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        // The comparison is on the value's own bytes, so for reals it is bitwise: 0.0 and -0.0
        // differ.
        return QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value) == field.bytes;
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        return QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value) == field.bytes;
    }
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QByteArrayView(text, sqlite3_column_bytes(statement, column)) == field.bytes;
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, column));
        return QByteArrayView(blob, sqlite3_column_bytes(statement, column)) == field.bytes;
    }
    default:
        return field.bytes.isEmpty();
    }
}

bool holdsFields(sqlite3_stmt *statement, int firstColumn, const std::vector<StoredField> &fields)
{
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (!holdsField(statement, firstColumn + int(index), fields[index]))
            return false;
    }
    return true;
}

std::vector<StoredField> storedFields(sqlite3_stmt *statement, int firstColumn, int count)
{
    std::vector<StoredField> fields;
    fields.reserve(count);
    for (int column = firstColumn; column < firstColumn + count; ++column)
        fields.push_back(storedField(statement, column));
    return fields;
}

} // namespace crew
