/*
 * Takes camera frames through a Qt video surface and sound from an audio input, and passes both to
 * the engine. Frames enter at present, where the first one after a load or format change fixes the
 * size, pixel format and uploader; deliver then packs, converts and delays them and hands them to
 * the uploader, the recording and the outputs. Sound is pulled instead: decodeAudio reads the
 * device when a block is wanted and leaves it in the buffer that audioBuffer returns. The
 * format-known flag holds drawing and sound back until a frame has arrived. The capture mutex
 * covers frame handling against format changes, the audio mutex the input and its stream.
 */
#include "libkinetengine/sources/live/AVCapture.h"

#include "libcommon/constants/SharedConstants.h"
#include "libencoder/resample/AVResampler.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/outputs/OutputManager.h"
#include "libkinetengine/sources/live/CapturedAudio.h"

#include <QAudioInput>
#include <QCamera>
#include <QMutexLocker>
#include <QVideoSurfaceFormat>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// At the 48 kHz, 16-bit stereo that projectAudioFormat asks for, this holds 1600 samples per
// channel, a thirtieth of a second.
constexpr int kAudioBufferBytes = 6400;

// Without an engine the answer is false, so frames still flow.
bool canvasChanging()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine && engine->isCanvasChinging() != 0;
}

} // namespace

// This one list answers supportedPixelFormats and is checked again in start. Each entry needs a
// case in colorSpaceOf, or deliver would drop its frames.
AVCapture::AVCapture(MediaPreset& preset)
    : MediaPreset(preset)
    , m_formats({QVideoFrame::Format_NV12, QVideoFrame::Format_YUV420P, QVideoFrame::Format_UYVY,
                 QVideoFrame::Format_YUYV, QVideoFrame::Format_RGB24, QVideoFrame::Format_RGB32})
{
    m_typeName = typeNameOfKind(EnumType::MediaCapture);
    qDebug() << "create Capture";
}

AVCapture::~AVCapture()
{
    qDebug() << "destroy Start Capture";
    stop();
    m_formatKnown.store(0);
    {
        // The stream belongs to the audio input and dies with it, so both pointers are cleared
        // under the mutex that decodeAudio holds while reading.
        QMutexLocker audio(&m_audioMutex);
        if (m_audioInput)
            m_audioInput->stop();
        delete m_audioInput;
        m_audioInput = nullptr;
        m_audioStream = nullptr;
    }
    delete m_camera;
    m_camera = nullptr;
    std::free(m_readBuffer);
    qDebug() << "destroy End Capture";
}

int AVCapture::colorSpaceOf(QVideoFrame::PixelFormat format)
{
    switch (format) {
    case QVideoFrame::Format_RGB32:
        return EnumType::RGB32;
    case QVideoFrame::Format_RGB24:
        return EnumType::RGB24;
    case QVideoFrame::Format_YUV420P:
        return EnumType::YUV420P;
    case QVideoFrame::Format_UYVY:
        return EnumType::UYVY;
    case QVideoFrame::Format_YUYV:
        return EnumType::YUYV;
    case QVideoFrame::Format_NV12:
        return EnumType::NV12;
    default:
        return EnumType::NONE;
    }
}

// An input with exactly this name is only the fallback. If neither list yields a match the result
// is a null device, which the callers test for and treat as no sound.
QAudioDeviceInfo AVCapture::findAudioDevice(const QString& name)
{
    QAudioDeviceInfo found;
    const QList<QAudioDeviceInfo> inputs = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo& device : inputs) {
        if (device.deviceName() == name) {
            found = device;
            break;
        }
    }
    // An output of that name wins; PulseAudio records it through its monitor source.
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (device.deviceName() != name)
            continue;
        for (const QAudioDeviceInfo& input : inputs) {
            if (input.deviceName() == name + ".monitor")
                return input;
        }
    }
    return found;
}

QAudioFormat AVCapture::projectAudioFormat(const QAudioDeviceInfo& device) const
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec("audio/pcm");
    if (!device.isFormatSupported(format)) {
        qWarning("Default format not supported - trying to use nearest");
        // The nearest format may differ in rate, channels or sample size, and it is what the input
        // is then opened with.
        format = device.nearestFormat(format);
    }
    return format;
}

bool AVCapture::openCamera(const QByteArray& id)
{
    bool listed = false;
    for (const DeviceManager::CameraEntry& camera : DeviceManager::systemCameras())
        listed = listed || camera.id == id;
    if (!listed) {
        qWarning().noquote() << "AVCapture: no camera" << mediaInfo()->id << "(" << QString::fromUtf8(id) << ")";
        return false;
    }
    m_camera = new QCamera(id);
    // Makes this object the camera's surface, so Qt calls start with the stream's format and then
    // present for each frame.
    m_camera->setViewfinder(this);
    return true;
}

void AVCapture::startCamera()
{
    if (m_camera)
        m_camera->start();
}

void AVCapture::stopCamera()
{
    if (m_camera)
        m_camera->stop();
}

bool AVCapture::loadMedia(bool)
{
    m_enableVideo.store(true);
    m_enableAudio.store(true);
    m_audioDelay.setDelay(double(mediaInfo()->audioDelay));
    // Both buffers are made once and kept over repeated loads. They must exist before play, since
    // present writes silence into the audio buffer on the first frame.
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(kAudioBufferBytes, 1));
    if (!m_readBuffer)
        m_readBuffer = static_cast<unsigned char*>(std::calloc(kReadBufferBytes, 1));
    // A camera that is not there is an error the operator sees, not a silent black input.
    if (!openCamera(videoDevice()->name.toLocal8Bit()))
        return false;

    const QAudioDeviceInfo device = findAudioDevice(audioDevice()->name);
    if (audioDevice()->name.isEmpty() || device.isNull()) {
        // Missing sound does not fail the load: the source runs with video only.
        m_enableAudio.store(false);
    } else {
        m_audioFormat = projectAudioFormat(device);
        m_audioInput = new QAudioInput(device, m_audioFormat, this);
    }
    play(false);
    return true;
}

void AVCapture::play(bool)
{
    if (m_playState.load() == 2)
        return;
    if (!m_audioStream && m_audioInput)
        m_audioStream = m_audioInput->start();
    startCamera();
    m_playState.store(2);
}

// Only the state changes. The camera and audio input keep running, and frames still arrive at
// present.
void AVCapture::pause()
{
    m_playState.store(1);
}

void AVCapture::stop()
{
    if (m_playState.load() == 0)
        return;
    if (m_audioInput)
        m_audioInput->stop();
    stopCamera();
    m_playState.store(0);
}

unsigned char* AVCapture::audioBuffer()
{
    // No ring here: decodeAudio reads the device's sound when the engine asks for it.
    if (!m_formatKnown.load())
        CapturedAudio::silence(nullptr, m_audioBuffer, kAudioBufferBytes);
    return m_audioBuffer;
}

QList<QVideoFrame::PixelFormat> AVCapture::supportedPixelFormats(QAbstractVideoBuffer::HandleType) const
{
    return m_formats;
}

bool AVCapture::start(const QVideoSurfaceFormat& format)
{
    if (!m_formats.contains(format.pixelFormat()))
        return false;
    return QAbstractVideoSurface::start(format);
}

bool AVCapture::present(const QVideoFrame& input)
{
    QVideoFrame frame(input);
    // A frame that cannot be mapped is dropped but still reported to Qt as presented.
    if (!frame.map(QAbstractVideoBuffer::ReadOnly))
        return true;
    {
        QMutexLocker lock(&m_captureMutex);
        const int w = frame.width(), h = frame.height();
        // Runs on the first frame, and again after formatChange has cleared the flag, because the
        // real size and format are known only from a frame.
        if (!m_formatKnown.load()) {
            m_width.store(w);
            m_height.store(h);
            colorSpace()[0] = colorSpaceOf(frame.pixelFormat());
            // RGB frames are uploaded as NV12, the other formats as they come.
            const int upload = (colorSpace()[0] == EnumType::RGB24 || colorSpace()[0] == EnumType::RGB32)
                                   ? int(EnumType::NV12)
                                   : colorSpace()[0];
            m_uploader.replace(upload, colorSpace()[1]);
            mediaInfo()->width = w;
            mediaInfo()->height = h;
            setBoundingRect(0, 0, w, h);
            m_fieldOrder.store(-1);
            CapturedAudio::silence(nullptr, m_audioBuffer, kAudioBufferBytes);
            // Set after the size and uploader, because decodeVideo and decodeAudio test this flag
            // without the capture mutex and go ahead once it is set.
            m_formatKnown.store(1);
            forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
        }
        // Only frames of the size fixed above reach the uploader. If 1280x720 was recorded, a
        // 1920x1080 frame is skipped here, though the decoded callbacks below still get it.
        if (!canvasChanging() && w == m_width.load() && h == m_height.load())
            deliver(frame);
    }
    forEachDecoded([&frame](IDecodedCallback* callback) {
        callback->decodedCallback(0, frame.bits(), nullptr, nullptr, nullptr, frame.width(), frame.height());
    });
    // The callbacks receive a pointer into the mapped frame, so the unmapping has to wait until
    // they have all returned.
    frame.unmap();
    return true;
}

void AVCapture::deliver(const QVideoFrame& frame)
{
    const int w = frame.width(), h = frame.height();
    int format = colorSpace()[0];
    if (format == EnumType::NONE)
        return;
    QList<const unsigned char*> planes;
    QList<int> lines;
    for (int i = 0; i < frame.planeCount(); ++i) {
        planes << frame.bits(i);
        lines << frame.bytesPerLine(i);
    }
    const QList<int> tight = AVResampler::bytesPerLines(w, format);
    // The uploader and the converter take tightly packed frames with the planes one after
    // another; other layouts are packed first.
    bool packedAlready = lines.size() >= tight.size();
    const unsigned char* expected = frame.bits(0);
    for (int i = 0; packedAlready && i < tight.size(); ++i) {
        // Each plane must have the tight line length and begin where the one before it ends. For
        // NV12 at 1280x720 with lines of 1280 bytes, the second plane has to start 1280 x 720 =
        // 921600 bytes after the first. Chroma planes count half the rows, rounded up for an odd
        // height.
        packedAlready = lines.at(i) == tight.at(i) && planes.at(i) == expected;
        const int rows = (i == 0 || format == EnumType::UYVY || format == EnumType::YUYV) ? h : (h + 1) / 2;
        expected += size_t(tight.at(i)) * size_t(rows);
    }
    unsigned char* data = const_cast<unsigned char*>(frame.bits(0));
    int size = frame.mappedBytes();
    // RGB24 is packed even when it is already tight, because the byte swap below writes in place
    // and the frame is mapped read-only.
    if (!packedAlready || format == EnumType::RGB24) {
        if (!LiveUploader::pack(m_packed, format, w, h, planes, lines))
            return;
        if (format == EnumType::RGB24) {
            // Qt's 24-bit RGB frames hold R, G, B; the shared RGB24 code is B, G, R.
            for (size_t i = 0; i + 2 < m_packed.size(); i += 3)
                std::swap(m_packed[i], m_packed[i + 2]);
        }
        data = m_packed.data();
        size = int(m_packed.size());
    }
    QList<int> lineSizes = tight;
    if (format == EnumType::RGB24 || format == EnumType::RGB32) {
        // The converter is built for one size, so it is kept between frames and remade only when
        // the size changes.
        if (!m_toNv12 || m_toNv12->width() != w || m_toNv12->height() != h)
            m_toNv12 = std::make_unique<AVResampler>(w, h, EnumType::NV12);
        if (!m_toNv12->resampleVideo(data, w, h, format, nullptr, w, h, EnumType::NV12, 0, false))
            return;
        data = m_toNv12->videoData();
        size = m_toNv12->videoDataSize();
        lineSizes = m_toNv12->bytesPerLines();
        format = EnumType::NV12;
    }
    if (m_videoDelay.isEnable()) {
        // The rate given to the delay is held between 20 and 60: a camera reporting 15 counts as
        // 20, one reporting 120 as 60. When the delay has no frame to give back, the null test
        // below ends the call, and nothing is uploaded, recorded or sent out.
        m_videoDelay.enqueue(std::clamp(fps(), 20.0, 60.0), data, size);
        data = m_videoDelay.dequeue();
    }
    if (!data)
        return;
    m_uploader.enqueue(data, size, format, lineSizes, w, h);
    if (isRecording())
        enqueueVideo(data, w, h, format);
    if (isOutput(OutputManager::All))
        enqueueVideoData(data, size, w, h, format);
}

bool AVCapture::decodeVideo(const TimeStamp* stamp)
{
    // Nothing is drawn between a format change and the next camera frame.
    if (!m_formatKnown.load())
        return false;
    const int w = mediaInfo()->width, h = mediaInfo()->height;
    if (!fitTexture(w, h))
        return false;
    return m_uploader.draw(stamp, m_texture, mediaInfo()->deinterlace, m_fieldOrder.load());
}

void AVCapture::decodeAudio(int size)
{
    QMutexLocker lock(&m_audioMutex);
    // A block larger than the read buffer could never be gathered, so such a request is turned
    // away at once.
    if (!m_audioInput || !m_audioStream || !m_formatKnown.load() || size <= 0 || size > kReadBufferBytes)
        return;
    // Qt's ready count leaves out sound it has already taken from the server, so asking it
    // first would play the last block again while sound waits. Whatever the stream has is
    // read into the read buffer instead, and a block leaves once that many bytes are there;
    // the rest waits for the next call, in order.
    if (m_pendingBytes < size) {
        const qint64 got = m_audioStream->read(reinterpret_cast<char*>(m_readBuffer) + m_pendingBytes,
                                               kReadBufferBytes - m_pendingBytes);
        if (got > 0)
            m_pendingBytes += int(got);
    }
    if (m_pendingBytes < size)
        return;
    // No ring: the block goes straight to the engine's sound block.
    const unsigned char* data =
        CapturedAudio::handOver(nullptr, *this, m_readBuffer, size, m_audioDelay.isEnable(), true);
    if (data)
        std::memcpy(m_audioBuffer, data, size_t(std::min(size, kAudioBufferBytes)));
    m_pendingBytes -= size;
    // The remainder may be longer than the block just taken, so source and target can overlap,
    // which memmove allows and memcpy does not.
    std::memmove(m_readBuffer, m_readBuffer + size, size_t(m_pendingBytes));
}

// Only the audio device is changed; the video argument is ignored. The capture mutex is taken
// before the audio mutex, and code that needs both must keep that order.
void AVCapture::formatChange(const MediaModel::VideoDevice&, const MediaModel::AudioDevice& audio)
{
    QMutexLocker lock(&m_captureMutex);
    *audioDevice() = audio;
    const QAudioDeviceInfo device = findAudioDevice(audio.name);
    QMutexLocker audioLock(&m_audioMutex);
    // With no usable device only the sound is shut down. The format flag stays as it is, so the
    // picture carries on undisturbed.
    if (audio.name.isEmpty() || device.isNull()) {
        if (m_audioInput)
            m_audioInput->stop();
        delete m_audioInput;
        m_audioInput = nullptr;
        m_audioStream = nullptr;
        m_pendingBytes = 0;
        CapturedAudio::silence(nullptr, m_audioBuffer, kAudioBufferBytes);
        m_enableAudio.store(false);
        return;
    }
    // Makes the next camera frame run the setup in present again, and keeps decodeAudio from
    // reading the new device until then.
    m_formatKnown.store(0);
    if (m_audioInput)
        m_audioInput->stop();
    m_playState.store(0);
    m_audioFormat = projectAudioFormat(device);
    delete m_audioInput;
    m_audioInput = new QAudioInput(device, m_audioFormat, this);
    // Has to come before start, as Qt ignores a buffer size set on a running input.
    m_audioInput->setBufferSize(4096);
    m_audioStream = m_audioInput->start();
    // Bytes left from the old device may be in another format and must not be joined to the new
    // sound.
    m_pendingBytes = 0;
    // Released before the owners are told, so the audio thread is not held up while they react.
    // The capture mutex stays held until the method returns.
    audioLock.unlock();
    forEachOwner([&](InitializeCallback* owner) { owner->formatChanged(*videoDevice(), *audioDevice()); });
    m_enableAudio.store(true);
    qDebug() << "AVCapture::formatChange";
}

// Passes the current video device only to fill the parameter, since formatChange uses the audio
// device alone.
void AVCapture::externalAudioChange(const MediaModel::AudioDevice& audio)
{
    formatChange(*videoDevice(), audio);
}

QPixmap AVCapture::snapshot(const QSize& size) const
{
    return m_uploader.snapshot(size);
}
