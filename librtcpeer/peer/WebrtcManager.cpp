#include "librtcpeer/peer/WebrtcManager.h"

#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/core/Encoder.h"
#include "libencoder/resample/AVResampler.h"
#include "librtcpeer/media/RtpPacketSize.h"
#include "librtcpeer/peer/CallRetirement.h"
#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/PeerConnection.h"
#include "librtcpeer/peer/PeerRelease.h"

#include <QMutexLocker>
#include <QSet>
#include <QtDebug>

#include <set>
#include <vector>

namespace {

bool samePreset(const CodecPreset& a, const CodecPreset& b)
{
    const CodecModel::VideoCodec& va = *a.videoCodec();
    const CodecModel::VideoCodec& vb = *b.videoCodec();
    const bool video = va.enabled == vb.enabled && va.codec == vb.codec && va.bitRate == vb.bitRate
                       && va.frameRate == vb.frameRate && va.field == vb.field && va.reservedWidth == vb.reservedWidth
                       && va.width == vb.width && va.height == vb.height && va.reservedFlag == vb.reservedFlag
                       && va.scalingMode == vb.scalingMode && va.quality == vb.quality && va.keyFrame == vb.keyFrame
                       && va.encoderSlot == vb.encoderSlot && va.preset == vb.preset && va.tune == vb.tune
                       && va.profile == vb.profile && va.bFrames == vb.bFrames;
    const CodecModel::AudioCodec& aa = *a.audioCodec();
    const CodecModel::AudioCodec& ab = *b.audioCodec();
    const bool audio = aa.enabled == ab.enabled && aa.codec == ab.codec && aa.sampleRate == ab.sampleRate
                       && aa.bitRate == ab.bitRate && aa.bitsPerSample == ab.bitsPerSample
                       && aa.channels == ab.channels;
    const CodecModel::Streaming& sa = *a.streaming();
    const CodecModel::Streaming& sb = *b.streaming();
    const bool streaming = sa.enabled == sb.enabled && sa.type == sb.type && sa.outputType == sb.outputType
                           && sa.url == sb.url && sa.key == sb.key && sa.authorized == sb.authorized
                           && sa.username == sb.username && sa.password == sb.password && sa.provider == sb.provider
                           && sa.serverName == sb.serverName && sa.pageName == sb.pageName
                           && sa.channelName == sb.channelName;
    const CodecModel::Local& la = *a.local();
    const CodecModel::Local& lb = *b.local();
    const bool local = la.enabled == lb.enabled && la.path == lb.path && la.fileTag == lb.fileTag
                       && la.outputFile == lb.outputFile && la.splitTime == lb.splitTime;
    return *a.container() == *b.container() && video && audio && streaming && local
           && *a.transcoding() == *b.transcoding() && a.presetName == b.presetName && a.videoSource == b.videoSource;
}

} // namespace

std::atomic<WebrtcManager*> WebrtcManager::s_instance{nullptr};

WebrtcManager::WebrtcManager()
    : m_retirement(std::make_unique<CallRetirement>(this))
{
    m_clock.start();
    WebrtcManager* none = nullptr;
    s_instance.compare_exchange_strong(none, this);
}

WebrtcManager* WebrtcManager::instance()
{
    return s_instance.load();
}

WebrtcManager::~WebrtcManager()
{
    WebrtcManager* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
    qDebug() << "destroy Start WebrtcManager";
    QList<std::shared_ptr<Conductor>> calls;
    {
        QMutexLocker lock(&m_callsMutex);
        calls.swap(m_conductors);
    }
    std::vector<std::unique_ptr<Encoder>> encoders;
    {
        QMutexLocker lock(&m_mutex);
        encoders = takeEncoders();
    }
    // Nothing of a call reaches the program from here on, whoever may still hold it.
    for (const auto& call : qAsConst(calls))
        call->close();
    calls.clear();
    encoders.clear();
    // The closed calls still waiting for this thread end here.
    m_retirement.reset();
    // The calls' peer connections go down on threads of their own: the exit waits for them, so
    // long, and leaves the rest (nothing of the program's is left for them to reach).
    PeerRelease::waitForAll(PeerRelease::kReleaseWaitMs);
    qDebug() << "destroy End WebrtcManager";
}

bool WebrtcManager::isInitialize() const
{
    return connectionCount() > 0;
}

int WebrtcManager::connectionCount() const
{
    int calls = 0;
    {
        QMutexLocker lock(&m_callsMutex);
        calls = m_conductors.size();
    }
    QMutexLocker lock(&m_connectionMutex);
    return calls + m_connections.size();
}

void WebrtcManager::addConnection(PeerConnection* connection)
{
    QMutexLocker lock(&m_connectionMutex);
    if (connection && !m_connections.contains(connection))
        m_connections.append(connection);
}

void WebrtcManager::removeConnection(PeerConnection* connection)
{
    QMutexLocker lock(&m_connectionMutex);
    m_connections.removeAll(connection);
}

CodecPreset WebrtcManager::bridgePreset(const CodecPreset& preset, const QString& codec)
{
    CodecPreset p = preset;
    CodecModel::VideoCodec& v = *p.videoCodec();
    v.enabled = true;
    v.codec = codec;
    // What a browser guest decodes: H.264 constrained baseline without B-frames (the preset's
    // default is Main), a key frame every second; parameter sets come in band.
    v.profile = 66;
    v.bFrames = 0;
    if (v.keyFrame < 1 || v.keyFrame > 2)
        v.keyFrame = 1;
    if (v.width <= 0 || v.height <= 0) {
        v.width = 1280;
        v.height = 720;
    }
    p.audioCodec()->enabled = false; // sound is encoded inside each call
    p.streaming()->enabled = false;
    p.local()->enabled = false;
    *p.transcoding() = false;
    return p;
}

void WebrtcManager::setReconnectDelays(int firstMs, int maxMs)
{
    QMutexLocker lock(&m_presetMutex);
    m_reconnectFirstMs = firstMs;
    m_reconnectMaxMs = maxMs;
}

void WebrtcManager::createWebrtc(IWebrtcReciveInterface* receiver, const QString& url, const QString& room,
                                 const QString& userName, int role)
{
    std::shared_ptr<Conductor> conductor = m_retirement->adopt(new Conductor(receiver));
    // It ends on this manager's thread: so do its queued callbacks.
    if (conductor->thread() != thread())
        conductor->moveToThread(thread());
    connect(conductor.get(), &Conductor::onChatMessage, this, &WebrtcManager::onChatMessage, Qt::QueuedConnection);
    UserInfo info;
    info.role = role;
    info.url = url.toStdString();
    info.room = room.toStdString();
    info.userName = userName.toStdString();
    {
        QMutexLocker lock(&m_presetMutex);
        info.videoBitrate = m_codecPreset.videoCodec()->bitRate;
        info.audioBitrate = m_codecPreset.audioCodec()->bitRate;
        conductor->setReconnectDelays(m_reconnectFirstMs, m_reconnectMaxMs);
    }
    conductor->setKeyFrameListener(
        [this](const QString& codec, KeyFrameCause cause) { requestKeyFrame(codec, cause); });
    conductor->startLogin(info);
    QMutexLocker lock(&m_callsMutex);
    m_conductors.append(conductor);
}

void WebrtcManager::deleteWebrtc(IWebrtcReciveInterface* receiver)
{
    QList<std::shared_ptr<Conductor>> closing;
    {
        QMutexLocker lock(&m_callsMutex);
        for (auto it = m_conductors.begin(); it != m_conductors.end();) {
            if ((*it)->receiver() == receiver) {
                closing.append(*it);
                it = m_conductors.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Closed here, outside the mutex (closing waits for the call's callbacks under way, which
    // may be feeding the manager): nothing of them reaches the receiver once this returns. A
    // walk that still holds one keeps it whole until the walk ends, and the last handle, here
    // or in the walk, ends it on the manager's thread.
    for (const auto& call : qAsConst(closing))
        call->close();
    closing.clear();
}

void WebrtcManager::setCodecPreset(const CodecPreset& preset)
{
    QMutexLocker lock(&m_presetMutex);
    if (samePreset(preset, m_codecPreset))
        return;
    m_codecPreset = preset;
    m_presetChanged = true;
}

CodecPreset WebrtcManager::codecPreset() const
{
    QMutexLocker lock(&m_presetMutex);
    return m_codecPreset;
}

std::vector<std::unique_ptr<Encoder>> WebrtcManager::takeEncoders()
{
    std::vector<std::unique_ptr<Encoder>> out;
    for (auto& entry : m_encoders) {
        entry.second->encodingCallback(nullptr);
        out.push_back(std::move(entry.second));
    }
    m_encoders.clear();
    return out;
}

void WebrtcManager::deleteEncoders()
{
    std::vector<std::unique_ptr<Encoder>> old;
    {
        QMutexLocker lock(&m_mutex);
        old = takeEncoders();
    }
}

void WebrtcManager::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    if (!data || width <= 0 || height <= 0)
        return;
    {
        QMutexLocker connections(&m_connectionMutex);
        for (PeerConnection* c : qAsConst(m_connections))
            c->sendVideo(data, width, height, format);
    }
    const QList<std::shared_ptr<Conductor>> calls = callsNow();
    std::vector<std::unique_ptr<Encoder>> retired;
    QMutexLocker lock(&m_mutex);
    if (calls.isEmpty()) {
        // The last call went: its encoders go too, outside the mutex.
        retired = takeEncoders();
        lock.unlock();
        return;
    }
    if (m_feedListener)
        m_feedListener(Feed::Pictures);
    std::set<QString> codecs;
    for (const auto& call : calls) {
        const QString codec = call->isConnected() ? call->videoCodec() : QString();
        if (!codec.isEmpty())
            codecs.insert(codec);
    }
    bool presetChanged = false;
    {
        QMutexLocker preset(&m_presetMutex);
        if (m_presetChanged) {
            m_encoderPreset = m_codecPreset;
            m_presetChanged = false;
            presetChanged = true;
        }
    }
    if (presetChanged)
        retired = takeEncoders();
    for (auto it = m_encoders.begin(); it != m_encoders.end();) {
        if (!codecs.count(it->first)) {
            it->second->encodingCallback(nullptr);
            retired.push_back(std::move(it->second));
            it = m_encoders.erase(it);
        } else {
            ++it;
        }
    }
    bool complete = true;
    for (const QString& codec : codecs) {
        if (m_encoders.count(codec))
            continue;
        CodecPreset preset = bridgePreset(m_encoderPreset, codec);
        auto encoder = std::make_unique<Encoder>();
        if (!encoder->initialize(nullptr, &preset, false)) {
            complete = false;
            break;
        }
        // One H.264 encoder serves guests of both packetization modes: slices that each fit a
        // packet are what mode 0 needs, and mode 1 sends them as they are.
        if (codec == QLatin1String("H264")
            && (!encoder->videoCodec() || !encoder->videoCodec()->limitNalUnitSize(RtpPacketSize::kLargestNalUnit)))
            qWarning("WebrtcManager: the H.264 encoder cannot cut its pictures into packet-sized slices");
        encoder->encodingCallback(this);
        if (!encoder->start()) {
            encoder->encodingCallback(nullptr);
            complete = false;
            break;
        }
        m_encoders[codec] = std::move(encoder);
        m_encodersMade.fetch_add(1);
        m_lastKeyFrameMs[codec] = m_clock.elapsed(); // its first picture is one
    }
    answerKeyFrameAsks();
    settleOwedKeyFrames();
    keepKeyFramesByTheClock();
    const int bytes = AVResampler::dataSize(width * height, format);
    if (complete && bytes > 0 && !m_encoders.empty()) {
        const size_t depth = size_t(std::max(8, m_encoderPreset.processing()->outputVideoQueueSize + 2));
        if (m_frames.size() != depth) {
            m_frames.assign(depth, std::vector<unsigned char>());
            m_nextFrame = 0;
        }
        std::vector<unsigned char>& frame = m_frames[m_nextFrame];
        m_nextFrame = (m_nextFrame + 1) % m_frames.size();
        frame.assign(data, data + bytes);
        for (auto& entry : m_encoders)
            entry.second->enqueueVideo(frame.data(), width, height, format);
    }
    lock.unlock();
    retired.clear(); // their threads end here, outside the mutex
}

void WebrtcManager::encodedVideo(const QString& key, unsigned char* data, int size, int width, int height,
                                 unsigned int keyFrame, unsigned char* extraData, int extraDataSize)
{
    const QList<std::shared_ptr<Conductor>> calls = callsNow();
    if (m_feedListener)
        m_feedListener(Feed::EncodedPictures);
    // Each call copies the frame into a buffer of its own.
    for (const auto& call : calls) {
        if (call->isConnected() && call->videoCodec() == key)
            call->queueCompressVideo(data, size, width, height, keyFrame, extraData, extraDataSize);
    }
}

void WebrtcManager::requestKeyFrame(const QString& codec, KeyFrameCause cause)
{
    {
        QMutexLocker lock(&m_keyAskMutex);
        m_keyAsks.push_back({codec, cause});
    }
    // The asks come on GStreamer's threads, and a call that closes waits for them: they never
    // wait for the encoders' mutex, which is held across the encoders' calls. One that finds it
    // busy is answered with the next program frame, or by the one holding it if that one is
    // an ask.
    while (m_mutex.tryLock()) {
        answerKeyFrameAsks();
        m_mutex.unlock();
        QMutexLocker lock(&m_keyAskMutex);
        if (m_keyAsks.empty())
            break;
    }
}

void WebrtcManager::answerKeyFrameAsks()
{
    std::vector<KeyFrameAsk> asks;
    {
        QMutexLocker lock(&m_keyAskMutex);
        asks.swap(m_keyAsks);
    }
    for (const KeyFrameAsk& ask : asks) {
        KeyFrameThrottle& throttle = m_keyThrottles[ask.codec];
        if (ask.cause == KeyFrameCause::GuestJoined)
            throttle.owe(); // settled here or by a later program frame
        auto it = m_encoders.find(ask.codec);
        if (it == m_encoders.end() || !it->second->videoCodec())
            continue;
        if (!throttle.allow(m_clock.elapsed()))
            continue;
        it->second->videoCodec()->requestKeyFrame();
        m_keyFramesRequested.fetch_add(1);
    }
}

void WebrtcManager::keepKeyFramesByTheClock()
{
    const long long now = m_clock.elapsed();
    const long long intervalMs = 1000LL * bridgePreset(m_encoderPreset, QStringLiteral("VP8")).videoCodec()->keyFrame;
    for (auto& entry : m_encoders) {
        long long& last = m_lastKeyFrameMs[entry.first];
        if (!entry.second->videoCodec() || now - last < intervalMs)
            continue;
        entry.second->videoCodec()->requestKeyFrame();
        last = now; // asked: the next one is due an interval on
    }
}

void WebrtcManager::settleOwedKeyFrames()
{
    const long long now = m_clock.elapsed();
    for (auto& entry : m_encoders) {
        auto throttle = m_keyThrottles.find(entry.first);
        if (throttle == m_keyThrottles.end() || !throttle->second.owed() || !entry.second->videoCodec())
            continue;
        if (throttle->second.settle(now)) {
            entry.second->videoCodec()->requestKeyFrame();
            m_keyFramesRequested.fetch_add(1);
        }
    }
}

void WebrtcManager::enqueueAudio(unsigned char* data, int size)
{
    if (!data || size <= 0)
        return;
    {
        QMutexLocker connections(&m_connectionMutex);
        for (PeerConnection* c : qAsConst(m_connections))
            c->sendAudio(data, size);
    }
    const QList<std::shared_ptr<Conductor>> calls = callsNow();
    if (m_feedListener)
        m_feedListener(Feed::Sound);
    for (const auto& call : calls)
        call->queueUncompressAudio(data, size);
}

void WebrtcManager::sendChatMessage(const QString& excludedRoom, const QString& text)
{
    const QList<std::shared_ptr<Conductor>> calls = callsNow();
    const QByteArray excluded = excludedRoom.toUtf8();
    for (const auto& call : calls) {
        if (call->isConnected() && call->room().toUtf8() != excluded)
            call->sendChatMessage(text);
    }
}

QStringList WebrtcManager::encoderNames() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (const auto& entry : m_encoders)
        names.append(entry.first);
    return names;
}

QList<std::shared_ptr<Conductor>> WebrtcManager::conductors() const
{
    return callsNow();
}

QList<std::shared_ptr<Conductor>> WebrtcManager::callsNow() const
{
    QMutexLocker lock(&m_callsMutex);
    return m_conductors;
}

int WebrtcManager::callsWaitingToEnd() const
{
    return m_retirement ? m_retirement->waiting() : 0;
}
