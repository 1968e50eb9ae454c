/*
 * Text fields first pass the formula check, which may put one quote in front, then go to append,
 * which writes a comma before every field but a row's first and quotes only what needsQuotes
 * flags. Numbers skip the formula check, so a negative number goes out bare. endRow closes the row
 * with CR LF and resets the comma state for the next row.
 */
#include "companion/CsvWriter.h"

#include <csv.h>

#include <charconv>

namespace companion {

namespace {

constexpr char FormulaGuard = '\'';

bool startsFormula(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return false;
    const char c = bytes.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// The text after its leading quotes would start a formula.
bool startsGuardedFormula(QByteArrayView bytes)
{
    qsizetype quotes = 0;
    while (quotes < bytes.size() && bytes[quotes] == FormulaGuard)
        ++quotes;
    // Counting the leading quotes first makes "'=1" count as well as "=1". field then writes
    // "''=1" for the first and "'=1" for the second.
    return startsFormula(bytes.sliced(quotes));
}

bool needsQuotes(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return false;
    if (bytes.front() == ' ' || bytes.front() == '\t' || bytes.back() == ' ' || bytes.back() == '\t')
        return true;
    for (const char c : bytes) {
        if (c == ',' || c == ';' || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

} // namespace

bool isFormulaGuarded(QByteArrayView bytes)
{
    // The leading quote is required here, so "=1" alone is not guarded, although
    // startsGuardedFormula accepts it.
    return bytes.startsWith(FormulaGuard) && startsGuardedFormula(bytes);
}

void CsvWriter::field(QByteArrayView bytes)
{
    if (!startsGuardedFormula(bytes)) {
        append(bytes);
        return;
    }
    QByteArray guarded;
    guarded.reserve(bytes.size() + 1);
    guarded.append(FormulaGuard).append(bytes);
    append(guarded);
}

void CsvWriter::append(QByteArrayView bytes)
{
    if (m_rowStarted)
        m_out->append(',');
    m_rowStarted = true;
    if (!needsQuotes(bytes)) {
        m_out->append(bytes);
        return;
    }
    const qsizetype at = m_out->size();
    // With no buffer, csv_write only returns the size of the quoted form. The output is grown by
    // that size and written in place, so a"b becomes "a""b", which is 6 bytes.
    const size_t needed = csv_write(nullptr, 0, bytes.data(), size_t(bytes.size()));
    m_out->resize(at + qsizetype(needed));
    csv_write(m_out->data() + at, needed, bytes.data(), size_t(bytes.size()));
}

void CsvWriter::field(qint64 number)
{
    // 24 bytes hold the 20 characters of the most negative qint64.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    append(QByteArrayView(digits, result.ptr - digits));
}

void CsvWriter::endRow()
{
    m_out->append("\r\n", 2);
    m_rowStarted = false;
}

} // namespace companion
