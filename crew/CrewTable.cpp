/*
 * Joins the crew table's connection, reader and writer, which share one connection and one row id
 * name. Reads go to CrewReader and writes to CrewWriter, and every path that ends a write
 * transaction tells the writer whether its backup copy stays or is taken back.
 */
#include "crew/CrewTable.h"

#include "crew/Transaction.h"

namespace crew {

base::Error CrewTable::open(const QString &directory)
{
    // Statements prepared on the old connection are dropped before it is reopened.
    m_reader.finalize();
    m_writer.reset();
    if (const base::Error error = m_connection.open(directory))
        return error;
    base::Error error = m_connection.checkSchema(&m_rowId);
    if (!error)
        error = m_connection.identifyFile();
    // A file that fails the schema or identity check is closed again, so isOpen stays false.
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
    base::Error error = m_writer.update(*record, &nome, foto, &saved);
    if (!error)
        error = transaction.commit();
    if (error) {
        // The transaction rolls back as it goes; the copy made for this write goes with it.
        m_writer.abandon();
        return error;
    }
    // The write reached the file, so the backup copy made for it stays.
    m_writer.kept();
    *record = std::move(saved);
    return {};
}

base::Error CrewTable::commit()
{
    const base::Error error = m_connection.commit();
    if (error)
        m_writer.abandon();
    else
        m_writer.kept();
    return error;
}

void CrewTable::rollback()
{
    m_connection.rollback();
    m_writer.abandon();
}

} // namespace crew
