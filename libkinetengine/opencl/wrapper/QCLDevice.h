#pragma once
// An OpenCL device with the properties the engine reads.

#include "libkinetengine/opencl/wrapper/QCLPlatform.h"

#include <QList>
#include <QString>

class QCLDevice {
public:
    enum DeviceType : cl_device_type {
        Default = CL_DEVICE_TYPE_DEFAULT,
        CPU = CL_DEVICE_TYPE_CPU,
        GPU = CL_DEVICE_TYPE_GPU,
        Accelerator = CL_DEVICE_TYPE_ACCELERATOR,
        All = CL_DEVICE_TYPE_ALL
    };

    QCLDevice() = default;
    explicit QCLDevice(cl_device_id id) : m_id(id) {}

    bool isNull() const { return m_id == nullptr; }
    cl_device_id deviceId() const { return m_id; }
    QString name() const;
    QString vendor() const;
    QString extensions() const;
    bool hasExtension(const char* name) const;
    bool hasImage2D() const;
    cl_device_type type() const;
    QCLPlatform platform() const;

    // The devices of one type on `platform`, or on every platform when it is null.
    static QList<QCLDevice> devices(cl_device_type type, const QCLPlatform& platform = QCLPlatform());

    bool operator==(const QCLDevice& other) const { return m_id == other.m_id; }

private:
    QString info(cl_device_info which) const;
    cl_device_id m_id = nullptr;
};
