/*
 * Reads device properties on demand from the OpenCL driver and lists the devices of one or all
 * platforms. Nothing is cached, so each property call queries again. A null device or failed query
 * gives an empty string, false, zero or a null platform instead of an error.
 */
#include "libkinetengine/opencl/wrapper/QCLDevice.h"

#include <QByteArray>
#include <vector>

QString QCLDevice::info(cl_device_info which) const
{
    if (!m_id)
        return QString();
    size_t size = 0;
    if (clGetDeviceInfo(m_id, which, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return QString();
    // The reported size includes the terminating zero, so a five-letter name takes 6 bytes; the
    // conversion below stops at that zero.
    QByteArray text(static_cast<int>(size), '\0');
    if (clGetDeviceInfo(m_id, which, size, text.data(), nullptr) != CL_SUCCESS)
        return QString();
    return QString::fromLatin1(text.constData());
}

QString QCLDevice::name() const { return info(CL_DEVICE_NAME); }
QString QCLDevice::vendor() const { return info(CL_DEVICE_VENDOR); }
QString QCLDevice::extensions() const { return info(CL_DEVICE_EXTENSIONS); }

bool QCLDevice::hasExtension(const char* name) const
{
    // Whole names are compared, so a longer extension name that merely contains the wanted one
    // doesn't match.
    return extensions().split(' ', Qt::SkipEmptyParts).contains(QLatin1String(name));
}

bool QCLDevice::hasImage2D() const
{
    cl_bool support = CL_FALSE;
    if (!m_id || clGetDeviceInfo(m_id, CL_DEVICE_IMAGE_SUPPORT, sizeof support, &support, nullptr) != CL_SUCCESS)
        return false;
    return support == CL_TRUE;
}

cl_device_type QCLDevice::type() const
{
    cl_device_type t = 0;
    if (m_id)
        clGetDeviceInfo(m_id, CL_DEVICE_TYPE, sizeof t, &t, nullptr);
    return t;
}

QCLPlatform QCLDevice::platform() const
{
    cl_platform_id id = nullptr;
    if (m_id)
        clGetDeviceInfo(m_id, CL_DEVICE_PLATFORM, sizeof id, &id, nullptr);
    return QCLPlatform(id);
}

QList<QCLDevice> QCLDevice::devices(cl_device_type type, const QCLPlatform& platform)
{
    QList<QCLDevice> list;
    QList<QCLPlatform> platforms;
    if (platform.isNull())
        platforms = QCLPlatform::platforms();
    else
        platforms.append(platform);
    for (const QCLPlatform& p : platforms) {
        cl_uint count = 0;
        // A platform without devices of this type reports an error, so it is skipped and the
        // others are still listed.
        if (clGetDeviceIDs(p.platformId(), type, 0, nullptr, &count) != CL_SUCCESS || count == 0)
            continue;
        std::vector<cl_device_id> ids(count);
        if (clGetDeviceIDs(p.platformId(), type, count, ids.data(), nullptr) != CL_SUCCESS)
            continue;
        for (cl_device_id id : ids)
            list.append(QCLDevice(id));
    }
    return list;
}
