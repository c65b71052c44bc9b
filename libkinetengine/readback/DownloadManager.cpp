/*
 * Keeps one read-back object and one atomic count for each slot, so that requests made on one
 * thread can be collected on another. initialize() has to run first: it picks the read-back kind,
 * builds the objects and zeroes the counts. enqueue() and enqueuePicture() raise a slot's count
 * once its object has accepted a request, and download() lowers it and takes the frame from that
 * same object. enqueue(), prepare(), prepared() and sparesShort() all pass the requested size
 * through targetSize(), so what is prepared matches what is later read.
 */
#include "libkinetengine/readback/DownloadManager.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/util/Utility.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/BaseDownloader.h"
#include "libkinetengine/opencl/DownloadCL.h"
#include "libkinetengine/readback/DownloadGL.h"
#include "libkinetengine/readback/ReadbackLayout.h"

#include <QOpenGLContext>
#include <QtDebug>

namespace {
constexpr int kInitialSlots = 4; // program, clean program, preview, delayed program
}

DownloadManager::DownloadManager()
    : pending(new std::atomic<int>[kInitialSlots]), pendingCount(kInitialSlots)
{
    // new[] leaves these atomics without a value that can be relied on, so the counts are zeroed
    // before isPending() or download() can read one.
    for (int i = 0; i < pendingCount; ++i)
        pending[i] = 0;
}

DownloadManager::~DownloadManager()
{
    clear();
}

void DownloadManager::clear()
{
    // The lists own their objects through raw pointers. qDeleteAll() frees the objects but leaves
    // the entries, so each list is emptied as well; initialize() runs this again before it refills
    // them.
    qDeleteAll(downloaders);
    downloaders.clear();
    qDeleteAll(resamplers);
    resamplers.clear();
}

BaseDownloader* DownloadManager::createOpenCLDownloader()
{
    return new DownloadCL;
}

BaseDownloader* DownloadManager::createOpenGLDownloader()
{
    return new DownloadGL;
}

bool DownloadManager::makeOpenCL(int format)
{
    // All slots succeed or none is kept. If slot 2 of 4 fails, its object is deleted here, as it
    // is not in the list yet, and then those of slots 0 and 1. The OpenGL fallback thus starts
    // from an empty list, where position equals slot number.
    for (int slot = 0; slot < m_slotCount; ++slot) {
        BaseDownloader* downloader = createOpenCLDownloader();
        if (!downloader || !downloader->initialize(m_width, m_height, format)) {
            qWarning("Not Support OpenCL");
            delete downloader;
            qDeleteAll(downloaders);
            downloaders.clear();
            return false;
        }
        downloaders.append(downloader);
    }
    return true;
}

bool DownloadManager::initialize(int requestedUsage, int slotTotal, int w, int h, int format)
{
    if (QOpenGLContext::currentContext())
        initializeOpenGLFunctions();
    clear();
    m_width = w;
    m_height = h;
    // A negative total becomes 0: the loops below then build nothing and the slot checks turn
    // requests away.
    m_slotCount = qMax(0, slotTotal);
    usage = requestedUsage;
    // The count array grows but does not shrink: going from 4 slots to 6 replaces it, going back
    // to 2 keeps 6. pendingCount is therefore never below m_slotCount, and a slot under
    // m_slotCount can index pending.
    if (m_slotCount > pendingCount) {
        pending.reset(new std::atomic<int>[m_slotCount]);
        pendingCount = m_slotCount;
    }
    for (int i = 0; i < pendingCount; ++i)
        pending[i] = 0;

    if (usage == EnumType::DownloadOpenCL) {
        if (ReadbackLayout::packedFormat(format) != ReadbackLayout::NV12) {
            // OpenCL delivers NV12 only; this manager's receivers expect its own format.
            qInfo("DownloadManager: %s read-back through OpenGL",
                  qPrintable(PixelFormatNames[ReadbackLayout::packedFormat(format)]));
            usage = EnumType::DownloadOpenGLPBO;
        } else if (!makeOpenCL(format)) {
            usage = EnumType::DownloadOpenGLPBO;
            if (ProjectPreset* preset = EngineServices::projectPreset())
                preset->processing()->downloadUsage = usage;
        }
    }
    // This is a second test and not an else, because both OpenCL fallbacks above change usage and
    // must arrive here to get their objects.
    if (usage == EnumType::DownloadOpenGLPBO) {
        for (int slot = 0; slot < m_slotCount; ++slot) {
            BaseDownloader* downloader = createOpenGLDownloader();
            downloader->initialize(m_width, m_height, format);
            downloaders.append(downloader);
        }
    }
    for (int slot = 0; slot < m_slotCount; ++slot)
        resamplers.append(new AVResampler(m_width, m_height, 0));
    return true;
}

QSize DownloadManager::targetSize(const QSize& managerSize, const QSize& framebuffer, const QSize& requested)
{
    // Both sides have to exceed the manager's before anything is fitted. In a 1920x1080 manager a
    // request of 3840x2160 is fitted to the frame buffer's shape, while 3840x1080 comes back
    // unchanged.
    if (requested.width() > managerSize.width() && requested.height() > managerSize.height())
        return Utility::calculateDimensions(QRect(QPoint(0, 0), framebuffer), requested).size();
    return requested;
}

void DownloadManager::enqueue(GLFramebufferObject* framebuffer, int slot, const QSize& size, int format,
                              const TimeStamp& stamp)
{
    if (size.width() <= 0 || format == 0 || size.height() <= 0 || slot < 0 || slot >= m_slotCount)
        return;
    if (!framebuffer) {
        qWarning("DownloadManager::enqueue: no frame buffer for slot %d", slot);
        return;
    }
    const QSize target = targetSize(QSize(m_width, m_height), framebuffer->size(), size);
    if (target.isEmpty())
        return;
    if ((usage == EnumType::DownloadOpenCL || usage == EnumType::DownloadOpenGLPBO) && slot < downloaders.size()) {
        // The object's enqueue() takes no stamp, so the stamp has to be set before the request it
        // belongs to.
        downloaders[slot]->setRequestStamp(stamp);
        // A refused read hands nothing out: the frame before is never handed out again for it.
        if (downloaders[slot]->enqueue(framebuffer, target, format))
            pending[slot].fetch_add(1);
    }
}

bool DownloadManager::prepare(int slot, const QSize& framebuffer, const QSize& size, int format)
{
    if (size.width() <= 0 || format == 0 || size.height() <= 0 || slot < 0 || slot >= m_slotCount
        || slot >= downloaders.size())
        return false;
    const QSize target = targetSize(QSize(m_width, m_height), framebuffer, size);
    return !target.isEmpty() && downloaders[slot]->prepare(target, format, framebuffer);
}

// The conditions that make prepare() return false return true here, so a caller that prepares
// until this is true does not keep trying for a request that would be dropped.
bool DownloadManager::prepared(int slot, const QSize& framebuffer, const QSize& size, int format)
{
    if (size.width() <= 0 || format == 0 || size.height() <= 0 || slot < 0 || slot >= m_slotCount
        || slot >= downloaders.size())
        return true;
    const QSize target = targetSize(QSize(m_width, m_height), framebuffer, size);
    return target.isEmpty() || downloaders[slot]->prepared(target, format);
}

int DownloadManager::sparesShort(int slot, const QSize& framebuffer, const QSize& size, int format, PackShape* shape)
{
    *shape = PackShape();
    if (size.width() <= 0 || format == 0 || size.height() <= 0 || slot < 0 || slot >= downloaders.size())
        return 0;
    // A read-back that is not a DownloadGL gives null here; the answer is then 0 and the shape
    // stays at its default.
    auto* gl = dynamic_cast<DownloadGL*>(downloaders[slot]);
    const QSize target = targetSize(QSize(m_width, m_height), framebuffer, size);
    if (!gl || target.isEmpty())
        return 0;
    *shape = DownloadGL::packShape(target, format);
    return gl->sparesShort(*shape);
}

void DownloadManager::addSpares(int slot, std::vector<std::unique_ptr<DownloadBuffer>>& packs)
{
    // With a slot out of range or another kind of read-back nothing is moved, and the caller still
    // owns all of packs.
    if (auto* gl = slot >= 0 && slot < downloaders.size() ? dynamic_cast<DownloadGL*>(downloaders[slot]) : nullptr)
        gl->addSpares(packs);
}

void* DownloadManager::takeFreshMemory(int slot, size_t* bytes)
{
    *bytes = 0;
    return slot >= 0 && slot < downloaders.size() ? downloaders[slot]->takeFreshMemory(bytes) : nullptr;
}

bool DownloadManager::enqueuePicture(const FrameBytes& picture, int slot, const QSize& size, int format,
                                     const TimeStamp& stamp)
{
    // The size is used as it stands, without targetSize(), because the picture already exists at
    // that size.
    if (!picture || slot < 0 || slot >= m_slotCount || slot >= downloaders.size() || size.isEmpty())
        return false;
    downloaders[slot]->setRequestStamp(stamp);
    if (!downloaders[slot]->enqueuePicture(picture, size, format))
        return false;
    // Counted only after the object took the picture, so that download() does not look for a frame
    // that was refused.
    pending[slot].fetch_add(1);
    return true;
}

unsigned char* DownloadManager::download(int slot, QSize& size, int& format, FrameBytes* share, TimeStamp* stamp)
{
    if (share)
        share->reset();
    if (stamp)
        *stamp = TimeStamp();
    // The range tests come before pending[slot] is read, and the order matters. On this return
    // size and format keep the caller's values.
    if (slot < 0 || slot >= m_slotCount || pending[slot].load() <= 0 || slot >= downloaders.size())
        return nullptr;
    // Each call that gets this far uses up one request, even if data() then returns null. Testing
    // and lowering are two steps, so a slot needs a single collecting thread: enqueue() can only
    // raise the count in between.
    pending[slot].fetch_sub(1);
    BaseDownloader* downloader = downloaders[slot];
    unsigned char* frame = downloader->data();
    if (share && frame)
        *share = downloader->handedShare();
    if (stamp && frame)
        *stamp = downloader->handedStamp();
    // Read after data(), and set even when the frame is null, so the returned pointer alone tells
    // whether there is a picture.
    size = downloader->handedSize();
    format = downloader->handedFormat();
    return frame;
}

BaseDownloader* DownloadManager::downloader(int slot) const
{
    return slot >= 0 && slot < downloaders.size() ? downloaders[slot] : nullptr;
}

bool DownloadManager::isPending(int slot) const
{
    return slot >= 0 && slot < m_slotCount && slot < pendingCount && pending[slot].load() > 0;
}

qint64 DownloadManager::nextFrame(int slot)
{
    TimeStamp next;
    // isPending() also rejects a slot out of range, so the list is indexed only with a valid slot;
    // nothing is taken from the slot here.
    if (!isPending(slot) || slot >= downloaders.size() || !downloaders[slot]->nextStamp(&next))
        return -1;
    return next.frame;
}
