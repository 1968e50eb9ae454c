/*
 * Reads a CSV file through libcsv in chunks and passes each row that has fields to a handler,
 * keeping the line where each row begins for its errors. read resets the state, drops a UTF-8 byte
 * order mark and refuses UTF-16 and UTF-32 files. It also picks comma or semicolon from the first
 * chunk, then feeds every chunk to csv_parse. Its callbacks onField and onRowEnd build the CsvRow
 * as joined bytes plus end offsets. The first error, from the handler or a size limit, is kept in
 * m_stop, and no later row reaches the handler.
 */
#include "companion/CsvReader.h"

#include "base/SystemError.h"
#include "companion/CsvWriter.h"

#include <QIODevice>

#include <csv.h>

#include <algorithm>
#include <cstdlib>

namespace companion {

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

// Tells libcsv that no character is a space, so blanks around a field are kept as written.
int noSpaces(unsigned char)
{
    return 0;
}

// libcsv's buffer for a field grows through this: past the ceiling it is refused, and the
// parsing stops there.
void *boundedRealloc(void *buffer, size_t size)
{
    // A null return makes libcsv fail with CSV_ENOMEM; parseError tells this refusal from a real
    // lack of memory by the size the field had reached.
    return size > MaxFieldBytes ? nullptr : std::realloc(buffer, size);
}

// Semicolon when the first line that is not blank holds more of them than commas, outside
// quotes: what LibreOffice and Excel write where the comma is the decimal separator.
char delimiterOf(QByteArrayView start)
{
    // Example: a first line "a;b,c;d" has two semicolons and one comma, giving ';'; a tie gives
    // ','. Line breaks before any delimiter are passed over, so leading blank lines do not decide.
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool quoted = false;
    for (const char c : start) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r') && commas + semicolons == 0)
            continue;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

// The encoding the file's first bytes show when it is one that is read here as something else:
// UTF-32 or UTF-16 by their byte order mark, or UTF-16 without one by its zero bytes, every
// other byte of text in the Latin alphabet. Empty for anything else.
QString foreignEncoding(QByteArrayView start)
{
    // The UTF-32 little-endian mark begins with the UTF-16 one, so it must be tested first.
    if (start.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return QStringLiteral("UTF-32 (little-endian)");
    if (start.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return QStringLiteral("UTF-32 (big-endian)");
    if (start.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16 (little-endian)");
    if (start.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16 (big-endian)");
    // At most 512 bytes, rounded down to an even count so that each byte's position is its place
    // in a two-byte unit.
    const QByteArrayView sample = start.first(std::min<qsizetype>(start.size(), 512) & ~qsizetype(1));
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (sample[i] == '\0')
            ++(i % 2 ? odd : even);
    }
    // Example: "A\0B\0" gives odd 2 and even 0; 2 * 4 >= 4 and 2 > 0, so it is little-endian.
    if (sample.size() >= 4 && odd * 4 >= sample.size() && odd > even * 3)
        return QStringLiteral("UTF-16 (little-endian), sem marca de ordem dos bytes");
    if (sample.size() >= 4 && even * 4 >= sample.size() && even > odd * 3)
        return QStringLiteral("UTF-16 (big-endian), sem marca de ordem dos bytes");
    return {};
}

} // namespace

QString CsvReader::notUtf8Advice()
{
    return QStringLiteral("guarde-o como \"CSV UTF-8\" (no LibreOffice: \"Conjunto de caracteres: Unicode (UTF-8)\"; no Excel: "
                          "\"CSV UTF-8 (delimitado por vírgulas)\").");
}

QByteArrayView CsvRow::field(int index) const
{
    // m_ends holds where each field ends in m_bytes. Example: fields "ab" and "c" give bytes "abc"
    // and ends {2, 3}; field 1 starts at 2 and is 1 byte long.
    const size_t start = index == 0 ? 0 : m_ends[index - 1];
    const QByteArrayView bytes(m_bytes.data() + start, qsizetype(m_ends[index] - start));
    return isFormulaGuarded(bytes) ? bytes.sliced(1) : bytes;
}

bool CsvRow::isBlank() const
{
    return m_bytes.empty();
}

void CsvRow::clear()
{
    m_bytes.clear();
    m_ends.clear();
}

CsvReader::CsvReader(QIODevice *device, const QString &fileName) : m_device(device), m_fileName(fileName) {}

base::Error CsvReader::lineError(const QString &fileName, qint64 line, const QString &reason)
{
    return base::makeError(base::InvalidFileFormat, {fileName, QStringLiteral("linha %1: %2").arg(line).arg(reason)});
}

void CsvReader::onField(void *data, size_t size, void *self)
{
    auto *reader = static_cast<CsvReader *>(self);
    CsvRow &row = reader->m_row;
    // The row's line is taken at its first field, so a quoted field spanning lines is reported
    // where it starts.
    if (row.m_ends.empty())
        row.m_line = reader->m_line;
    if (reader->m_stop)
        return;
    // Checked before appending, so a row never holds more than MaxLineBytes.
    if (row.m_bytes.size() + size > MaxLineBytes) {
        reader->m_stop = lineError(reader->m_fileName, row.m_line,
            QStringLiteral("a linha passa de %1 MB, o máximo que se lê.").arg(MaxLineBytes / (1024 * 1024)));
        return;
    }
    const char *bytes = static_cast<const char *>(data);
    row.m_bytes.append(bytes, size);
    row.m_ends.push_back(row.m_bytes.size());
    // Line breaks inside quoted fields still advance the line count.
    reader->m_line += std::count(bytes, bytes + size, '\n');
    reader->m_afterCarriageReturn = false;
}

void CsvReader::onRowEnd(int terminator, void *self)
{
    auto *reader = static_cast<CsvReader *>(self);
    // Every line break outside quotes is reported; CR LF counts once.
    if (terminator == CSV_LF && reader->m_afterCarriageReturn)
        reader->m_afterCarriageReturn = false;
    else if (terminator == CSV_CR || terminator == CSV_LF)
        ++reader->m_line;
    // A CR followed by LF is counted only once, through this flag.
    reader->m_afterCarriageReturn = terminator == CSV_CR;

    CsvRow &row = reader->m_row;
    // A line with no fields still counts as a line, but the handler never sees it.
    if (row.m_ends.empty())
        return;
    if (!reader->m_stop)
        reader->m_stop = (*reader->m_handler)(row);
    row.clear();
}

base::Error CsvReader::parseError(int code, size_t fieldBytes) const
{
    // Before any field of a row, the error belongs to the line being read.
    const qint64 line = m_row.m_ends.empty() ? m_line : m_row.m_line;
    if (code == CSV_ENOMEM && fieldBytes >= MaxFieldBytes - 1)
        return lineError(m_fileName, line, QStringLiteral("um campo passa de %1 MB, o máximo que se lê.").arg(MaxFieldBytes / (1024 * 1024)));
    if (code == CSV_EPARSE)
        return lineError(m_fileName, line, QStringLiteral("aspas fora do lugar (um campo com aspas, vírgulas ou quebras de linha tem de estar entre aspas, e as aspas dentro dele escrevem-se duas vezes)."));
    if (code == CSV_ENOMEM || code == CSV_ETOOBIG)
        return base::makeError(base::OutOfMemory);
    return lineError(m_fileName, line, QString::fromLatin1(csv_strerror(code)));
}

base::Error CsvReader::read(const RowHandler &handler)
{
    m_handler = &handler;
    m_position = 0;
    m_line = 1;
    m_afterCarriageReturn = false;
    m_row.clear();
    m_stop = {};

    csv_parser parser;
    // CSV_REPALL_NL makes libcsv report every line break, which the line count in onRowEnd needs.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        return base::makeError(base::OutOfMemory);
    csv_set_space_func(&parser, noSpaces);
    csv_set_realloc_func(&parser, boundedRealloc);
    csv_set_blk_size(&parser, 64 * 1024);

    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    base::Error error;
    bool first = true;
    for (;;) {
        const qint64 got = m_device->read(chunk.data(), ChunkSize);
        if (got < 0) {
            error = base::fileAccessError(m_fileName, m_device->errorString());
            break;
        }
        if (got == 0)
            break;
        QByteArrayView bytes(chunk.constData(), got);
        m_position += got;
        // Byte order mark, encoding and delimiter are judged from the first chunk only.
        if (first) {
            first = false;
            if (bytes.startsWith(QByteArrayView(ByteOrderMark)))
                bytes = bytes.sliced(3);
            if (const QString encoding = foreignEncoding(bytes); !encoding.isEmpty()) {
                error = lineError(m_fileName, 1, QStringLiteral("o ficheiro está em %1, e só se lê em UTF-8: %2").arg(encoding, notUtf8Advice()));
                break;
            }
            m_delimiter = delimiterOf(bytes);
            csv_set_delim(&parser, static_cast<unsigned char>(m_delimiter));
        }
        const size_t parsed = csv_parse(&parser, bytes.data(), size_t(bytes.size()), onField, onRowEnd, this);
        // The handler's error is taken before the byte count, so it is what the caller gets.
        if (m_stop) {
            error = m_stop;
            break;
        }
        if (parsed != size_t(bytes.size())) {
            error = parseError(csv_error(&parser), parser.entry_size);
            break;
        }
    }
    // In strict mode the end fails only on a quote left open.
    if (!error && csv_fini(&parser, onField, onRowEnd, this) != 0)
        error = parseError(CSV_EPARSE, 0);
    // csv_fini can hand the handler a last row with no line break after it, and that may set
    // m_stop.
    if (!error)
        error = m_stop;
    csv_free(&parser);
    // The handler belongs to the caller and is held only while read runs.
    m_handler = nullptr;
    return error;
}

} // namespace companion
