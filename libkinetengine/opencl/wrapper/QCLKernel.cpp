/*
 * Binds arguments to a cl_kernel and enqueues it over a two-dimensional range on the context's
 * command queue. The usual order is local size, rounded global size, arguments, then run, which
 * keeps the event for lastEvent. Copies share the reference-counted kernel and therefore its
 * arguments, while the work sizes and the last event belong to each copy.
 */
#include "libkinetengine/opencl/wrapper/QCLKernel.h"

#include "libkinetengine/opencl/wrapper/QCLContext.h"

#include <QByteArray>

QCLKernel::QCLKernel(QCLContext* context, cl_kernel id) : m_context(context), m_id(id) {}

QCLKernel::QCLKernel(const QCLKernel& other)
    : m_context(other.m_context), m_id(other.m_id), m_global(other.m_global), m_local(other.m_local)
{
    if (m_id)
        clRetainKernel(m_id);
}

QCLKernel& QCLKernel::operator=(const QCLKernel& other)
{
    if (this != &other) {
        // Retaining first means that a kernel held by both sides has its count raised before
        // release lowers it.
        if (other.m_id)
            clRetainKernel(other.m_id);
        release();
        m_context = other.m_context;
        m_id = other.m_id;
        m_global = other.m_global;
        m_local = other.m_local;
    }
    return *this;
}

QCLKernel::~QCLKernel()
{
    release();
}

void QCLKernel::release()
{
    m_event.release();
    if (m_id) {
        clReleaseKernel(m_id);
        m_id = nullptr;
    }
}

QString QCLKernel::name() const
{
    if (!m_id)
        return QString();
    size_t size = 0;
    if (clGetKernelInfo(m_id, CL_KERNEL_FUNCTION_NAME, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return QString();
    QByteArray text(int(size), '\0');
    clGetKernelInfo(m_id, CL_KERNEL_FUNCTION_NAME, size, text.data(), nullptr);
    return QString::fromLatin1(text.constData());
}

int QCLKernel::roundUp(int value, int multiple)
{
    if (multiple <= 0)
        return value;
    // Integer division drops the remainder, so adding multiple - 1 first carries a partial block
    // up: 641 with 16 gives 656 / 16 * 16 = 656, while 640 stays 640.
    return (value + multiple - 1) / multiple * multiple;
}

void QCLKernel::setRoundedGlobalWorkSize(int width, int height)
{
    // Uses the local size as it is now; a later setLocalWorkSize does not adjust the global size.
    m_global = QSize(roundUp(width, m_local.width()), roundUp(height, m_local.height()));
}

bool QCLKernel::setRaw(int index, size_t size, const void* value)
{
    if (!m_id)
        return false;
    cl_int err = clSetKernelArg(m_id, cl_uint(index), size, value);
    if (m_context)
        m_context->reportError("QCLKernel::setArg:", err);
    return err == CL_SUCCESS;
}

bool QCLKernel::setArg(int index, const QCLMemoryObject& value)
{
    // OpenCL wants the address of the handle and copies the value during the call, so a local
    // variable is enough.
    cl_mem id = value.memoryId();
    return setRaw(index, sizeof id, &id);
}

bool QCLKernel::setArg(int index, int value)
{
    cl_int v = value;
    return setRaw(index, sizeof v, &v);
}

bool QCLKernel::setArg(int index, unsigned int value)
{
    cl_uint v = value;
    return setRaw(index, sizeof v, &v);
}

bool QCLKernel::setArg(int index, float value)
{
    cl_float v = value;
    return setRaw(index, sizeof v, &v);
}

QCLEvent QCLKernel::run()
{
    // Dropped before the checks, so that lastEvent is null after a failed run.
    m_event.release();
    if (!m_id || !m_context || !m_context->commandQueue()) {
        qWarning("QCLKernel::run: no kernel or no command queue");
        if (m_context)
            m_context->setLastError(CL_INVALID_KERNEL);
        return QCLEvent();
    }
    if (m_global.width() <= 0 || m_global.height() <= 0) {
        qWarning("QCLKernel::run: empty global work size %dx%d", m_global.width(), m_global.height());
        m_context->setLastError(CL_INVALID_GLOBAL_WORK_SIZE);
        return QCLEvent();
    }
    const size_t global[2] = {size_t(m_global.width()), size_t(m_global.height())};
    const size_t local[2] = {size_t(m_local.width()), size_t(m_local.height())};
    // OpenCL 1.2 rejects a local size that does not divide the global size. With 16 x 16, a global
    // size of 640 x 480 passes it on, while a width of 650 leaves 10 over and null lets the driver
    // choose.
    const bool useLocal = m_local.width() > 0 && m_local.height() > 0 && m_global.width() % m_local.width() == 0
        && m_global.height() % m_local.height() == 0;
    cl_event ev = nullptr;
    cl_int err = clEnqueueNDRangeKernel(m_context->commandQueue(), m_id, 2, nullptr, global,
                                        useLocal ? local : nullptr, 0, nullptr, &ev);
    m_context->reportError("QCLKernel::run:", err);
    if (err != CL_SUCCESS)
        return QCLEvent();
    m_event = QCLEvent(ev);
    return m_event;
}
