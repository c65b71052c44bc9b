/*
 * Turns each seek into one decoded, scaled picture and paints the latest one. seek() ends the old
 * worker, sets the position and starts a new worker, whose body is displayThread(). The worker
 * uses the decoder, scaler and position without a lock, so endWorker() has to run before any of
 * them is changed or deleted; only m_frame is shared under the mutex.
 */
#include "app/contents/StingerItem.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/VideoQueue.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/engine/WorkerThread.h"
#include "libkinetengine/gpu/PictureFit.h"
#include "libkinetengine/playback/player/MpegDecoder.h"

#include <QPainter>

StingerItem::StingerItem() = default;

StingerItem::~StingerItem()
{
    endWorker();
    delete m_decoder;
    delete m_scaler;
}

void StingerItem::endWorker()
{
    if (!m_worker)
        return;
    // Cancelling shortens the wait in the delete below. A worker that is not decoding at this
    // moment is simply waited for.
    if (m_decoder && m_decoder->isDecoding())
        m_decoder->cancel();
    delete m_worker; // joins the thread
    m_worker = nullptr;
}

bool StingerItem::loadMedia(const QString& path)
{
    endWorker();
    delete m_decoder;
    m_decoder = new MpegDecoder(nullptr);
    // A clip that opens but reports no width or height counts as a failure, so displayThread() can
    // rely on positive dimensions.
    if (m_decoder->open(path, EnumType::DecoderSoftware, true, false, QString(), true, false) &&
        m_decoder->getWidth() > 0 && m_decoder->getHeight() > 0) {
        m_decoder->play();
        delete m_scaler;
        m_scaler = new AVResampler(m_previewSize.width(), m_previewSize.height(), 0);
        seek(50);
        return true;
    }
    delete m_decoder;
    m_decoder = nullptr;
    delete m_scaler;
    m_scaler = nullptr;
    return false;
}

bool StingerItem::seek(int percent)
{
    if (!m_decoder)
        return false;
    endWorker();
    // A 10 second clip at 50 per cent gives 50 * (10 * 30 / 100) = frame 150.
    m_position = percent * (m_decoder->getDuration() * Rate / 100.0);
    m_worker = new WorkerThread(static_cast<IDisplayThread*>(this));
    m_worker->start(QThread::InheritPriority);
    return true;
}

void StingerItem::displayThread()
{
    VideoQueue decoded;
    int ms = 0;
    // This and the later early returns leave m_frame alone, so the preview goes on showing the
    // previous picture.
    if (!m_decoder->decodeVideo(int(m_position), Rate, &decoded, ms, false))
        return;
    const int width = m_decoder->getWidth();
    const int height = m_decoder->getHeight();
    int fitWidth = 0;
    int fitHeight = 0;
    PictureFit::calculateDimensions(m_previewSize, width, height, fitWidth, fitHeight);
    if (fitWidth <= 0 || fitHeight <= 0)
        return;
    QImage picture(fitWidth, fitHeight, QImage::Format_ARGB32);
    if (!m_scaler->resampleVideo2(&decoded, width, height, decoded.format(), picture.bits(), fitWidth, fitHeight,
                                  EnumType::RGB32, 0))
        return;
    {
        // The lock covers just the assignment, which shares the image data instead of copying
        // pixels, so painting never waits for a decode.
        QMutexLocker lock(&m_frameMutex);
        m_frame = picture;
    }
    // The item is no QObject, so its notifier serves as the target. The notifier dies with the
    // item, and a call still queued is then dropped.
    QMetaObject::invokeMethod(
        &m_notifier,
        [this] {
            update();
            emit m_notifier.frameChanged();
        },
        Qt::QueuedConnection);
}

QRectF StingerItem::boundingRect() const
{
    return QRectF(0, 0, m_previewSize.width(), m_previewSize.height());
}

void StingerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QMutexLocker lock(&m_frameMutex);
    if (!m_frame.isNull())
        painter->drawImage(QPointF(0, 0), m_frame);
}

QImage StingerItem::frame() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_frame;
}
