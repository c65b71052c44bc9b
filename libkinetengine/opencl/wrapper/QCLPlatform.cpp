/*
 * Lists the OpenCL platforms and reads their text properties. The public getters go through info,
 * which asks for the length first and then for the text, and yields an empty string on failure.
 */
#include "libkinetengine/opencl/wrapper/QCLPlatform.h"

#include <QByteArray>
#include <vector>

QString QCLPlatform::info(cl_platform_info which) const
{
    if (!m_id)
        return QString();
    size_t size = 0;
    if (clGetPlatformInfo(m_id, which, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return QString();
    QByteArray text(static_cast<int>(size), '\0');
    if (clGetPlatformInfo(m_id, which, size, text.data(), nullptr) != CL_SUCCESS)
        return QString();
    // The reported size includes the terminating zero; reading from constData stops there and
    // keeps it out of the string.
    return QString::fromLatin1(text.constData());
}

QString QCLPlatform::name() const { return info(CL_PLATFORM_NAME); }
QString QCLPlatform::vendor() const { return info(CL_PLATFORM_VENDOR); }
QString QCLPlatform::version() const { return info(CL_PLATFORM_VERSION); }
QString QCLPlatform::extensions() const { return info(CL_PLATFORM_EXTENSIONS); }

bool QCLPlatform::hasExtension(const char* name) const
{
    // Comparing whole words keeps cl_khr_gl from matching cl_khr_gl_sharing.
    return extensions().split(' ', Qt::SkipEmptyParts).contains(QLatin1String(name));
}

QList<QCLPlatform> QCLPlatform::platforms()
{
    QList<QCLPlatform> list;
    cl_uint count = 0;
    if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0)
        return list;
    // The first call gave only the count; this one fills the handles.
    std::vector<cl_platform_id> ids(count);
    if (clGetPlatformIDs(count, ids.data(), nullptr) != CL_SUCCESS)
        return list;
    for (cl_platform_id id : ids)
        list.append(QCLPlatform(id));
    return list;
}
