// A transaction of the crew file's connection held by a scope: rolled back when the scope ends
// unless it was committed, so that no return on the way leaves the file locked.
#pragma once

#include "base/Error.h"

namespace crew {

class CrewConnection;

class Transaction
{
public:
    explicit Transaction(CrewConnection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // As CrewConnection::beginWriting and beginReading.
    base::Error beginWriting();
    base::Error beginReading();
    // As CrewConnection::commit: on failure nothing is kept.
    base::Error commit();

private:
    CrewConnection &m_connection;
    bool m_open = false;
};

} // namespace crew
