/*
 * Creates the OpenGL uploader with the wrapper and deletes it with the wrapper.
 */
#include "libkinetengine/gpu/UploadTexture.h"

#include "libkinetengine/gpu/UploadTextureGL.h"

UploadTexture::UploadTexture(int format, int colorStandard) : m_uploader(new UploadTextureGL(format, colorStandard))
{
}

UploadTexture::~UploadTexture()
{
    delete m_uploader;
}
