/*
 * Stands between the engine and a real capture source that loadMedia makes for the preset's kind.
 * Calls are passed to m_delegate; without one they do nothing or return a neutral value such as
 * false or an empty pixmap. decodeVideo and decodeAudio also need m_loaded, which loadMedia clears
 * while it builds a replacement. decodeAudio then serves the monitor and callbacks registered on
 * this object. A table of makers, shared by all instances under g_makerMutex, can take the place
 * of the built-in board sources.
 */
#include "libkinetengine/sources/live/DeviceCapture.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libkinetengine/sources/aja/AjaCapture.h"
#include "libkinetengine/sources/decklink/DecklinkCapture.h"
#include "libkinetengine/sources/live/AVCapture.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

namespace {

QMutex g_makerMutex;

// Callers hold g_makerMutex, as the table is handed out by reference.
QMap<int, DeviceCapture::DelegateMaker>& makers()
{
    static QMap<int, DeviceCapture::DelegateMaker> table;
    return table;
}

DeviceCapture::DelegateMaker makerFor(int kind)
{
    QMutexLocker lock(&g_makerMutex);
    // Gives a copy, empty for an unregistered kind, so the maker itself runs without the lock and
    // may register makers in turn.
    return makers().value(kind);
}

// The board sources of this build: made only for a board the runtime lists under the preset's
// name, so a preset of a missing board does not load.
Media* builtInBoardSource(int kind, MediaPreset& preset)
{
    const QString name = preset.videoDevice()->name;
    if (kind == EnumType::MediaDeckLink) {
        // The board is looked up only to see that it is there; the source gets the preset, not
        // this reference.
        decklink::Ref<decklink::IDeckLink> board(DecklinkManager::deviceFromName(name, -1));
        if (!board) {
            qWarning().noquote() << "DeviceCapture: no DeckLink board named" << name;
            return nullptr;
        }
        return new DecklinkCapture(preset);
    }
    // Any kind but DeckLink is taken as AJA here, which holds because loadMedia calls this for
    // those two alone.
    AjaManager* manager = AjaManager::instance();
    if (manager)
        for (const MediaModel::VideoDevice& input : manager->videoDevices())
            if (input.name == name)
                return new AjaCapture(preset);
    qWarning() << "No capture card" << name;
    return nullptr;
}

} // namespace

DeviceCapture::DeviceCapture(MediaPreset& preset) : m_preset(preset)
{
    m_typeName = typeNameOfKind(preset.mediaInfo()->kind);
}

DeviceCapture::~DeviceCapture()
{
    delete m_delegate;
    m_delegate = nullptr;
}

void DeviceCapture::setDelegateMaker(int kind, DelegateMaker maker)
{
    QMutexLocker lock(&g_makerMutex);
    // Takes effect at the next loadMedia; a delegate already made stays as it is.
    if (maker)
        makers().insert(kind, std::move(maker));
    else
        makers().remove(kind);
}

bool DeviceCapture::loadMedia(bool load)
{
    m_loaded.store(0);
    Media* old = m_delegate;
    Media* fresh = nullptr;
    const int kind = m_preset.mediaInfo()->kind;
    switch (kind) {
    case EnumType::MediaCapture:
        fresh = new AVCapture(m_preset);
        break;
    case EnumType::MediaDeckLink:
    case EnumType::MediaAja: {
        const DelegateMaker maker = makerFor(kind);
        fresh = maker ? maker(m_preset) : builtInBoardSource(kind, m_preset);
        break;
    }
    default:
        return false;
    }
    // The old delegate stays in place, but with m_loaded at 0 it is no longer asked for picture or
    // sound.
    if (!fresh)
        return false;
    // The old source is kept until the new one has been through its load, and is deleted only once
    // m_delegate no longer points to it. The swap happens even when that load returns false; the
    // result tells the caller.
    const bool result = fresh->loadMedia(load);
    m_delegate = fresh;
    delete old;
    m_loaded.store(1);
    return result;
}

bool DeviceCapture::decodeVideo(const TimeStamp* stamp)
{
    return m_loaded.load() && m_delegate ? m_delegate->decodeVideo(stamp) : false;
}

void DeviceCapture::decodeAudio(int size)
{
    if (!m_loaded.load())
        return;
    // The delegate fills its block first; audioBuffer then fetches the block for this object's own
    // listeners.
    if (m_delegate)
        m_delegate->decodeAudio(size);
    unsigned char* buffer = audioBuffer();
    if (AudioMonitor* monitor = audioMonitor()) {
        if (buffer)
            monitor->processing(buffer, unsigned(size));
    }
    forEachDecoded([buffer, size](IDecodedCallback* callback) { callback->decodedAudioCallback(buffer, size); });
}

void DeviceCapture::play(bool fromStart)
{
    if (m_delegate)
        m_delegate->play(fromStart);
}

void DeviceCapture::pause()
{
    if (m_delegate)
        m_delegate->pause();
}

void DeviceCapture::stop()
{
    if (m_delegate)
        m_delegate->stop();
}

void DeviceCapture::setVolume(int volume)
{
    // Not stored here: a volume set before the first load is lost.
    if (m_delegate)
        m_delegate->setVolume(volume);
}

void DeviceCapture::setVideoDelay(int ms)
{
    if (m_delegate)
        m_delegate->setVideoDelay(ms);
}

void DeviceCapture::setAudioDelay(int ms)
{
    if (m_delegate)
        m_delegate->setAudioDelay(ms);
}

void DeviceCapture::formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio)
{
    if (m_delegate)
        m_delegate->formatChange(video, audio);
}

void DeviceCapture::externalAudioChange(const MediaModel::AudioDevice& audio)
{
    if (m_delegate)
        m_delegate->externalAudioChange(audio);
}

const QRect& DeviceCapture::boundingRect() const
{
    // The reference may lead into the delegate, so copy the rectangle before a reload, which
    // deletes that source.
    return m_delegate ? m_delegate->boundingRect() : Media::boundingRect();
}

const QRect& DeviceCapture::crop() const
{
    return m_delegate ? m_delegate->crop() : Media::crop();
}

const QRect& DeviceCapture::renderCropRect() const
{
    return m_delegate ? m_delegate->renderCropRect() : Media::renderCropRect();
}

void DeviceCapture::setBoundingRect(int x, int y, int w, int h)
{
    if (m_delegate)
        m_delegate->setBoundingRect(x, y, w, h);
}

void DeviceCapture::setCrop(const QRect& margins)
{
    if (m_delegate)
        m_delegate->setCrop(margins);
}

QPixmap DeviceCapture::snapshot(const QSize& size) const
{
    return m_delegate ? m_delegate->snapshot(size) : QPixmap();
}

void DeviceCapture::presetChange()
{
    if (m_delegate)
        m_delegate->presetChange();
}

const QString& DeviceCapture::typeName()
{
    // Without a real source the name of the preset's kind.
    return m_delegate ? m_delegate->typeName() : m_typeName;
}

void DeviceCapture::addRef(InitializeCallback* owner)
{
    // Owners are counted by the delegate; before the first load the call is dropped and refCount
    // stays 0.
    if (m_delegate)
        m_delegate->addRef(owner);
}

void DeviceCapture::removeRef(InitializeCallback* owner)
{
    if (m_delegate)
        m_delegate->removeRef(owner);
}

bool DeviceCapture::startRecording(CodecPreset* preset)
{
    // The delegate does the recording, so false can also mean that there is none yet.
    return m_delegate && m_delegate->startRecording(preset);
}

void DeviceCapture::stopRecording()
{
    if (m_delegate)
        m_delegate->stopRecording();
}

bool DeviceCapture::startOutput(int kind, CodecPreset* preset)
{
    return m_delegate && m_delegate->startOutput(kind, preset);
}

void DeviceCapture::stopOutput(int kind)
{
    if (m_delegate)
        m_delegate->stopOutput(kind);
}
