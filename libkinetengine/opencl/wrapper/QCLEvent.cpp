/*
 * Keeps the reference count of an OpenCL event in step with its handles: copies retain, release()
 * and the destructor give back.
 */
#include "libkinetengine/opencl/wrapper/QCLEvent.h"

QCLEvent::QCLEvent(const QCLEvent& other) : m_id(other.m_id)
{
    if (m_id)
        clRetainEvent(m_id);
}

QCLEvent& QCLEvent::operator=(const QCLEvent& other)
{
    if (this != &other) {
        if (other.m_id)
            clRetainEvent(other.m_id);
        release();
        m_id = other.m_id;
    }
    return *this;
}

QCLEvent::~QCLEvent()
{
    release();
}

// A null event returns CL_INVALID_EVENT without blocking. Negative execution states mean the
// command failed and are passed on.
int QCLEvent::waitForFinished()
{
    if (!m_id)
        return CL_INVALID_EVENT;
    cl_int status = clWaitForEvents(1, &m_id);
    if (status != CL_SUCCESS)
        return status;
    cl_int exec = CL_COMPLETE;
    clGetEventInfo(m_id, CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof exec, &exec, nullptr);
    return exec < 0 ? exec : CL_SUCCESS;
}

void QCLEvent::release()
{
    if (m_id) {
        clReleaseEvent(m_id);
        m_id = nullptr;
    }
}

// Individual failures are not reported; the caller must ask each event.
void QCLEventList::waitForFinished()
{
    if (!m_ids.isEmpty())
        clWaitForEvents(size(), m_ids.constData());
}
