/*
 * Allocates the GL textures that a pixel layout needs and keeps each set for reuse. The
 * constructor picks sizes and formats from the layout code, and names left at 0 mark planes that
 * the layout lacks. YuvTextureManager looks a set up by code, width and height and holds it until
 * its own destruction, so a GL context must be current both at the first request and at the end.
 */
#include "libeffect/convert/YuvTexture.h"

#include "libcommon/constants/SharedConstants.h"

namespace {

GLuint makeTexture(int width, int height, GLint internalFormat, GLenum format, GLenum type, GLint wrap)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // No pixels are given, so the contents are undefined until an upload; an unpack buffer must
    // not be bound, or null would be taken as an offset into it. A 4:2:0 source one pixel wide has
    // a chroma width of 1 / 2 = 0, raised to 1 here.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, qMax(1, width), qMax(1, height), 0, format, type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

GLuint redTexture(int w, int h)
{
    return makeTexture(w, h, GL_RED, GL_RED, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE);
}

} // namespace

GLuint YuvTexture::createTexture(int width, int height, int format)
{
    return makeTexture(width, height, format, GLenum(format), GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE);
}

YuvTexture::YuvTexture(int aCode, int aWidth, int aHeight)
    : code(aCode), width(aWidth), height(aHeight)
{
    using namespace EnumType;
    switch (aCode) {
    case YUV420P:
    case YV12:
        lumaTexture = redTexture(aWidth, aHeight);
        uTexture = redTexture(aWidth / 2, aHeight / 2);
        vTexture = redTexture(aWidth / 2, aHeight / 2);
        break;
    case YUV422P:
        lumaTexture = redTexture(aWidth, aHeight);
        uTexture = redTexture(aWidth / 2, aHeight);
        vTexture = redTexture(aWidth / 2, aHeight);
        break;
    case YUVA444P:
        lumaTexture = redTexture(aWidth, aHeight);
        uTexture = redTexture(aWidth, aHeight);
        vTexture = redTexture(aWidth, aHeight);
        alphaTexture = redTexture(aWidth, aHeight);
        break;
    case NV12:
        lumaTexture = redTexture(aWidth, aHeight);
        chromaTexture = makeTexture(aWidth / 2, aHeight / 2, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA,
                                    GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE);
        break;
    case UYVY:
    case YUYV:
        // One four-byte texel holds two pixels, so a frame 1920 wide takes 960 texels per row.
        packedTexture = makeTexture(aWidth / 2, aHeight, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_CLAMP);
        break;
    case UYVA:
        // For 1920 x 1080 this is 960 x 1620: 1080 rows of 4:2:2 data, then 540 rows whose 3840
        // bytes each have room for two rows of alpha.
        packedAlphaTexture =
            makeTexture(aWidth / 2, aHeight * 3 / 2, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_CLAMP);
        break;
    case RGB24:
        rgbTexture = makeTexture(aWidth, aHeight, GL_RGB, GL_BGR, GL_UNSIGNED_BYTE, GL_CLAMP);
        break;
    case RGB32:
    case ARGB:
    case BGRA:
    case BGRX:
    case RGBA:
    case RGBX:
        rgbTexture = makeTexture(aWidth, aHeight, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, GL_CLAMP);
        break;
    // An unknown code still yields an object, with all names 0, and the manager caches it too.
    default:
        break;
    }
}

YuvTexture::~YuvTexture()
{
    const GLuint ids[] = {rgbTexture, packedTexture, packedAlphaTexture, chromaTexture,
                          lumaTexture, uTexture, vTexture, alphaTexture};
    for (GLuint id : ids)
        if (id)
            glDeleteTextures(1, &id);
}

YuvTextureManager::~YuvTextureManager()
{
    qDeleteAll(m_textures);
}

YuvTexture* YuvTextureManager::yuvTexture(int code, int width, int height)
{
    for (YuvTexture* t : m_textures)
        if (t->code == code && t->width == width && t->height == height)
            return t;
    auto* created = new YuvTexture(code, width, height);
    m_textures.append(created);
    return created;
}
