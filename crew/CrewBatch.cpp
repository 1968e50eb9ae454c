#include "crew/CrewBatch.h"

#include "crew/CrewTable.h"

namespace crew {

CrewBatch::CrewBatch(CrewTable *table) : m_table(table) {}

CrewBatch::~CrewBatch()
{
    if (m_open)
        m_table->connection().rollback();
}

base::Error CrewBatch::begin(Intent intent)
{
    if (!m_table->isOpen())
        return base::makeError(base::NoCurrentRecord);
    CrewConnection &connection = m_table->connection();
    if (const base::Error error = intent == Intent::Writing ? connection.beginWriting() : connection.beginReading())
        return error;
    m_open = true;
    return {};
}

base::Error CrewBatch::save(const CrewRecord &asRead, const QString *nome, const QByteArray *foto)
{
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    CrewRecord saved;
    return m_table->update(asRead, nome, foto, &saved);
}

base::Error CrewBatch::commit()
{
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    m_open = false;
    return m_table->connection().commit();
}

} // namespace crew
