#include "libkinetstudio/media/StreamEditor.h"

#include "libkinetstudio/media/SourceAddress.h"
#include "libkinetstudio/media/SourceLayer.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>

namespace KStudio {

namespace {

QString kindName(bool hls)
{
    return hls ? QStringLiteral("HlsStream") : QStringLiteral("NetStream");
}

} // namespace

StreamEditorFactory::StreamEditorFactory(SceneManager* manager, bool hls)
    : EngineSourceEditorFactory(manager, kindName(hls), hls ? 209 : 208), m_hls(hls)
{
}

BaseEditorFactory* StreamEditorFactory::duplicate()
{
    auto* copy = new StreamEditorFactory(m_sceneManager, m_hls);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* StreamEditorFactory::newObject()
{
    return new StreamEditor(this, m_hls);
}

StreamEditor::StreamEditor(BaseEditorFactory* factory, bool hls) : EngineSourceEditor(factory), m_hls(hls)
{
    m_objectType = hls ? ObjectHlsStream : ObjectNetStream;
    setFlag(ItemHasNoContents, true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
}

StreamEditor::~StreamEditor()
{
    // While this class's releaseSource still runs: the frame listener goes first.
    dropSource();
}

bool StreamEditor::addressAllowed(const QString& address) const
{
    return m_hls ? SourceAddress::hlsAllowed(address) : SourceAddress::streamAllowed(address);
}

bool StreamEditor::keepsSource(Media* source, const MediaPreset& next) const
{
    const QString address = SourceLayer::pathOf(next);
    return !address.isEmpty() && SourceLayer::pathOf(*source->mediaPreset()) == address;
}

void StreamEditor::updateSource(Media* source, const MediaPreset& next)
{
    MediaPreset* running = source->mediaPreset();
    if (!m_hls)
        running->mediaInfo()->transport = next.mediaInfo()->transport;
    if (running->mediaInfo()->audioDelay != next.mediaInfo()->audioDelay) {
        running->mediaInfo()->audioDelay = next.mediaInfo()->audioDelay;
        source->setAudioDelay(next.mediaInfo()->audioDelay);
    }
    if (m_hls)
        source->setHlsChange(next.mediaInfo()->playlist, next.mediaInfo()->bandwidth);
    running->mediaInfo()->deinterlace = next.mediaInfo()->deinterlace;
}

void StreamEditor::loadMedia(MediaPreset& preset)
{
    const QString address = SourceLayer::pathOf(preset);
    setSource(nullptr);
    if (address.isEmpty())
        return;
    if (!addressAllowed(address)) {
        qWarning().noquote() << kindName(m_hls) << ": refusing the address" << SourceAddress::shown(address);
        return;
    }
    KinetEngine* kinet = engine();
    Media* source = kinet ? kinet->createMedia(this, preset, isReference()) : nullptr;
    setSource(source);
    if (!source)
        return;
    if (source->refCount() == 1) {
        source->addCallback(this);
        source->createThread();
    } else {
        // Running for another user already: its size is known; it is not ours to start.
        initializeCallback();
    }
}

void StreamEditor::releaseSource(Media* source)
{
    source->removeCallback(this);
    EngineSourceEditor::releaseSource(source);
}

void StreamEditor::takeSourceSize()
{
    Media* source = media();
    if (!source)
        return;
    const MediaPreset running = *source->mediaPreset();
    const int w = running.mediaInfo()->width;
    const int h = running.mediaInfo()->height;
    if (w == 0 || h == 0)
        return;
    const QRectF native = nativeRect();
    if (!(native.width() > 0 && native.height() > 0)) {
        const QRectF rect = centredRect(w, h);
        setNativeRect(rect);
        setBaseRect(rect);
    }
    setMediaPreset(running, true);
    setFlag(ItemHasNoContents, false);
    setFlag(ItemIsSelectable, true);
    setFlag(ItemIsMovable, true);
}

void StreamEditor::decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int)
{
    // One look at the effects per batch of frames that arrive before the user-interface
    // thread gets to it.
    if (m_framePending.exchange(true))
        return;
    postToGui([this] {
        m_framePending = false;
        if (hasVisibleChromakey())
            setNeedUpdateCache(true);
    });
}

void StreamEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    EngineSourceEditor::paint(painter, option, widget);
}

void StreamEditor::draw(QPainter* painter)
{
    if (!isConnected())
        SourceLayer::drawNotice(painter, baseRect(), QCoreApplication::translate("KStudio", "A connection is required."));
    EngineSourceEditor::draw(painter);
}

} // namespace KStudio
