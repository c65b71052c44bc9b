#include "libkinetengine/sources/movie/Movie.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/VideoQueue.h"
#include "libcommon/presets/SecretMask.h"
#include "libcommon/threads/ThreadCallback.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/playback/decode/Decoder.h"
#include "libkinetengine/playback/decode/FrameHandover.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/playback/player/MpegDecoder.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <QUrl>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

qint64 steadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// Bytes of a frame's planes copied back to back, without the decoder's row padding; 0 for
// formats handed over without a copy.
int frameBytes(const VideoQueue& queue)
{
    return FrameHandover::tightBytes(queue);
}

// The planes' rows laid back to back at to, and each plane's pitch so laid.
void copyPlanes(const VideoQueue& queue, int planes, unsigned char* to, QList<int>& pitches)
{
    FrameHandover::copyTight(queue, to);
    for (int plane = 0; plane < planes; ++plane)
        pitches << FrameHandover::rowBytes(queue, plane);
}

// The media info's deinterlace value as a method; values no method has upload unchanged.
EnumType::DeinterlaceType deinterlaceType(int value)
{
    switch (value) {
    case EnumType::DeinterlaceDiscard:
        return EnumType::DeinterlaceDiscard;
    case EnumType::DeinterlaceBlend:
        return EnumType::DeinterlaceBlend;
    default:
        return EnumType::DeinterlaceNone;
    }
}

} // namespace

Movie::Movie(MediaPreset& preset)
    : MediaPreset(preset)
{
    m_typeName = typeNameOfKind(mediaInfo()->kind);
}

Movie::~Movie()
{
    stop();
    QMutexLocker lock(&seekMutex);
    seekQueue.clear();
}

qint64 Movie::now() const
{
    return m_clock ? m_clock() : steadyMs();
}

MpegDecoder* Movie::openPlayer(const QString& url, int usage)
{
    ++m_openAttempts;
    auto* player = new MpegDecoder(this);
    player->addPlayStatusCallback(&m_endRelay);
    player->setInterruptFlag(&m_stopRequested);
    // A silent sender or a stalled server ends the open after the stream time-out, so the
    // reconnect schedule goes on.
    player->setNetworkTimeout(processing()->streamTimeout > 0 ? processing()->streamTimeout : 10000);
    // Every copy of a picture here lays its rows tight itself (the uploader's queue, the held
    // pictures, the whole-picture buffer): a padded picture is copied once, not first laid
    // tight by the decoder as well.
    player->setRowPadding(FrameHandover::RowPadding::Kept);
    const bool video = mediaInfo()->kind != EnumType::MediaAudioFile;
    if (!player->open(url, static_cast<EnumType::DecoderUsage>(usage), video, true, mediaInfo()->transport,
                      false, true)) {
        qWarning().noquote() << "Open Error :" << SecretMask::url(url);
        delete player;
        return nullptr;
    }
    if (!player->isEnableVideo() && !player->isEnableAudio()) {
        // Nothing it could show or play: the source would wait for ever for its start.
        qWarning().noquote() << "Open Error :" << SecretMask::url(url) << ": no picture or sound it can decode";
        delete player;
        return nullptr;
    }
    return player;
}

bool Movie::loadMedia(bool rebuild)
{
    rebuildTexture = rebuild;
    const bool audioFile = mediaInfo()->kind == EnumType::MediaAudioFile;
    const int usage = audioFile ? 0 : processing()->decoderUsage;
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(kAudioBytes, 1));
    if (!audioScratch)
        audioScratch = static_cast<unsigned char*>(std::calloc(kAudioBytes, 1));
    live = mediaInfo()->live;
    if (live)
        return true;
    MpegDecoder* player = openPlayer(mediaInfo()->url, usage);
    if (!player)
        return false;
    player->setRepeat(m_repeat);
    setPlayer(player);
    setDuration(player->getDuration());
    if (audioFile) {
        // No picture comes to set it: the delay line takes the media info's delay now.
        m_audioDelay.setDelay(double(mediaInfo()->audioDelay));
        player->pause();
        ready = 1;
        notifyOwners();
    }
    return true;
}

void Movie::notifyOwners()
{
    forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
}

void Movie::createThread()
{
    if (mediaInfo()->kind != EnumType::MediaStream || thread)
        return;
    if (!live && !player())
        return;
    m_threadStart = now();
    thread = new ThreadCallback(this);
    thread->setObjectName(QStringLiteral("movie decoding"));
    thread->start(QThread::InheritPriority);
    // No wait here: the decoding thread tells the owners when the first picture is there.
}

void Movie::becomeReady()
{
    {
        QMutexLocker lock(&stateMutex);
        updateRequest()[0] = 1;
        ready = 1;
    }
    notifyOwners();
}

namespace {

bool isPlayListPath(const QString& url)
{
    const QString suffix = QUrl(url).path().section('.', -1).toLower();
    return suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8");
}

void logVariants(const QList<HlsStreamInfo>& streams)
{
    for (const HlsStreamInfo& s : streams)
        qDebug().noquote() << "url" << SecretMask::url(s.url) << "resolution"
                           << QString("%1x%2").arg(s.width).arg(s.height) << "bandwidth" << s.bandwidth;
}

} // namespace

void Movie::loadEntryVariants(int entry)
{
    QList<HlsStreamInfo> streams;
    if (entry >= 0 && entry < m_playList.size()) {
        HLSParser parser;
        parser.setInterruptFlag(&m_stopRequested);
        parser.parser(m_playList.at(entry).url);
        streams = parser.streams;
    }
    logVariants(streams);
    QMutexLocker lock(&stateMutex);
    m_hlsStreams = streams;
}

QString Movie::variantUrl(const QString& fallback, int variant)
{
    QMutexLocker lock(&stateMutex);
    if (m_hlsStreams.isEmpty()) {
        // A channel entry without variants is itself the stream to open.
        const int entry = mediaInfo()->playlist;
        if (!m_playList.isEmpty() && entry >= 0)
            return m_playList.at(std::min(entry, int(m_playList.size()) - 1)).url;
        return fallback;
    }
    if (variant < 0) {
        variant = 0;
        mediaInfo()->bandwidth = 0;
    }
    return m_hlsStreams.at(std::min(variant, int(m_hlsStreams.size()) - 1)).url;
}

QString Movie::liveUrl()
{
    const QString path = mediaInfo()->url;
    if (!isPlayListPath(path))
        return path;
    HLSParser parser;
    parser.setInterruptFlag(&m_stopRequested);
    parser.parser(path);
    {
        QMutexLocker lock(&stateMutex);
        m_playList = parser.titles;
        m_hlsStreams = parser.streams;
    }
    if (m_playList.isEmpty()) {
        logVariants(m_hlsStreams);
    } else {
        for (const HlsTitleInfo& t : m_playList)
            qDebug().noquote() << "title" << t.title << "url" << SecretMask::url(t.url);
        int& entry = mediaInfo()->playlist;
        if (entry < 0)
            entry = 0;
        loadEntryVariants(std::min(entry, int(m_playList.size()) - 1));
    }
    const QString url = checkedVariant(path, variantUrl(path, mediaInfo()->bandwidth));
    qDebug().noquote() << "HLS New Url" << SecretMask::url(url);
    return url;
}

QString Movie::checkedVariant(const QString& list, const QString& url)
{
    if (url.isEmpty() || !isPlayListPath(url))
        return url;
    bool variants = false;
    {
        QMutexLocker lock(&stateMutex);
        variants = !m_hlsStreams.isEmpty();
    }
    // A list without variants is itself the stream (an HLS media list).
    if (url == list && !variants)
        return url;
    // A variant that is a master list again is followed a few hops; one that names its own
    // list, or a loop, is refused.
    return HLSParser::mediaListUrl(list, url, &m_stopRequested);
}

bool Movie::openUrl(const QString& url)
{
    lastFrameTime = now();
    m_pictureSinceOpen = false;
    if (url.isEmpty() || m_stopRequested) {
        ++m_failedOpens;
        return false;
    }
    MpegDecoder* player = openPlayer(url, 0);
    if (!player) {
        ++m_failedOpens;
        return false;
    }
    m_failedOpens = 0;
    m_soundPacketsSeen = 0;
    player->play();
    QMutexLocker lock(&stateMutex);
    setPlayer(player);
    return true;
}

bool Movie::openLive()
{
    return openUrl(liveUrl());
}

int Movie::reconnectTimeoutMs() const
{
    const QString scheme = QUrl(mediaInfo()->url).scheme().toLower();
    // An SRT input that stalls is reopened after a second, but only once its open gave a
    // picture: a listener waits for its caller, and a stream joined mid-way for its next key
    // frame, longer than that, and reopening every second they would never show one.
    const int streamTimeout = processing()->streamTimeout > 0 ? processing()->streamTimeout : 10000;
    const int base = scheme.contains(QLatin1String("srt")) && m_pictureSinceOpen.load() ? 1000 : streamTimeout;
    // An input that keeps failing to open is tried less often: the time-out doubles after
    // the third failure in a row, up to a minute.
    const int failures = m_failedOpens.load();
    if (failures <= 3)
        return base;
    const qint64 backedOff = qint64(base) << std::min(failures - 3, 6);
    return int(std::min<qint64>(std::max<qint64>(base, kMaxRetryMs), backedOff));
}

void Movie::reconnectCheck()
{
    if (!live)
        return;
    const bool timedOut = now() - lastFrameTime.load() > reconnectTimeoutMs();
    if (!timedOut && !entryChanged && !variantChanged)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    reconnecting = 1;
    clearAfterReopen = true;
    std::shared_ptr<MpegDecoder> old;
    {
        QMutexLocker lock(&stateMutex);
        old = takePlayer();
    }
    if (old) {
        old->stop();
        old.reset();
    }
    const bool entry = entryChanged.exchange(false);
    const bool variant = variantChanged.exchange(false);
    if (!entry && !variant) {
        // Time-out: the list is read again and the operator's choices still hold.
        openLive();
    } else {
        if (entry && !m_playList.isEmpty()) {
            loadEntryVariants(std::clamp(mediaInfo()->playlist, 0, int(m_playList.size()) - 1));
            if (!variant)
                mediaInfo()->bandwidth = 0; // a new channel starts on its best variant
        }
        const QString url = checkedVariant(mediaInfo()->url, variantUrl(mediaInfo()->url, mediaInfo()->bandwidth));
        qDebug().noquote() << "HLS New Url" << SecretMask::url(url);
        openUrl(url);
    }
    lastFrameTime = now();
    reconnecting = 0;
    qDebug() << "reOpen" << elapsed.elapsed();
}

void Movie::threadCallback()
{
    ThreadCallback* self = thread;
    const auto ending = [this, self] { return self->isExitThread() || m_stopRequested.load(); };
    if (live) {
        self->sleep(100);
        if (!m_stopRequested)
            openLive(); // a failure is retried by the reconnect check
    }
    if (const std::shared_ptr<MpegDecoder> player = this->player())
        player->play();
    bool wasPlaying = false;
    while (!ending()) {
        while (!ready && !ending()) {
            if (!decoding(-1)) {
                if (!live && startWithoutPicture())
                    break;
                if (live && startLiveSound())
                    break;
                if (!live && now() - m_threadStart > kFirstFrameWaitMs) {
                    // No picture yet: owners go on without one rather than wait for ever.
                    becomeReady();
                    break;
                }
                self->sleep(player() ? 1 : 10);
            }
        }
        if (ending())
            break;
        const bool seekRan = runSeekStep();
        const std::shared_ptr<MpegDecoder> player = this->player();
        const bool playing = player && player->getStatus() == EnumType::Playing;
        // Play ended (here, or on the sound's or the demuxer's thread) right after the last
        // picture was handed over: the frame loop uploads only playing sources, so it is asked
        // to take that picture still.
        if (wasPlaying && !playing && player && player->getStatus() == EnumType::Finished)
            updateRequest()[0] = 3;
        wasPlaying = playing;
        if (playing || (live && !seekRan)) {
            {
                QMutexLocker lock(&frameMutex);
                if (!m_wakeAsked)
                    frameCondition.wait(&frameMutex, 100);
                m_wakeAsked = false;
            }
            // Once the engine's frames are counted, they alone play a file on.
            decodingStep(-1, live || m_engineRate.load() <= 0.0);
        } else if (!seekRan) {
            self->sleep(1);
        }
    }
}

int Movie::pendingSeekFrames() const
{
    QMutexLocker lock(&seekMutex);
    return seekQueue.size();
}

bool Movie::runSeekStep()
{
    int frame = -1;
    unsigned timeSeeks = 0;
    {
        QMutexLocker lock(&seekMutex);
        if (seekQueue.isEmpty())
            return false;
        frame = seekQueue.last();
        seekQueue.clear();
        m_clearingSeeksTaken = m_clearingSeeks;
        timeSeeks = m_timeSeeks;
    }
    if (decoding(frame)) {
        updateRequest()[0] = 3;
        QMutexLocker lock(&seekMutex);
        m_seekAttempts = 0;
        return true;
    }
    // Given up on the way, the picture is asked for again at the next step (the decoder stays
    // on its way to it): a rewind whose picture never came would leave its clip showing
    // nothing, or its last picture, until it plays. Not once a later request or a seek by time
    // came: the clip is elsewhere by then.
    const std::shared_ptr<MpegDecoder> player = this->player();
    const bool inClip = player && frame / ownRate() < player->getDuration();
    QMutexLocker lock(&seekMutex);
    if (seekQueue.isEmpty() && timeSeeks == m_timeSeeks && inClip && ++m_seekAttempts < kSeekAttempts)
        seekQueue.append(frame);
    else if (seekQueue.isEmpty())
        m_seekAttempts = 0;
    return true;
}

bool Movie::caughtUp() const
{
    if (m_framesDue.load() != 0 || m_decodingPass.load())
        return false;
    const std::shared_ptr<MpegDecoder> playing = player();
    return !playing || playing->getStatus() != EnumType::Playing || !playing->heldPictureDue();
}

bool Movie::decodingStep(int frame, bool playOnUnasked)
{
    QMutexLocker lock(&decodeMutex);
    m_decodingPass = true;
    unsigned clearingSeeks = 0;
    {
        QMutexLocker seeking(&seekMutex);
        clearingSeeks = m_clearingSeeks;
    }
    const std::shared_ptr<MpegDecoder> player = this->player();
    bool got = false;
    if (player) {
        VideoQueue queue;
        int ms = 0;
        // Each step follows an engine frame: its length is the engine's period, whatever rate
        // the preset the clip was made from carries (a scene's clip keeps the scene file's).
        const double own = ownRate();
        const double engine = m_engineRate.load();
        const double rate = !live && engine > 0.0 ? engine : own;
        // A file plays on by the engine frames that passed, also those a busy engine skipped
        // or whose wake came while this thread decoded: it keeps real time.
        // The moment before the frames: a frame adds its periods before it stores its moment, so
        // the moment taken is never of a frame whose periods are not taken with it.
        const qint64 frameMicros = m_frameMicros.load();
        const int due = m_framesDue.exchange(0);
        const int frames = live ? 1 : std::max(1, due);
        // A clip shown on time plays on by the engine's frames alone: a wake without any due
        // (the wait's time-out between two slow frames) leaves it where it stands.
        const bool onTime = frame < 0 && !live && ready && m_picturesOnTime.load() && !m_videoDelay.isEnable();
        const bool idle = frame < 0 && !live && due == 0 && ready && m_picturesOnTime.load();
        // So does a file the engine's frames pace: its step for a frame may have stopped short
        // of the frame's picture, ahead of the sound the mix had taken by then, and that picture
        // comes once the sound caught up (the audio call wakes this thread for it). Played on
        // here, the clip would run ahead of the frames, its pictures piling up in the uploader,
        // whose queue drops the ones that do not fit.
        const bool standing = frame < 0 && !live && due == 0 && ready && !playOnUnasked;
        if (onTime)
            got = readAhead(*player, own, clearingSeeks);
        else if (frame >= 0)
            got = player->decodeVideo(frame, own, &queue, ms, false);
        else if (standing)
            got = !idle && player->decodeHeldPicture(&queue);
        else if (!idle)
            got = player->decodeVideo(rate, &queue, ms, frames, frameMicros);
        if (got && onTime) {
            // The clip plays on from a seek's picture still kept (handed over, the others let it
            // go too).
            waiting.clear();
            lastFrameTime = now();
            m_pictureSinceOpen = true;
        } else if (got) {
            const int w = player->getWidth(), h = player->getHeight();
            forEachDecoded([w, h](IDecodedCallback* callback) {
                callback->decodedCallback(0, nullptr, nullptr, nullptr, nullptr, w, h);
            });
            if (frame < 0)
                reportPosition(player->getCurrentPosition());
            if (uploader && (queue.width() != mediaInfo()->width || queue.height() != mediaInfo()->height))
                sizeChanged(queue);
            if (uploader) {
                // A picture of a pass that began before a clearing seek was taken is one the
                // seek meant to go: a rewound clip shows its new first picture, never its last.
                QMutexLocker handing(&handOverMutex);
                bool current = false;
                {
                    QMutexLocker seeking(&seekMutex);
                    current = clearingSeeks == m_clearingSeeks && m_clearingSeeksTaken == m_clearingSeeks;
                }
                if (current) {
                    // Pictures still waiting in the uploader whose frame has passed (handed out
                    // after it, by a decoding that a busy machine held up) would show this
                    // step's picture, the one of the next frame's time, a frame late, and every
                    // picture after it: the clip would stay behind its clock and its sound for
                    // good. They are passed over, as the step passed over those due meanwhile.
                    double next = 0.0;
                    if (frame < 0 && due > 0 && player->framesTime(next)) {
                        const double fps = player->getFps() > 0.0 ? player->getFps() : own;
                        uploader->dropEarlierThan(std::llround((next - 0.5 / fps) * 1e6));
                    }
                    handOver(queue, frame >= 0);
                }
            }
            if (!ready)
                firstFrame(queue);
            lastFrameTime = now();
            m_pictureSinceOpen = true;
        } else if (live && !player->isEnableVideo()) {
            noteLiveSound(*player);
        }
    }
    {
        QMutexLocker ended(&passMutex);
        m_decodingPass = false;
        passEnded.wakeAll();
        pictureHeld.wakeAll();
    }
    if (live)
        reconnectCheck();
    return got;
}

double Movie::ownRate()
{
    return videoOutput()->frameRate > 0.0 ? videoOutput()->frameRate : 25.0;
}

bool Movie::readAhead(MpegDecoder& player, double rate, unsigned clearingSeeks)
{
    double clock = 0.0;
    double lead = 0.0;
    {
        QMutexLocker lock(&aheadMutex);
        clock = m_clipClock;
        lead = m_clipLead;
    }
    const double fps = player.getFps() > 0.0 ? player.getFps() : rate;
    const double period = 1.0 / fps;
    // As many pictures as it holds, and at least to the time of the frame after the last one
    // counted, standing as long as that one: a decoding held up between two frames (a busy
    // machine) has the pictures of the next one still; at most a second of pictures in a pass.
    // The clip's last pictures only to that frame's time: the decoding that reaches the end
    // ends the play, and the frames after it would show none of the pictures held.
    const int limit = heldLimit();
    const double next = clock + lead + period / 2;
    double horizon = clock + std::max(lead, limit * period) + period / 2;
    const double duration = player.getDuration();
    if (duration > 0.0)
        horizon = std::max(next, std::min(horizon, duration - 2 * period));
    const int most = std::max(1, int(std::ceil(fps)));
    bool got = false;
    // How far the decoding reads ahead of the clock now (under aheadMutex): a picture beyond it
    // is one read before a seek back, which the clip reaches only later.
    const auto reach = [this, period] {
        return m_clipClock + std::max(m_clipLead, heldLimit() * period) + 1.5 * period;
    };
    // The frame waiting for its picture hears of each one the decoding is through with.
    const auto passed = [&](double pts, unsigned clockSet) {
        {
            QMutexLocker lock(&aheadMutex);
            if (clockSet == m_clockSets && pts <= reach())
                m_decodedUpTo = pts;
        }
        QMutexLocker told(&passMutex);
        pictureHeld.wakeAll();
    };
    for (int i = 0; i < most; ++i) {
        unsigned clockSet = 0;
        {
            QMutexLocker lock(&aheadMutex);
            // Read to the horizon: from the last picture it took since the clock was set (the
            // player's own clock may stand on a picture it read before a seek back).
            if (m_decodedUpTo + period > horizon)
                break;
            // Full: unless all it holds were read before a seek back (beyond this pass's reach),
            // which the pictures of the seek's time take the place of.
            if (int(m_held.size()) >= heldLimit() && m_held.front().pts <= horizon)
                break;
            clock = m_clipClock;
            clockSet = m_clockSets;
        }
        // By the frames' clock alone: the sound, which the mix pulls on a clock of its own, may
        // be behind the take's time, and pictures held back for it would all come too late to
        // be shown (the clip standing on its first picture through the take).
        VideoQueue queue;
        if (!player.decodeNextPicture(&queue))
            break;
        got = true;
        const int w = player.getWidth(), h = player.getHeight();
        forEachDecoded([w, h](IDecodedCallback* callback) {
            callback->decodedCallback(0, nullptr, nullptr, nullptr, nullptr, w, h);
        });
        const double pts = player.getVideoData()->videoClock;
        reportPosition(pts);
        // A picture whose successor is due already is never shown: it is decoded, not kept.
        if (pts + period <= clock + period / 2) {
            passed(pts, clockSet);
            continue;
        }
        // Half a second of pictures, within a memory budget (a smaller share of a bigger clip).
        const qint64 bytes = std::max<qint64>(1, queue.format() == EnumType::BGRA ? queue.size() : frameBytes(queue));
        m_heldLimit.store(std::clamp(int(std::ceil(fps * kHeldSeconds)), 1, int(std::max<qint64>(1, kHeldBytes / bytes))));
        HeldPicture held;
        held.pts = pts;
        held.format = queue.format();
        held.width = queue.width();
        held.height = queue.height();
        const int format = held.format;
        if ((format == EnumType::YUV420P || format == EnumType::YUV422P || format == EnumType::NV12) && queue.data(0)) {
            // The decoder's own picture, by reference (copied where it cannot be).
            if (!held.planes.keep(player.videoDecoder() ? player.videoDecoder()->getFrame() : nullptr, queue,
                                  m_keptBudget)) {
                passed(pts, clockSet);
                continue;
            }
        } else if (format == EnumType::BGRA && queue.data()) {
            held.bytes.assign(queue.data(), queue.data() + queue.size());
            held.pitches << queue.pitch(0);
        } else {
            passed(pts, clockSet);
            continue;
        }
        {
            // A picture of a pass that began before a clearing seek was taken is one the seek
            // meant to go.
            QMutexLocker handing(&handOverMutex);
            {
                QMutexLocker seeking(&seekMutex);
                if (clearingSeeks != m_clearingSeeks || m_clearingSeeksTaken != m_clearingSeeks)
                    break;
            }
            QMutexLocker lock(&aheadMutex);
            // The clip's clock set anew (a seek) while this picture was decoded: it may be one of
            // before the seek, and is not kept.
            if (clockSet != m_clockSets)
                continue;
            if (pts + period > m_clipClock + period / 2) {
                // The held pictures rise in time: one earlier than those held (the seek came
                // through to the decoding) takes the place of those, which were read before it.
                while (!m_held.empty() && m_held.back().pts >= pts)
                    m_held.pop_back();
                if (int(m_held.size()) < heldLimit())
                    m_held.push_back(std::move(held));
            }
            if (pts <= reach())
                m_decodedUpTo = pts;
        }
        QMutexLocker told(&passMutex);
        pictureHeld.wakeAll();
    }
    return got;
}

void Movie::resetClock(double seconds)
{
    QMutexLocker lock(&aheadMutex);
    m_held.clear();
    m_clipClock = seconds;
    m_clipLead = 0.0;
    ++m_clockSets;
    m_decodedUpTo = -std::numeric_limits<double>::infinity();
}

void Movie::waitForClock(int ms)
{
    const std::shared_ptr<MpegDecoder> playing = player();
    if (!playing)
        return;
    const double fps = playing->getFps() > 0.0 ? playing->getFps() : ownRate();
    // The frame's picture is held (or the decoding went past it) once the decoding is through
    // with a picture of its time or later: it waits no longer than that.
    const auto reached = [&] {
        QMutexLocker lock(&aheadMutex);
        // (Held full with none of its time or before: pictures read before a seek back, which the
        // decoding goes on past.)
        return playing->getStatus() != EnumType::Playing || m_decodedUpTo + 0.5 / fps > m_clipClock ||
               (int(m_held.size()) >= heldLimit() && m_held.front().pts <= m_clipClock + 0.5 / fps);
    };
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&passMutex);
    while (!reached() && pictureHeld.wait(&passMutex, deadline)) {
    }
}

void Movie::takeHeldPicture()
{
    const std::shared_ptr<MpegDecoder> playing = player();
    const double fps = playing && playing->getFps() > 0.0 ? playing->getFps() : ownRate();
    QMutexLocker handing(&handOverMutex);
    QMutexLocker lock(&aheadMutex);
    // The latest picture of the frame's time (within half a picture's period of it).
    auto due = m_held.end();
    for (auto held = m_held.begin(); held != m_held.end() && held->pts <= m_clipClock + 0.5 / fps; ++held)
        due = held;
    if (due == m_held.end() || !uploader)
        return;
    uploader->clear();
    uploader->setNextPictureTime(std::llround(due->pts * 1e6));
    FrameHandover::KeptPicture& kept = due->planes;
    const bool streamed = m_outputManager && isOutput(EnumType::MediaStream);
    bool queued = false;
    if (!kept.isEmpty() && !streamed) {
        // The held picture itself where the queue converts it on the CPU, else from its planes
        // as they lie: the picture's one copy.
        queued = uploader->enqueueKept(kept) != BaseUploader::PlanesQueued::NeedsWhole;
        BaseUploader::PlaneRows rows[3];
        for (int plane = 0; plane < kept.planes() && !queued; ++plane)
            rows[plane] = {kept.data(plane), kept.rowBytes(plane), kept.rows(plane), kept.pitch(plane)};
        if (!queued)
            queued = uploader->enqueuePlanes(rows, kept.planes(), due->format, due->width, due->height)
                     != BaseUploader::PlanesQueued::NeedsWhole;
    }
    if (!queued && !kept.isEmpty()) {
        // The first picture of a size (the queue is made for it), or one an output takes too:
        // laid back to back.
        due->bytes.resize(size_t(kept.tightBytes()));
        kept.copyTight(due->bytes.data());
        for (int plane = 0; plane < kept.planes(); ++plane)
            due->pitches << kept.rowBytes(plane);
    }
    if (!queued)
        uploader->enqueue(due->bytes.data(), int(due->bytes.size()), due->format, due->pitches, due->width,
                          due->height, due->width, due->height);
    if (streamed)
        enqueueVideoData(due->bytes.data(), int(due->bytes.size()), due->width, due->height, due->format);
    m_held.erase(m_held.begin(), due + 1);
}

void Movie::waitCaughtUp(int ms)
{
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&passMutex);
    while (!caughtUp() && passEnded.wait(&passMutex, deadline)) {
    }
}

bool Movie::countFrame(const TimeStamp* stamp)
{
    if (!stamp || live)
        return false;
    if (stamp->frameRate > 0.0)
        m_engineRate.store(stamp->frameRate);
    const qint64 moment = frameMoment(*stamp);
    const std::shared_ptr<MpegDecoder> playing = player();
    const bool played = playing && playing->getStatus() == EnumType::Playing;
    bool counted = played;
    if (!counted && playing && m_picturesOnTime.load() && playing->getStatus() == EnumType::Finished) {
        // A clip shown on time whose decoding read to its end (a long frame reads ahead as far
        // as the next one may stand) still holds the pictures of its last frames: they are shown
        // at their time, and the frame loop is asked to come back for the next one.
        QMutexLocker lock(&aheadMutex);
        counted = !m_held.empty();
        if (counted)
            updateRequest()[0] = std::max(updateRequest()[0], 2);
    }
    if (counted) {
        const int periods = std::max(1, int(stamp->framesPassed));
        if (m_picturesOnTime.load() && stamp->frameRate > 0.0) {
            // The picture the clip stands on was shown by the frames before its play (a take's
            // first frame among them, which starts the play after the sources took their
            // pictures): this frame shows the one its periods later. Moved before the frame is
            // due: a decoding that sees it due reads ahead from this frame's time.
            QMutexLocker lock(&aheadMutex);
            m_clipLead = periods / stamp->frameRate * playing->getPlaySpeed();
            m_clipClock += m_clipLead;
        }
        if (played)
            m_framesDue.fetch_add(m_pulsesPassed >= 0 ? m_pulsesPassed : periods);
    }
    // After the frames: a step that takes the moment takes this frame with it.
    m_frameMicros = moment;
    wakeDecoding();
    return counted;
}

qint64 Movie::frameMoment(const TimeStamp& stamp)
{
    // A second frame drawn for one pulse (at once as a stall ends) is on program for no period:
    // a paced clip plays on by the pulses, so its time stays on theirs.
    m_pulsesPassed = -1;
    if (stamp.pulse > 0 && m_lastPulse > 0 && stamp.frame == m_lastTick + 1 && stamp.pulse >= m_lastPulse)
        m_pulsesPassed = int(std::min<qint64>(stamp.pulse - m_lastPulse, std::numeric_limits<int>::max()));
    // The clip's first frame has no other time before it: its moment is known.
    const bool firstFrame = m_lastTick < 0;
    m_lastPulse = stamp.pulse;
    m_lastTick = stamp.frame;
    const bool byPulse = stamp.pulse > 0 && stamp.tickMicros > 0 && stamp.frameRate > 0.0;
    const bool wasByPulse = m_framesByPulse.exchange(byPulse);
    if (stamp.frameRate <= 0.0)
        return 0;
    const double period = 1e6 / stamp.frameRate;
    if (!byPulse) {
        // Frames given by hand: each stands its periods after the one before, however fast the
        // hand gives them (the engine's time is theirs), from the first one's tick.
        if (m_countMicros <= 0.0 || wasByPulse)
            m_countMicros = stamp.tickMicros > 0 ? double(stamp.tickMicros) : 1e6;
        else
            m_countMicros += std::max(1, int(stamp.framesPassed)) * period;
    } else {
        m_countMicros = 0.0;
        // Pulse n's period begins n periods after pulse 0's, however late its tick woke.
        const double origin = double(stamp.tickMicros) - double(stamp.pulse) * period;
        // A pulse count begun anew (the engine's pulse made again) starts from its own first tick.
        if (m_pulseRate != stamp.frameRate || origin < m_pulseOrigin || origin > m_pulseOrigin + 1e6) {
            m_pulseOrigin = origin;
            m_pulseRate = stamp.frameRate;
        }
    }
    // The first frame on a time other than the one before has no moment: the sound's lead is
    // measured anew from the next.
    if (byPulse != wasByPulse && !firstFrame)
        return 0;
    return std::llround(byPulse ? m_pulseOrigin + double(stamp.pulse) * period : m_countMicros);
}

qint64 Movie::blockMoment(int length)
{
    // The device's stamp and the pulse are on the one clock; blocks mixed by hand follow the
    // frame given by hand before them, their sound after its moment. A block of one kind beside
    // frames of the other has no moment on the frames' time.
    const qint64 stamped = AudioMixer::mixingMicros();
    const bool byPulse = m_framesByPulse.load();
    if (stamped > 0 || byPulse)
        return stamped > 0 && byPulse ? stamped : 0;
    const qint64 frame = m_frameMicros.load();
    if (frame <= 0)
        return 0;
    if (frame != m_blockFrame) {
        m_blockFrame = frame;
        m_soundSinceFrame = 0;
    }
    const int rate = std::max(1, audioOutput()->sampleRate);
    const int frameBytes = std::max(1, audioOutput()->channels * audioOutput()->bitsPerSample / 8);
    const qint64 at = frame + m_soundSinceFrame * 1000000 / rate;
    m_soundSinceFrame += length / frameBytes;
    return at;
}

void Movie::wakeDecoding()
{
    QMutexLocker wake(&frameMutex);
    m_wakeAsked = true;
    frameCondition.wakeAll();
}

void Movie::reportPosition(double position)
{
    if (m_playStatus.isEmpty())
        return;
    const double rounded = static_cast<float>(std::floor(position * 10.0 + 0.5) / 10.0);
    if (rounded == lastPosition.load())
        return;
    lastPosition = rounded;
    m_playStatus.forEach([position](IPlayStatusCallback* callback) { callback->positionCallback(position, false); });
}

void Movie::EndRelay::endPlayCallback()
{
    movie->m_playStatus.forEach([](IPlayStatusCallback* callback) { callback->endPlayCallback(); });
}

void Movie::sizeChanged(VideoQueue& queue)
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    if (player && player->videoDecoder()) {
        m_fieldOrder = player->videoDecoder()->fieldOrder();
        if (processing()->deinterlaceUsage == 0 && player->videoDecoder()->fieldOrder() != 0)
            mediaInfo()->deinterlace = 2;
    }
    colorSpace()[0] = queue.format();
    mediaInfo()->width = queue.width();
    mediaInfo()->height = queue.height();
    setBoundingRect(0, 0, queue.width(), queue.height());
    std::free(frameBuffer);
    frameBufferSize = frameBytes(queue);
    frameBuffer = frameBufferSize > 0 ? static_cast<unsigned char*>(std::malloc(size_t(frameBufferSize))) : nullptr;
    notifyOwners();
}

void Movie::handOver(VideoQueue& queue, bool sought)
{
    unsigned char* bytes = nullptr;
    int size = 0;
    QList<int> pitches;
    const int format = queue.format();
    // The picture's own time in the clip goes with it, the decoder's clock of the picture just
    // decoded; a delayed picture has none (the line gives an older one in its place).
    const std::shared_ptr<MpegDecoder> decoder = player();
    const qint64 time =
        decoder && !m_videoDelay.isEnable() ? std::llround(decoder->getVideoData()->videoClock.load() * 1e6) : -1;
    // A playing clip's picture the full queue refuses is followed by the next one within a
    // period, unless it is one of the last of the play: those are kept, as a seek's picture is,
    // so that the clip stands on its last picture.
    const bool kept = sought || (decoder && decoder->atLastPictures());
    if ((format == EnumType::YUV420P || format == EnumType::YUV422P || format == EnumType::NV12) && queue.data(0)) {
        const int planes = format == EnumType::NV12 ? 2 : 3;
        // A picture only shown goes into the uploader's queue from the decoder's planes, without
        // being laid back to back here first; a delayed one, or one an output takes too, needs
        // the whole picture in one piece.
        if (!m_videoDelay.isEnable() && !(m_outputManager && isOutput(EnumType::MediaStream))) {
            // (rows as the decoder lays them, padded or not: the uploader lays them tight)
            BaseUploader::PlaneRows rows[3];
            for (int plane = 0; plane < planes; ++plane) {
                const int pitch = queue.pitch(plane);
                rows[plane] = {queue.data(plane), FrameHandover::rowBytes(queue, plane),
                               pitch > 0 ? queue.size(plane) / pitch : 0, pitch};
            }
            uploader->setNextPictureTime(time);
            // The decoder's picture itself where the queue converts it on the CPU, by reference:
            // no copy at all.
            FrameHandover::KeptPicture picture;
            const MpegDecoder* playing = decoder.get();
            BaseUploader::PlanesQueued planesQueued = BaseUploader::PlanesQueued::NeedsWhole;
            if (playing && playing->videoDecoder()
                && picture.keep(playing->videoDecoder()->getFrame(), queue, m_keptBudget,
                                FrameHandover::KeptPicture::Copy::Never))
                planesQueued = uploader->enqueueKept(picture);
            if (planesQueued == BaseUploader::PlanesQueued::NeedsWhole)
                planesQueued = uploader->enqueuePlanes(rows, planes, format, queue.width(), queue.height());
            if (planesQueued == BaseUploader::PlanesQueued::Queued) {
                waiting.clear(); // a newer picture than the kept one
                return;
            }
            // A kept one is laid tight below, whole.
            if (planesQueued == BaseUploader::PlanesQueued::Refused && !kept)
                return;
        }
        size = frameBytes(queue);
        if (!frameBuffer || size > frameBufferSize) {
            std::free(frameBuffer);
            frameBuffer = static_cast<unsigned char*>(std::malloc(size_t(size)));
            frameBufferSize = frameBuffer ? size : 0;
            if (!frameBuffer)
                return;
        }
        copyPlanes(queue, planes, frameBuffer, pitches);
        bytes = frameBuffer;
    } else if (format == EnumType::BGRA && queue.data()) {
        bytes = queue.data();
        size = queue.size();
        pitches << queue.pitch(0);
    } else {
        return;
    }
    if (m_videoDelay.isEnable()) {
        // The delayed picture goes out in place of the new one; none while the line fills.
        const std::shared_ptr<MpegDecoder> player = this->player();
        const double rate = std::clamp(player ? player->getFps() : 25.0, 20.0, 60.0);
        m_videoDelay.enqueue(rate, bytes, size);
        bytes = m_videoDelay.dequeue();
        if (!bytes)
            return;
    }
    uploader->setNextPictureTime(time);
    if (kept) {
        waiting.offer(*uploader, bytes, size, format, pitches, queue.width(), queue.height());
    } else {
        // As above: a playing clip's next picture follows a refused one.
        waiting.clear();
        uploader->enqueue(bytes, size, format, pitches, queue.width(), queue.height(), queue.width(), queue.height());
    }
    if (m_outputManager && isOutput(EnumType::MediaStream))
        enqueueVideoData(bytes, size, queue.width(), queue.height(), format);
}

void Movie::setDelays()
{
    m_audioDelay.setDelay(double(mediaInfo()->audioDelay));
    if (mediaInfo()->videoDelay > 0)
        m_videoDelay.setDelay(double(mediaInfo()->videoDelay));
}

bool Movie::startWithoutPicture()
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    if (!player || !player->startsWithoutPicture())
        return false;
    if (player->isEnableVideo())
        qWarning().noquote() << "Movie: no picture before the end of" << SecretMask::url(mediaInfo()->url);
    setDelays();
    holdFirstPicture(*player);
    becomeReady();
    return true;
}

void Movie::noteLiveSound(const MpegDecoder& player)
{
    const qint64 read = player.soundPacketsRead();
    if (read == m_soundPacketsSeen)
        return;
    m_soundPacketsSeen = read;
    lastFrameTime = now();
    m_pictureSinceOpen = true;
}

bool Movie::startLiveSound()
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    if (!player || player->isEnableVideo() || !player->isEnableAudio() || player->soundPacketsRead() == 0)
        return false;
    noteLiveSound(*player);
    setDelays();
    becomeReady();
    return true;
}

void Movie::firstFrame(VideoQueue& queue)
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    mediaInfo()->width = player->getWidth();
    mediaInfo()->height = player->getHeight();
    setBoundingRect(0, 0, player->getWidth(), player->getHeight());
    setDelays();
    const int format = queue.format();
    const bool planar = (format == EnumType::YUV420P || format == EnumType::YUV422P || format == EnumType::NV12)
                        && queue.data(0);
    if (planar || (format == EnumType::BGRA && queue.data())) {
        colorSpace()[0] = format;
        if (!uploader) {
            uploader = new UploadTexture(colorSpace()[0], colorSpace()[1]);
            if (player->getDisplaySize() != QSize(player->getWidth(), player->getHeight()))
                uploader->setDisplaySize(player->getDisplaySize());
        }
        if (positionMark()[0] <= 0.0)
            handOver(queue, false);
    }
    if (player->videoDecoder()) {
        m_fieldOrder = player->videoDecoder()->fieldOrder();
        if (processing()->deinterlaceUsage == 0 && player->videoDecoder()->fieldOrder() != 0)
            mediaInfo()->deinterlace = 2;
    }
    if (!live)
        holdFirstPicture(*player);
    becomeReady();
}

void Movie::holdFirstPicture(MpegDecoder& player)
{
    if (m_beforeFirstHold)
        m_beforeFirstHold();
    QMutexLocker lock(&transportMutex);
    if (!m_playAsked)
        player.pause();
}

bool Movie::decodeVideo(const TimeStamp* stamp)
{
    // A clip shown on time asks for this frame's picture before it takes one: the decoding,
    // which the state lock does not hold up, has the frame's periods (up to kCatchUpPeriods) to
    // hand it over.
    const bool onTime = m_picturesOnTime.load() && ready && !m_videoDelay.isEnable();
    const bool counted = onTime && countFrame(stamp);
    if (counted) {
        // As long as the frame stood, within a few periods: a decoding starved beside it gets the
        // time it lost.
        const int period = stamp->frameRate > 0.0 ? int(std::ceil(1000.0 / stamp->frameRate)) : 40;
        waitForClock(period * std::clamp(int(stamp->framesPassed), 1, kCatchUpPeriods));
        takeHeldPicture();
    }
    QMutexLocker lock(&stateMutex);
    if (clearAfterReopen && m_texture) {
        GLFramebufferObject* fbo = m_texture->tempTextureFbo(0);
        if (fbo && QOpenGLContext::currentContext()) {
            fbo->bind();
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0.f, 0.f, 0.f, 0.f);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            fbo->release();
        }
        clearAfterReopen = false;
        return true;
    }
    if (!ready)
        return false;
    const int w = mediaInfo()->width;
    const int h = mediaInfo()->height;
    if (w <= 0 || h <= 0)
        return false;
    if (rebuildTexture || !m_texture || m_texture->width() != w || m_texture->height() != h) {
        delete m_texture;
        m_texture = new GLTexture();
        m_texture->createFbo(w, h, nullptr, GL_RGBA, GL_RGBA);
        m_texture->setEnableTexture(true);
        rebuildTexture = false;
        forEachOwner([&](InitializeCallback* owner) { owner->textureCreated(this); });
    }
    // The picture goes through the deinterlacing upload with the source's setting and the
    // field order its decoder reported; the last picture is drawn again while nothing new came.
    // Pictures decoded without an uploader (none on this platform) show nothing.
    bool result = false;
    // A seek's picture kept for room is queued behind those before it while the clip stands; a
    // playing clip's own pictures take its place.
    const std::shared_ptr<MpegDecoder> playing = player();
    const bool kept = uploader && (!playing || playing->getStatus() != EnumType::Playing) && waiting.queueInto(*uploader);
    if (uploader)
        result = Deinterlace::processing(stamp, deinterlaceType(mediaInfo()->deinterlace),
                                         static_cast<EnumType::FieldOrder>(fieldOrder()), m_texture, uploader, false,
                                         true, false, false, false);
    int* requests = updateRequest();
    if (requests[0] > 0)
        --requests[0];
    // A clip that stands is drawn on request: the next frame comes back for each picture still
    // queued or kept (a lever's seeks give them faster than the frames take them).
    if (kept || (uploader && uploader->videoQueueSize() > 0))
        requests[0] = std::max(requests[0], 1);
    if (requests[1] > 0) {
        --requests[1];
        result = true;
    }
    // Otherwise the decoding goes on to this frame's time while the frame loop goes on.
    if (!counted)
        countFrame(stamp);
    return result;
}

bool Movie::decodeVideo(int frame, double fps, VideoQueue* queue, int& ms, bool)
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    if (!queue || !player || !player->decodeVideo(frame, fps, queue, ms, false))
        return false;
    const int w = player->getWidth(), h = player->getHeight();
    unsigned char* picture = queue->data(0);
    forEachDecoded([w, h, picture](IDecodedCallback* callback) {
        callback->decodedCallback(0, picture, nullptr, nullptr, nullptr, w, h);
    });
    return true;
}

void Movie::decodeAudio(int length)
{
    QMutexLocker lock(&stateMutex);
    const std::shared_ptr<MpegDecoder> player = this->player();
    if (!ready || !player || reconnecting || !m_audioBuffer || !audioScratch)
        return;
    length = std::clamp(length, 0, kAudioBytes);
    player->decodeAudio(audioScratch, length, audioOutput()->channels, audioOutput()->sampleRate,
                        audioOutput()->bitsPerSample, blockMoment(length));
    // The picture a decoding step held back for the sound may come now.
    if (player->heldPictureDue())
        wakeDecoding();
    const unsigned char* sound = audioScratch;
    if (m_audioDelay.isEnable()) {
        // The delayed block goes out in place of the new one; silence while the line fills.
        m_audioDelay.enqueue(48000.0, audioScratch, length);
        if (const unsigned char* delayed = m_audioDelay.dequeue())
            sound = delayed;
    }
    std::memcpy(m_audioBuffer, sound, size_t(length));
    if (mediaInfo()->kind == EnumType::MediaAudioFile)
        reportPosition(player->getCurrentPosition());
    if (AudioMonitor* monitor = m_audioMonitor.load())
        monitor->processing(m_audioBuffer, unsigned(length));
    if (m_outputManager && isOutput(EnumType::MediaStream))
        enqueueAudioData(m_audioBuffer, length);
}

void Movie::setPlayer(MpegDecoder* player)
{
    std::atomic_store(&decoder, std::shared_ptr<MpegDecoder>(player));
}

void Movie::play(bool)
{
    QMutexLocker lock(&transportMutex);
    m_playAsked = true;
    if (const std::shared_ptr<MpegDecoder> player = this->player())
        player->play();
}

void Movie::pause()
{
    if (live)
        return;
    {
        QMutexLocker lock(&transportMutex);
        m_playAsked = false;
        if (const std::shared_ptr<MpegDecoder> player = this->player())
            player->pause();
    }
    if (m_audioBuffer)
        std::memset(m_audioBuffer, 0, kAudioBytes);
}

void Movie::stop()
{
    qDebug("destroy Start Movie");
    // Reaches an open or a play-list download in progress on the decoding thread, before
    // there is a player to stop.
    m_stopRequested = true;
    {
        QMutexLocker lock(&transportMutex);
        m_playAsked = false;
    }
    if (const std::shared_ptr<MpegDecoder> player = this->player())
        player->stop();
    // Joined without the state lock: the decoding thread takes it when it becomes ready.
    wakeDecoding();
    if (thread && !thread->wait(kStopWaitMs))
        qCritical("Movie: the decoding thread did not end within %d ms of the stop", kStopWaitMs);
    delete thread; // sets the exit flag, wakes and joins the decoding thread
    thread = nullptr;
    QMutexLocker lock(&stateMutex);
    ready = 0;
    delete uploader;
    uploader = nullptr;
    std::free(frameBuffer);
    frameBuffer = nullptr;
    frameBufferSize = 0;
    std::free(audioScratch);
    audioScratch = nullptr;
    takePlayer().reset();
    qDebug("destroy End Movie");
}

void Movie::setSeekTime(double seconds)
{
    if (live)
        return;
    {
        // A frame asked for again after its decoding gave up is the clip's place no more.
        QMutexLocker lock(&seekMutex);
        ++m_timeSeeks;
        if (m_seekAttempts > 0)
            seekQueue.clear();
        m_seekAttempts = 0;
    }
    resetClock(seconds);
    if (const std::shared_ptr<MpegDecoder> player = this->player())
        player->seek(seconds);
}

void Movie::setSeekFrame(int frame, bool cancel, bool clear)
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    if (live || !player)
        return;
    // A request decoding toward a frame after this one is given up (it hands out nothing); one
    // toward this frame or one before it goes on, its picture one on the way to this one (a
    // lever moving on), which follows it.
    if (cancel && player->isDecoding() && player->decodingFrame() > frame)
        player->cancel();
    if (!clear) {
        resetClock(frame / ownRate());
        QMutexLocker lock(&seekMutex);
        seekQueue.append(frame);
        m_seekAttempts = 0;
        return;
    }
    // Counted with the queue cleared: a pass decoding now hands its picture over before this
    // (and it is cleared) or not at all.
    QMutexLocker handing(&handOverMutex);
    waiting.clear();
    if (uploader)
        uploader->clear();
    QMutexLocker lock(&seekMutex);
    ++m_clearingSeeks;
    seekQueue.append(frame);
    m_seekAttempts = 0;
    resetClock(frame / ownRate());
}

void Movie::setMarkIn(double seconds)
{
    if (live)
        return;
    if (const std::shared_ptr<MpegDecoder> player = this->player())
        player->markIn(seconds);
    positionMark()[0] = seconds;
}

void Movie::setMarkOut(double seconds)
{
    if (live)
        return;
    if (const std::shared_ptr<MpegDecoder> player = this->player())
        player->markOut(seconds);
    positionMark()[1] = seconds;
}

void Movie::setRepeat(bool on)
{
    m_repeat = on;
    if (live)
        return;
    if (const std::shared_ptr<MpegDecoder> player = this->player())
        player->setRepeat(on);
}

int Movie::volume() const
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    return player ? player->getVolume() : 0;
}

void Movie::setVolume(int value)
{
    if (const std::shared_ptr<MpegDecoder> player = this->player())
        player->volume(value);
}

double Movie::duration() const
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    return player ? player->getDuration() : 0.0;
}

int Movie::playState() const
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    return player ? int(player->getStatus()) : 0;
}

bool Movie::enableVideo() const
{
    if (live)
        return true;
    const std::shared_ptr<MpegDecoder> player = this->player();
    return player && player->isEnableVideo();
}

bool Movie::enableAudio() const
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    return player && player->isEnableAudio();
}

unsigned char* Movie::audioBuffer()
{
    if (!ready) {
        if (m_audioBuffer)
            std::memset(m_audioBuffer, 0, kAudioBytes);
        if (audioScratch)
            std::memset(audioScratch, 0, kAudioBytes);
    }
    return m_audioBuffer;
}

void Movie::addPlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.add(callback);
}

void Movie::removePlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.remove(callback);
}

QPixmap Movie::snapshot(const QSize& size) const
{
    return uploader ? uploader->snapshot(size) : QPixmap();
}

void Movie::setHlsChange(int entry, int variant)
{
    if (entry >= 0 && entry != mediaInfo()->playlist) {
        mediaInfo()->playlist = entry;
        entryChanged = true;
    }
    if (variant >= 0 && variant != mediaInfo()->bandwidth) {
        mediaInfo()->bandwidth = variant;
        variantChanged = true;
    }
}

double Movie::fps()
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    return player ? player->getFps() : 0.0;
}

bool Movie::interlaced() const
{
    const std::shared_ptr<MpegDecoder> player = this->player();
    return player && player->getVideoData()->interlaced;
}
