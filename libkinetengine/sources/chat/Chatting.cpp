/*
 * Passes chat messages to the painter and its pictures on to an OpenGL texture. setChatBuffer
 * feeds the painter, which answers through updateImage; that stores the picture and raises the
 * update request, and decodeVideo later takes the request and has updateTexture upload the pixels.
 * The painter exists from loadMedia on.
 */
#include "libkinetengine/sources/chat/Chatting.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/chat/ChatDraw.h"

#include <QGLFramebufferObject>
#include <QMutexLocker>

Chatting::Chatting(MediaPreset& preset)
    : MediaPreset(preset)
{
    m_typeName = typeNameOfKind(EnumType::MediaChat);
}

Chatting::~Chatting()
{
    delete chatDraw; // stops and waits for the painter thread
    chatDraw = nullptr;
    delete m_texture;
    m_texture = nullptr;
}

bool Chatting::loadMedia(bool)
{
    m_enableVideo.store(true);
    m_enableAudio.store(false);
    chatDraw = new ChatDraw(this, mediaInfo()->width, mediaInfo()->height);
    play(false);
    // The painter is made before the owners are told, so they can already reach it through
    // chatDraw.
    forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
    return true;
}

// The play state is just recorded; decodeVideo does not look at it.
void Chatting::play(bool) { m_playState.store(2); }
void Chatting::pause() { m_playState.store(1); }
void Chatting::stop() { m_playState.store(0); }

void Chatting::setChatBuffer(const ChatDesc& message)
{
    if (chatDraw)
        chatDraw->processChatBuffer(message);
}

void Chatting::updateImage(const QImage& picture)
{
    bool resized = false;
    {
        QMutexLocker lock(&imageMutex);
        resized = picture.size() != image.size();
        image = ImageOps::converted(picture, QImage::Format_ARGB32_Premultiplied);
        if (resized) {
            mediaInfo()->width = image.width();
            mediaInfo()->height = image.height();
        }
    }
    if (resized)
        setBoundingRect(0, 0, picture.width(), picture.height());
    // The callbacks run with imageMutex released, so a receiver may take it through this object's
    // methods.
    forEachDecoded([](IDecodedCallback* callback) { callback->decodedCallback(0, nullptr, nullptr, nullptr, nullptr, 0, 0); });
    QMutexLocker lock(&imageMutex);
    hasImage.store(1);
    updateRequest()[0] = 1;
}

bool Chatting::decodeVideo(const TimeStamp*)
{
    if (!hasImage.load())
        return false;
    int w = 0, h = 0;
    {
        QMutexLocker lock(&imageMutex);
        w = mediaInfo()->width;
        h = mediaInfo()->height;
    }
    // When the texture cannot be fitted the request stays raised, and the next call tries again.
    if (!fitTexture(w, h))
        return false;
    {
        QMutexLocker lock(&imageMutex);
        if (updateRequest()[0] <= 0)
            return false;
        // Lowered before the upload: a picture arriving in between raises it again and is uploaded
        // by the next call, so none is lost.
        updateRequest()[0] = 0;
    }
    updateTexture();
    return true;
}

void Chatting::updateTexture()
{
    QMutexLocker lock(&imageMutex);
    if (!m_texture || image.isNull())
        return;
    QGLFramebufferObject* staging = m_texture->tempTextureFbo(0);
    if (!staging)
        return;
    // Clearing first leaves the area outside the picture transparent.
    staging->bind();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    staging->release();
    // The picture may have changed size since the texture was fitted, so the copy is limited to
    // what both hold.
    const int w = std::min(image.width(), staging->width());
    const int h = std::min(image.height(), staging->height());
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    // The picture's first row goes to the texture's first row, as every uploaded picture; its
    // bytes are BGRA, which GL takes with red and blue swapped into RGBA.
    glBindTexture(GL_TEXTURE_2D, staging->texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The row length is counted in pixels, four bytes each, and lets GL step over the part of a
    // row beyond w.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, image.bytesPerLine() / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, image.constBits());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}
