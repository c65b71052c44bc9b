#include "app/inputs/MediaOpener.h"

#include "app/system/FileReaders.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/MediaRegistry.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <utility>

// The open under way hands its source to owner, under mutex, while it is set: the source waits
// in handed until the owner's thread takes it (finish), or the owner lets go of it (letGo).
struct MediaOpener::Link {
    QMutex mutex;
    MediaOpener* owner = nullptr;
    Media* handed = nullptr;
    Done done;
};

namespace {
void discard(Media* media)
{
    if (!media)
        return;
    if (KinetEngine* engine = KinetEngine::instance())
        engine->registry()->closeMedia(media);
    else
        delete media;
}
} // namespace

MediaOpener::MediaOpener(QObject* parent) : QObject(parent) {}

MediaOpener::~MediaOpener()
{
    letGo();
}

bool MediaOpener::open(const MediaPreset& preset, Done done)
{
    letGo();
    KinetEngine* engine = KinetEngine::instance();
    MediaRegistry::Opener opener = engine ? engine->registry()->opener(preset) : MediaRegistry::Opener();
    if (!opener)
        return false;
    m_link = std::make_shared<Link>();
    m_link->owner = this;
    m_link->done = std::move(done);
    const std::shared_ptr<Link> link = m_link;
    FileReaders::pool()->start([link, opener] {
        Media* opened = opener();
        QMutexLocker lock(&link->mutex);
        if (!link->owner) {
            // Let go of: nothing else ever reaches it.
            delete opened;
            return;
        }
        link->handed = opened;
        MediaOpener* owner = link->owner;
        QMetaObject::invokeMethod(owner, [owner, link] { owner->finish(link); }, Qt::QueuedConnection);
    });
    return true;
}

void MediaOpener::letGo()
{
    if (!m_link)
        return;
    Media* handed = nullptr;
    {
        QMutexLocker lock(&m_link->mutex);
        m_link->owner = nullptr;
        std::swap(handed, m_link->handed);
    }
    // What done holds goes here, not on the reader.
    const Done dropped = std::move(m_link->done);
    m_link.reset();
    // Opened, and its hand-over not taken yet.
    discard(handed);
}

void MediaOpener::finish(const std::shared_ptr<Link>& link)
{
    Media* opened = nullptr;
    {
        QMutexLocker lock(&link->mutex);
        std::swap(opened, link->handed);
    }
    if (link != m_link) {
        discard(opened); // of an open let go of (letGo took it already)
        return;
    }
    m_link.reset();
    const Done done = std::move(link->done);
    if (done)
        done(opened);
    else
        discard(opened);
}
