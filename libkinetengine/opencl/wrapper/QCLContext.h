#pragma once
// An OpenCL context with one default device and its in-order command queue, the factory of
// buffers, images and programs, and the last error of every operation made through it.

#include "libkinetengine/opencl/wrapper/QCLDevice.h"
#include "libkinetengine/opencl/wrapper/QCLMemoryObject.h"
#include "libkinetengine/opencl/wrapper/QCLProgram.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <atomic>

class QCLContext {
public:
    QCLContext() = default;
    QCLContext(const QCLContext&) = delete;
    QCLContext& operator=(const QCLContext&) = delete;
    virtual ~QCLContext();

    bool isCreated() const { return m_id != nullptr; }
    cl_context contextId() const { return m_id; }
    // Adopts `id` (taking a reference of its own) and lists its devices; the previous context is released.
    void setContextId(cl_context id);
    // A plain context on `devices` with the first as default device; true when made.
    bool create(const QList<QCLDevice>& devices);
    virtual void release();

    QList<QCLDevice> devices() const { return m_devices; }
    QCLDevice defaultDevice() const { return m_defaultDevice; }
    // Makes `device` the default and creates its command queue; false when that fails.
    bool setDefaultDevice(const QCLDevice& device);
    cl_command_queue commandQueue() const { return m_queue; }

    int lastError() const { return m_lastError.load(); }
    void setLastError(int code) { m_lastError.store(code); }
    static QString errorName(int code);
    // Sets the last error; a non-zero code is logged as a warning: `name` and the error's name.
    void reportError(const char* name, int code);

    QCLBuffer createBufferDevice(size_t size, QCLMemoryObject::Access access);
    // Host memory: `data` is used in place when given, else OpenCL allocates host memory.
    QCLBuffer createBufferHost(void* data, size_t size, QCLMemoryObject::Access access);
    QCLImage2D createImage2DDevice(const cl_image_format& format, const QSize& size, QCLMemoryObject::Access access);
    bool supportsImageFormat(const cl_image_format& format, QCLMemoryObject::Access access) const;

    QCLProgram createProgramFromSourceCode(const QByteArray& source);
    // From a file or a Qt resource (":/..."); null with a warning when it cannot be read.
    QCLProgram createProgramFromSourceFile(const QString& path);

    void flush();
    void finish();

private:
    cl_context m_id = nullptr;
    cl_command_queue m_queue = nullptr;
    QList<QCLDevice> m_devices;
    QCLDevice m_defaultDevice;
    std::atomic<int> m_lastError{CL_SUCCESS};
};
