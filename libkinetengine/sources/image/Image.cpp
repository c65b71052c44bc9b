/*
 * Loads a picture file on a pool thread, queues its pixels for upload and draws them into a
 * texture each time the engine asks for a frame. Control runs from loadMedia through load, which
 * makes the uploader and, for an animated file, starts the thread that runs threadCallback. That
 * thread puts each frame through update into the same upload queue, and decodeVideo empties the
 * queue on the processing thread. The state mutex guards the size, clock, requests and frame map,
 * while the load mutex serves only the wait for the pool task. Listeners and owners are called
 * with the state mutex released.
 */
#include "libkinetengine/sources/image/Image.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libcommon/threads/ThreadCallback.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <cmath>

namespace {

// The 32-bit layout a picture is shown in: B, G, R, A bytes, alpha premultiplied.
QImage showable(const QImage& picture)
{
    // A picture without alpha takes RGB32, which has the same byte order with a filler fourth
    // byte, so both results can be queued as BGRA.
    return ImageOps::converted(picture, picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32);
}

} // namespace

Image::Image(MediaPreset& preset)
    : MediaPreset(preset)
{
    m_typeName = Media::typeNameOfKind(EnumType::MediaImage);
    setDuration(5.0);
}

Image::~Image()
{
    // The order matters: the pool task creates the uploader and the animation thread, so it must
    // end first, and the animation thread queues into the uploader, so it must be gone before the
    // uploader is deleted.
    waitForLoad();
    delete animationThread; // stops and joins the animation
    animationThread = nullptr;
    delete uploader;
    uploader = nullptr;
}

void Image::waitForLoad()
{
    QMutexLocker lock(&m_loadMutex);
    while (m_loadRunning)
        m_loadDone.wait(&m_loadMutex);
}

// The result says only that the file looks readable. Decoding happens later on the pool, and if it
// fails, isLoaded simply stays false.
bool Image::loadMedia(bool)
{
    m_enableVideo.store(true, std::memory_order_relaxed);
    m_enableAudio.store(false, std::memory_order_relaxed);
    const QString path = mediaInfo()->id;
    reader.setFileName(path);
    if (path.isEmpty() || !reader.canRead()) {
        qWarning() << "Image::loadMedia cannot read" << path << reader.errorString();
        return false;
    }
    waitForLoad();
    if (isLoaded())
        return true;
    {
        // Raised before the task is queued, so a waitForLoad called straight afterwards waits even
        // if no pool thread has picked the task up.
        QMutexLocker lock(&m_loadMutex);
        m_loadRunning = true;
    }
    QThreadPool::globalInstance()->start([this] {
        loadItems(this);
        QMutexLocker lock(&m_loadMutex);
        m_loadRunning = false;
        m_loadDone.wakeAll();
    });
    return true;
}

void Image::loadItems(Image* image)
{
    // The release store pairs with the acquire in isLoaded: a thread that sees true also sees the
    // uploader, picture and size that load has set up.
    if (image->load())
        image->loaded.store(true, std::memory_order_release);
}

void Image::enqueueImage()
{
    if (!uploader || image.isNull())
        return;
    // The line length is passed along with the data because QImage, not this class, decides how
    // long a row in memory is.
    waiting.offer(*uploader, image.constBits(), int(image.sizeInBytes()), EnumType::BGRA, {int(image.bytesPerLine())},
                  image.width(), image.height());
}

bool Image::load()
{
    const QImage first = reader.read();
    if (first.isNull()) {
        qWarning() << "failed Image::load" << mediaInfo()->id << reader.errorString();
        return false;
    }
    m_animated = reader.supportsAnimation();
    image = showable(first);
    {
        // The first frame goes in at index 0 for animated files only, so a still picture leaves
        // the frame map empty. The request raised here makes decodeVideo draw once.
        QMutexLocker lock(&m_stateMutex);
        if (m_animated)
            frames.insert(0, AnimationFrame{image, reader.nextImageDelay()});
        mediaInfo()->width = image.width();
        mediaInfo()->height = image.height();
        updateRequest()[0] = 1;
    }
    setBoundingRect(0, 0, image.width(), image.height());
    setDuration(mediaInfo()->duration);

    // The uploader has to exist before enqueueImage, which returns without a word when there is
    // none.
    uploader = new UploadTexture(EnumType::BGRA, colorSpace()[1]);
    enqueueImage();

    forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });

    if (m_animated) {
        animationThread = new ThreadCallback(this);
        animationThread->start(QThread::InheritPriority);
    }
    return true;
}

int Image::frameCount() const
{
    QMutexLocker lock(&m_stateMutex);
    return frames.size();
}

double Image::seekTime() const
{
    QMutexLocker lock(&m_stateMutex);
    return seekTimeValue;
}

bool Image::decodeVideo(const TimeStamp* stamp)
{
    if (!isLoaded())
        return false;
    int w = 0, h = 0;
    {
        QMutexLocker lock(&m_stateMutex);
        w = mediaInfo()->width;
        h = mediaInfo()->height;
    }
    // Compared with the size asked for: a picture beyond the GPU's limit gets a smaller
    // texture, which must not be made again on every frame.
    if (!m_texture || m_textureRequest != QSize(w, h)) {
        delete m_texture;
        m_texture = new GLTexture();
        m_textureRequest = QSize(w, h);
        if (!m_texture->createFbo(w, h, nullptr, GL_RGBA, GL_RGBA)) {
            delete m_texture;
            m_texture = nullptr;
            return false;
        }
        m_texture->setEnableTexture(true);
        forEachOwner([&](InitializeCallback* owner) { owner->textureCreated(this); });
    }

    bool reportPosition = false, reportEnd = false;
    double position = 0.0;
    bool draw = false;
    {
        QMutexLocker lock(&m_stateMutex);
        // At 25 frames per second each call adds 0.04 s, and a position is reported only when the
        // whole second changes, so about once in 25 calls. Once the clock has reached the
        // duration, the call reports the end instead and starts again from zero.
        if (duration() > seekTimeValue) {
            // A stamp without a frame rate leaves the clock where it is.
            if (stamp && stamp->frameRate > 0.0)
                seekTimeValue += 1.0 / stamp->frameRate;
            const int second = int(std::floor(seekTimeValue));
            if (second != frameSecond) {
                frameSecond = second;
                reportPosition = true;
                position = seekTimeValue;
            }
        } else {
            reportEnd = true;
            frameSecond = 0;
            seekTimeValue = 0.0;
        }
        int* requests = updateRequest();
        // Several requests collapse into one draw. Pictures beyond the first are not lost, because
        // the queue size tested further down keeps later calls drawing.
        if (requests[0] > 0 || requests[1] > 0) {
            draw = true;
            requests[0] = 0;
            requests[1] = 0;
        }
    }
    if (reportEnd)
        stop();
    // Listeners are told outside the state mutex, so one that calls setSeekTime or seekTime from
    // its callback does not block on a lock its own thread holds.
    if (reportPosition || reportEnd) {
        m_playStatus.forEach([reportEnd, position](IPlayStatusCallback* listener) {
            if (reportEnd)
                listener->endPlayCallback();
            else
                listener->positionCallback(position, false);
        });
    }
    // Frames shown faster than the engine's frames wait in the uploader's queue (or for room in
    // it): each is drawn on a frame of its own, the last one too, though no new frame asks.
    waiting.queueInto(*uploader);
    if (!draw && uploader->videoQueueSize() == 0)
        return false;
    // With nothing new queued the uploader redraws the last picture: a picture was drawn either way.
    uploader->updateTexture(m_texture, BaseUploader::TempTextureFbo, true, true, true, false, false);
    return true;
}

void Image::play(bool) { m_playState.store(2, std::memory_order_relaxed); }
void Image::pause() { m_playState.store(1, std::memory_order_relaxed); }
void Image::stop() { m_playState.store(0, std::memory_order_relaxed); }

void Image::setSeekTime(double seconds)
{
    QMutexLocker lock(&m_stateMutex);
    seekTimeValue = seconds;
}

void Image::addPlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.add(callback);
}

void Image::removePlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.remove(callback);
}

void Image::update(const QRect& rect)
{
    bool resized = false;
    {
        QMutexLocker lock(&m_stateMutex);
        if (rect.width() != mediaInfo()->width || rect.height() != mediaInfo()->height) {
            mediaInfo()->width = rect.width();
            mediaInfo()->height = rect.height();
            resized = true;
        }
    }
    if (resized) {
        setBoundingRect(0, 0, rect.width(), rect.height());
        setDuration(mediaInfo()->duration);
        forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
    }
    // The picture is queued before the request is raised, so a decodeVideo that sees the request
    // also finds the picture.
    enqueueImage();
    forEachDecoded([](IDecodedCallback* callback) { callback->decodedCallback(0, nullptr, nullptr, nullptr, nullptr, 0, 0); });
    QMutexLocker lock(&m_stateMutex);
    updateRequest()[0] += 1;
}

void Image::pauseFor(ThreadCallback* thread, int ms)
{
    if (m_sleeper)
        m_sleeper(ms);
    else
        thread->waitThread(static_cast<unsigned long>(ms));
}

// Runs on the animation thread, which spares the load from decoding more than the first frame.
// Counting starts at 1 because load has stored index 0, and the exit flag is checked for each
// frame so that destruction need not wait for a long file.
void Image::readRemainingFrames()
{
    const int count = reader.imageCount();
    for (int index = 1; index < count && !animationThread->isExitThread(); ++index) {
        if (!reader.canRead())
            continue;
        const QImage next = reader.read();
        if (next.isNull())
            continue;
        // Taken after the read, so decodeVideo is not held up while the file is being decoded.
        QMutexLocker lock(&m_stateMutex);
        frames.insert(index, AnimationFrame{showable(next), reader.nextImageDelay()});
    }
}

void Image::threadCallback()
{
    ThreadCallback* thread = animationThread;
    bool firstPass = true;
    while (!thread->isExitThread()) {
        if (firstPass) {
            firstPass = false;
            if (frameCount() == 1 && reader.imageCount() >= 2)
                readRemainingFrames();
            pauseFor(thread, 10);
            continue;
        }
        AnimationFrame frame;
        int count = 0;
        {
            QMutexLocker lock(&m_stateMutex);
            frame = frames.value(frameIndex);
            count = frames.size();
        }
        const bool shown = frame.delay != -1 || !frame.pixmap.isNull();
        if (shown) {
            image = frame.pixmap;
            update(image.rect());
            if (m_frameShown)
                m_frameShown(frameIndex);
            pauseFor(thread, frame.delay);
        }
        // The index goes one past the last frame before it wraps: with three frames it runs 0, 1,
        // 2, 3, 0. Index 3 yields the default frame, which shows nothing and costs a 10 ms pause.
        frameIndex = frameIndex >= count ? 0 : frameIndex + 1;
        // Without this pause a frame with a delay of 0 would let the loop spin at full speed.
        if (!shown || frame.delay <= 0)
            pauseFor(thread, 10);
    }
}
