/*
 * Compiles an OpenCL program and creates kernels from it. build must succeed before createKernel
 * can return a usable kernel, and on failure it fetches the text from log. Copies share one
 * reference-counted cl_program, so a build through one copy affects the others.
 */
#include "libkinetengine/opencl/wrapper/QCLProgram.h"

#include "libkinetengine/opencl/wrapper/QCLContext.h"

#include <QByteArray>
#include <vector>

QCLProgram::QCLProgram(QCLContext* context, cl_program id) : m_context(context), m_id(id) {}

QCLProgram::QCLProgram(const QCLProgram& other) : m_context(other.m_context), m_id(other.m_id)
{
    if (m_id)
        clRetainProgram(m_id);
}

QCLProgram& QCLProgram::operator=(const QCLProgram& other)
{
    if (this != &other) {
        // Retained before release, so a program shared by both sides has its count raised before
        // it is lowered.
        if (other.m_id)
            clRetainProgram(other.m_id);
        release();
        m_context = other.m_context;
        m_id = other.m_id;
    }
    return *this;
}

QCLProgram::~QCLProgram()
{
    release();
}

void QCLProgram::release()
{
    if (m_id) {
        clReleaseProgram(m_id);
        m_id = nullptr;
    }
}

bool QCLProgram::build(const QString& options)
{
    if (!m_id)
        return false;
    const QByteArray opts = options.toLatin1();
    // Zero devices with a null list selects the devices the program belongs to. Without a callback
    // the call returns only when the build has finished, so the log can be read right after it.
    cl_int err = clBuildProgram(m_id, 0, nullptr, opts.constData(), nullptr, nullptr);
    if (m_context)
        m_context->reportError("QCLProgram::build:", err);
    if (err != CL_SUCCESS) {
        const QString text = log();
        if (!text.isEmpty())
            qWarning("QCLProgram::build: %s", qPrintable(text));
    }
    return err == CL_SUCCESS;
}

QString QCLProgram::log() const
{
    if (!m_id)
        return QString();
    cl_uint count = 0;
    clGetProgramInfo(m_id, CL_PROGRAM_NUM_DEVICES, sizeof count, &count, nullptr);
    if (count == 0)
        return QString();
    std::vector<cl_device_id> devices(count);
    clGetProgramInfo(m_id, CL_PROGRAM_DEVICES, sizeof(cl_device_id) * count, devices.data(), nullptr);
    QString all;
    for (cl_device_id d : devices) {
        size_t size = 0;
        // A size of 1 is just the terminating zero, so devices with an empty log are skipped.
        if (clGetProgramBuildInfo(m_id, d, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) != CL_SUCCESS || size <= 1)
            continue;
        QByteArray text(int(size), '\0');
        clGetProgramBuildInfo(m_id, d, CL_PROGRAM_BUILD_LOG, size, text.data(), nullptr);
        all += QString::fromLatin1(text.constData()).trimmed();
    }
    return all;
}

QCLKernel QCLProgram::createKernel(const char* name) const
{
    if (!m_id || !name)
        return QCLKernel();
    cl_int err = CL_SUCCESS;
    cl_kernel k = clCreateKernel(m_id, name, &err);
    // Set on success too, so an earlier error does not linger as the last one.
    if (m_context)
        m_context->setLastError(err);
    if (err != CL_SUCCESS || !k)
        return QCLKernel();
    // clCreateKernel returned a reference that the wrapper now owns, so no retain is needed here.
    return QCLKernel(m_context, k);
}
