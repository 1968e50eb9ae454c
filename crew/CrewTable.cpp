#include "crew/CrewTable.h"

#include "crew/Transaction.h"

namespace crew {

base::Error CrewTable::open(const QString &directory)
{
    m_reader.finalize();
    m_writer.reset();
    if (const base::Error error = m_connection.open(directory))
        return error;
    base::Error error = m_connection.checkSchema(&m_rowId);
    if (!error)
        error = m_connection.identifyFile();
    if (error)
        m_connection.close();
    return error;
}

base::Error CrewTable::fetch(Seek seek, Bookmark from, std::optional<CrewRecord> *record)
{
    return m_reader.fetch(seek, from, record);
}

base::Error CrewTable::position(Bookmark bookmark, qint64 *place, qint64 *count)
{
    return m_reader.position(bookmark, place, count);
}

base::Error CrewTable::update(const CrewRecord &asRead, const QString *nome, const QByteArray *foto, CrewRecord *saved)
{
    return m_writer.update(asRead, nome, foto, saved);
}

base::Error CrewTable::save(CrewRecord *record, const QString &nome, const QByteArray *foto)
{
    // Told before the write lock is waited for.
    if (const base::Error error = CrewWriter::checkName(&nome))
        return error;
    Transaction transaction(m_connection);
    if (const base::Error error = transaction.beginWriting())
        return error;
    CrewRecord saved;
    if (const base::Error error = m_writer.update(*record, &nome, foto, &saved))
        return error;
    if (const base::Error error = transaction.commit())
        return error;
    *record = std::move(saved);
    return {};
}

} // namespace crew
