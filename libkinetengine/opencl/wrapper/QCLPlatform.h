#pragma once
// An OpenCL platform (an installed driver). A null platform stands for "every platform".

#include "libkinetengine/opencl/wrapper/QCLTypes.h"

#include <QList>
#include <QString>

class QCLPlatform {
public:
    QCLPlatform() = default;
    explicit QCLPlatform(cl_platform_id id) : m_id(id) {}

    bool isNull() const { return m_id == nullptr; }
    cl_platform_id platformId() const { return m_id; }
    QString name() const;
    QString vendor() const;
    QString version() const;
    QString extensions() const;
    bool hasExtension(const char* name) const;

    // Every platform the ICD loader knows; empty when none is installed (or the loader fails).
    static QList<QCLPlatform> platforms();

    bool operator==(const QCLPlatform& other) const { return m_id == other.m_id; }

private:
    QString info(cl_platform_info which) const;
    cl_platform_id m_id = nullptr;
};
