#pragma once
// The textures one source layout and size needs for its upload, and the cache that keeps one
// set per (pixel format, width, height).

#include <QList>
#include <QtOpenGL/qgl.h>

class YuvTexture {
public:
    YuvTexture(int code, int width, int height);
    ~YuvTexture();
    YuvTexture(const YuvTexture&) = delete;
    YuvTexture& operator=(const YuvTexture&) = delete;

    // One stand-alone texture with format as internal and upload format (unsigned bytes),
    // nearest filtering, clamped to the edge.
    static GLuint createTexture(int width, int height, int format);

    GLuint rgbTexture = 0;      // packed RGB
    GLuint packedTexture = 0;   // packed 4:2:2
    GLuint packedAlphaTexture = 0; // packed 4:2:2 followed by the alpha plane
    GLuint chromaTexture = 0;   // NV12 interleaved chroma
    GLuint lumaTexture = 0;
    GLuint uTexture = 0;
    GLuint vTexture = 0;
    GLuint alphaTexture = 0;
    int code = 0;
    int width = 0;
    int height = 0;
};

class YuvTextureManager {
public:
    YuvTextureManager() = default;
    ~YuvTextureManager();
    YuvTextureManager(const YuvTextureManager&) = delete;
    YuvTextureManager& operator=(const YuvTextureManager&) = delete;

    // The set for this layout and size, created on first use; the manager keeps ownership.
    YuvTexture* yuvTexture(int code, int width, int height);
    int count() const { return m_textures.size(); }

private:
    QList<YuvTexture*> m_textures;
};
