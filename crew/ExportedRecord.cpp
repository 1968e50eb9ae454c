/*
 * Rebuilds stored fields from exported text. fieldFromText keeps the current field when the text
 * is unchanged, otherwise parses it according to the current field's SQLite type with the helpers
 * below, falling back to text; photoFromFile does the same for photo bytes.
 */
#include "crew/ExportedRecord.h"

#include <sqlite3.h>

#include <charconv>

namespace crew {

namespace {

// Accepts only a whole, non-empty decimal that fits in 64 bits: "12" passes, while "12a", "1.5"
// and "" fail.
bool integerOf(QByteArrayView text, sqlite3_int64 *value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.isEmpty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A decimal comma becomes a point first, so "87,5" and "87.5" both read as 87.5.
bool realOf(QByteArrayView text, double *value)
{
    QByteArray point = text.toByteArray();
    point.replace(',', '.');
    bool ok = false;
    *value = point.toDouble(&ok);
    return ok;
}

template <typename Number>
StoredField numberField(int type, Number value)
{
    // Packs the number's own bytes, the form storedField in FieldText.cpp gives, so the result
    // compares byte for byte with fields read from the file.
    return StoredField{type, QByteArray(reinterpret_cast<const char *>(&value), sizeof value)};
}

} // namespace

StoredField fieldFromText(QByteArrayView text, const StoredField &now, QByteArrayView nowText)
{
    if (text == nowText)
        return now;
    sqlite3_int64 integer = 0;
    double real = 0;
    switch (now.type) {
    case SQLITE_TEXT:
        return StoredField{SQLITE_TEXT, text.toByteArray()};
    case SQLITE_BLOB:
        return StoredField{SQLITE_BLOB, text.toByteArray()};
    case SQLITE_FLOAT:
        if (realOf(text, &real))
            return numberField(SQLITE_FLOAT, real);
        break;
    case SQLITE_NULL:
        if (text.isEmpty())
            return now;
        [[fallthrough]];
    default:
        if (integerOf(text, &integer))
            return numberField(SQLITE_INTEGER, integer);
        if (realOf(text, &real))
            return numberField(SQLITE_FLOAT, real);
        break;
    }
    // The same value in another form, as "87,5" for 87.5: the field as it is.
    double nowReal = 0;
    if (now.type != SQLITE_TEXT && realOf(text, &real) && realOf(nowText, &nowReal) && real == nowReal)
        return now;
    return StoredField{SQLITE_TEXT, text.toByteArray()};
}

StoredField photoFromFile(const QByteArray *fileBytes, const StoredField &now)
{
    if (!fileBytes)
        return now.bytes.isEmpty() ? now : StoredField{SQLITE_NULL, {}};
    if (now.bytes == *fileBytes)
        return now;
    return StoredField{SQLITE_BLOB, *fileBytes};
}

} // namespace crew
