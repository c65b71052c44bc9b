/*
 * Drives a child helper that encodes NV12 frames to H.264 over a shared-memory channel, one frame
 * per round trip. configure() must succeed first: it sizes and lays out the segment, starts the
 * helper, waits until it is ready and offers frame slots. encode() then hands over a frame, named
 * in its slot or copied, and receivePacket() brings back the answer; flushDelayed() drains what
 * the encoder still holds. Failed waits end in fail(), which latches m_failed and stops the
 * helper, so later calls return false until the next configure(). Answer times measured by
 * encode() set the bound of the following waits.
 */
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
// The smallest segment asked for. A 640x360 frame needs 345600 bytes and a 1920x1080 one 3110400,
// so larger pictures raise the request above this.
constexpr int kSegmentSize = 512000;
}

X264CLI::X264CLI(std::unique_ptr<IHelperProcess> process)
    : m_process(process ? std::move(process) : std::make_unique<ChildProcess>())
{
}

// The order matters: the slots map parts of the channel's segment and go first, then the helper is
// stopped, then the segment is removed. The channel's liveness check holds a plain pointer to
// m_process, which as a later member is destroyed before m_channel, so the channel is detached
// here while the process object still exists.
X264CLI::~X264CLI()
{
    if (m_slotFrames.load() + m_copiedFrames.load() > 0)
        qInfo("X264CLI: %lld frames reached the helper in its slots, %lld were copied to it", m_slotFrames.load(),
              m_copiedFrames.load());
    dropSlots();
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

// Each value is its own list entry, so an empty preset or tune still arrives as an argument and
// the options after it keep their places. The frame rate carries up to six significant digits: 25
// goes out as "25", 23.976 as "23.976".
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

// Uses a QProcess of its own, so a helper that is already encoding is not disturbed. It blocks the
// caller until the check ends, for up to 10 s plus 1 s to collect a killed helper.
QString X264CLI::settingsProblem(const VideoSettings& v, const QString& helper)
{
    const QString program = helper.isEmpty() ? defaultHelperPath() : helper;
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("the x264 helper is not installed (%1)").arg(program);
    // The argument list needs some key; "check" only fills that place, as this run creates no
    // channel.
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
    // The exit code means something only after a normal exit, so a helper that crashed is not
    // taken for one that accepted the settings.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    // The helper's own error text becomes the reason, without its program name in front; a silent
    // refusal gets a general sentence, because an empty result would mean success.
    QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    reason.remove(QStringLiteral("x264encoder: "));
    return reason.isEmpty() ? QStringLiteral("the x264 encoder refused the settings") : reason;
}

bool X264CLI::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}

// Can be called again, also after a failure: it resets the per-stream state, drops the old slots
// and stops the old helper before it builds a new channel. On false, m_error holds the reason.
bool X264CLI::configure(const OutputSettings& settings)
{
    m_settings = settings;
    m_failed = false;
    m_endSent = false;
    m_drained = false;
    m_error.clear();
    // Forgetting the old parameter sets makes receivePacket() look for those of the new stream.
    m_extraSize = 0;
    m_answers.clear();
    m_lateUnlogged = 0;
    const VideoSettings& v = settings.video;
    // NV12 halves the chroma in both directions, so width and height must be even; width * height
    // * 3 / 2 is then exact.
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

    dropSlots();
    m_slotFrames.store(0);
    m_copiedFrames.store(0);
    m_process->stop();
    // The start-up bound. An override of 0 is passed on and means no deadline; only a negative
    // value selects the 10 s.
    m_channel.setWaitTimeout(m_waitTimeoutMs >= 0 ? m_waitTimeoutMs : 10000);
    // A segment that holds a whole frame takes it in one round, and the helper encodes it where
    // it lies, as it does the frames made in its slots after it; a system that refuses that size
    // gives a smaller one, with fewer slots or none, and where a frame does not fit, the frames
    // go in chunks.
    const int frameBytes = v.width * v.height * 3 / 2;
    const int slotCount =
        m_wantSlots >= 0 ? m_wantSlots : x264channel::slotsFor(frameBytes, settings.project.videoQueueSize);
    // Laid out against a limit of 2^40 bytes, far above what an int can hold, to learn the size
    // wanted before any real segment exists.
    const long long wanted = x264channel::layoutFor(frameBytes, slotCount, 1LL << 40).segmentBytes();
    // The range test comes first, so the narrowing to int happens only for sizes that fit.
    if (wanted > 0x7fffffffLL
        || !m_channel.initialize(m_baseKey, true, std::max<int>(kSegmentSize, int(wanted)))) {
        m_error = QStringLiteral("cannot create the shared memory");
        return false;
    }
    // Laid out again from the size really obtained: initialize() may have halved the request, and
    // the slot count has to follow.
    m_layout = x264channel::layoutFor(frameBytes, slotCount, m_channel.size());
    m_channel.setTransferBytes(m_layout.exchangeBytes);
    // Published before the helper starts, so the layout is in the segment by the time it attaches.
    x264channel::ControlPage(m_channel.data(), m_channel.size()).publish(m_layout);
    IHelperProcess* process = m_process.get();
    // Lets the channel's waits, the start-up one included, end as soon as the child has exited
    // instead of running to their deadline.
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
        // Asked before stop(), which would make both cases look alike: a helper that hangs and one
        // that exited by itself get different messages.
        const bool running = m_process->isRunning();
        m_process->stop();
        m_error = running ? QStringLiteral("x264 helper did not attach to %1").arg(m_channel.key())
                          : QStringLiteral("x264 helper %1").arg(m_process->errorString());
        qWarning() << "X264CLI:" << m_error;
        m_channel.detach();
        return false;
    }
    // An older helper does not say its version: it would read the frames where they are not.
    const uint32_t version = x264channel::ControlPage(m_channel.data(), m_channel.size()).helperVersion();
    if (version != x264channel::kVersion) {
        m_process->stop();
        m_error = QStringLiteral("the x264 helper %1 speaks channel version %2, this program version %3: "
                                 "it is not the helper built with this program")
                      .arg(program)
                      .arg(version)
                      .arg(x264channel::kVersion);
        qWarning() << "X264CLI:" << m_error;
        m_channel.detach();
        return false;
    }
    // If the mapping fails, m_slots stays null and encode() copies the frames instead; this is not
    // a start-up failure.
    if (m_layout.slotCount > 0) {
        m_slots = FrameSlots::map(m_channel.fd(), m_channel.size(), m_layout, frameBytes);
        if (m_slots) {
            // The offer holds only a weak reference, so it does not keep the slots alive after
            // dropSlots(); a request that comes later gets null.
            std::weak_ptr<FrameSlots> slotsOffered = m_slots;
            framebytes::offerRoom(this, size_t(frameBytes), [slotsOffered](size_t size) {
                const std::shared_ptr<FrameSlots> s = slotsOffered.lock();
                return s ? s->take(size) : nullptr;
            });
        }
    }
    // from now on every round trip is one frame, waited for by the bound of the helper's usual
    // answer time
    m_channel.setWaitTimeout(answerBoundMs());
    return true;
}

// Withdraws the offer first so that no new picture is placed in a slot, then closes the slots and
// gives up the adapter's own reference. Without slots it does no more than withdraw the offer.
void X264CLI::dropSlots()
{
    framebytes::withdrawRoom(this);
    if (m_slots)
        m_slots->close();
    m_slots.reset();
}

// Returns false so that callers can return its result directly. The helper's state is read before
// stop(), so its exit reason is added only when it ended by itself, not when it is killed here.
bool X264CLI::fail(const QString& why)
{
    m_failed = true;
    dropSlots();
    const bool running = m_process->isRunning();
    m_error = running ? why : QStringLiteral("%1 (x264 helper %2)").arg(why, m_process->errorString());
    qWarning() << "X264CLI:" << m_error;
    m_channel.abort();
    m_process->stop();
    return false;
}

// Picks the message by cause: an abort first, since it ends a wait whatever the helper does, then
// a helper that is gone, and last one that runs but stayed silent.
bool X264CLI::failUnanswered(const char* what, long long silentMs)
{
    const QString why = QString::fromLatin1(what);
    if (m_channel.isAborted())
        return fail(QStringLiteral("encoding aborted"));
    if (!m_process->isRunning())
        return fail(why);
    return fail(QStringLiteral("%1: it answered nothing for %2 ms (it usually answers in %3)")
                    .arg(why)
                    .arg(silentMs)
                    .arg(usualText()));
}

QString X264CLI::usualText() const
{
    const int usual = m_answers.usualMs();
    return usual > 0 ? QStringLiteral("%1 ms").arg(usual) : QStringLiteral("under a millisecond");
}

void X264CLI::noteAnswer(long long ms)
{
    // Capped at 2^30 ms, about 12 days, so that the value fits an int.
    const int trip = int(std::min<long long>(ms, 1LL << 30));
    const int usual = m_answers.usualMs();
    // Judged against the usual time from before this answer; it is added at the end, so a late
    // answer does not shift the measure it is held to.
    if (HelperAnswers::isLate(trip, usual)) {
        // Held up, not hung: the frames that queued meanwhile follow now. Logged at most once a
        // second, however many answers a busy machine holds up.
        ++m_lateUnlogged;
        // The timer is invalid until the first report, so the first late answer is logged at once.
        // With late answers at 0, 300, 600 and 1200 ms, the first is logged alone, the next two
        // are counted, and the last logs its own time with "(3 late answers)".
        if (!m_lateLog.isValid() || m_lateLog.elapsed() >= 1000) {
            QString text = QStringLiteral("X264CLI: the helper answered after %1 ms (it usually answers in %2); "
                                          "the frames that waited for it follow")
                               .arg(trip)
                               .arg(usualText());
            if (m_lateUnlogged > 1)
                text += QStringLiteral(" (%1 late answers)").arg(m_lateUnlogged);
            qWarning().noquote() << text;
            m_lateUnlogged = 0;
            m_lateLog.start();
        }
    }
    m_answers.add(trip);
}

unsigned long long X264CLI::codecWork() const
{
    // An unknown time comes as -1, which would turn into a huge unsigned count; it is reported as
    // 0.
    const long long ticks = m_process->cpuTicks();
    return ticks > 0 ? (unsigned long long)ticks : 0;
}

// Only ends the channel's waits. The thread inside encode() or flushDelayed() sees its wait fail
// and does the rest, so state such as m_failed and the slots is not touched from here.
void X264CLI::abortEncoding()
{
    m_channel.abort();
}

// Moves the bytes in front of the first SEI unit from the packet into m_extra. With 40 such bytes
// in a packet of 5000, m_extra gets 40 and the packet shrinks to 4960, shifted to the start of
// out. When nothing is taken, m_extraSize stays 0 and the next packet is searched too.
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
    // Source and target overlap, hence memmove.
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
    // A frame that does not match is refused without setting m_failed: the helper has seen nothing
    // of it, and the next frame can go on.
    if (!in || !out || inFormat != supportFormat() || inSize != frameSize) {
        qWarning() << "X264CLI: refusing a frame of" << inSize << "bytes in format" << inFormat << "; expected"
                   << frameSize << "bytes of NV12";
        return false;
    }
    if (m_channel.isAborted())
        return fail(QStringLiteral("encoding aborted"));
    // Each wait ends after the bound of the helper's usual answer time; a wait the helper
    // answers within it, late or not, goes on with the frame.
    m_channel.setWaitTimeout(answerBoundMs());
    // Runs over the whole trip, from handing over the frame to the packet's last chunk; this total
    // is what the usual answer time learns.
    QElapsedTimer trip;
    trip.start();
    x264channel::ControlPage control(m_channel.data(), m_channel.size());
    // A frame made in a slot is named; any other is copied into the exchange area (slot 0).
    const int slot = m_slots ? m_slots->slotOf(in, inSize) : 0;
    // Written before send() or write() signals, because the signal hands the segment to the
    // helper.
    control.setFrameSlot(slot);
    bool taken;
    if (slot > 0) {
        m_slots->lend(slot);
        taken = m_channel.send();
        ++m_slotFrames;
    } else {
        taken = m_channel.write(in, int(inSize));
        ++m_copiedFrames;
    }
    if (!taken)
        return failUnanswered("the helper did not take the frame", trip.elapsed());
    const unsigned char* message = m_channel.awaitMessage();
    if (!message)
        return failUnanswered("no packet header from the helper", trip.elapsed());
    bool failed = false;
    // The returned bool is not used: it is false also for a frame the encoder holds back, which
    // counts as success here. Only failed tells an error.
    receivePacket(message, out, outSize, key, pts, dts, failed);
    if (!failed)
        noteAnswer(trip.elapsed());
    return !failed;
}

// Once called, it owes the channel one answer() for the message, and each path gives it exactly
// once. Whatever is needed from the segment is copied out before that, since the helper may write
// there again afterwards.
bool X264CLI::receivePacket(const unsigned char* message, unsigned char* out, unsigned& outSize, unsigned& key,
                            long long& pts, long long& dts, bool& failed)
{
    const VideoSettings& v = m_settings.video;
    std::memcpy(m_header, message, x264packet::kHeaderSize);
    const x264packet::Header h = x264packet::readHeader(m_header);
    if (h.isNoPacket()) {
        m_channel.answer();
        return false;
    }
    if (!h.isPacket()) {
        m_channel.answer();
        qWarning() << "X264CLI: packet header without its magic";
        failed = true;
        return false;
    }
    // Without a stated capacity, out is taken to hold four bytes per pixel: 8294400 for 1920x1080.
    const unsigned capacity = outputCapacity() > 0 ? outputCapacity() : unsigned(v.width) * unsigned(v.height) * 4u;
    // Tested before the first byte is copied, so an oversized packet never reaches out.
    if (h.size > capacity) {
        m_channel.answer();
        failed = true;
        return fail(QStringLiteral("packet of %1 bytes exceeds the buffer of %2").arg(h.size).arg(capacity));
    }
    // The packet's first part lies behind its header; what did not fit follows chunk by chunk.
    const unsigned first = std::min(h.size, unsigned(m_channel.chunkBytes() - x264packet::kHeaderSize));
    std::memcpy(out, message + x264packet::kHeaderSize, first);
    m_channel.answer();
    // The remainder is h.size - first, which is 0 when the whole packet came with its header.
    if (!m_channel.read(out + first, int(h.size - first))) {
        failed = true;
        return fail(QStringLiteral("the helper did not deliver the packet"));
    }
    outSize = h.size;
    if (h.key == 1)
        key = 1;
    pts = h.pts;
    dts = h.dts;
    // Tried on each packet until one yields the parameter sets; later packets then keep theirs in
    // the stream.
    if (m_extraSize == 0)
        takeConfiguration(out, outSize);
    return true;
}

// Called repeatedly, one packet per call. m_endSent makes the end request go out once, and
// m_drained makes calls after the last packet return false at once instead of waiting for a helper
// that has nothing more to say.
bool X264CLI::flushDelayed(unsigned char* out, unsigned& outSize, unsigned& key, long long& pts, long long& dts)
{
    if (m_failed || m_drained || !m_channel.isAttached() || m_channel.isAborted())
        return false;
    if (!m_endSent) {
        // the helper answers the end of stream with one packet per held frame, then "NONE"
        m_endSent = true;
        m_channel.setWaitTimeout(answerBoundMs());
        if (!m_channel.requestEnd()) {
            m_drained = true;
            return false;
        }
    }
    QElapsedTimer wait;
    wait.start();
    const unsigned char* message = m_channel.awaitMessage();
    if (!message)
        return failUnanswered("no packet header from the helper at the end of the stream", wait.elapsed());
    bool failed = false;
    const bool packet = receivePacket(message, out, outSize, key, pts, dts, failed);
    // Set on "NONE" and on a failed packet alike, so either one ends the draining.
    if (!packet)
        m_drained = true;
    return packet && !failed;
}
