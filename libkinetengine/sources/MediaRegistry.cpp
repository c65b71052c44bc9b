/*
 * Makes, shares and destroys the engine's sources, and holds the lists of sources and renders that
 * other threads read. A request first looks for a listed source with the same input, then for one
 * kept by SourceSwap, and only then makes and loads a new one, which is referenced and listed
 * afterwards. When the last owner gives a source back, it leaves the lists, is detached, and is
 * deleted on the main thread, directly or through a pending list. Locks nest with the canvas or
 * audio mutex outside, the download mutex inside the canvas one, and the list mutex innermost.
 */
#include "libkinetengine/sources/MediaRegistry.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/gpu/FboRetirement.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetengine/sources/browser/WebBrowser.h"
#include "libkinetengine/sources/chat/Chatting.h"
#include "libkinetengine/sources/image/Image.h"
#include "libkinetengine/sources/live/AudioCapture.h"
#include "libkinetengine/sources/live/DeviceCapture.h"
#include "libkinetengine/sources/live/ScreenCapture.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/sources/ndi/NdiInputStream.h"
#include "libkinetengine/sources/remote/RemoteStream.h"
#include "libkinetengine/sources/scrolltext/ScrollText.h"
#include "libkinetengine/sources/peer/WebrtcStream.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGLContext>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>

namespace {

// How each kind's source is made. A kind whose class has not arrived yet has no maker, and
// the factory makes nothing for it, as for a kind that is not listed. Add a class as
//     {EnumType::MediaStream | EnumType::MediaAudioFile, &make<Movie>},
// The kinds are tried in this order.
template <class T>
Media* make(MediaPreset& preset)
{
    return new T(preset);
}

// Ties a set of kinds to the function that constructs their source. The constructor alone does not
// open anything; makeAndLoad calls loadMedia afterwards.
struct KindClass {
    // Kinds are bit flags joined with |, so one entry can serve several and is matched with &.
    int kinds;
    Media* (*create)(MediaPreset&);
};

const KindClass kKindClasses[] = {
    {EnumType::MediaCapture | EnumType::MediaDeckLink | EnumType::MediaAja, &make<DeviceCapture>}, // device capture
    {EnumType::MediaAudioInput, &make<AudioCapture>}, // audio capture
    {EnumType::MediaStream | EnumType::MediaAudioFile, &make<Movie>}, // movie
    {EnumType::MediaImage, &make<Image>}, // image
    {EnumType::MediaRemote, &make<RemoteStream>}, // remote stream
    {EnumType::MediaNdi, &make<NdiInputStream>}, // NDI input
    {EnumType::MediaBrowser, &make<WebBrowser>}, // web page
    {EnumType::MediaWebrtc, &make<WebrtcStream>}, // peer stream
    {EnumType::MediaDisplayCapture, &make<ScreenCapture>}, // display capture
    {EnumType::MediaChat, &make<Chatting>}, // chat
    {EnumType::MediaTicker, &make<ScrollText>}, // scrolling text
};

// An empty text never matches, not even another empty one: two presets without a device name are
// not taken for the same device.
bool sameText(const QString& existing, const QString& requested)
{
    return !existing.isEmpty() && existing == requested;
}

// Stream addresses carry credentials and tokens: logs get neither.
QString loggable(const QString& path)
{
    const QUrl url(path);
    // A Windows path such as C:/clips/a.mp4 parses as a URL with the one-letter scheme "c". The
    // length test sends it to the plain return, so it is logged as written.
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    return path;
}

// The address a clip or stream source opens: its URL, or its id where a preset keeps the path
// there only.
QString openedAddress(const MediaPreset& preset)
{
    const QString url = preset.mediaInfo()->url;
    return url.isEmpty() ? preset.mediaInfo()->id : url;
}

// With no application object there is no event loop to hand work to, so the calling thread counts
// as the main one.
bool onMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

// A null argument selects the registry's own mutex, so both pointers can be locked everywhere
// without a check.
MediaRegistry::MediaRegistry(QMutex* canvasMutex, QMutex* downloadMutex)
    : m_canvasMutex(canvasMutex ? canvasMutex : &m_ownCanvasMutex)
    , m_downloadMutex(downloadMutex ? downloadMutex : &m_ownDownloadMutex)
{
}

MediaRegistry::~MediaRegistry()
{
    // Sources still listed belong to the engine's shutdown; deletions that were waiting for
    // the user-interface thread are done now.
    destroyPending();
}

// An empty creator removes the entry for the kind, which brings back the built-in class from the
// table.
void MediaRegistry::setCreator(int kind, Creator creator)
{
    if (creator)
        m_creators.insert(kind, std::move(creator));
    else
        m_creators.remove(kind);
}

// Registered creators are looked up by exact kind and win over the table.
MediaRegistry::Creator MediaRegistry::creatorFor(int kind) const
{
    const auto custom = m_creators.constFind(kind);
    if (custom != m_creators.constEnd())
        return custom.value();
    // A negative kind must not reach the bit test: -1 has every bit set and would match the first
    // entry.
    if (kind <= 0)
        return Creator();
    for (const KindClass& entry : kKindClasses) {
        if (entry.kinds & kind)
            return entry.create ? Creator(entry.create) : Creator();
    }
    return Creator();
}

// Decides whether a listed source can serve a new request. The existing source's kind selects
// which fields count; a kind without a case is never shared, so each request for it makes its own
// source.
bool MediaRegistry::sameInput(Media* existing, const MediaPreset& preset)
{
    MediaPreset* have = existing ? existing->mediaPreset() : nullptr;
    if (!have)
        return false;
    switch (have->mediaInfo()->kind) {
    case EnumType::MediaDeckLink:
        // Name and index must both agree: the same name with index 0 and index 1 is two inputs.
        return sameText(have->videoDevice()->name, preset.videoDevice()->name) &&
               have->videoDevice()->deviceIndex == preset.videoDevice()->deviceIndex;
    case EnumType::MediaCapture:
    case EnumType::MediaAja:
        return sameText(have->videoDevice()->name, preset.videoDevice()->name);
    case EnumType::MediaStream:
        return sameText(openedAddress(*have), openedAddress(preset)) &&
               have->mediaInfo()->live == preset.mediaInfo()->live;
    case EnumType::MediaImage:
    case EnumType::MediaBrowser:
    case EnumType::MediaChat:
        return sameText(have->mediaInfo()->id, preset.mediaInfo()->id);
    case EnumType::MediaDisplayCapture:
        return sameText(have->screenCaptureInfo()->screenId, preset.screenCaptureInfo()->screenId);
    case EnumType::MediaWindowCapture:
    case EnumType::MediaGameCapture:
        return sameText(have->screenCaptureInfo()->windowName, preset.screenCaptureInfo()->windowName);
    case EnumType::MediaNdi:
        // Bandwidth and audio-only settings are part of the match, so a low-bandwidth source is
        // not handed to an owner asking for the full one.
        return sameText(have->mediaInfo()->source, preset.mediaInfo()->source) &&
               sameText(have->mediaInfo()->ndiUrl, preset.mediaInfo()->ndiUrl) &&
               have->mediaInfo()->lowBandwidth == preset.mediaInfo()->lowBandwidth &&
               have->mediaInfo()->audioOnly == preset.mediaInfo()->audioOnly;
    default:
        return false;
    }
}

Media* MediaRegistry::createMedia(InitializeCallback* owner, MediaPreset& preset, bool reuse)
{
    destroyPending();
    if (reuse) {
        if (Media* shared = referenceMedia(owner, preset))
            return shared;
    }
    // Opening happens before any lock is taken here, so a slow file does not hold up the holders
    // of the canvas mutex. A failed opening passes null on to adopt, which returns null.
    Media* media = SourceSwap::take(this, preset);
    if (!media)
        media = openMedia(preset);
    return adopt(owner, media);
}

// Makes the source with create and opens it (its file read): no lock is held, and the source is
// neither listed nor owned yet. Null, with the reason logged, when it cannot be opened.
Media* MediaRegistry::makeAndLoad(const Creator& create, MediaPreset& preset)
{
    Media* media = create ? create(preset) : nullptr;
    if (!media)
        return nullptr;
    if (!media->loadMedia(true)) {
        delete media;
        qWarning() << "loadMedia Failed :" << loggable(preset.mediaInfo()->id);
        return nullptr;
    }
    return media;
}

Media* MediaRegistry::openMedia(MediaPreset& preset)
{
    return makeAndLoad(creatorFor(preset.mediaInfo()->kind), preset);
}

// For a source that was opened but never adopted: it has no owner and is in no list, so neither
// needs updating before it is deleted.
void MediaRegistry::closeMedia(Media* media)
{
    if (!media)
        return;
    if (onMainThread()) {
        destroy(media);
        return;
    }
    QMutexLocker pending(&m_pendingMutex);
    m_pending.append(media);
    // The call is queued, so it does not run inside this function while the pending mutex is held.
    // Having m_guard as its context drops it if the registry is gone by then.
    QMetaObject::invokeMethod(&m_guard, [this] { destroyPending(); }, Qt::QueuedConnection);
}

bool MediaRegistry::opensAhead(const MediaPreset& preset)
{
    const MediaModel::MediaInfo& info = *preset.mediaInfo();
    switch (info.kind) {
    case EnumType::MediaStream:
        // A live stream is reached by its decoding thread; a clip's file is opened at once.
        return !info.live && !info.url.isEmpty();
    case EnumType::MediaAudioFile:
        return !info.url.isEmpty();
    case EnumType::MediaImage:
        return !info.id.isEmpty();
    default:
        return false;
    }
}

// The returned function captures the creator and the preset by value and not the registry, so it
// can run later or on another thread. Images, which opensAhead also accepts, get an empty opener.
MediaRegistry::Opener MediaRegistry::opener(const MediaPreset& preset) const
{
    const int kind = preset.mediaInfo()->kind;
    if (kind != EnumType::MediaStream && kind != EnumType::MediaAudioFile)
        return Opener();
    const Creator create = creatorFor(kind);
    if (!create)
        return Opener();
    return [create, preset]() -> Media* {
        // Creators take a modifiable preset; a fresh copy for each run leaves the captured one
        // unchanged.
        MediaPreset copy(preset);
        return makeAndLoad(create, copy);
    };
}

Media* MediaRegistry::adopt(InitializeCallback* owner, Media* opened)
{
    if (!opened)
        return nullptr;
    QMutexLocker canvas(m_canvasMutex);
    // The reference comes before the listing, so no one can find the new source in the list while
    // it has no owner.
    opened->addRef(owner);
    QMutexLocker lists(&m_listMutex);
    m_mediaList.append(opened);
    return opened;
}

Media* MediaRegistry::referenceMedia(InitializeCallback* owner, MediaPreset& preset)
{
    Media* result = nullptr;
    if (preset.mediaInfo()->kind == EnumType::MediaDelayMonitor) {
        result = m_outputDelay;
    } else {
        // Walks a copy of the list, so the sources are compared without holding the list mutex.
        // The first match wins.
        for (Media* media : mediaList()) {
            if (sameInput(media, preset)) {
                result = media;
                break;
            }
        }
    }
    if (result)
        result->addRef(owner);
    return result;
}

// Gives back one owner's reference and does the rest only when the count has reached zero. The
// order matters: unlist, detach, wait for the audio block, then delete.
void MediaRegistry::deleteMedia(InitializeCallback* owner, Media* media)
{
    if (!media)
        return;
    media->removeRef(owner);
    if (media->refCount() > 0)
        return;
    {
        QMutexLocker canvas(m_canvasMutex);
        QMutexLocker lists(&m_listMutex);
        m_mediaList.removeAll(media);
        m_inputMediaList.removeAll(media);
        // The detach callback runs with the canvas mutex still held but the list mutex released,
        // so it may read the registry's lists without deadlock.
        lists.unlock();
        if (m_detach)
            m_detach(media);
    }
    if (media == m_outputDelay)
        return; // the engine keeps its output-delay source
    {
        // Wait for the audio block in progress, which may still be using the source.
        QMutexLocker audio(&m_audioMutex);
    }
    if (onMainThread()) {
        // A change under the canvas lock closes a file's source once the lock is let go.
        if (!SourceSwap::closeLater(this, media))
            destroy(media);
        return;
    }
    // The source's GL objects belong to the user-interface thread's shared context.
    {
        QMutexLocker pending(&m_pendingMutex);
        m_pending.append(media);
    }
    QMetaObject::invokeMethod(&m_guard, [this] { destroyPending(); }, Qt::QueuedConnection);
}

// GL objects can only be released with a context current. Afterwards no context is current on this
// thread, so a caller that was drawing must make its own current again.
void MediaRegistry::destroy(Media* media)
{
    const bool context = m_sharedContext != nullptr;
    if (context)
        m_sharedContext->makeCurrent();
    delete media;
    // Frame-buffers that other threads gave up and that this context made go with it now.
    FboRetirement::collect();
    if (context)
        m_sharedContext->doneCurrent();
}

void MediaRegistry::destroyPending()
{
    if (!onMainThread())
        return;
    QList<Media*> due;
    {
        QMutexLocker pending(&m_pendingMutex);
        // The list is swapped out so that the deletions run without the pending mutex. Several
        // queued calls may follow one another; the first takes everything and the others find
        // nothing.
        due.swap(m_pending);
    }
    for (Media* media : due)
        destroy(media);
}

int MediaRegistry::pendingDeletions() const
{
    QMutexLocker pending(&m_pendingMutex);
    return m_pending.size();
}

// Lists a source without adding a reference; owners are registered separately.
void MediaRegistry::addMedia(Media* media)
{
    if (!media)
        return;
    QMutexLocker canvas(m_canvasMutex);
    QMutexLocker lists(&m_listMutex);
    m_mediaList.append(media);
}

void MediaRegistry::setInputMediaList(const QList<Media*>& list)
{
    // Waits for the audio block in progress, so the inputs do not change in the middle of one.
    QMutexLocker audio(&m_audioMutex);
    QMutexLocker lists(&m_listMutex);
    m_inputMediaList = list;
}

Media* MediaRegistry::findMedia(const QString& videoDeviceName)
{
    for (Media* media : mediaList()) {
        MediaPreset* preset = media->mediaPreset();
        if (preset && preset->videoDevice()->name == videoDeviceName)
            return media;
    }
    return nullptr;
}

Media* MediaRegistry::findMedia(int layoutType, int layoutIndex)
{
    // -1 stands for no layout position and finds nothing, even where a source reports -1 itself.
    if (layoutType == -1 || layoutIndex == -1)
        return nullptr;
    for (Media* media : mediaList()) {
        if (media->layoutType() == layoutType && media->layoutIndex() == layoutIndex)
            return media;
    }
    return nullptr;
}

void MediaRegistry::addVideoRender(IVideoRender* render)
{
    QMutexLocker canvas(m_canvasMutex);
    QMutexLocker download(m_downloadMutex);
    QMutexLocker lists(&m_listMutex);
    m_videoRenders.append(render);
}

void MediaRegistry::removeVideoRender(IVideoRender* render)
{
    // Waits for whoever holds the canvas or download mutex before the render is taken off. The
    // order is the same as in addVideoRender; reversing it in one of them could deadlock.
    QMutexLocker canvas(m_canvasMutex);
    QMutexLocker download(m_downloadMutex);
    QMutexLocker lists(&m_listMutex);
    m_videoRenders.removeAll(render);
}

void MediaRegistry::addAudioRender(IAudioRender* render)
{
    QMutexLocker lists(&m_listMutex);
    m_audioRenders.append(render);
}

void MediaRegistry::removeAudioRender(IAudioRender* render)
{
    // Removal waits for the audio block in progress, while adding does not need to.
    QMutexLocker audio(&m_audioMutex);
    QMutexLocker lists(&m_listMutex);
    // Takes off one entry only: a render added twice must be removed twice, unlike a video render.
    m_audioRenders.removeOne(render);
}

void MediaRegistry::removeAllRender()
{
    QMutexLocker audio(&m_audioMutex);
    QMutexLocker lists(&m_listMutex);
    m_videoRenders.clear();
    m_audioRenders.clear();
}

// Returns a copy, which stays valid to walk while other threads change the list. It does not keep
// the sources alive: that takes a reference or a lock that holds deletion back.
QList<Media*> MediaRegistry::mediaList() const
{
    QMutexLocker lists(&m_listMutex);
    return m_mediaList;
}

QList<Media*> MediaRegistry::inputMediaList() const
{
    QMutexLocker lists(&m_listMutex);
    return m_inputMediaList;
}

QList<IVideoRender*> MediaRegistry::videoRenders() const
{
    QMutexLocker lists(&m_listMutex);
    return m_videoRenders;
}

QList<IAudioRender*> MediaRegistry::audioRenders() const
{
    QMutexLocker lists(&m_listMutex);
    return m_audioRenders;
}
