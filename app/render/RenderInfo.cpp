/*
 * Turns the engine's running statistics into a cached image of white text on a dark panel and
 * draws that image over the picture. render() sets the pace: it counts its calls and has
 * displayAnalysis() repaint the cache when a frame rate's worth has passed, otherwise it reuses
 * the cache. displayAnalysis() takes the panel's size from the cache, so the cache must be created
 * first. The highest event queue length is the one value shared between instances.
 */
#include "app/render/RenderInfo.h"

#include "libcommon/timing/RenderAnalysis.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <private/qthread_p.h>

#include <atomic>
#include <cmath>

namespace {
// Uses the stream's own rate, else the project's, else one frame a second. The rate is rounded to
// whole frames, so 29.97 counts as 30: 3725 frames are 124 seconds and 5 frames, shown as
// 00:02:04:05. Hours do not wrap at 24.
QString timecode(uint64_t frames, double rate, double projectRate)
{
    rate = rate > 0 ? rate : projectRate;
    const uint64_t fps = rate > 0 ? static_cast<uint64_t>(std::llround(rate)) : 1;
    const uint64_t seconds = frames / fps;
    return QString::asprintf("%02llu:%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                             static_cast<unsigned long long>((seconds / 60) % 60),
                             static_cast<unsigned long long>(seconds % 60), static_cast<unsigned long long>(frames % fps));
}
} // namespace

RenderInfo::RenderInfo() = default;
RenderInfo::~RenderInfo() = default;

int RenderInfo::getEventQueueSize(QThread* thread)
{
    if (!thread)
        return 0;
    QThreadData* data = QThreadData::get2(thread);
    // Other threads may post to this list at any moment, so both numbers are read under its own
    // mutex.
    QMutexLocker lock(&data->postEventList.mutex);
    // Entries before startOffset were already taken for delivery but still sit in the list: 12
    // entries with an offset of 5 leave 7 waiting.
    return data->postEventList.size() - data->postEventList.startOffset;
}

void RenderInfo::render(QPainter& painter)
{
    const double s = painter.worldTransform().m11() > 0 ? painter.worldTransform().m11() : 1.0;
    if (m_cache.isNull()) {
        // The layout is 220 by 400 units, held in device pixels so the text stays sharp: at a
        // scale of 2 the image is 440 by 800.
        m_cache = QImage(int(220 * s), int(400 * s), QImage::Format_ARGB32_Premultiplied);
        m_cache.setDevicePixelRatio(1.0);
    }
    KinetEngine* engine = KinetEngine::instance();
    // Pictures per rebuild, at least 1 so that the modulo below has a valid divisor.
    const int n = engine ? qMax(1, int(std::lround(engine->projectPreset()->videoOutput()->frameRate))) : 1;
    // The counter starts at 0, so the first call paints. A rebuild counts as picture 1; with n =
    // 30 the next 29 calls raise it to 30, and the call after them rebuilds.
    if (m_counter % n != 0) {
        ++m_counter;
    } else {
        m_counter = 1;
        // The panel is translucent, so old text would show through without this. With no engine or
        // analysis the cache then stays transparent.
        m_cache.fill(Qt::transparent);
        // Lives only in this block, so painting on the cache has ended before the image is drawn
        // below.
        QPainter cache(&m_cache);
        cache.scale(s, s);
        displayAnalysis(cache, 0, 0);
    }
    // Dividing by the scale undoes the painter's own, so cache pixels land one to one on device
    // pixels.
    painter.drawImage(QRectF(0, 0, std::round(m_cache.width() / s), std::round(m_cache.height() / s)), m_cache);
}

void RenderInfo::displayAnalysis(QPainter& painter, int x, int y)
{
    KinetEngine* engine = KinetEngine::instance();
    RenderAnalysis* analysis = engine ? engine->renderAnalysis() : nullptr;
    if (!analysis)
        return;
    QFont font(QStringLiteral("Arial"));
    painter.setFont(font);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 180));
    painter.drawRect(10, y + 5, m_cache.width(), m_cache.height());
    painter.setPen(Qt::white);
    const AVSync& e = analysis->encodingSync();
    const AVSync& o = analysis->outputSync();
    const double rate = engine->projectPreset()->videoOutput()->frameRate;
    const ProjectModel::Processing* p = engine->projectPreset()->processing();
    const FrameRate& fps = analysis->fps();
    int line = 22;
    // Each call draws one line and moves the baseline down 12, so the order of the calls is the
    // layout.
    const auto text = [&](const QString& t) {
        painter.drawText(QPoint(x + 20, y + line), t);
        line += 12;
    };
    text(QString::asprintf("videoQueue : %2d", e.videoQueueLength));
    text(QString::asprintf("audioQueue : %2d", int(e.audioQueueLength)));
    text(QString::asprintf("maxQueue : %2d", e.maxVideoQueueLength));
    text(QString::asprintf("maxDiff : %lli", static_cast<long long>(e.maxAvDifference)));
    text(QString::asprintf("minDiff : %lli", static_cast<long long>(e.minAvDifference)));
    text(QString::asprintf("avgDiff : %lli", static_cast<long long>(e.meanAvDifference)));
    text(QString::asprintf("curDiff : %lli", static_cast<long long>(e.avDifference)));
    text(QString::asprintf("input drop : %2d", e.inputDrops));
    text(QString::asprintf("output drop : %2d", e.outputDrops));
    text(QStringLiteral("input v : %1").arg(timecode(e.videoFramesIn, e.frameRate, rate)));
    text(QStringLiteral("input a : %1").arg(timecode(e.audioFramesIn, e.frameRate, rate)));
    text(QStringLiteral("encoding v : %1").arg(timecode(e.videoFramesOut, e.frameRate, rate)));
    text(QStringLiteral("encoding a : %1").arg(timecode(e.audioFramesOut, e.frameRate, rate)));
    text(QString::asprintf("deck output v : %2d", o.deckOutputVideo()));
    text(QString::asprintf("deck output a : %2d", o.deckOutputAudio()));
    // Positive when the video count is ahead of the audio count.
    text(QString::asprintf("deck output d : %2d", o.deckOutputVideo() - o.deckOutputAudio()));
    text(QString::asprintf("precessing : %2.2f", analysis->elapsedTime(0)));
    text(QString::asprintf("download : %2.2f", analysis->elapsedTime(1)));
    text(QString::asprintf("display : %2.2f", analysis->elapsedTime(2)));
    text(QString::asprintf("audio mix : %2.2f", analysis->elapsedTime(3)));
    text(QString::asprintf("cur fps : %2.2f", fps.curFps()));
    text(QString::asprintf("avg fps : %2.2f", fps.avgFps()));
    text(QString::asprintf("min fps : %2.2f", fps.minFps()));
    text(QString::asprintf("max fps : %2.2f", fps.maxFps()));
    // The 24 lines above run from 22 to 298. The seven below end at 394, just inside the cache's
    // 400 units; one more would fall at 406 and be cut off.
    line = 322; // there is no line at 310
    // The value is the index into the names, so their order matters: an uploadUsage of 1 prints
    // DIRECT. A value outside the list prints nothing after the colon.
    const auto mode = [](int value, std::initializer_list<const char*> names) {
        return value >= 0 && value < int(names.size()) ? QString::fromLatin1(names.begin()[value]) : QString();
    };
    text(QStringLiteral("videoQueueSize : %1(%2)").arg(p->outputVideoQueueSize).arg(p->reserved8));
    text(QStringLiteral("uploadUsage : %1").arg(mode(p->uploadUsage, {"OpenGL(PBO)", "DIRECT", "D3D9"})));
    text(QStringLiteral("downloadUsage : %1").arg(mode(p->downloadUsage, {"OpenCL", "OpenGL(PBO)", "DirectX9", "DirectX11"})));
    text(QStringLiteral("decoderUsage : %1").arg(mode(p->decoderUsage, {"S/W", "H/W(DXVA2)", "H/W(D3D11)", "H/W(VIDEOTOOLBOX)"})));
    text(QStringLiteral("encoderUsage : %1").arg(mode(p->encoderUsage, {"H/W(Copy)", "H/W(Direct)"})));
    // One maximum for the whole process, atomic because overlays may be painted on different
    // display threads.
    static std::atomic<int> maxQueue{0};
    const int queue = getEventQueueSize(QCoreApplication::instance()->thread());
    int seen = maxQueue.load();
    // A failed exchange reloads seen with the stored maximum, so the loop ends once this value is
    // stored or another thread has stored one at least as large.
    while (queue > seen && !maxQueue.compare_exchange_weak(seen, queue)) {
    }
    // After a successful exchange seen still holds the old maximum: with 4 stored and 9 queued it
    // stays 4, and qMax gives the 9 to print.
    text(QStringLiteral("evtQueue : %1(cur) %2(max)").arg(queue).arg(qMax(queue, seen)));
    text(QStringLiteral("mediaList : %1").arg(engine->mediaList().size()));
}
