#pragma once
// The OpenCL context that can share objects with the engine's OpenGL contexts: made on the
// current OpenGL context, with the device chosen to match the OpenGL renderer's maker, and the
// factory of OpenCL memory objects made from GL buffers, textures and render buffers.
//
// Sharing needs a device with "cl_khr_gl_sharing"; without one the context is still valid and
// supportsObjectSharing() is false (the owners then leave OpenCL alone).

#include "libkinetengine/opencl/wrapper/QCLContext.h"

#include <QStringList>

class GLBuffer;

class QCLContextGL : public QCLContext {
public:
    QCLContextGL();
    ~QCLContextGL() override;

    // Needs a current OpenGL context. A null platform means every platform.
    bool create(const QCLPlatform& platform = QCLPlatform());
    // The steps of create() after the device listing, on a given list and OpenGL vendor text.
    bool createOn(const QList<QCLDevice>& devices, const QString& glVendor);
    bool supportsObjectSharing() const { return *m_sharing; }
    void release() override;

    // The index of the device whose vendor matches the OpenGL vendor (Intel, NVIDIA, ATI/AMD;
    // case-sensitive), else 0; -1 for an empty list.
    static int chooseDevice(const QString& glVendor, const QStringList& deviceVendors);

    QCLBuffer createGLBuffer(unsigned int bufobj, QCLMemoryObject::Access access);
    QCLBuffer createGLBuffer(GLBuffer* buffer, QCLMemoryObject::Access access);
    QCLImage2D createTexture2D(unsigned int type, unsigned int texture, int mipmapLevel, QCLMemoryObject::Access access);
    QCLImage2D createTexture2D(unsigned int texture, QCLMemoryObject::Access access);
    QCLImage3D createTexture3D(unsigned int type, unsigned int texture, int mipmapLevel, QCLMemoryObject::Access access);
    QCLImage3D createTexture3D(unsigned int texture, QCLMemoryObject::Access access);
    QCLImage2D createRenderbuffer(unsigned int renderbuffer, QCLMemoryObject::Access access);

    bool isGLBuffer(const QCLBuffer& buffer) const;
    bool isTexture2D(const QCLImage2D& image) const;
    bool isTexture3D(const QCLImage3D& image) const;
    bool isRenderbuffer(const QCLImage2D& image) const;

    QCLEvent acquire(const QCLMemoryObject& object);
    QCLEvent acquire(const QCLMemoryObject& object, const QCLEventList& after);
    QCLEvent release(const QCLMemoryObject& object);
    QCLEvent release(const QCLMemoryObject& object, const QCLEventList& after);

private:
    bool glObjectIs(const QCLMemoryObject& object, cl_uint type) const;
    QCLEvent enqueueGL(bool acquire, const QCLMemoryObject& object, const QCLEventList* after, const char* name);
    bool* m_sharing;
};
