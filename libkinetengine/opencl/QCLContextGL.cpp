/*
 * Creates an OpenCL context that shares objects with the current OpenGL context where possible,
 * and wraps OpenGL buffers, textures and renderbuffers as OpenCL memory objects. create() gathers
 * the devices and the OpenGL vendor, and createOn() picks a device, builds the context and falls
 * back to one without sharing. Whether sharing was obtained is kept in m_sharing, separately from
 * success, so callers that need it must ask. A wrapped object has to be acquired before OpenCL
 * commands use it and released before OpenGL does; both go through enqueueGL().
 */
#include "libkinetengine/opencl/QCLContextGL.h"

#include "libcommon/gl/GLWrappers.h"

#include <CL/cl_gl.h>
#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <cstdio>
#include <dlfcn.h>
#include <vector>

#ifndef GL_TEXTURE_2D
#define GL_TEXTURE_2D 0x0DE1
#endif
#ifndef GL_TEXTURE_3D
#define GL_TEXTURE_3D 0x806F
#endif

namespace {

// OpenCL may call this from a thread of its own at any time, so it must not touch context state;
// it just logs.
void CL_CALLBACK contextNotification(const char* message, const void*, size_t, void*)
{
    qWarning("OpenCL/GL context notification: %s", message ? message : "");
}

// The current native GL context and display, looked up at run time so that the library needs
// neither GLX nor EGL at link time. GLX first (the engine's contexts on X11), then EGL.
bool currentNativeGL(cl_context_properties& contextKey, void*& context, cl_context_properties& displayKey,
                     void*& display)
{
    using GetPtr = void* (*)();
    // RTLD_DEFAULT searches the libraries already loaded in the process. A missing symbol gives
    // null and the GLX branch is skipped.
    auto glxContext = reinterpret_cast<GetPtr>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
    auto glxDisplay = reinterpret_cast<GetPtr>(dlsym(RTLD_DEFAULT, "glXGetCurrentDisplay"));
    // The symbols alone prove nothing, as GLX can be loaded while the current context belongs to
    // EGL; a null context therefore leads on to the EGL lookup.
    if (glxContext && glxDisplay && glxContext()) {
        contextKey = CL_GL_CONTEXT_KHR;
        context = glxContext();
        displayKey = CL_GLX_DISPLAY_KHR;
        display = glxDisplay();
        return display != nullptr;
    }
    auto eglContext = reinterpret_cast<GetPtr>(dlsym(RTLD_DEFAULT, "eglGetCurrentContext"));
    auto eglDisplay = reinterpret_cast<GetPtr>(dlsym(RTLD_DEFAULT, "eglGetCurrentDisplay"));
    if (eglContext && eglDisplay && eglContext()) {
        contextKey = CL_GL_CONTEXT_KHR;
        context = eglContext();
        displayKey = CL_EGL_DISPLAY_KHR;
        display = eglDisplay();
        return display != nullptr;
    }
    return false;
}

} // namespace

// The flag starts false and turns true only when createOn() has made a context with the sharing
// properties.
QCLContextGL::QCLContextGL() : m_sharing(new bool(false)) {}

QCLContextGL::~QCLContextGL()
{
    // Must come before the delete, because release() writes through m_sharing. The qualified name
    // makes plain that no override in a derived class runs from a destructor.
    QCLContextGL::release();
    delete m_sharing;
}

void QCLContextGL::release()
{
    *m_sharing = false;
    QCLContext::release();
}

// Returns the index of the first device whose vendor matches the OpenGL one, 0 when none matches
// and -1 for an empty list. With OpenGL on "NVIDIA Corporation" and devices from Intel and NVIDIA,
// in that order, the result is 1. Matching is case-sensitive, and "ATI" depends on it: the "ati"
// inside "Corporation" must not count.
int QCLContextGL::chooseDevice(const QString& glVendor, const QStringList& deviceVendors)
{
    if (deviceVendors.isEmpty())
        return -1;
    const bool glIntel = glVendor.contains(QLatin1String("Intel"));
    const bool glNvidia = glVendor.contains(QLatin1String("NVIDIA"));
    const bool glAmd = glVendor.contains(QLatin1String("ATI")) || glVendor.contains(QLatin1String("AMD"));
    for (int i = 0; i < deviceVendors.size(); ++i) {
        const QString& v = deviceVendors.at(i);
        if (glIntel && v.contains(QLatin1String("Intel")))
            return i;
        if (glNvidia && v.contains(QLatin1String("NVIDIA")))
            return i;
        if (glAmd && (v.contains(QLatin1String("ATI")) || v.contains(QLatin1String("AMD"))))
            return i;
    }
    return 0;
}

bool QCLContextGL::create(const QCLPlatform& platform)
{
    // An existing context is kept and reported as success, whatever platform is passed.
    if (isCreated())
        return true;
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl) {
        qWarning("QCLContextGL::create: needs a current GL context");
        setLastError(CL_INVALID_CONTEXT);
        return false;
    }
    QList<QCLDevice> devices = QCLDevice::devices(CL_DEVICE_TYPE_GPU, platform);
    // A platform without a GPU device still gets a chance with its default device.
    if (devices.isEmpty())
        devices = QCLDevice::devices(CL_DEVICE_TYPE_DEFAULT, platform);
    const GLubyte* vendor = gl->functions()->glGetString(GL_VENDOR);
    // The vendor string needs the current OpenGL context checked above. A null vendor is passed on
    // as a null string, which matches no device, so the first one is chosen.
    return createOn(devices, vendor ? QString::fromLatin1(reinterpret_cast<const char*>(vendor)) : QString());
}

bool QCLContextGL::createOn(const QList<QCLDevice>& listed, const QString& glVendor)
{
    // Tested here as well because the host-only set-ups call createOn() directly, with no OpenGL
    // context required.
    if (isCreated())
        return true;
    if (listed.isEmpty()) {
        qWarning("QCLContextGL::create: no gpu devices found");
        setLastError(CL_DEVICE_NOT_FOUND);
        return false;
    }
    qInfo().noquote() << "Device Size :" << listed.size();
    QStringList vendors;
    for (int i = 0; i < listed.size(); ++i) {
        qInfo().noquote() << "OpenCL Device :" << i << listed.at(i).name();
        vendors << listed.at(i).vendor();
    }
    qInfo().noquote() << "OpenGL Device :" << glVendor;

    // The index is in range: the list is not empty here and vendors has one entry for each device.
    const QCLDevice chosen = listed.at(chooseDevice(glVendor, vendors));
    qInfo().noquote() << "Using Device :" << chosen.vendor() << chosen.name();

    // One context can only hold devices of one platform: the chosen device's.
    const QCLPlatform platform = chosen.platform();
    std::vector<cl_device_id> ids;
    // The chosen device is itself in the list, so ids holds at least one entry.
    for (const QCLDevice& d : listed)
        if (d.platform() == platform)
            ids.push_back(d.deviceId());

    std::vector<cl_context_properties> props{CL_CONTEXT_PLATFORM,
                                             reinterpret_cast<cl_context_properties>(platform.platformId())};
    bool sharing = false;
    cl_context_properties contextKey = 0, displayKey = 0;
    void* glContext = nullptr;
    void* glDisplay = nullptr;
    // Sharing needs both the device extension and a native OpenGL context that is current on this
    // thread. Without either, a plain context is created and that is not an error.
    if (chosen.hasExtension("cl_khr_gl_sharing") && currentNativeGL(contextKey, glContext, displayKey, glDisplay)) {
        props.push_back(contextKey);
        props.push_back(reinterpret_cast<cl_context_properties>(glContext));
        props.push_back(displayKey);
        props.push_back(reinterpret_cast<cl_context_properties>(glDisplay));
        sharing = true;
    }
    // OpenCL reads the properties as key and value pairs up to a terminating zero, so this must
    // follow the optional sharing pairs.
    props.push_back(0);

    cl_int err = CL_SUCCESS;
    cl_context id = clCreateContext(props.data(), cl_uint(ids.size()), ids.data(), contextNotification, nullptr, &err);
    // A driver can list the extension and still refuse this OpenGL context. The second attempt
    // drops the sharing properties, so the method may succeed without sharing, and err then
    // describes the second attempt.
    if (!id && sharing) {
        const cl_context_properties plain[] = {CL_CONTEXT_PLATFORM,
                                               reinterpret_cast<cl_context_properties>(platform.platformId()), 0};
        sharing = false;
        id = clCreateContext(plain, cl_uint(ids.size()), ids.data(), contextNotification, nullptr, &err);
    }
    setLastError(err);
    if (id) {
        setContextId(id);
        // Gives up the reference that clCreateContext returned; the context lives on through the
        // one setContextId() must have taken.
        clReleaseContext(id);
        if (!setDefaultDevice(chosen)) {
            qWarning("QCLContextGL::create: %s", qclErrorName(lastError()));
            // A context without its default device is undone completely, and the null id makes the
            // method return false.
            QCLContext::release();
            sharing = false;
            id = nullptr;
        }
    } else {
        qWarning("QCLContextGL::create: %s", qclErrorName(err));
        sharing = false;
    }
    *m_sharing = sharing;

    // From here on it is logging, and a failed query does not change the result. The zeroed arrays
    // and the size less one keep the text terminated.
    char vendor[1024] = {0};
    char name[1024] = {0};
    const cl_device_id first = listed.first().deviceId();
    if (clGetDeviceInfo(first, CL_DEVICE_VENDOR, sizeof vendor - 1, vendor, nullptr) != CL_SUCCESS
        || clGetDeviceInfo(first, CL_DEVICE_NAME, sizeof name - 1, name, nullptr) != CL_SUCCESS)
        std::printf("Error: Failed to retrieve device info!\n");
    else
        qInfo("Connecting to %s %s...", vendor, name);
    return id != nullptr;
}

QCLBuffer QCLContextGL::createGLBuffer(unsigned int bufobj, QCLMemoryObject::Access access)
{
    // Preset so that a call before the context exists reports an invalid context; otherwise OpenCL
    // overwrites it.
    cl_int err = CL_INVALID_CONTEXT;
    cl_mem id = isCreated() ? clCreateFromGLBuffer(contextId(), cl_mem_flags(access), bufobj, &err) : nullptr;
    reportError("QCLContextGL::createGLBuffer:", err);
    return id ? QCLBuffer(this, id) : QCLBuffer();
}

QCLBuffer QCLContextGL::createGLBuffer(GLBuffer* buffer, QCLMemoryObject::Access access)
{
    // A null wrapper returns a null buffer without recording an error.
    if (!buffer)
        return QCLBuffer();
    return createGLBuffer(buffer->bufferId(), access);
}

QCLImage2D QCLContextGL::createTexture2D(unsigned int type, unsigned int texture, int mipmapLevel,
                                         QCLMemoryObject::Access access)
{
    cl_int err = CL_INVALID_CONTEXT;
    // The argument order differs: this method takes the texture before the mipmap level, while
    // clCreateFromGLTexture wants the level first. Both are integers, so the compiler would not
    // notice a swap.
    cl_mem id = isCreated()
        ? clCreateFromGLTexture(contextId(), cl_mem_flags(access), type, mipmapLevel, texture, &err)
        : nullptr;
    reportError("QCLContextGL::createGLTexture2D:", err);
    return id ? QCLImage2D(this, id) : QCLImage2D();
}

QCLImage2D QCLContextGL::createTexture2D(unsigned int texture, QCLMemoryObject::Access access)
{
    // The short form wraps mipmap level 0 of an ordinary 2D texture.
    return createTexture2D(GL_TEXTURE_2D, texture, 0, access);
}

QCLImage3D QCLContextGL::createTexture3D(unsigned int type, unsigned int texture, int mipmapLevel,
                                         QCLMemoryObject::Access access)
{
    cl_int err = CL_INVALID_CONTEXT;
    // The level again precedes the texture in the OpenCL call.
    cl_mem id = isCreated()
        ? clCreateFromGLTexture(contextId(), cl_mem_flags(access), type, mipmapLevel, texture, &err)
        : nullptr;
    reportError("QCLContextGL::createGLTexture3D:", err);
    return id ? QCLImage3D(this, id) : QCLImage3D();
}

QCLImage3D QCLContextGL::createTexture3D(unsigned int texture, QCLMemoryObject::Access access)
{
    return createTexture3D(GL_TEXTURE_3D, texture, 0, access);
}

QCLImage2D QCLContextGL::createRenderbuffer(unsigned int renderbuffer, QCLMemoryObject::Access access)
{
    cl_int err = CL_INVALID_CONTEXT;
    cl_mem id = isCreated() ? clCreateFromGLRenderbuffer(contextId(), cl_mem_flags(access), renderbuffer, &err)
                            : nullptr;
    reportError("QCLContextGL::createGLRenderbuffer:", err);
    // OpenCL treats a renderbuffer as a 2D image, so it shares its type with 2D textures;
    // isRenderbuffer() and isTexture2D() tell them apart.
    return id ? QCLImage2D(this, id) : QCLImage2D();
}

bool QCLContextGL::glObjectIs(const QCLMemoryObject& object, cl_uint type) const
{
    if (object.isNull())
        return false;
    cl_gl_object_type t = 0;
    cl_GLuint name = 0;
    // The query fails for a memory object that was not made from an OpenGL one, so an ordinary
    // buffer or image gives false rather than an error.
    if (clGetGLObjectInfo(object.memoryId(), &t, &name) != CL_SUCCESS)
        return false;
    return t == type;
}

bool QCLContextGL::isGLBuffer(const QCLBuffer& buffer) const { return glObjectIs(buffer, CL_GL_OBJECT_BUFFER); }
bool QCLContextGL::isTexture2D(const QCLImage2D& image) const { return glObjectIs(image, CL_GL_OBJECT_TEXTURE2D); }
bool QCLContextGL::isTexture3D(const QCLImage3D& image) const { return glObjectIs(image, CL_GL_OBJECT_TEXTURE3D); }
bool QCLContextGL::isRenderbuffer(const QCLImage2D& image) const
{
    return glObjectIs(image, CL_GL_OBJECT_RENDERBUFFER);
}

QCLEvent QCLContextGL::enqueueGL(bool acquire, const QCLMemoryObject& object, const QCLEventList* after,
                                 const char* name)
{
    if (!commandQueue() || object.isNull()) {
        // A missing queue is reported ahead of a null object when both apply.
        reportError(name, commandQueue() ? CL_INVALID_MEM_OBJECT : CL_INVALID_COMMAND_QUEUE);
        return QCLEvent();
    }
    cl_mem id = object.memoryId();
    cl_event ev = nullptr;
    // Without a list the count is 0 and the pointer null, the pair OpenCL requires when there is
    // nothing to wait for.
    const cl_uint waits = after ? after->size() : 0;
    const cl_event* list = after ? after->eventIds() : nullptr;
    cl_int err = acquire ? clEnqueueAcquireGLObjects(commandQueue(), 1, &id, waits, list, &ev)
                         : clEnqueueReleaseGLObjects(commandQueue(), 1, &id, waits, list, &ev);
    reportError(name, err);
    // The command is queued, not finished, on return. A null event means failure, which is how
    // DownloadCL tests its acquire.
    return err == CL_SUCCESS ? QCLEvent(ev) : QCLEvent();
}

QCLEvent QCLContextGL::acquire(const QCLMemoryObject& object)
{
    return enqueueGL(true, object, nullptr, "QCLContextGL::acquire:");
}

QCLEvent QCLContextGL::acquire(const QCLMemoryObject& object, const QCLEventList& after)
{
    // The acquire starts only after the listed events have completed.
    return enqueueGL(true, object, &after, "QCLContextGL::acquire(after):");
}

QCLEvent QCLContextGL::release(const QCLMemoryObject& object)
{
    // Queued behind earlier work; a caller that hands the object straight back to OpenGL has to
    // finish the queue first, as OpenCLFilter does.
    return enqueueGL(false, object, nullptr, "QCLContextGL::release:");
}

QCLEvent QCLContextGL::release(const QCLMemoryObject& object, const QCLEventList& after)
{
    // Lets the release wait for the events of the commands that still use the object.
    return enqueueGL(false, object, &after, "QCLContextGL::release(after):");
}
