/*
 * Delivers property changes to receivers and settles when a connection record is freed. The signal
 * lists its records in connection order, while handles count themselves in handleCount. Releasing
 * a handle only clears the connected flag; the list entry goes at the next emitChange that reaches
 * it.
 */
#include "libkinetstudio/model/Connection.h"

namespace KStudio {

PropertySignal::~PropertySignal()
{
    for (ConnectionData* record : m_records) {
        record->connected = false;
        if (record->handleCount <= 0)
            delete record;
    }
}

ConnectionData* PropertySignal::connect(void* object, SignalFunction::Stub function)
{
    auto* record = new ConnectionData;
    record->object = object;
    record->function = function;
    m_records.push_back(record);
    return record;
}

void PropertySignal::emitChange(const PropertyBase* sender, const QVariant& value)
{
    // An index, not an iterator, because a slot may connect another receiver and make the vector
    // reallocate.
    size_t i = 0;
    while (i < m_records.size()) {
        ConnectionData* record = m_records[i];
        if (record->connected) {
            record->function(record->object, sender, value);
            ++i;
            continue;
        }
        if (record->handleCount <= 0)
            delete record;
        // i stays as it is, since the following record moves into this place.
        m_records.erase(m_records.begin() + long(i));
    }
}

Connection::~Connection()
{
    release();
}

void Connection::assign(ConnectionData* data)
{
    release();
    m_data = data;
    if (m_data)
        ++m_data->handleCount;
}

void Connection::release()
{
    if (!m_data)
        return;
    const qint32 before = m_data->handleCount--;
    if (m_data->connected)
        m_data->connected = false;
    else if (before <= 1)
        delete m_data;
    m_data = nullptr;
}

ScopedConnection::~ScopedConnection() = default;

} // namespace KStudio
