/*
 * Moves data between host memory, buffers and images through the context's command queue. The base
 * class owns one reference to a cl_mem, and the buffer and image classes add sizes that they query
 * once at construction. A transfer first calls checkUsable, then tests its range against those
 * sizes, then enqueues and passes the status to the context's reportError. Host reads, writes and
 * maps block until done, while device-side copies return an event at once.
 */
#include "libkinetengine/opencl/wrapper/QCLMemoryObject.h"

#include "libkinetengine/opencl/wrapper/QCLContext.h"

#include <QtGlobal>

QCLMemoryObject::QCLMemoryObject(QCLContext* context, cl_mem id) : m_context(context), m_id(id) {}

QCLMemoryObject::QCLMemoryObject(const QCLMemoryObject& other) : m_context(other.m_context), m_id(other.m_id)
{
    if (m_id)
        clRetainMemObject(m_id);
}

QCLMemoryObject& QCLMemoryObject::operator=(const QCLMemoryObject& other)
{
    if (this != &other) {
        // The new object is retained before the old one is released, so when both sides share one
        // object its count goes up before it goes down.
        if (other.m_id)
            clRetainMemObject(other.m_id);
        release();
        m_id = other.m_id;
        m_context = other.m_context;
    }
    return *this;
}

QCLMemoryObject::~QCLMemoryObject()
{
    release();
}

// Gives up this wrapper's reference only; other copies keep the object alive. The context pointer
// and the sizes in the derived classes stay as they were, so m_id is what tells whether the object
// can still be used.
void QCLMemoryObject::release()
{
    if (m_id) {
        clReleaseMemObject(m_id);
        m_id = nullptr;
    }
}

// Common guard of the transfers. Once it returns true, m_context and its queue are non-null, which
// is why the callers use m_context afterwards without testing it. The argument names the calling
// method in the warning.
bool QCLMemoryObject::checkUsable(const char* where) const
{
    if (!m_id || !m_context || !m_context->commandQueue()) {
        qWarning("%s: no memory object or no command queue", where);
        if (m_context)
            m_context->setLastError(CL_INVALID_MEM_OBJECT);
        return false;
    }
    return true;
}

// ---- buffers

QCLBuffer::QCLBuffer(QCLContext* context, cl_mem id) : QCLMemoryObject(context, id)
{
    // The size comes from OpenCL rather than from the caller. If the query fails, m_size stays 0
    // and no range with bytes in it fits.
    if (m_id)
        clGetMemObjectInfo(m_id, CL_MEM_SIZE, sizeof m_size, &m_size, nullptr);
}

static bool rangeFits(size_t offset, size_t size, size_t total)
{
    // Subtracting avoids offset + size, which could wrap around and look small. With a total of
    // 100, offset 60 and size 40 fit, size 41 does not, and offset 101 fails the first test before
    // total - offset can wrap.
    return offset <= total && size <= total - offset;
}

bool QCLBuffer::read(size_t offset, void* data, size_t size)
{
    if (!checkUsable("QCLBuffer::read"))
        return false;
    if (!data || !rangeFits(offset, size, m_size)) {
        qWarning("QCLBuffer::read: %zu bytes at offset %zu do not fit the buffer's %zu bytes", size, offset, m_size);
        m_context->setLastError(CL_INVALID_VALUE);
        return false;
    }
    // CL_TRUE makes the call wait, so the data is in host memory on return and no event is needed.
    cl_int err = clEnqueueReadBuffer(m_context->commandQueue(), m_id, CL_TRUE, offset, size, data, 0, nullptr, nullptr);
    m_context->reportError("QCLBuffer::read:", err);
    return err == CL_SUCCESS;
}

bool QCLBuffer::write(size_t offset, const void* data, size_t size)
{
    if (!checkUsable("QCLBuffer::write"))
        return false;
    if (!data || !rangeFits(offset, size, m_size)) {
        qWarning("QCLBuffer::write: %zu bytes at offset %zu do not fit the buffer's %zu bytes", size, offset, m_size);
        m_context->setLastError(CL_INVALID_VALUE);
        return false;
    }
    // Because the write blocks, the caller may reuse or free its memory as soon as this returns.
    cl_int err = clEnqueueWriteBuffer(m_context->commandQueue(), m_id, CL_TRUE, offset, size, data, 0, nullptr, nullptr);
    m_context->reportError("QCLBuffer::write:", err);
    return err == CL_SUCCESS;
}

QCLEvent QCLBuffer::copyTo(size_t offset, size_t size, const QCLBuffer& dest, size_t destOffset)
{
    if (!checkUsable("QCLBuffer::copyTo") || dest.isNull())
        return QCLEvent();
    // Both ends are tested, each against its own buffer's size.
    if (!rangeFits(offset, size, m_size) || !rangeFits(destOffset, size, dest.size())) {
        qWarning("QCLBuffer::copyTo: %zu bytes from offset %zu of %zu to offset %zu of %zu do not fit", size, offset,
                 m_size, destOffset, dest.size());
        m_context->setLastError(CL_INVALID_VALUE);
        return QCLEvent();
    }
    // The copy may still be running on return; the event is what the caller can wait on.
    cl_event ev = nullptr;
    cl_int err = clEnqueueCopyBuffer(m_context->commandQueue(), m_id, dest.memoryId(), offset, destOffset, size, 0,
                                     nullptr, &ev);
    m_context->reportError("QCLBuffer::copyTo:", err);
    return err == CL_SUCCESS ? QCLEvent(ev) : QCLEvent();
}

QCLEvent QCLBuffer::copyTo(size_t offset, const QCLImage2D& dest, const QRect& rect)
{
    if (!checkUsable("QCLBuffer::copyTo(image)") || dest.isNull())
        return QCLEvent();
    // Computed before the rectangle is checked, so negative sides are clamped to 0 instead of
    // turning into huge size_t values. For 64 x 48 elements of 4 bytes this gives 12288.
    const size_t bytes = size_t(qMax(0, rect.width())) * size_t(qMax(0, rect.height())) * size_t(dest.bytesPerElement());
    if (rect.isEmpty() || !dest.contains(rect) || !rangeFits(offset, bytes, m_size)) {
        qWarning("QCLBuffer::copyTo(image): %dx%d at (%d,%d) from offset %zu of %zu bytes into a %dx%d image do not fit",
                 rect.width(), rect.height(), rect.x(), rect.y(), offset, m_size, dest.width(), dest.height());
        m_context->setLastError(CL_INVALID_VALUE);
        return QCLEvent();
    }
    // OpenCL describes image areas in three dimensions; a 2-D image uses z origin 0 and depth 1.
    const size_t origin[3] = {size_t(rect.x()), size_t(rect.y()), 0};
    const size_t region[3] = {size_t(rect.width()), size_t(rect.height()), 1};
    cl_event ev = nullptr;
    cl_int err = clEnqueueCopyBufferToImage(m_context->commandQueue(), m_id, dest.memoryId(), offset, origin, region, 0,
                                            nullptr, &ev);
    m_context->reportError("QCLBuffer::copyTo(image):", err);
    return err == CL_SUCCESS ? QCLEvent(ev) : QCLEvent();
}

void* QCLBuffer::map(size_t offset, size_t size, cl_map_flags flags)
{
    if (!checkUsable("QCLBuffer::map"))
        return nullptr;
    // An empty range passes rangeFits but cannot be mapped, so it is refused separately.
    if (!rangeFits(offset, size, m_size) || size == 0) {
        qWarning("QCLBuffer::map: %zu bytes at offset %zu do not fit the buffer's %zu bytes", size, offset, m_size);
        m_context->setLastError(CL_INVALID_VALUE);
        return nullptr;
    }
    cl_int err = CL_SUCCESS;
    // The blocking map makes the pointer usable on return. It stays valid until it is handed to
    // unmap.
    void* ptr = clEnqueueMapBuffer(m_context->commandQueue(), m_id, CL_TRUE, flags, offset, size, 0, nullptr, nullptr,
                                   &err);
    m_context->reportError("QCLBuffer::map:", err);
    return err == CL_SUCCESS ? ptr : nullptr;
}

void QCLBuffer::unmap(void* ptr)
{
    if (!ptr || !checkUsable("QCLBuffer::unmap"))
        return;
    // Only enqueued, not waited for. The caller must stop using the pointer once unmap is called.
    cl_int err = clEnqueueUnmapMemObject(m_context->commandQueue(), m_id, ptr, 0, nullptr, nullptr);
    m_context->reportError("QCLBuffer::unmap:", err);
}

// ---- 2-D images

QCLImage2D::QCLImage2D(QCLContext* context, cl_mem id) : QCLMemoryObject(context, id)
{
    // With no image the sizes stay 0, and contains then refuses every rectangle.
    if (!m_id)
        return;
    // These queries write size_t values, so they go into size_t locals before being narrowed to
    // the int members.
    size_t w = 0, h = 0, e = 0;
    clGetImageInfo(m_id, CL_IMAGE_WIDTH, sizeof w, &w, nullptr);
    clGetImageInfo(m_id, CL_IMAGE_HEIGHT, sizeof h, &h, nullptr);
    clGetImageInfo(m_id, CL_IMAGE_ELEMENT_SIZE, sizeof e, &e, nullptr);
    m_width = int(w);
    m_height = int(h);
    m_elementSize = int(e);
}

bool QCLImage2D::contains(const QRect& rect) const
{
    // The far edges are exclusive: in an image 640 wide, x 600 with width 40 ends at 640 and fits,
    // while width 41 does not.
    return !rect.isEmpty() && rect.x() >= 0 && rect.y() >= 0 && rect.x() + rect.width() <= m_width
        && rect.y() + rect.height() <= m_height;
}

bool QCLImage2D::read(void* data, const QRect& rect, int bytesPerLine)
{
    if (!checkUsable("QCLImage2D::read"))
        return false;
    // Rows may be padded but not shorter than their pixels: 100 elements of 4 bytes need 400, so
    // 512 is accepted and 399 refused. Negative values fail the same test, which keeps the later
    // cast to size_t in range.
    if (!data || !contains(rect) || (bytesPerLine != 0 && bytesPerLine < rect.width() * m_elementSize)) {
        qWarning("QCLImage2D::read: %dx%d at (%d,%d) does not fit the %dx%d image", rect.width(), rect.height(),
                 rect.x(), rect.y(), m_width, m_height);
        m_context->setLastError(CL_INVALID_VALUE);
        return false;
    }
    const size_t origin[3] = {size_t(rect.x()), size_t(rect.y()), 0};
    const size_t region[3] = {size_t(rect.width()), size_t(rect.height()), 1};
    // A row pitch of 0 lets OpenCL work out packed rows; the slice pitch after it must be 0 for a
    // 2-D image.
    cl_int err = clEnqueueReadImage(m_context->commandQueue(), m_id, CL_TRUE, origin, region, size_t(bytesPerLine), 0,
                                    data, 0, nullptr, nullptr);
    m_context->reportError("QCLImage2D::read:", err);
    return err == CL_SUCCESS;
}

bool QCLImage2D::write(const void* data, const QRect& rect, int bytesPerLine)
{
    if (!checkUsable("QCLImage2D::write"))
        return false;
    // Same conditions as in read; here bytesPerLine is the distance between rows in the source
    // memory.
    if (!data || !contains(rect) || (bytesPerLine != 0 && bytesPerLine < rect.width() * m_elementSize)) {
        qWarning("QCLImage2D::write: %dx%d at (%d,%d) does not fit the %dx%d image", rect.width(), rect.height(),
                 rect.x(), rect.y(), m_width, m_height);
        m_context->setLastError(CL_INVALID_VALUE);
        return false;
    }
    const size_t origin[3] = {size_t(rect.x()), size_t(rect.y()), 0};
    const size_t region[3] = {size_t(rect.width()), size_t(rect.height()), 1};
    cl_int err = clEnqueueWriteImage(m_context->commandQueue(), m_id, CL_TRUE, origin, region, size_t(bytesPerLine), 0,
                                     data, 0, nullptr, nullptr);
    m_context->reportError("QCLImage2D::write:", err);
    return err == CL_SUCCESS;
}

QCLEvent QCLImage2D::copyTo(const QRect& rect, const QCLBuffer& dest, size_t destOffset)
{
    if (!checkUsable("QCLImage2D::copyTo") || dest.isNull())
        return QCLEvent();
    // Rows are written to the buffer without padding, so this is the whole space needed from
    // destOffset on.
    const size_t bytes = size_t(qMax(0, rect.width())) * size_t(qMax(0, rect.height())) * size_t(m_elementSize);
    if (!contains(rect) || !rangeFits(destOffset, bytes, dest.size())) {
        qWarning("QCLImage2D::copyTo: %dx%d at (%d,%d) of the %dx%d image into %zu bytes at offset %zu do not fit",
                 rect.width(), rect.height(), rect.x(), rect.y(), m_width, m_height, dest.size(), destOffset);
        m_context->setLastError(CL_INVALID_VALUE);
        return QCLEvent();
    }
    const size_t origin[3] = {size_t(rect.x()), size_t(rect.y()), 0};
    const size_t region[3] = {size_t(rect.width()), size_t(rect.height()), 1};
    cl_event ev = nullptr;
    cl_int err = clEnqueueCopyImageToBuffer(m_context->commandQueue(), m_id, dest.memoryId(), origin, region, destOffset,
                                            0, nullptr, &ev);
    m_context->reportError("QCLImage2D::copyTo:", err);
    return err == CL_SUCCESS ? QCLEvent(ev) : QCLEvent();
}

QCLEvent QCLImage2D::copyTo(const QRect& rect, const QCLImage2D& dest, const QPoint& destOffset)
{
    if (!checkUsable("QCLImage2D::copyTo(image)") || dest.isNull())
        return QCLEvent();
    // The target area has the source rectangle's size, moved to destOffset, and must lie inside
    // the destination. Pixel formats are not compared here; OpenCL reports a mismatch through err.
    if (!contains(rect) || !dest.contains(QRect(destOffset, rect.size()))) {
        qWarning("QCLImage2D::copyTo(image): %dx%d at (%d,%d) does not fit both images", rect.width(), rect.height(),
                 rect.x(), rect.y());
        m_context->setLastError(CL_INVALID_VALUE);
        return QCLEvent();
    }
    const size_t origin[3] = {size_t(rect.x()), size_t(rect.y()), 0};
    const size_t dorigin[3] = {size_t(destOffset.x()), size_t(destOffset.y()), 0};
    const size_t region[3] = {size_t(rect.width()), size_t(rect.height()), 1};
    cl_event ev = nullptr;
    cl_int err = clEnqueueCopyImage(m_context->commandQueue(), m_id, dest.memoryId(), origin, dorigin, region, 0,
                                    nullptr, &ev);
    m_context->reportError("QCLImage2D::copyTo(image):", err);
    return err == CL_SUCCESS ? QCLEvent(ev) : QCLEvent();
}
