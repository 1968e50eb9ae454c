/*
 * m_open is set only after a begin succeeds, so a failed begin is never rolled back; commit clears
 * it first, so a failed commit is not rolled back again by the destructor.
 */
#include "crew/Transaction.h"

#include "crew/CrewConnection.h"

namespace crew {

Transaction::Transaction(CrewConnection &connection) : m_connection(connection) {}

Transaction::~Transaction()
{
    if (m_open)
        m_connection.rollback();
}

base::Error Transaction::beginWriting()
{
    if (const base::Error error = m_connection.beginWriting())
        return error;
    m_open = true;
    return {};
}

base::Error Transaction::beginReading()
{
    if (const base::Error error = m_connection.beginReading())
        return error;
    m_open = true;
    return {};
}

base::Error Transaction::commit()
{
    // Committing with nothing begun is refused.
    if (!m_open)
        return base::makeError(base::NoCurrentRecord);
    m_open = false;
    return m_connection.commit();
}

} // namespace crew
