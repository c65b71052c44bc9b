#pragma once
// A handle to one enqueued OpenCL command; copies share the event.

#include "libkinetengine/opencl/wrapper/QCLTypes.h"

#include <QVector>

class QCLEvent {
public:
    QCLEvent() = default;
    explicit QCLEvent(cl_event id) : m_id(id) {} // takes over the caller's reference
    QCLEvent(const QCLEvent& other);
    QCLEvent& operator=(const QCLEvent& other);
    ~QCLEvent();

    bool isNull() const { return m_id == nullptr; }
    cl_event eventId() const { return m_id; }
    // Blocks until the command ended; returns its status (CL_SUCCESS or a negative error).
    int waitForFinished();
    // Drops this handle's reference.
    void release();

private:
    cl_event m_id = nullptr;
};

class QCLEventList {
public:
    void append(const QCLEvent& event)
    {
        if (!event.isNull())
            m_ids.append(event.eventId());
        m_events.append(event);
    }
    bool isEmpty() const { return m_ids.isEmpty(); }
    cl_uint size() const { return static_cast<cl_uint>(m_ids.size()); }
    const cl_event* eventIds() const { return m_ids.isEmpty() ? nullptr : m_ids.constData(); }
    void waitForFinished();

private:
    QVector<cl_event> m_ids;
    QVector<QCLEvent> m_events; // keeps the ids alive
};
