#pragma once
// OpenCL memory objects: buffers and images. Copies share the object. Every transfer checks
// its range against the object's size before it is enqueued: a range outside the object is
// refused with a warning and CL_INVALID_VALUE as the context's last error.

#include "libkinetengine/opencl/wrapper/QCLEvent.h"

#include <QPoint>
#include <QRect>
#include <cstddef>

class QCLContext;
class QCLImage2D;

class QCLMemoryObject {
public:
    enum Access { ReadWrite = CL_MEM_READ_WRITE, WriteOnly = CL_MEM_WRITE_ONLY, ReadOnly = CL_MEM_READ_ONLY };

    QCLMemoryObject() = default;
    QCLMemoryObject(QCLContext* context, cl_mem id); // takes over the caller's reference
    QCLMemoryObject(const QCLMemoryObject& other);
    QCLMemoryObject& operator=(const QCLMemoryObject& other);
    virtual ~QCLMemoryObject();

    bool isNull() const { return m_id == nullptr; }
    cl_mem memoryId() const { return m_id; }
    QCLContext* context() const { return m_context; }
    void release();

protected:
    bool checkUsable(const char* where) const;
    QCLContext* m_context = nullptr;
    cl_mem m_id = nullptr;
};

class QCLBuffer : public QCLMemoryObject {
public:
    QCLBuffer() = default;
    QCLBuffer(QCLContext* context, cl_mem id);

    size_t size() const { return m_size; }

    // Blocking transfers between host memory and [offset, offset + size) of the buffer.
    bool read(size_t offset, void* data, size_t size);
    bool write(size_t offset, const void* data, size_t size);
    // Device-side copies; a null event when refused or failed.
    QCLEvent copyTo(size_t offset, size_t size, const QCLBuffer& dest, size_t destOffset);
    // Copies rect.width() x rect.height() elements, packed rows, starting at `offset`.
    QCLEvent copyTo(size_t offset, const QCLImage2D& dest, const QRect& rect);
    // Blocking map of [offset, offset + size); null when refused or failed.
    void* map(size_t offset, size_t size, cl_map_flags flags);
    void unmap(void* ptr);

private:
    size_t m_size = 0;
};

class QCLImage2D : public QCLMemoryObject {
public:
    QCLImage2D() = default;
    QCLImage2D(QCLContext* context, cl_mem id);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerElement() const { return m_elementSize; }
    bool contains(const QRect& rect) const;

    // Blocking transfers of `rect`; bytesPerLine 0 means packed rows.
    bool read(void* data, const QRect& rect, int bytesPerLine = 0);
    bool write(const void* data, const QRect& rect, int bytesPerLine = 0);
    QCLEvent copyTo(const QRect& rect, const QCLBuffer& dest, size_t destOffset);
    QCLEvent copyTo(const QRect& rect, const QCLImage2D& dest, const QPoint& destOffset);

private:
    int m_width = 0;
    int m_height = 0;
    int m_elementSize = 0;
};

class QCLImage3D : public QCLMemoryObject {
public:
    QCLImage3D() = default;
    QCLImage3D(QCLContext* context, cl_mem id) : QCLMemoryObject(context, id) {}
};
