#pragma once
// A program made from OpenCL C source text.

#include "libkinetengine/opencl/wrapper/QCLKernel.h"

#include <QString>

class QCLContext;

class QCLProgram {
public:
    QCLProgram() = default;
    QCLProgram(QCLContext* context, cl_program id); // takes over the caller's reference
    QCLProgram(const QCLProgram& other);
    QCLProgram& operator=(const QCLProgram& other);
    ~QCLProgram();

    bool isNull() const { return m_id == nullptr; }
    cl_program programId() const { return m_id; }
    void release();

    // Builds for every device of the context; on failure the build log is logged as a warning.
    bool build(const QString& options = QString());
    QString log() const;
    // A null kernel (and the context's last error set) when the program has no such kernel.
    QCLKernel createKernel(const char* name) const;

private:
    QCLContext* m_context = nullptr;
    cl_program m_id = nullptr;
};
