#include "companion/CsvReader.h"

#include <QIODevice>

#include <csv.h>

#include <algorithm>

namespace companion {

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

int noSpaces(unsigned char)
{
    return 0;
}

// Semicolon when the first line holds more of them than commas, outside quotes: what
// LibreOffice and Excel write where the comma is the decimal separator.
char delimiterOf(QByteArrayView start)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    bool quoted = false;
    for (const char c : start) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

} // namespace

QByteArrayView CsvRow::field(int index) const
{
    const size_t start = index == 0 ? 0 : m_ends[index - 1];
    return QByteArrayView(m_bytes.data() + start, qsizetype(m_ends[index] - start));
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
    if (row.m_ends.empty())
        row.m_line = reader->m_line;
    const char *bytes = static_cast<const char *>(data);
    row.m_bytes.append(bytes, size);
    row.m_ends.push_back(row.m_bytes.size());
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
    reader->m_afterCarriageReturn = terminator == CSV_CR;

    CsvRow &row = reader->m_row;
    if (row.m_ends.empty())
        return;
    if (!reader->m_stop)
        reader->m_stop = (*reader->m_handler)(row);
    row.clear();
}

base::Error CsvReader::parseError(int code) const
{
    const qint64 line = m_row.m_ends.empty() ? m_line : m_row.m_line;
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
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        return base::makeError(base::OutOfMemory);
    csv_set_space_func(&parser, noSpaces);

    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    base::Error error;
    bool first = true;
    for (;;) {
        const qint64 got = m_device->read(chunk.data(), ChunkSize);
        if (got < 0) {
            error = base::makeError(base::FileAccess, {m_fileName});
            break;
        }
        if (got == 0)
            break;
        QByteArrayView bytes(chunk.constData(), got);
        m_position += got;
        if (first) {
            first = false;
            if (bytes.startsWith(QByteArrayView(ByteOrderMark)))
                bytes = bytes.sliced(3);
            m_delimiter = delimiterOf(bytes);
            csv_set_delim(&parser, static_cast<unsigned char>(m_delimiter));
        }
        const size_t parsed = csv_parse(&parser, bytes.data(), size_t(bytes.size()), onField, onRowEnd, this);
        if (m_stop) {
            error = m_stop;
            break;
        }
        if (parsed != size_t(bytes.size())) {
            error = parseError(csv_error(&parser));
            break;
        }
    }
    // In strict mode the end fails only on a quote left open.
    if (!error && csv_fini(&parser, onField, onRowEnd, this) != 0)
        error = parseError(CSV_EPARSE);
    if (!error)
        error = m_stop;
    csv_free(&parser);
    m_handler = nullptr;
    return error;
}

} // namespace companion
