// The program's picture on the CPU for a view that keeps a copy of it in memory of its own (the
// studio's canvas behind a scene, whose window is a share group of its own). While the program
// is one source filling the canvas with nothing drawn over it or instead of it (no keyer on air,
// effect, take, fade, crop, mirror or turn), that source's decoded picture sampled to the
// view's size as it uploads is the program's picture: the view takes it in place of reading the
// whole mix back and scaling it down on the CPU. The choice is made each frame before the
// sources decode and checked against what the frame then mixed.

#include "libkinetengine/engine/KinetEngine.h"

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/sources/Media.h"

namespace {

// A keyer draws on program over the background bus.
bool keyedOver(const QList<GfxTransition*>& buses)
{
    for (int i = 1; i < buses.size(); ++i) {
        if (buses.at(i)->drawsProgram())
            return true;
    }
    return false;
}

} // namespace

Media* KinetEngine::programBytesCandidate()
{
    const QSize size = m_frameNeeds.programBytesSize;
    if (!size.isValid() || size.isEmpty() || studioMode.load())
        return nullptr;
    const QList<GfxTransition*> buses = transitions();
    Media* media = buses.isEmpty() ? nullptr : buses.at(0)->programMedia();
    if (!media || !media->texture() || !aloneOnProgram(media) || keyedOver(buses))
        return nullptr;
    return media;
}

void KinetEngine::chooseProgramBytes()
{
    m_bytesMedia = programBytesCandidate();
    GLTexture* chosen = m_bytesMedia ? m_bytesMedia->texture() : nullptr;
    for (Media* media : mediaList()) {
        // A slot's source may stand for the source that owns the texture: textures are compared.
        GLTexture* texture = media->texture();
        if (texture && texture != chosen)
            texture->setBytesSize(QSize());
    }
    // A view that shows the frame larger than the project takes the program at the project's
    // size, as it takes the mix, and draws it larger itself.
    const QSize canvas(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    const QSize asked = m_frameNeeds.programBytesSize;
    if (chosen)
        chosen->setBytesSize(asked.width() > canvas.width() || asked.height() > canvas.height() ? canvas : asked);
}

void KinetEngine::keepProgramBytes()
{
    // Taken as the program only where the frame mixed what was chosen: the same source alone on
    // the background bus, at rest, filling the canvas, no keyer over it and no fade (a take or a
    // change of the buses since the choice gives the view the mix instead).
    m_programBytes.reset();
    m_programBytesSize = QSize();
    m_programBytesStamp = 0;
    GLTexture* texture = m_bytesMedia ? m_bytesMedia->texture() : nullptr;
    if (!texture || !texture->pictureBytes() || m_frameBlack || m_frameOpacity < 1.0 || !aloneOnProgram(m_bytesMedia)
        || keyedOver(transitions()))
        return;
    m_programBytes = texture->pictureBytes();
    m_programBytesSize = texture->pictureBytesSize();
    m_programBytesStamp = texture->pictureBytesStamp();
}

FrameBytes KinetEngine::programBytes(QSize* size, quint64* stamp) const
{
    if (size)
        *size = m_programBytes ? m_programBytesSize : QSize();
    if (stamp)
        *stamp = m_programBytes ? m_programBytesStamp : 0;
    return m_programBytes;
}
