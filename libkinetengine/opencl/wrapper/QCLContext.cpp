/*
 * Owns one reference to an OpenCL context and one command queue for its default device, and makes
 * memory objects and programs from them. create() goes through setContextId(), which lists the
 * devices, and then setDefaultDevice(), which makes the queue. The factories check their input,
 * make the OpenCL call, record its code through reportError() and return a null wrapper on
 * failure. The last error is shared by all of them, so a later call overwrites it.
 */
#include "libkinetengine/opencl/wrapper/QCLContext.h"

#include <QFile>
#include <vector>

QCLContext::~QCLContext()
{
    QCLContext::release();
}

// Passing the current id changes nothing, so its queue and default device survive. A different id
// drops both, and setDefaultDevice() must follow before there is a queue again. Null simply
// releases the old context.
void QCLContext::setContextId(cl_context id)
{
    if (id == m_id)
        return;
    if (id)
        clRetainContext(id);
    QCLContext::release();
    m_id = id;
    if (!m_id)
        return;
    cl_uint count = 0;
    clGetContextInfo(m_id, CL_CONTEXT_NUM_DEVICES, sizeof count, &count, nullptr);
    std::vector<cl_device_id> ids(count);
    if (count)
        clGetContextInfo(m_id, CL_CONTEXT_DEVICES, sizeof(cl_device_id) * count, ids.data(), nullptr);
    for (cl_device_id d : ids)
        m_devices.append(QCLDevice(d));
}

// An existing context is kept and the given list ignored. The platform comes from the first
// device, so the whole list must belong to that platform.
bool QCLContext::create(const QList<QCLDevice>& devices)
{
    if (m_id)
        return true;
    if (devices.isEmpty()) {
        setLastError(CL_DEVICE_NOT_FOUND);
        return false;
    }
    std::vector<cl_device_id> ids;
    for (const QCLDevice& d : devices)
        ids.push_back(d.deviceId());
    const cl_context_properties props[] = {
        CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(devices.first().platform().platformId()), 0};
    cl_int err = CL_SUCCESS;
    cl_context id = clCreateContext(props, cl_uint(ids.size()), ids.data(), nullptr, nullptr, &err);
    reportError("QCLContext::create:", err);
    if (!id)
        return false;
    setContextId(id);
    // setContextId() has taken its own reference, so the one from clCreateContext is given back
    // here. Otherwise the count would stay at one after release() and the context would never be
    // freed.
    clReleaseContext(id);
    return setDefaultDevice(devices.first());
}

// Safe to repeat, since each handle is nulled once released. The last error is left as it was, so
// it can still be read afterwards.
void QCLContext::release()
{
    if (m_queue) {
        clReleaseCommandQueue(m_queue);
        m_queue = nullptr;
    }
    if (m_id) {
        clReleaseContext(m_id);
        m_id = nullptr;
    }
    m_devices.clear();
    m_defaultDevice = QCLDevice();
}

// The old queue is dropped before the new one is made, so after a failure there is no queue, while
// the recorded default device is still the earlier one. Code that took commandQueue() before must
// fetch it again.
bool QCLContext::setDefaultDevice(const QCLDevice& device)
{
    if (!m_id || device.isNull())
        return false;
    if (m_queue) {
        clReleaseCommandQueue(m_queue);
        m_queue = nullptr;
    }
    cl_int err = CL_SUCCESS;
    m_queue = clCreateCommandQueue(m_id, device.deviceId(), 0, &err);
    reportError("QCLContext::setDefaultDevice:", err);
    if (!m_queue)
        return false;
    m_defaultDevice = device;
    return true;
}

QString QCLContext::errorName(int code)
{
    return QString::fromLatin1(qclErrorName(code));
}

void QCLContext::reportError(const char* name, int code)
{
    setLastError(code);
    if (code != CL_SUCCESS)
        qWarning("%s %s", name, qclErrorName(code));
}

QCLBuffer QCLContext::createBufferDevice(size_t size, QCLMemoryObject::Access access)
{
    if (!m_id || size == 0) {
        qWarning("QCLContext::createBufferDevice: no context or an empty size");
        setLastError(m_id ? CL_INVALID_BUFFER_SIZE : CL_INVALID_CONTEXT);
        return QCLBuffer();
    }
    cl_int err = CL_INVALID_CONTEXT;
    cl_mem id = clCreateBuffer(m_id, cl_mem_flags(access), size, nullptr, &err);
    reportError("QCLContext::createBufferDevice:", err);
    return id ? QCLBuffer(this, id) : QCLBuffer();
}

QCLBuffer QCLContext::createBufferHost(void* data, size_t size, QCLMemoryObject::Access access)
{
    if (!m_id || size == 0) {
        qWarning("QCLContext::createBufferHost: no context or an empty size");
        setLastError(m_id ? CL_INVALID_BUFFER_SIZE : CL_INVALID_CONTEXT);
        return QCLBuffer();
    }
    // OpenCL accepts a host pointer only with a flag that uses it, so the flag follows `data`.
    // Memory passed in is not owned here and must stay valid as long as the buffer exists.
    cl_mem_flags flags = cl_mem_flags(access) | (data ? CL_MEM_USE_HOST_PTR : CL_MEM_ALLOC_HOST_PTR);
    cl_int err = CL_INVALID_CONTEXT;
    cl_mem id = clCreateBuffer(m_id, flags, size, data, &err);
    reportError("QCLContext::createBufferHost:", err);
    return id ? QCLBuffer(this, id) : QCLBuffer();
}

QCLImage2D QCLContext::createImage2DDevice(const cl_image_format& format, const QSize& size,
                                           QCLMemoryObject::Access access)
{
    if (!m_id || size.isEmpty()) {
        qWarning("QCLContext::createImage2DDevice: no context or an empty size");
        setLastError(m_id ? CL_INVALID_IMAGE_SIZE : CL_INVALID_CONTEXT);
        return QCLImage2D();
    }
    // Zeroing the descriptor matters: the row and slice pitch must be 0 when no host pointer is
    // given.
    cl_image_desc desc{};
    desc.image_type = CL_MEM_OBJECT_IMAGE2D;
    desc.image_width = size_t(size.width());
    desc.image_height = size_t(size.height());
    cl_int err = CL_INVALID_CONTEXT;
    cl_mem id = clCreateImage(m_id, cl_mem_flags(access), &format, &desc, nullptr, &err);
    reportError("QCLContext::createImage2DDevice:", err);
    return id ? QCLImage2D(this, id) : QCLImage2D();
}

// Asks first for the count, then for the list. Channel order and data type must both match, so the
// same order with another type is not enough. A failed query counts as unsupported.
bool QCLContext::supportsImageFormat(const cl_image_format& format, QCLMemoryObject::Access access) const
{
    if (!m_id)
        return false;
    cl_uint count = 0;
    if (clGetSupportedImageFormats(m_id, cl_mem_flags(access), CL_MEM_OBJECT_IMAGE2D, 0, nullptr, &count) != CL_SUCCESS)
        return false;
    std::vector<cl_image_format> formats(count);
    if (count)
        clGetSupportedImageFormats(m_id, cl_mem_flags(access), CL_MEM_OBJECT_IMAGE2D, count, formats.data(), nullptr);
    for (const cl_image_format& f : formats)
        if (f.image_channel_order == format.image_channel_order
            && f.image_channel_data_type == format.image_channel_data_type)
            return true;
    return false;
}

// This only creates the program; compiling is a separate build() call, so errors in the source
// text don't show up here. The explicit length means the text needs no terminating zero.
QCLProgram QCLContext::createProgramFromSourceCode(const QByteArray& source)
{
    if (!m_id || source.isEmpty()) {
        setLastError(m_id ? CL_INVALID_VALUE : CL_INVALID_CONTEXT);
        return QCLProgram();
    }
    const char* text = source.constData();
    const size_t length = size_t(source.size());
    cl_int err = CL_INVALID_CONTEXT;
    cl_program id = clCreateProgramWithSource(m_id, 1, &text, &length, &err);
    reportError("QCLContext::createProgramFromSourceCode:", err);
    return id ? QCLProgram(this, id) : QCLProgram();
}

// An unreadable file is logged; an empty one is refused by createProgramFromSourceCode() with the
// same CL_INVALID_VALUE but no warning.
QCLProgram QCLContext::createProgramFromSourceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("QCLContext::createProgramFromSourceFile: cannot read %s", qPrintable(path));
        setLastError(CL_INVALID_VALUE);
        return QCLProgram();
    }
    return createProgramFromSourceCode(file.readAll());
}

// Submits the queued commands without waiting for them, whereas finish() blocks until they are
// done. Both do nothing without a queue.
void QCLContext::flush()
{
    if (m_queue)
        clFlush(m_queue);
}

void QCLContext::finish()
{
    if (m_queue)
        clFinish(m_queue);
}
