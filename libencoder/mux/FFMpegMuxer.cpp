/*
 * Writes encoded video and audio packets into a recording file, a playlist with segments, or a
 * network stream through libavformat. initialize() picks the target and format, checks the codecs,
 * makes the streams and opens the I/O; the header follows at once if the video configuration bytes
 * are known, else through a later writeHeader(). writeVideo() and writeAudio() refuse packets
 * until then, and after a failed write. finish() writes the trailer, closes the output and repairs
 * or removes an incomplete file. Blocking network calls run against a shared deadline that
 * interruptCallback() checks, and the first fault noted is the one kept.
 */
#include "libencoder/mux/FFMpegMuxer.h"

#include "libencoder/codecs/CodecTables.h"
#include "libencoder/codecs/video/ColourTags.h"
#include "libencoder/core/FFmpegLog.h"
#include "libencoder/core/PresetValues.h"
#include "libencoder/mux/FileWriter.h"
#include "libencoder/mux/FragmentRemux.h"
#include "libencoder/mux/FragmentTrim.h"
#include "libencoder/mux/SrtSink.h"
#include "libencoder/mux/StreamTarget.h"

#include "libcommon/presets/RecordingFileName.h"
#include "libcommon/presets/SecretMask.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QStorageInfo>
#include <QMutexLocker>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
}

namespace {

// These three hold for all muxers in the process. They are atomic because they can be set while
// another thread is opening or writing.
std::atomic<int> g_openTimeoutMs{10000};
std::atomic<int> g_writeTimeoutMs{5000};
std::atomic<int> g_sendBufferBytes{0};

// Based on FFmpeg's relative clock in microseconds, so deadlines do not hang on the calendar time.
long long nowMs()
{
    return av_gettime_relative() / 1000;
}

// HLS is included because its segments are transport streams here.
bool isTransportStream(const QString& formatName)
{
    return formatName == QLatin1String("mpegts") || formatName == QLatin1String("hls");
}

// Codecs the packet-based targets can carry; libavformat cannot tell for these itself.
bool transportAccepts(const QString& formatName, AVCodecID id)
{
    if (isTransportStream(formatName))
        return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_MP3
               || id == AV_CODEC_ID_AC3;
    if (formatName == QLatin1String("rtsp"))
        return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_VP8 || id == AV_CODEC_ID_VP9
               || id == AV_CODEC_ID_MJPEG || id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_MP3;
    // For other formats the answer of avformat_query_codec() in checkCodecs() decides alone.
    return true;
}

} // namespace

FFMpegMuxer::FFMpegMuxer()
{
    FFmpegLog::install();
}

// finish() does nothing more to a recording that is already closed. It closes the writer only when
// it trims, removes or remuxes the file, so the writer of another recording, such as an mkv file,
// is released here.
FFMpegMuxer::~FFMpegMuxer()
{
    finish();
    m_writer.reset();
    av_packet_free(&m_packet);
}

// Milliseconds, with a floor of 100 so that zero or a negative value cannot make each call time
// out at once.
void FFMpegMuxer::setNetworkTimeouts(int openMs, int writeMs)
{
    g_openTimeoutMs.store(std::max(100, openMs));
    g_writeTimeoutMs.store(std::max(100, writeMs));
}

// Zero, also used for negative values, leaves the send buffer option unset in openNetwork().
void FFMpegMuxer::setSendBufferSize(int bytes)
{
    g_sendBufferBytes.store(std::max(0, bytes));
}

// Always returns false, so a caller can store the message, log it and leave in one statement.
bool FFMpegMuxer::fail(const QString& message, bool warning)
{
    m_error = message;
    if (warning)
        qWarning().noquote() << message;
    else
        qDebug().noquote() << message;
    return false;
}

// Swaps the kind in only while none is set. A full disk noted first is therefore not hidden by the
// write errors that follow from it.
void FFMpegMuxer::noteFault(OutputFaultKind kind)
{
    int none = int(OutputFaultKind::None);
    m_fault.compare_exchange_strong(none, int(kind));
}

OutputFaultKind FFMpegMuxer::diskFault(int error) const
{
    const OutputFaultKind kind = OutputFaults::ofFileError(error);
    if (kind != OutputFaultKind::WriteFailed)
        return kind;
    // A refused write with no telling error: the disk is full when next to nothing is left.
    const QString folder = m_filePath.isEmpty() ? m_settings.local.path : QFileInfo(m_filePath).absolutePath();
    // Asks about the volume holding the file, or the configured folder while no file is open yet.
    // Below 4 MiB free, a general write failure is reported as a full disk.
    QStorageInfo disk(folder);
    constexpr qint64 kNearlyFull = 4 * 1024 * 1024;
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kNearlyFull)
        return OutputFaultKind::DiskFull;
    return kind;
}

OutputFaultKind FFMpegMuxer::connectFault(const QString& target, int rc) const
{
    const OutputFaultKind kind = OutputFaults::ofConnectError(rc);
    if (kind != OutputFaultKind::None)
        return kind;
    // Checked ahead of the name lookup, which blocks and would hold up a caller who has asked to
    // stop.
    if (m_abort.load())
        return OutputFaultKind::HostTimedOut;
    // FFmpeg gives one code for a name that is not known and for a server that hung up: the
    // name is looked up again to tell them apart.
    const QString host = QUrl(target).host();
    if (!host.isEmpty() && QHostInfo::fromName(host).error() != QHostInfo::NoError)
        return OutputFaultKind::HostNotFound;
    // The server took the connection and then refused the stream.
    return OutputFaultKind::KeyRefused;
}

// With a playlist there is no writer to ask, so a general I/O error is passed on and diskFault()
// looks at the free space.
OutputFaultKind FFMpegMuxer::writeFault() const
{
    if (m_network)
        return OutputFaultKind::ConnectionLost;
    return diskFault(m_writer ? m_writer->lastError() : EIO);
}

// Returning 1 makes FFmpeg give up the blocking call, and 0 lets it go on. The SRT connection
// polls the same function, so an abort and the deadline act alike on both paths.
int FFMpegMuxer::interruptCallback(void* opaque)
{
    auto* self = static_cast<FFMpegMuxer*>(opaque);
    // called on the writing thread before every network transfer: what has gone out so far
    if (self->m_network && !self->m_ioClosing && self->m_format && self->m_format->pb)
        self->m_progress.store((unsigned long long)self->m_format->pb->bytes_written);
    if (self->m_abort.load())
        return 1;
    // Zero means that no deadline is running.
    const long long deadline = self->m_deadline.load();
    return deadline > 0 && nowMs() > deadline ? 1 : 0;
}

// Stores an absolute time. The caller sets m_deadline back to 0 after the call; a deadline left
// behind would interrupt a later operation.
void FFMpegMuxer::beginBlocking(int ms)
{
    m_deadline.store(nowMs() + ms);
}

// Stands in for the playlist muxer's own open function: it calls the default one and remembers
// each file opened for writing. writeFailed() uses that map to find errors in segments still open,
// and ioClose() uses it to get the path back.
int FFMpegMuxer::ioOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options)
{
    auto* self = static_cast<FFMpegMuxer*>(s->opaque);
    if (!self || !self->m_defaultOpen)
        return AVERROR(EINVAL);
    const int rc = self->m_defaultOpen(s, pb, url, flags, options);
    if (rc >= 0 && *pb && (flags & AVIO_FLAG_WRITE)) {
        QMutexLocker lock(&self->m_openedLock);
        self->m_openedFiles.insert(*pb, QString::fromUtf8(url));
    }
    if (rc < 0 && (flags & AVIO_FLAG_WRITE)) {
        qWarning("FFMPEG: a playlist or segment file could not be created");
        // Recorded in a flag because the failed file has no I/O context whose error could be
        // checked later.
        self->m_ioFailed.store(true);
        self->noteFault(self->diskFault(AVUNERROR(rc)));
    }
    return rc;
}

int FFMpegMuxer::ioClose(AVFormatContext* s, AVIOContext* pb)
{
    auto* self = static_cast<FFMpegMuxer*>(s->opaque);
    if (!pb)
        return 0;
    // Pushes out the buffered bytes first, so that a refused write shows in the error field before
    // the close.
    avio_flush(pb);
    const bool failed = pb->error < 0;
    QString url;
    if (self) {
        // The entry leaves the map before the context is closed, so writeFailed() never follows a
        // pointer to a freed one. The lock is not held during the close itself.
        QMutexLocker lock(&self->m_openedLock);
        url = self->m_openedFiles.take(pb);
    }
    int rc;
    if (self && self->m_defaultClose)
        rc = self->m_defaultClose(s, pb);
    else
        rc = avio_close(pb);
    if ((failed || rc < 0) && self) {
        self->noteFault(self->diskFault(AVUNERROR(rc < 0 ? rc : pb->error)));
        // exchange() gives the previous value, so the warning appears once however many files
        // fail.
        if (!self->m_ioFailed.exchange(true))
            qWarning("FFMPEG: a playlist or segment file could not be written (disk full?)");
        // A playlist written under its temporary name is renamed over the last good one even
        // when its write failed: take it away, so the good playlist stays. A cut segment stays;
        // it plays up to the cut.
        if (url.endsWith(QLatin1String(".m3u8.tmp")))
            QFile::remove(url);
        return rc < 0 ? rc : AVERROR(EIO);
    }
    return rc;
}

// Buffered output can fail without the muxer call returning an error, so the write methods and
// finish() ask here as well. It looks at the playlist flag, then the main I/O context, then each
// file still open.
bool FFMpegMuxer::writeFailed() const
{
    if (m_ioFailed.load() || (m_format && m_format->pb && m_format->pb->error < 0))
        return true;
    // the segment the playlist muxer writes now: a refused write shows at once, not only when
    // the segment is closed
    QMutexLocker lock(&m_openedLock);
    for (auto it = m_openedFiles.constBegin(); it != m_openedFiles.constEnd(); ++it)
        if (it.key()->error < 0) {
            if (!m_ioFailed.exchange(true))
                qWarning("FFMPEG: a playlist or segment file could not be written (disk full?)");
            return true;
        }
    return false;
}

// Gives an empty string when no path can be had; chooseRecordingFile() turns that into a fault.
QString FFMpegMuxer::uniqueFilePath(const CodecPreset& preset)
{
    const QString folder = preset.local()->path;
    if (folder.isEmpty()) {
        qWarning("FFMPEG: no recording folder");
        return QString();
    }
    QDir dir(folder);
    // mkdir() makes only the last folder of the path, so a missing parent, such as an unmounted
    // drive, makes this fail rather than being created.
    if (!dir.exists() && !QDir().mkdir(folder)) {
        qWarning() << "FFMPEG: cannot create the recording folder";
        return QString();
    }
    const QString name = RecordingFileName::expand(preset, QDateTime::currentDateTime(), true);
    return RecordingFileName::uniquePath(folder, name, QStringLiteral(" %1"), 998);
}

// Called by the I/O context whenever its buffer is flushed. A negative result is kept in the
// context's error field, where writeFailed() finds it.
int FFMpegMuxer::q_write(void* opaque, unsigned char* buf, int size)
{
    auto* writer = static_cast<IWriter*>(opaque);
    if (!writer || !writer->readyWrite())
        return -1;
    // fromRawData() wraps the buffer without copying, so the array is valid only during this call.
    const long long written =
        writer->write(QByteArray::fromRawData(reinterpret_cast<const char*>(buf), size));
    if (written != size) {
        qWarning("FFMPEG: short write to the recording file (disk full?)");
        return AVERROR(EIO);
    }
    return size;
}

int64_t FFMpegMuxer::q_seek(void* opaque, int64_t offset, int whence)
{
    auto* writer = static_cast<IWriter*>(opaque);
    if (!writer)
        return -1;
    // The force flag is only a hint added to whence; left in, it would spoil the comparison below
    // and reach the writer as an unknown mode.
    whence &= ~AVSEEK_FORCE;
    // A question about the size, not a move: the position stays as it is.
    if (whence == AVSEEK_SIZE) {
        const long long size = writer->getSize();
        return size < 0 ? 0 : size;
    }
    if (!writer->seek(offset, whence))
        return -1;
    return writer->getPosition();
}

// The steps build on each other: the format needs the chosen target, the streams need the context,
// and the configuration bytes need the streams. A second call while the output is open is refused.
bool FFMpegMuxer::initialize(CodecPreset* preset)
{
    if (!preset || m_opened)
        return false;
    m_abort.store(false);
    m_ioClosing = false;
    m_preset = *preset;
    m_settings = settingsFromPreset(*preset);
    m_network = m_settings.stream.enabled;
    if (!m_network && !m_settings.local.enabled)
        return fail(QStringLiteral("FFMPEG: the output has neither a file nor a stream target"));
    if (!chooseRecordingFile(preset))
        return false;

    QString formatName;
    const AVOutputFormat* format = outputFormat(&formatName);
    if (!format)
        return fail(QStringLiteral("FFMPEG: Could not find suitable output format\n"));
    m_noFile = (format->flags & AVFMT_NOFILE) != 0;

    const int videoId = CodecTables::codecIdFromName(m_settings.video.codec);
    const int audioId = CodecTables::codecIdFromName(m_settings.audio.codec);
    QString target;
    if (!checkCodecs(format, formatName, videoId, audioId) || !targetAddress(&target))
        return false;
    const QByteArray url = target.toUtf8();
    if (!makeContext(format, formatName, url) || !addVideoStream(videoId))
        return false;
    if (m_settings.audio.enabled && !addAudioStream(audioId))
        return false;
    if (!openOutput(target, url, formatName))
        return false;
    storeConfigurationBytes();
    // In microseconds, so 0.1 s.
    m_format->max_delay = 100000;
    m_packet = av_packet_alloc();
    // Must be set before writeHeader(), which refuses to run on an output that is not open.
    m_opened = true;
    // Without video configuration bytes the header waits; the caller then has to provide them and
    // call writeHeader() before the first packet.
    if (!m_videoExtra.empty() && !writeHeader()) {
        finish();
        return false;
    }
    return true;
}

bool FFMpegMuxer::chooseRecordingFile(CodecPreset* preset)
{
    // A stream needs no file, and a path already present in the settings is kept.
    if (m_network || !m_settings.local.currentFile.isEmpty())
        return true;
    const QString path = uniqueFilePath(m_preset);
    if (path.isEmpty()) {
        const QFileInfo folder(m_settings.local.path);
        // An existing folder means that its names were used up; otherwise the folder was missing
        // and could not be made.
        noteFault(folder.isDir() ? OutputFaultKind::FileExists : OutputFaultKind::FolderNotWritable);
        return fail(QStringLiteral("FFMPEG: no free recording file name"));
    }
    m_settings.local.currentFile = path;
    // Written into the caller's preset as well, so the caller learns which name was chosen.
    storeCurrentFile(*preset, path);
    storeCurrentFile(m_preset, path);
    return true;
}

// Returns null when nothing fits. formatName receives FFmpeg's short name, which later code
// compares, and which can differ from the container: "mkv" is looked up as "file.mkv" and gives
// "matroska".
const AVOutputFormat* FFMpegMuxer::outputFormat(QString* formatName) const
{
    const AVOutputFormat* format = nullptr;
    const QString container = m_settings.container.toLower();
    if (m_network) {
        *formatName = StreamTarget::formatName(m_settings.stream);
        if (!formatName->isEmpty())
            format = av_guess_format(formatName->toUtf8().constData(), nullptr, nullptr);
    } else if (container == QLatin1String("m3u8")) {
        *formatName = QStringLiteral("hls");
        format = av_guess_format("hls", nullptr, nullptr);
    } else if (container == QLatin1String("m2ts")) {
        *formatName = QStringLiteral("mpegts");
        format = av_guess_format("mpegts", nullptr, nullptr);
    } else {
        format = av_guess_format(nullptr, ("file." + m_settings.container).toUtf8().constData(), nullptr);
        if (format)
            *formatName = QString::fromLatin1(format->name);
    }
    return format;
}

// Refuses pairs the container cannot hold before anything is written.
bool FFMpegMuxer::checkCodecs(const AVOutputFormat* format, const QString& formatName, int video, int audio)
{
    const AVCodecID videoId = AVCodecID(video);
    const AVCodecID audioId = AVCodecID(audio);
    if (videoId == AV_CODEC_ID_NONE)
        return fail(QStringLiteral("FFMPEG: no video codec for \"%1\"").arg(m_settings.video.codec));
    // Zero is a definite no, while a negative answer means that libavformat cannot tell. Such a
    // pair passes this test, which is why transportAccepts() is asked too.
    if (avformat_query_codec(format, videoId, FF_COMPLIANCE_NORMAL) == 0 || !transportAccepts(formatName, videoId))
        return fail(QStringLiteral("FFMPEG: container \"%1\" cannot hold video codec \"%2\"")
                        .arg(formatName, m_settings.video.codec));
    // A disabled audio track gets no stream, so its codec is not looked at.
    if (m_settings.audio.enabled
        && (audioId == AV_CODEC_ID_NONE || avformat_query_codec(format, audioId, FF_COMPLIANCE_NORMAL) == 0
            || !transportAccepts(formatName, audioId)))
        return fail(QStringLiteral("FFMPEG: container \"%1\" cannot hold audio codec \"%2\"")
                        .arg(formatName, m_settings.audio.codec));
    return true;
}

// The file path, or the stream's address with its secrets registered for masking.
bool FFMpegMuxer::targetAddress(QString* target)
{
    if (!m_network) {
        *target = m_settings.local.currentFile;
        return true;
    }
    QString why;
    *target = StreamTarget::build(m_settings.stream, &why);
    if (target->isEmpty())
        return fail(QStringLiteral("FFMPEG: stream target refused: %1").arg(why));
    m_secrets = StreamTarget::secrets(m_settings.stream);
    if (!m_settings.stream.username.isEmpty() && m_settings.stream.authorized)
        m_secrets << m_settings.stream.username;
    // Done before the connection is opened, so that FFmpeg's messages about the address are
    // already masked. finish() takes the entries out again.
    FFmpegLog::registerSecrets(m_secrets);
    return true;
}

bool FFMpegMuxer::makeContext(const AVOutputFormat* format, const QString& formatName, const QByteArray& url)
{
    if (avformat_alloc_output_context2(&m_format, format, nullptr, url.constData()) < 0 || !m_format)
        return fail(QStringLiteral("FFMPEG: avformat_alloc_context error\n"));
    // Set before any I/O is opened, so the connection attempt can be interrupted too.
    m_format->interrupt_callback.callback = &FFMpegMuxer::interruptCallback;
    m_format->interrupt_callback.opaque = this;
    m_formatName = formatName;
    if (formatName == QLatin1String("hls")) {
        // The two hooks are static and find this object through opaque. The default functions are
        // saved first because the hooks call them to do the real work.
        m_format->opaque = this;
        m_defaultOpen = m_format->io_open;
        m_defaultClose = m_format->io_close2;
        m_format->io_open = &FFMpegMuxer::ioOpen;
        m_format->io_close2 = &FFMpegMuxer::ioClose;
    }
    // mov and mp4 recordings are written in fragments, one at each key frame and at least one a
    // second: a file cut off by a full disk, a crash or a kill still plays up to its last
    // fragment (after a full disk the file is cut back to that fragment's end).
    m_fragmented = !m_network && (formatName == QLatin1String("mov") || formatName == QLatin1String("mp4"));
    return true;
}

// Has to run before addAudioStream(): writeVideo() addresses stream 0 and writeAudio() stream 1 by
// number.
bool FFMpegMuxer::addVideoStream(int videoId)
{
    m_videoStream = avformat_new_stream(m_format, nullptr);
    if (!m_videoStream)
        return fail(QStringLiteral("FFMPEG: Could not alloc video stream\n"));
    m_videoStream->id = 0;
    AVCodecParameters* vp = m_videoStream->codecpar;
    vp->codec_type = AVMEDIA_TYPE_VIDEO;
    vp->codec_id = AVCodecID(videoId);
    vp->bit_rate = int64_t(m_settings.video.bitRate) * 1000;
    vp->width = m_settings.video.width;
    vp->height = m_settings.video.height;
    // The packets arrive already encoded, so these values describe them to the muxer and convert
    // nothing.
    switch (AVCodecID(videoId)) {
    case AV_CODEC_ID_MJPEG: vp->format = AV_PIX_FMT_YUVJ420P; break;
    case AV_CODEC_ID_QTRLE:
        vp->format = AV_PIX_FMT_ARGB;
        vp->bits_per_coded_sample = 32;
        break;
    case AV_CODEC_ID_PRORES:
        vp->format = AV_PIX_FMT_YUV422P10LE;
        vp->profile = m_settings.video.quality;
        break;
    default: vp->format = AV_PIX_FMT_YUV420P; break;
    }
    const ColourTags tags = colourTagsFor(videoId);
    vp->color_primaries = tags.primaries;
    vp->color_trc = tags.transfer;
    vp->color_space = tags.matrix;
    vp->color_range = tags.range;
    switch (m_settings.video.field) {
    case 0: vp->field_order = AV_FIELD_PROGRESSIVE; break;
    case 1: vp->field_order = AV_FIELD_TT; break;
    case 2: vp->field_order = AV_FIELD_BB; break;
    default: vp->field_order = AV_FIELD_UNKNOWN; break;
    }
    // 29.97 gives 30000/1001 and 25 gives 25000/1000; a missing rate counts as 25.
    const double f = m_settings.video.frameRate > 0 ? m_settings.video.frameRate : 25.0;
    const int n = int(std::lround(f));
    const int d = (f != std::floor(f)) ? 1001 : 1000;
    // Kept separately because avformat_write_header() may replace the stream's time base. Frame
    // numbers are counted in this one and rescaled when written.
    m_codecTbNum = d;
    m_codecTbDen = n * 1000;
    m_videoStream->avg_frame_rate = AVRational{n * 1000, d};
    m_videoStream->r_frame_rate = m_videoStream->avg_frame_rate;
    m_videoStream->time_base = AVRational{d, n * 1000};
    return true;
}

bool FFMpegMuxer::addAudioStream(int audioId)
{
    m_audioStream = avformat_new_stream(m_format, nullptr);
    if (!m_audioStream)
        return fail(QStringLiteral("FFMPEG: Could not alloc audio stream\n"), false);
    m_audioStream->id = 1;
    AVCodecParameters* ap = m_audioStream->codecpar;
    const int channels = std::max(1, m_settings.audio.channels);
    const int rate = std::max(1, m_settings.audio.sampleRate);
    ap->codec_type = AVMEDIA_TYPE_AUDIO;
    ap->codec_id = AVCodecID(audioId);
    ap->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&ap->ch_layout, channels);
    ap->sample_rate = rate;
    ap->bit_rate = int64_t(m_settings.audio.bitRate) * 1000;
    m_audioStream->time_base = AVRational{1, rate};
    const AVCodecID id = AVCodecID(audioId);
    // Samples per packet: MPEG-1 Layer III, used from 32 kHz up, holds 1152 and the lower rates
    // hold 576.
    if (id == AV_CODEC_ID_MP3) {
        ap->frame_size = rate >= 32000 ? 1152 : 576;
    } else if (id == AV_CODEC_ID_VORBIS) {
        ap->frame_size = 64;
    } else if (id == AV_CODEC_ID_PCM_S16LE) {
        // PCM has no fixed packet length, so writeAudio() works it out from the byte count. Stereo
        // at 48 kHz has 4 bytes per sample frame and 1536000 bits per second.
        ap->frame_size = 0;
        ap->bits_per_coded_sample = 16;
        ap->block_align = 16 * channels / 8;
        ap->bit_rate = int64_t(rate) * ap->block_align * 8;
    } else {
        ap->frame_size = 1024;
    }
    // The step by which writeAudio() moves the audio clock for each packet.
    m_audioFrameSize = ap->frame_size;
    return true;
}

// The output's I/O: its own connection for SRT, FFmpeg's protocol I/O for other streams, the
// playlist muxer's own files for HLS, our FileWriter for every other recording.
bool FFMpegMuxer::openOutput(const QString& target, const QByteArray& url, const QString& formatName)
{
    if (m_network && QUrl(target).scheme().toLower() == QLatin1String("srt"))
        return openSrt(target);
    // A format flagged as needing no file, such as RTSP, makes its own connection while the header
    // is written, so nothing is opened here.
    if (m_network)
        return m_noFile || openNetwork(target, url);
    if (formatName == QLatin1String("hls"))
        return openPlaylist(target);
    return openFile(target);
}

// SRT through a connection of our own (see SrtSink): a vanished receiver is noticed within
// about a second.
bool FFMpegMuxer::openSrt(const QString& target)
{
    auto sink = std::make_unique<SrtSink>();
    QString why;
    beginBlocking(g_openTimeoutMs.load());
    // The lambda lets the connection attempt notice an abort or the passed deadline while it
    // waits.
    const bool connected = sink->open(target, [this] { return interruptCallback(this) != 0; }, &why);
    m_deadline.store(0);
    if (!connected) {
        noteFault(OutputFaultKind::HostRefused);
        fail(QStringLiteral("FFMPEG: Could not open '%1'\n").arg(SecretMask::text(target, m_secrets)), false);
        qDebug().noquote() << "FFMPEG:" << why;
        return false;
    }
    // Moved into the member before the I/O context takes a raw pointer to it; finish() frees the
    // context first and the sink after it.
    m_srt = std::move(sink);
    // Comes from av_malloc() because libavformat may replace the buffer of an I/O context.
    auto* buffer = static_cast<unsigned char*>(av_malloc(SrtSink::kPayloadSize));
    m_io = avio_alloc_context(buffer, SrtSink::kPayloadSize, 1, m_srt.get(), nullptr, &SrtSink::writePacket, nullptr);
    if (!m_io) {
        av_free(buffer);
        return fail(QStringLiteral("FFMPEG: cannot make the SRT I/O"));
    }
    // Keeps a single write within one SRT payload.
    m_io->max_packet_size = SrtSink::kPayloadSize;
    m_format->pb = m_io;
    // Tells libavformat that this I/O belongs to the caller, so it will not close it.
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

bool FFMpegMuxer::openNetwork(const QString& target, const QByteArray& url)
{
    AVDictionary* options = nullptr;
    // FFmpeg takes microseconds: 5000 ms becomes 5000000. This limits a single transfer, while the
    // deadline set below limits the whole opening.
    av_dict_set_int(&options, "rw_timeout", int64_t(g_writeTimeoutMs.load()) * 1000, 0);
    if (g_sendBufferBytes.load() > 0)
        av_dict_set_int(&options, "send_buffer_size", g_sendBufferBytes.load(), 0);
    beginBlocking(g_openTimeoutMs.load());
    const int rc =
        avio_open2(&m_format->pb, url.constData(), AVIO_FLAG_WRITE, &m_format->interrupt_callback, &options);
    av_dict_free(&options);
    m_deadline.store(0);
    if (rc < 0) {
        // Runs after the deadline is cleared, and may itself block for a name lookup.
        noteFault(connectFault(target, rc));
        fail(QStringLiteral("FFMPEG: Could not open '%1'\n").arg(SecretMask::text(target, m_secrets)), false);
        return false;
    }
    return true;
}

// The playlist muxer opens its playlist and segment files itself, next to each other; this only
// makes sure the playlist can be created.
bool FFMpegMuxer::openPlaylist(const QString& target)
{
    // Local to this method, so it is gone before the playlist muxer opens the same path.
    FileWriter probe;
    if (!probe.open(target)) {
        noteFault(probe.existed() ? OutputFaultKind::FileExists : diskFault(probe.lastError()));
        return fail(QStringLiteral("FFMPEG: cannot create the playlist file"));
    }
    // Set only after success. finish() deletes an empty output by this path, so a file that
    // existed before must never be stored here.
    m_filePath = target;
    return true;
}

// A file that exists already is refused, not overwritten, and is reported apart from other errors.
// As with a playlist, the path is remembered only once the file is ours.
bool FFMpegMuxer::openFile(const QString& target)
{
    auto writer = std::make_unique<FileWriter>();
    if (!writer->open(target)) {
        noteFault(writer->existed() ? OutputFaultKind::FileExists : diskFault(writer->lastError()));
        return fail(writer->existed() ? QStringLiteral("FFMPEG: the recording file exists already; not overwritten")
                                      : QStringLiteral("FFMPEG: cannot create the recording file"));
    }
    m_writer = std::move(writer);
    m_filePath = target;
    // The context reaches the writer through the raw pointer given here, so m_writer must stay in
    // place until finish() has flushed and freed the context.
    auto* buffer = static_cast<unsigned char*>(av_malloc(size_t(m_ioBufferSize)));
    m_io = avio_alloc_context(buffer, m_ioBufferSize, 1, m_writer.get(), nullptr, &FFMpegMuxer::q_write,
                              &FFMpegMuxer::q_seek);
    if (!m_io) {
        av_free(buffer);
        return fail(QStringLiteral("FFMPEG: cannot make the file I/O"));
    }
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

// The configuration bytes given before the streams were made.
void FFMpegMuxer::storeConfigurationBytes()
{
    if (!m_videoExtra.empty()) {
        AVCodecParameters* vp = m_videoStream->codecpar;
        // libavformat frees extradata with the stream, so it must come from FFmpeg's allocator.
        // The zeroed padding is there because bitstream readers may read past the end.
        vp->extradata = static_cast<uint8_t*>(av_mallocz(m_videoExtra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(vp->extradata, m_videoExtra.data(), m_videoExtra.size());
        vp->extradata_size = int(m_videoExtra.size());
    }
    if (m_audioStream && !m_audioExtra.empty()) {
        AVCodecParameters* ap = m_audioStream->codecpar;
        ap->extradata = static_cast<uint8_t*>(av_mallocz(m_audioExtra.size() + 64));
        std::memcpy(ap->extradata, m_audioExtra.data(), m_audioExtra.size());
        ap->extradata_size = int(m_audioExtra.size());
    }
}

// Can be called again without harm: once the header is out it just returns true.
bool FFMpegMuxer::writeHeader()
{
    if (!m_opened || !m_format)
        return false;
    if (m_headerWritten)
        return true;
    AVCodecParameters* vp = m_videoStream->codecpar;
    // A differing length shows that the stream does not hold the current bytes, so they are
    // replaced before the header is built from them.
    if (!m_videoExtra.empty() && vp->extradata_size != int(m_videoExtra.size())) {
        av_freep(&vp->extradata);
        vp->extradata = static_cast<uint8_t*>(av_mallocz(m_videoExtra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(vp->extradata, m_videoExtra.data(), m_videoExtra.size());
        vp->extradata_size = int(m_videoExtra.size());
    }
    AVDictionary* options = nullptr;
    const QString name = QString::fromLatin1(m_format->oformat->name);
    // Selects the variant with 192-byte packets, each carrying a 4-byte time stamp before the
    // usual 188 bytes. The format name is mpegts in either case, so the container setting has to
    // be checked.
    if (m_settings.container.toLower() == QLatin1String("m2ts") && !m_network)
        av_dict_set(&options, "mpegts_m2ts_mode", "1", 0);
    if (name == QLatin1String("hls")) {
        // Zero keeps all segments in the list, so the playlist covers the whole recording and not
        // just a sliding window.
        av_dict_set(&options, "hls_list_size", "0", 0);
        av_dict_set(&options, "hls_time", "2", 0);
        // segments and playlist are written under a temporary name and renamed once whole: a
        // failed write never replaces the last good playlist
        av_dict_set(&options, "hls_flags", "temp_file", 0);
    }
    if (m_fragmented) {
        // empty_moov writes the index at the front without samples, so each fragment describes its
        // own packets and the file does not depend on a trailer.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        // also cut between key frames, so a long key-frame interval never puts more than about
        // a second at risk (a fragment is written, and plays, only once it is complete)
        av_dict_set(&options, "frag_duration", "1000000", 0);
    }
    if (name == QLatin1String("rtsp")) {
        av_dict_set(&options, "rtsp_transport", "tcp", 0);
        // Microseconds again: 10000 ms becomes 10000000.
        av_dict_set_int(&options, "timeout", int64_t(g_openTimeoutMs.load()) * 1000, 0);
    }
    // For RTSP this covers the connection as well, since it is made inside the header call.
    if (m_network)
        beginBlocking(g_openTimeoutMs.load());
    const int rc = avformat_write_header(m_format, &options);
    av_dict_free(&options);
    m_deadline.store(0);
    if (rc < 0) {
        noteFault(m_network ? connectFault(m_settings.stream.url, rc) : writeFault());
        qWarning("FFMPEG: avformat_write_header error!\n");
        m_error = QStringLiteral("FFMPEG: avformat_write_header error!\n");
        return false;
    }
    m_headerWritten = true;
    return true;
}

// Takes the same lock as writeAudio(), because both use m_packet and the same format context. A
// false result after a failed write is final: m_broken makes all later packets fail.
bool FFMpegMuxer::writeVideo(unsigned char* data, unsigned size, unsigned key, long long pts, long long dts)
{
    QMutexLocker lock(&m_mutex);
    if (!m_opened || !m_headerWritten || m_broken || !data || size == 0)
        return false;
    av_packet_unref(m_packet);
    // Borrowed from the caller. The packet has no reference-counted buffer, so
    // av_interleaved_write_frame() copies the data if it has to queue it, and the caller may reuse
    // its buffer afterwards.
    m_packet->data = data;
    m_packet->size = int(size);
    m_packet->stream_index = 0;
    if (key == 1)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    long long p, d;
    // Both values at -1 mean that the encoder gave no times, and the packet count is used; it
    // already includes the null pictures. Given times are shifted instead: pts 10 with two null
    // pictures and no skips becomes 12.
    if (pts == -1 && dts == -1) {
        p = d = m_videoCounter;
    } else {
        p = pts + m_nullVideo - m_skipCount;
        d = dts + m_nullVideo - m_skipCount;
    }
    const AVRational codecTb{m_codecTbNum, m_codecTbDen};
    // For example, frame 30 at 30000/1001 becomes 90090 in a stream that counts at 90 kHz.
    m_packet->pts = av_rescale_q(p, codecTb, m_videoStream->time_base);
    m_packet->dts = av_rescale_q(d, codecTb, m_videoStream->time_base);
    m_packet->duration = av_rescale_q(1, codecTb, m_videoStream->time_base);
    ++m_videoCounter;
    if (m_network)
        beginBlocking(g_writeTimeoutMs.load());
    const int rc = av_interleaved_write_frame(m_format, m_packet);
    m_deadline.store(0);
    av_packet_unref(m_packet);
    // The return code alone is not enough, as a refused write may show only in an I/O context.
    if (rc < 0 || writeFailed()) {
        noteFault(writeFault());
        qWarning("FFMPEG: Error while writing video frame\n");
        m_broken = true;
        return false;
    }
    ++m_picturesWritten;
    // The end of the latest picture in frame ticks. The maximum is needed because reordered
    // pictures can arrive with falling pts.
    m_videoEnd = std::max(m_videoEnd, p + 1);
    return true;
}

bool FFMpegMuxer::holdsPictures() const
{
    // After closing, the answer found by finish() is used and the file is not read again.
    if (m_fileClosed)
        return m_closedHolding;
    // a fragment is on disk only once it is whole: what is written before counts for nothing
    if (m_fragmented && !m_filePath.isEmpty())
        return FragmentTrim::holdsPictures(m_filePath);
    return m_picturesWritten > 0;
}

// Gives -1 unless the file was closed with its trailer and holds pictures. The product is formed
// before the division to keep precision: 300 frames at 30000/1001 give 10010 ms.
long long FFMpegMuxer::closedLengthMs() const
{
    if (!m_closedWhole || m_codecTbDen <= 0)
        return -1;
    return m_videoEnd * 1000LL * m_codecTbNum / m_codecTbDen;
}

// Audio carries no times of its own: each packet starts where the samples counted so far end, so
// packets must come in order and gaps must be reported through addNullAudioTimestamp().
bool FFMpegMuxer::writeAudio(unsigned char* data, unsigned size)
{
    QMutexLocker lock(&m_mutex);
    if (!m_opened || !m_headerWritten || m_broken || !m_audioStream || !data || size == 0)
        return false;
    const int rate = m_audioStream->codecpar->sample_rate;
    const int channels = std::max(1, m_audioStream->codecpar->ch_layout.nb_channels);
    long long advance = m_audioFrameSize;
    // 4096 bytes of 16-bit stereo are 1024 samples.
    if (m_audioStream->codecpar->codec_id == AV_CODEC_ID_PCM_S16LE)
        advance = size / unsigned(2 * channels); // a PCM packet holds exactly its samples
    else if (advance <= 0)
        advance = 1024;
    av_packet_unref(m_packet);
    m_packet->data = data;
    m_packet->size = int(size);
    m_packet->stream_index = 1;
    // Audio packets are marked as key packets, since decoding can start at them.
    m_packet->flags |= AV_PKT_FLAG_KEY;
    m_packet->pts = m_packet->dts = av_rescale_q(m_audioSamples, AVRational{1, rate}, m_audioStream->time_base);
    m_packet->duration = av_rescale_q(advance, AVRational{1, rate}, m_audioStream->time_base);
    m_audioSamples += advance;
    if (m_network)
        beginBlocking(g_writeTimeoutMs.load());
    const int rc = av_interleaved_write_frame(m_format, m_packet);
    m_deadline.store(0);
    av_packet_unref(m_packet);
    if (rc < 0 || writeFailed()) {
        noteFault(writeFault());
        qWarning("FFMPEG: Error while writing video frame\n");
        m_broken = true;
        return false;
    }
    return true;
}

// Leaves a gap of one picture without writing anything. Both counters move, because writeVideo()
// uses the first when no times are given and the second to shift those that are.
void FFMpegMuxer::addNullVideoTimestamp()
{
    ++m_videoCounter;
    ++m_nullVideo;
}

void FFMpegMuxer::addNullAudioTimestamp()
{
    long long advance = m_audioFrameSize;
    // A block of 4096 bytes is assumed, which is 1024 samples in stereo. For other codecs the gap
    // is one codec frame.
    if (m_audioStream && m_audioStream->codecpar->codec_id == AV_CODEC_ID_PCM_S16LE)
        advance = 4096 / (2 * std::max(1, m_audioStream->codecpar->ch_layout.nb_channels)); // one silent block
    m_audioSamples += advance;
}

// Empty input leaves the earlier bytes in place. Given before initialize(), the bytes make it
// write the header itself; given between that and the header, they go straight into the stream.
// Once the header is written, the stream is left alone.
void FFMpegMuxer::setVideoExtradata(unsigned char* data, unsigned size)
{
    if (!data || size == 0)
        return;
    m_videoExtra.assign(data, data + size);
    if (m_videoStream && !m_headerWritten) {
        AVCodecParameters* vp = m_videoStream->codecpar;
        av_freep(&vp->extradata);
        vp->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(vp->extradata, data, size);
        vp->extradata_size = int(size);
    }
}

// The bytes are only kept here. storeConfigurationBytes() copies them into the stream during
// initialize(), so they have to be set before it.
void FFMpegMuxer::setAudioExtradata(unsigned char* data, unsigned size)
{
    if (!data || size == 0)
        return;
    m_audioExtra.assign(data, data + size);
}

// Closes the output, then decides what becomes of the file: a whole fragmented recording is
// remuxed, a cut-off one is trimmed, and one without pictures is removed. A second call finds no
// format context and m_opened false, so it neither removes nor remuxes the recording again.
void FFMpegMuxer::finish()
{
    bool remux = false;
    bool trim = false;
    bool whole = false; // the trailer and everything before it were written
    // the recording file this muxer writes itself (the playlist muxer writes its own files)
    const bool ownFile = m_opened && m_writer && !m_filePath.isEmpty();
    if (m_format) {
        // Streams get their trailer too, within the write deadline: it sends the last queued
        // packets and, for RTSP, the TEARDOWN that tells the server the recording ended.
        bool finished = false;
        if (m_opened && m_headerWritten && !m_broken) {
            if (m_network)
                beginBlocking(g_writeTimeoutMs.load());
            finished = av_write_trailer(m_format) >= 0 && !writeFailed();
            if (!finished)
                qWarning("FFMPEG: the recording file could not be finished");
            m_deadline.store(0);
        }
        if (m_io) {
            // The last bytes may still be in the buffer; only after this flush does the error
            // field tell whether they reached the target.
            avio_flush(m_io);
            finished = finished && m_io->error >= 0;
        }
        whole = finished;
        remux = finished && m_fragmented && m_writer;
        // Without a header there are no fragments to cut back to.
        trim = !finished && m_fragmented && m_writer && m_headerWritten;
        // the I/O context goes away while the protocol closes, still calling the interrupt
        m_ioClosing = true;
        if (m_io) {
            if (m_srt)
                beginBlocking(g_writeTimeoutMs.load());
            avio_flush(m_io);
            m_deadline.store(0);
            // avio_context_free() does not free the buffer. It is taken from the context because
            // libavformat may have replaced the one given at creation.
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
            m_format->pb = nullptr;
        } else if (!m_noFile && m_format->pb) {
            // Closing can also block on the network, so it gets a deadline of its own.
            m_deadline.store(nowMs() + g_writeTimeoutMs.load());
            avio_closep(&m_format->pb);
            m_deadline.store(0);
        }
        avformat_free_context(m_format);
        m_format = nullptr;
        // Only now, as the freed I/O context held a raw pointer to the sink.
        m_srt.reset();
        // The streams were freed with the format context.
        m_videoStream = m_audioStream = nullptr;
    }
    if (m_formatName == QLatin1String("hls") && m_headerWritten && !m_filePath.isEmpty()) {
        // A playlist cut off by a failed write is closed as a finished list, so players play
        // the segments it names instead of waiting for more. The line fits in the file's last
        // block, so it is written also on a full disk.
        QFile list(m_filePath);
        if (list.open(QIODevice::ReadWrite)) {
            const QByteArray text = list.readAll();
            // A normal trailer has already written this line, and a second one must not be added.
            if (!text.isEmpty() && !text.contains("#EXT-X-ENDLIST")) {
                list.seek(list.size());
                list.write(text.endsWith('\n') ? "#EXT-X-ENDLIST\n" : "\n#EXT-X-ENDLIST\n");
            }
        }
    }
    if (trim) {
        // Writing stopped part way (a full disk): a file that ends inside a fragment's header
        // would not open at all, so it is cut back to its last whole fragment.
        m_writer.reset();
        if (!FragmentTrim::toWholeFragments(m_filePath))
            qWarning("FFMPEG: the cut-off recording holds no whole fragment");
    }
    // Asked after trimming, so only whole fragments count, and before m_fileClosed is set, as
    // holdsPictures() would then return the stored answer.
    const bool holds = ownFile && holdsPictures();
    if (ownFile && !holds) {
        // nothing was recorded: no file is left behind that would not play
        m_writer.reset();
        QFile::remove(m_filePath);
        // The file is gone, so there is nothing left to remux.
        remux = false;
    } else if (m_opened && !m_headerWritten && !m_filePath.isEmpty() && QFileInfo(m_filePath).size() == 0) {
        // a playlist that never began
        QFile::remove(m_filePath);
    }
    // Gives the fragmented file a single index; in the background the caller does not wait for it.
    if (remux) {
        // the fragments are all on disk: close the file, then give it one index
        m_writer.reset();
        if (m_finishInBackground)
            FragmentRemux::finishInBackground(m_filePath, m_formatName);
        else
            FragmentRemux::toSingleIndex(m_filePath, m_formatName);
    }
    if (!m_secrets.isEmpty()) {
        FFmpegLog::unregisterSecrets(m_secrets);
        m_secrets.clear();
    }
    // Keeps the results for holdsPictures() and closedLengthMs(), which are asked after closing.
    // The length counts only if the trailer was written too.
    if (ownFile) {
        m_fileClosed = true;
        m_closedHolding = holds;
        m_closedWhole = holds && whole;
    }
    m_opened = false;
}
