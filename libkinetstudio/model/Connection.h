#pragma once
// The change signal of a property: a plain vector of connection records, each a receiver and a
// stub calling one of its members. Records are shared by the signal and the handles that hold
// them, and freed by whichever of the two lets go last.

#include <QVariant>
#include <vector>

namespace KStudio {

class PropertyBase;

struct SignalFunction {
    using Stub = void (*)(void* object, const PropertyBase* sender, QVariant value);

    template <class C, void (C::*Method)(const PropertyBase*, QVariant)>
    static void method_stub(void* object, const PropertyBase* sender, QVariant value)
    {
        (static_cast<C*>(object)->*Method)(sender, std::move(value));
    }
};

struct ConnectionData {
    void* object = nullptr;
    SignalFunction::Stub function = nullptr;
    qint32 handleCount = 0;
    bool connected = true;
};

// The connected slots in the order they were connected.
class PropertySignal {
public:
    PropertySignal() = default;
    // Marks every record disconnected and frees those without handles.
    ~PropertySignal();
    PropertySignal(const PropertySignal&) = delete;
    PropertySignal& operator=(const PropertySignal&) = delete;

    ConnectionData* connect(void* object, SignalFunction::Stub function);
    // Calls every connected slot; slots connected meanwhile are called too, disconnected
    // records are dropped when reached.
    void emitChange(const PropertyBase* sender, const QVariant& value);
    int size() const { return int(m_records.size()); }

private:
    std::vector<ConnectionData*> m_records;
};

class Connection {
public:
    Connection() = default;
    explicit Connection(ConnectionData* data) { assign(data); }
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Releases the record held before, then holds data (one more handle on it).
    void assign(ConnectionData* data);
    // Breaks the connection and lets go of the record.
    void release();
    ConnectionData* data() const { return m_data; }

private:
    ConnectionData* m_data = nullptr;
};

// The handle the system uses: breaks its connection when destroyed or given another record.
class ScopedConnection : public Connection {
public:
    using Connection::Connection;
    ~ScopedConnection() override;
};

} // namespace KStudio
