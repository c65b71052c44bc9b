#include "libencoder/codecs/x264/X264CLI.h"

#include "libencoder/codecs/x264/linux/ChildProcess.h"
#include "libencoder/core/PresetValues.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kSegmentSize = 512000;
}

X264CLI::X264CLI(std::unique_ptr<IHelperProcess> process)
    : m_process(process ? std::move(process) : std::make_unique<ChildProcess>())
{
}

X264CLI::~X264CLI()
{
    m_channel.abort();
    m_process->stop();
    m_channel.detach();
}

QString X264CLI::defaultHelperPath()
{
    const QByteArray env = qgetenv("TQ_X264_HELPER");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath() + QDir::separator() + "x264encoder";
}

QStringList X264CLI::helperArguments(const VideoSettings& v, const QString& key)
{
    return {"--key", key,
            "-s", QStringLiteral("%1x%2").arg(v.width).arg(v.height),
            "-r", QString::number(v.frameRate, 'g', 6),
            "-b", QString::number(v.bitRate),
            "-g", QString::number(v.keyFrame),
            "-i", v.field != 0 ? "1" : "0",
            "--preset", v.preset,
            "--tune", v.tune,
            "--profile", QString::number(v.profile)};
}

QString X264CLI::settingsProblem(const VideoSettings& v, const QString& helper)
{
    const QString program = helper.isEmpty() ? defaultHelperPath() : helper;
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("the x264 helper is not installed (%1)").arg(program);
    QStringList arguments = helperArguments(v, QStringLiteral("check"));
    arguments << "--check" << "1";
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return QStringLiteral("the x264 helper did not answer");
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    reason.remove(QStringLiteral("x264encoder: "));
    return reason.isEmpty() ? QStringLiteral("the x264 encoder refused the settings") : reason;
}

bool X264CLI::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}

bool X264CLI::configure(const OutputSettings& settings)
{
    m_settings = settings;
    m_failed = false;
    m_endSent = false;
    m_drained = false;
    m_error.clear();
    m_extraSize = 0;
    const VideoSettings& v = settings.video;
    if (v.width <= 0 || v.height <= 0 || (v.width & 1) || (v.height & 1) || v.frameRate <= 0 || v.bitRate <= 0) {
        m_error = QStringLiteral("unsupported picture %1x%2 at %3 fps, %4 kbit/s")
                      .arg(v.width).arg(v.height).arg(v.frameRate).arg(v.bitRate);
        qWarning() << "X264CLI:" << m_error;
        return false;
    }
    const QString program = helperPath();
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        m_error = QStringLiteral("x264 helper not found or not executable: %1").arg(program);
        qWarning() << "X264CLI:" << m_error;
        return false;
    }

    m_process->stop();
    m_channel.setWaitTimeout(m_waitTimeoutMs >= 0 ? m_waitTimeoutMs : 10000);
    if (!m_channel.initialize(m_baseKey, true, kSegmentSize)) {
        m_error = QStringLiteral("cannot create the shared memory");
        return false;
    }
    IHelperProcess* process = m_process.get();
    m_channel.setLivenessCheck([process] { return process->isRunning(); });

    // The path goes to the system as it is: no shell is involved, so nothing is escaped.
    m_arguments = helperArguments(v, m_channel.key());
    const bool started = m_process->start(program, m_arguments);
    qDebug() << "pid" << m_process->processId() << (started ? "true" : "false");
    if (!started) {
        m_error = m_process->errorString();
        m_channel.detach();
        return false;
    }
    // Started is not enough: the helper must have attached and opened its encoder.
    if (!m_channel.waitUntilPeerReady()) {
        const bool running = m_process->isRunning();
        m_process->stop();
        m_error = running ? QStringLiteral("x264 helper did not attach to %1").arg(m_channel.key())
                          : QStringLiteral("x264 helper %1").arg(m_process->errorString());
        qWarning() << "X264CLI:" << m_error;
        m_channel.detach();
        return false;
    }
    // from now on every round trip is one frame: a helper that stops answering is given up
    // after a few frame times, not after the start-up's time
    m_channel.setWaitTimeout(m_waitTimeoutMs >= 0 ? m_waitTimeoutMs : frameDeadlineMs(v.frameRate));
    return true;
}

int X264CLI::frameDeadlineMs(double fps)
{
    const double rate = fps > 0 ? fps : 25.0;
    return std::clamp(int(20 * 1000.0 / rate), 1500, 10000);
}

bool X264CLI::fail(const QString& why)
{
    m_failed = true;
    const bool running = m_process->isRunning();
    m_error = running ? why : QStringLiteral("%1 (x264 helper %2)").arg(why, m_process->errorString());
    qWarning() << "X264CLI:" << m_error;
    m_channel.abort();
    m_process->stop();
    return false;
}

void X264CLI::abortEncoding()
{
    m_channel.abort();
}

void X264CLI::takeConfiguration(unsigned char* out, unsigned& outSize)
{
    const int c = x264packet::findSeiStart(out, outSize);
    if (c <= 0)
        return;
    if (c > int(sizeof(m_extra))) {
        qWarning() << "X264CLI: parameter sets of" << c << "bytes do not fit; left in the stream";
        return;
    }
    std::memcpy(m_extra, out, size_t(c));
    m_extraSize = c;
    std::memmove(out, out + c, outSize - unsigned(c));
    outSize -= unsigned(c);
}

bool X264CLI::encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                     unsigned& key, long long& pts, long long& dts)
{
    if (m_failed)
        return false;
    if (!m_channel.isAttached()) {
        qWarning() << "X264CLI: encode without a running helper";
        return false;
    }
    const VideoSettings& v = m_settings.video;
    const unsigned frameSize = unsigned(v.width) * unsigned(v.height) * 3u / 2u;
    if (!in || !out || inFormat != supportFormat() || inSize != frameSize) {
        qWarning() << "X264CLI: refusing a frame of" << inSize << "bytes in format" << inFormat << "; expected"
                   << frameSize << "bytes of NV12";
        return false;
    }
    if (m_channel.isAborted())
        return fail(QStringLiteral("encoding aborted"));
    if (!m_channel.write(in, int(inSize)))
        return fail(QStringLiteral("the helper did not take the frame"));
    if (!m_channel.readHeader(m_header, x264packet::kHeaderSize))
        return fail(QStringLiteral("no packet header from the helper"));
    bool failed = false;
    receivePacket(out, outSize, key, pts, dts, failed);
    return !failed;
}

bool X264CLI::receivePacket(unsigned char* out, unsigned& outSize, unsigned& key, long long& pts, long long& dts,
                            bool& failed)
{
    const VideoSettings& v = m_settings.video;
    const x264packet::Header h = x264packet::readHeader(m_header);
    if (h.isNoPacket())
        return false;
    if (!h.isPacket()) {
        qWarning() << "X264CLI: packet header without its magic";
        failed = true;
        return false;
    }
    const unsigned capacity = outputCapacity() > 0 ? outputCapacity() : unsigned(v.width) * unsigned(v.height) * 4u;
    if (h.size > capacity) {
        failed = true;
        return fail(QStringLiteral("packet of %1 bytes exceeds the buffer of %2").arg(h.size).arg(capacity));
    }
    if (!m_channel.read(out, int(h.size))) {
        failed = true;
        return fail(QStringLiteral("the helper did not deliver the packet"));
    }
    outSize = h.size;
    if (h.key == 1)
        key = 1;
    pts = h.pts;
    dts = h.dts;
    if (m_extraSize == 0)
        takeConfiguration(out, outSize);
    return true;
}

bool X264CLI::flushDelayed(unsigned char* out, unsigned& outSize, unsigned& key, long long& pts, long long& dts)
{
    if (m_failed || m_drained || !m_channel.isAttached() || m_channel.isAborted())
        return false;
    if (!m_endSent) {
        // the helper answers the end of stream with one packet per held frame, then "NONE"
        m_endSent = true;
        if (!m_channel.requestEnd()) {
            m_drained = true;
            return false;
        }
    }
    if (!m_channel.readHeader(m_header, x264packet::kHeaderSize))
        return fail(QStringLiteral("no packet header from the helper at the end of the stream"));
    bool failed = false;
    const bool packet = receivePacket(out, outSize, key, pts, dts, failed);
    if (!packet)
        m_drained = true;
    return packet && !failed;
}
