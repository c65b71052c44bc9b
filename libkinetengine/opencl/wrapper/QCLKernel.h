#pragma once
// One kernel of a built program with its arguments and its 2-D work sizes.

#include "libkinetengine/opencl/wrapper/QCLEvent.h"
#include "libkinetengine/opencl/wrapper/QCLMemoryObject.h"

#include <QSize>
#include <QString>

class QCLContext;

class QCLKernel {
public:
    QCLKernel() = default;
    QCLKernel(QCLContext* context, cl_kernel id); // takes over the caller's reference
    QCLKernel(const QCLKernel& other);
    QCLKernel& operator=(const QCLKernel& other);
    ~QCLKernel();

    bool isNull() const { return m_id == nullptr; }
    cl_kernel kernelId() const { return m_id; }
    QString name() const;
    void release();

    void setGlobalWorkSize(int width, int height) { m_global = QSize(width, height); }
    void setLocalWorkSize(int width, int height) { m_local = QSize(width, height); }
    // The global size rounded up to whole multiples of the local size (16 x 16 unless set).
    void setRoundedGlobalWorkSize(int width, int height);
    QSize globalWorkSize() const { return m_global; }
    QSize localWorkSize() const { return m_local; }
    static int roundUp(int value, int multiple);

    bool setArg(int index, const QCLMemoryObject& value);
    bool setArg(int index, int value);
    bool setArg(int index, unsigned int value);
    bool setArg(int index, float value);

    // Enqueues the kernel over the global size; a null event when it could not be enqueued.
    QCLEvent run();
    // The event of the last run (null before the first or after a failed one).
    QCLEvent lastEvent() const { return m_event; }
    void releaseEvent() { m_event.release(); }

private:
    bool setRaw(int index, size_t size, const void* value);
    QCLContext* m_context = nullptr;
    cl_kernel m_id = nullptr;
    QSize m_global{1, 1};
    QSize m_local{16, 16};
    QCLEvent m_event;
};
