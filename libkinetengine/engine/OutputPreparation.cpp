// What an output's first frames would do only because the output is new to the engine, done
// before it takes them: the read-backs it will ask for are made, the pages they write are made
// ready, and the memory of the pictures it is handed is stocked. The pack buffers the read-backs
// read into are made first by the download thread on its own context (buffers are shared within
// the engine's share group), the rest of the read-backs then by the processing thread between
// two frames (its packing targets are that context's), outside the frame lock, finding the pack
// buffers spare; the memory is made ready by a preparation thread of the engine's. It starts with
// the click, from what the output's profiles tell, and a recording takes the frames from the first
// one drawn once its read-backs are made on (LibEncoder's holdTaking), held until its outputs run,
// while they open (a helper starting, a file opening take longer); once they are open, the
// output's worker waits for the rest (the pages, the pictures' memory) and makes ready what its
// outputs ask beyond it before they run. The read-back most starts ask for, the program's at the
// project's size, is made so ahead of any start, once the engine runs on its own pulse and as long
// as nothing reads it (its memory is a recording's: the read-back's ring, three spare pack buffers,
// the pictures' pool; made again for a new canvas). So the first recording of a run takes its
// first frames as a later one does, whose read-backs and pictures were made by the one before,
// from the first frame drawn after the click.

#include "libkinetengine/engine/KinetEngine.h"

#include "libcommon/media/FrameBytes.h"
#include "libcommon/media/Prefault.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/WorkerThread.h"
#include "libkinetengine/readback/DownloadGL.h"
#include "libkinetengine/readback/DownloadManager.h"
#include "libkinetengine/readback/ReadbackLayout.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <chrono>

namespace {

// Waits under lock for reached(), for kPreparationMs at the most, looking in short slices
// whether the start was stopped (without the lock), so a stop meanwhile is not held up. False
// when it was.
bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, int ms,
             const std::function<bool()>& reached, const std::function<bool()>& stopped)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!reached() && std::chrono::steady_clock::now() < until) {
        changed.wait_for(lock, std::chrono::milliseconds(20));
        lock.unlock();
        const bool given = stopped();
        lock.lock();
        if (given)
            return false;
    }
    return true;
}

} // namespace

void KinetEngine::stockPictures(const std::vector<ReadbackRequest>& plan)
{
    // The pictures handed to the encoders (the direct road's, the copies of the read-back ones)
    // are as many in flight as the read-back keeps, and a few more on their way to the outputs.
    const size_t inFlight = size_t(DownloadGL::queueFrames()) + 2;
    for (const ReadbackRequest& r : plan) {
        if (r.reader != 0 || ReadbackLayout::packedFormat(r.format) != ReadbackLayout::NV12)
            continue;
        const int bytes = ReadbackLayout::frameSize(r.target.width(), r.target.height(), ReadbackLayout::NV12);
        if (bytes > 0)
            framebytes::reserve(size_t(bytes), inFlight);
    }
}

std::shared_ptr<std::atomic<bool>> KinetEngine::prepareBeforeTaking(LibEncoder* encoder)
{
    // On air, the output's first frames cost what every later output's do; pulses given by
    // hand come only when asked, and the frames they make wait for nothing.
    if (m_manualPulse) {
        encoder->setBeforeTaking(nullptr);
        return nullptr;
    }
    encoder->setBeforeTaking(
        [this, encoder](const std::function<bool()>& stopped) { prepareOutput(encoder, stopped); });
    // A recording takes its frames from the click on, from the first frame drawn with the
    // read-backs its profiles tell made (by the processing thread after the frame that finds
    // them missing, between two frames): the frames before would make them inside the frame.
    // The start is held from here, before the facade starts taking: the first frame that asks
    // for its read-backs once it takes is taken, however long the rest of the start takes.
    std::shared_ptr<std::atomic<bool>> gate = encoder->holdTaking();
    {
        std::lock_guard<std::mutex> lock(m_preparations.mutex);
        m_preparations.held.emplace_back(encoder, gate);
    }
    return gate;
}

void KinetEngine::prepareAhead(LibEncoder* encoder, const std::shared_ptr<std::atomic<bool>>& gate)
{
    if (!gate)
        return;
    // What the profiles tell, made ready while the outputs open (a look under the frame lock at
    // what the frames ask: a few calls, no GL).
    std::vector<ReadbackRequest> plan;
    {
        QMutexLocker frame(&m_canvasChangeMutex);
        plan = readbackPlan(encoder, true);
    }
    leaveAhead(std::move(plan), gate);
}

void KinetEngine::leaveAhead(std::vector<ReadbackRequest> plan, const std::shared_ptr<std::atomic<bool>>& gate)
{
    Preparations& p = m_preparations;
    std::lock_guard<std::mutex> lock(p.mutex);
    if (plan.empty() || p.ending) {
        gate->store(true, std::memory_order_release);
        return;
    }
    p.ahead.emplace_back(std::move(plan), gate);
    ++p.aheadLeft;
    if (!p.thread.joinable())
        p.thread = std::thread([this] { preparationLoop(); });
    p.changed.notify_all();
}

void KinetEngine::prepareProgramAhead()
{
    // Pulses given by hand make each frame when asked: nothing is made ahead for them.
    if (m_manualPulse || !m_downloadThread || m_programAheadAsked.load(std::memory_order_relaxed))
        return;
    std::vector<ReadbackRequest> plan = programPlanAhead();
    // No start waits for it: its gate is its own.
    leaveAhead(std::move(plan), std::make_shared<std::atomic<bool>>(false));
    // Told once the plan is left, so that outputsPreparedAhead() counts it.
    m_programAheadAsked.store(true, std::memory_order_release);
}

bool KinetEngine::outputsPreparedAhead()
{
    if (!m_programAheadAsked.load(std::memory_order_acquire))
        return false;
    Preparations& p = m_preparations;
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.aheadDone >= p.aheadLeft;
}

void KinetEngine::letHeldStartsGo()
{
    Preparations& p = m_preparations;
    std::vector<std::pair<LibEncoder*, std::shared_ptr<std::atomic<bool>>>> held;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        // a start let go, or one whose output is gone, is held no more
        p.held.erase(std::remove_if(p.held.begin(), p.held.end(),
                                    [this](const auto& start) {
                                        return start.second->load(std::memory_order_acquire)
                                               || (start.first != m_recordingEncoder
                                                   && start.first != m_streamingEncoder);
                                    }),
                     p.held.end());
        held = p.held;
    }
    for (const auto& start : held) {
        // The read-backs are this thread's own: it alone makes them, so it reads them without
        // the download mutex.
        const std::vector<ReadbackRequest> plan = readbackPlan(start.first, true);
        bool made = true;
        for (const ReadbackRequest& r : plan)
            made = made && r.reader >= 0 && r.reader < m_downloadManagers.size()
                   && m_downloadManagers[r.reader]->prepared(r.slot, r.framebuffer, r.size, r.format);
        if (made) {
            start.second->store(true, std::memory_order_release);
            continue;
        }
        // Made after this frame, and the next one is taken, once the download thread has made
        // the pack buffers they read into: one made here would hold the program as long.
        bool spare = true;
        for (const ReadbackRequest& r : plan) {
            PackShape shape;
            spare = spare
                    && (r.reader < 0 || r.reader >= m_downloadManagers.size()
                        || m_downloadManagers[r.reader]->sparesShort(r.slot, r.framebuffer, r.size, r.format, &shape)
                               < DownloadGL::kStockedPacks);
        }
        if (!spare)
            continue;
        std::lock_guard<std::mutex> lock(p.mutex);
        if (std::find(p.gates.begin(), p.gates.end(), start.second) != p.gates.end())
            continue;
        p.pending.insert(p.pending.end(), plan.begin(), plan.end());
        p.gates.push_back(start.second);
        ++p.asked;
    }
}

void KinetEngine::preparationLoop()
{
    Preparations& p = m_preparations;
    const auto ending = [&p] {
        std::lock_guard<std::mutex> lock(p.mutex);
        return p.ending;
    };
    std::unique_lock<std::mutex> lock(p.mutex);
    while (!p.ending) {
        if (p.ahead.empty()) {
            p.changed.wait(lock);
            continue;
        }
        const std::vector<ReadbackRequest> plan = std::move(p.ahead.front().first);
        const std::shared_ptr<std::atomic<bool>> gate = std::move(p.ahead.front().second);
        p.ahead.erase(p.ahead.begin());
        lock.unlock();
        makeReady(plan, ending);
        // A start whose engine drew no frame meanwhile goes on without: its first frames make
        // the read-backs as they ask for them.
        gate->store(true, std::memory_order_release);
        lock.lock();
        ++p.aheadDone;
        p.changed.notify_all();
    }
}

void KinetEngine::endPreparations()
{
    Preparations& p = m_preparations;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.ending = true;
    }
    p.changed.notify_all();
    if (p.thread.joinable())
        p.thread.join();
}

bool KinetEngine::awaitPreparationsAhead(const std::function<bool()>& stopped)
{
    Preparations& p = m_preparations;
    std::unique_lock<std::mutex> lock(p.mutex);
    const unsigned long long left = p.aheadLeft;
    return waitFor(lock, p.changed, kPreparationMs, [&] { return p.aheadDone >= left || p.ending; }, stopped);
}

void KinetEngine::prepareOutput(LibEncoder* encoder, const std::function<bool()>& stopped)
{
    // What the click left to the preparation thread is done first (it is, mostly, by the time
    // the outputs are open).
    if (!awaitPreparationsAhead(stopped))
        return;
    // What the outputs ask, now that they are made: mostly made ready already.
    std::vector<ReadbackRequest> plan;
    {
        QMutexLocker frame(&m_canvasChangeMutex);
        plan = readbackPlan(encoder, false);
    }
    makeReady(plan, stopped);
}

void KinetEngine::makeReady(const std::vector<ReadbackRequest>& plan, const std::function<bool()>& stopped)
{
    bool made = true;
    {
        QMutexLocker download(&m_downloadMutex);
        for (const ReadbackRequest& r : plan)
            made = made && r.reader >= 0 && r.reader < m_downloadManagers.size()
                   && m_downloadManagers[r.reader]->prepared(r.slot, r.framebuffer, r.size, r.format);
    }
    Preparations& p = m_preparations;
    unsigned long long ticket = 0;
    if (!made && m_downloadThread) {
        // The pack buffers the read-backs read into are made on the download thread's context
        // first, so that the processing thread finds them spare; one it still lacks after
        // kStockMs it makes itself.
        unsigned long long stock = 0;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            stock = ++p.stockAsked;
            for (const ReadbackRequest& r : plan)
                p.stock.push_back({r, DownloadGL::kStockedPacks, true, stock});
        }
        m_downloadThread->wakeThread();
        std::unique_lock<std::mutex> lock(p.mutex);
        if (!waitFor(lock, p.changed, kStockMs, [&] { return p.stockServed >= stock || p.ending; }, stopped))
            return;
    }
    if (!made) {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.pending.insert(p.pending.end(), plan.begin(), plan.end());
        ticket = ++p.asked;
    }
    // Stocked while the processing thread makes the read-backs.
    stockPictures(plan);
    std::vector<std::pair<void*, size_t>> fresh;
    if (ticket > 0) {
        // Made after the next frame. A start whose engine draws no frame meanwhile goes on
        // without: its first frames make the read-backs as they ask for them.
        std::unique_lock<std::mutex> lock(p.mutex);
        waitFor(lock, p.changed, kPreparationMs, [&] { return p.done >= ticket; }, stopped);
        fresh.swap(p.fresh);
    }
    // Memory a rebuild let go meanwhile is left as it is (prefault::pages changes no byte).
    for (const auto& memory : fresh)
        prefault::pages(memory.first, memory.second);
}

bool KinetEngine::stockSpare()
{
    Preparations& p = m_preparations;
    Preparations::Stock next;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.stock.empty())
            return false;
        // The first spare of every read-back asked for goes before any read-back's further ones.
        auto it = std::find_if(p.stock.begin(), p.stock.end(), [](const Preparations::Stock& s) { return s.first; });
        if (it == p.stock.end())
            it = p.stock.begin();
        next = *it;
        p.stock.erase(it);
    }
    const ReadbackRequest& r = next.request;
    PackShape shape;
    int lacking = 0;
    {
        QMutexLocker download(&m_downloadMutex);
        if (r.reader >= 0 && r.reader < m_downloadManagers.size())
            lacking = m_downloadManagers[r.reader]->sparesShort(r.slot, r.framebuffer, r.size, r.format, &shape);
    }
    QOpenGLContext* context = QOpenGLContext::currentContext();
    std::vector<std::unique_ptr<DownloadBuffer>> made; // one not taken is deleted here, outside the lock
    if (lacking > 0 && context)
        if (std::unique_ptr<DownloadBuffer> pack = DownloadGL::makePack(shape))
            made.push_back(std::move(pack));
    if (!made.empty()) {
        // Made here and read into on the processing context: complete before it is handed over.
        context->functions()->glFinish();
        QMutexLocker download(&m_downloadMutex);
        if (r.reader < m_downloadManagers.size())
            m_downloadManagers[r.reader]->addSpares(r.slot, made);
    } else {
        lacking = 0; // none made here: the processing thread makes what it lacks, as before
    }
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        next.first = false;
        next.left = std::min(next.left, lacking) - 1;
        if (next.left > 0 && !p.ending)
            p.stock.push_back(next);
        // Served up to the plan before the oldest one whose first spare of a read-back is still
        // to make (one download thread makes them, so none is under way now).
        unsigned long long served = p.stockAsked;
        for (const Preparations::Stock& s : p.stock)
            if (s.first)
                served = std::min(served, s.ticket - 1);
        p.stockServed = std::max(p.stockServed, served);
    }
    p.changed.notify_all();
    return true;
}

void KinetEngine::servePreparations()
{
    Preparations& p = m_preparations;
    std::vector<ReadbackRequest> plan;
    std::vector<std::shared_ptr<std::atomic<bool>>> gates;
    unsigned long long asked = 0;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.pending.empty())
            return;
        plan.swap(p.pending);
        gates.swap(p.gates);
        asked = p.asked;
    }
    std::vector<std::pair<void*, size_t>> fresh;
    for (const ReadbackRequest& r : plan) {
        if (r.reader < 0 || r.reader >= m_downloadManagers.size()
            || !m_downloadManagers[r.reader]->prepare(r.slot, r.framebuffer, r.size, r.format))
            continue;
        size_t bytes = 0;
        if (void* memory = m_downloadManagers[r.reader]->takeFreshMemory(r.slot, &bytes))
            fresh.emplace_back(memory, bytes);
    }
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.done = std::max(p.done, asked);
        p.fresh.insert(p.fresh.end(), fresh.begin(), fresh.end());
    }
    // The next frame is taken by the starts they held.
    for (const std::shared_ptr<std::atomic<bool>>& gate : gates)
        gate->store(true, std::memory_order_release);
    p.changed.notify_all();
}
