/*
 * Shows a media or scene file as a list entry with a thumbnail and plays a silent preview in its
 * icon. The file's extension decides its kind, which selects how the still is read and whether
 * there is a clip to play. Reading the still is kept apart from putting it on the entry, and
 * loadThumbnail does both. While a preview runs, a timer decodes one frame after another into the
 * icon, and stop brings the kept still back.
 */
#include "app/studio/MovieItem.h"

#include "libkinetstudio/io/SceneSerializer.h"

#include "app/common/SharedTables.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/VideoQueue.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/gpu/PictureFit.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetstudio/io/SceneSerializer.h"
#include "libwidgets/style/DarkUX.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <memory>

MovieItem::MovieItem() = default;

MovieItem::~MovieItem() // ~QListWidgetItem takes the entry out of its list
{
    stop();
}

// Goes by the last extension alone, in lower case, without opening the file: CLIP.MP4 is looked up
// as mp4. The lists are tried in order, so an extension found in two of them takes the earlier
// kind.
MovieItem::Kind MovieItem::kindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return NoKind;
    if (VideoFileExtensionList.contains(suffix))
        return Movie;
    if (AudioFileExtensionList.contains(suffix))
        return Audio;
    if (ImageFileExtensionList.contains(suffix))
        return Image;
    if (suffix == ProjectFileExtension)
        return Scene;
    return NoKind;
}

bool MovieItem::isLoadable(const QString& path) const
{
    const QFileInfo info(path);
    // isFile also holds for a link that leads to a file, hence the separate test that turns links
    // away.
    return info.isFile() && !info.isSymLink() && kindOf(path) != NoKind;
}

namespace {
// A frame about a tenth into the file, fitted into size; null when the file has no picture.
QImage movieFrame(MpegDecoder& decoder, const QSize& size)
{
    const int width = decoder.getWidth();
    const int height = decoder.getHeight();
    if (width <= 0 || height <= 0)
        return QImage();
    decoder.play();
    constexpr double rate = 30.0;
    VideoQueue frame;
    int ms = 0;
    // Duration times rate is the frame count, and a tenth of it is the frame asked for: a duration
    // of 60 gives 1800 frames and asks for frame 180. If that one cannot be decoded, the first
    // frame is tried.
    if (!decoder.decodeVideo(int(decoder.getDuration() * rate / 10.0), rate, &frame, ms, false) &&
        !decoder.decodeVideo(0, rate, &frame, ms, false))
        return QImage();
    int fitWidth = 0;
    int fitHeight = 0;
    PictureFit::calculateDimensions(size, width, height, fitWidth, fitHeight);
    // At four bytes a pixel the rows have no padding, so the scaler can fill the picture as one
    // block.
    QImage picture(fitWidth, fitHeight, QImage::Format_ARGB32);
    AVResampler scaler(fitWidth, fitHeight, 0);
    if (!scaler.resampleVideo2(&frame, frame.width(), frame.height(), frame.format(), picture.bits(), fitWidth,
                               fitHeight, EnumType::RGB32, 2))
        return QImage();
    return picture;
}
} // namespace

// True means the file was recognised, not that there is a picture: an unreadable image or a scene
// without a stored thumbnail still succeeds with a null one. On false, out is left untouched.
bool MovieItem::readThumbnail(const QString& path, const QSize& size, Thumbnail* out)
{
    const QFileInfo info(path);
    const Kind kind = kindOf(path);
    if (!info.exists() || kind == NoKind || !out)
        return false;
    Thumbnail result;
    result.kind = kind;
    if (kind == Image) {
        QImageReader reader(path);
        // Applies the orientation stored in the photo, so mediaSize is the upright size: 4000 by
        // 3000 turned a quarter becomes 3000 by 4000.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            result.mediaSize = image.size();
            result.picture = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    } else if (kind == Movie || kind == Audio) {
        MpegDecoder decoder;
        if (!decoder.open(path, EnumType::DecoderSoftware, true, kind == Audio)) {
            qWarning() << "Open Error :" << path;
            return false;
        }
        result.mediaSize = QSize(decoder.getWidth(), decoder.getHeight());
        result.picture = movieFrame(decoder, size);
        // Audio without a picture of its own gets the music symbol; a movie without one keeps a
        // null picture.
        if (result.picture.isNull() && kind == Audio)
            result.picture = QImage(QStringLiteral(":/resources/appicons/music.png"));
    }
    if (kind == Scene) {
        // The thumbnail the scene stores with its scene object, read without loading the scene.
        const QImage stored =
            KStudio::SceneSerializer::extractParam(path, QStringLiteral("Scene"), QStringLiteral("thumbnail")).value<QImage>();
        if (!stored.isNull()) {
            // This is the size of the stored thumbnail, not of the scene's canvas.
            result.mediaSize = stored.size();
            result.picture = stored.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    *out = result;
    return true;
}

// The entry changes only after a successful read; a null originRect keeps the rectangle it had.
bool MovieItem::loadThumbnail(const QString& path, QRectF* originRect, const QSize& size, const QFont& font)
{
    Thumbnail thumbnail;
    if (!readThumbnail(path, size, &thumbnail))
        return false;
    if (originRect)
        m_originRect = *originRect;
    setThumbnail(path, thumbnail, size, font);
    return true;
}

void MovieItem::setThumbnail(const QString& path, const Thumbnail& thumbnail, const QSize& size, const QFont& font)
{
    m_path = path;
    // Kept so that stop can rebuild the icon without reading the file again.
    m_still = thumbnail.picture;
    m_iconSize = size;
    m_kind = thumbnail.kind;
    m_mediaSize = thumbnail.mediaSize;
    setIcon(QIcon(makeIcon(thumbnail.picture, size.width(), size.height(), 4)));
    const QString name = QFileInfo(path).fileName();
    // The name gets nine tenths of the icon's width, 144 pixels for a 160-pixel icon; the tool tip
    // carries it in full.
    setText(QFontMetrics(font).elidedText(name, Qt::ElideRight, int(size.width() * 0.9)));
    setToolTip(name);
}

namespace {
// Ties the decoding rate to the timer, so stepping one frame a tick runs at natural speed; an
// interval of 40 ms would mean 25 frames a second.
constexpr double PreviewRate = 1000.0 / MovieItem::PreviewFrameMs;
}

// Returns true if a preview is running afterwards; one already running goes on undisturbed. Only
// movies, and scenes that store a clip, have something to play.
bool MovieItem::play()
{
    if (m_preview)
        return true;
    QString clip;
    if (m_kind == Movie) {
        clip = m_path;
    } else if (m_kind == Scene) {
        const QByteArray bytes = KStudio::SceneSerializer::extractParam(m_path, QStringLiteral("Scene"),
                                                                         QStringLiteral("thumbnailClip"))
                                     .toByteArray();
        if (bytes.isEmpty())
            return false;
        // The decoder opens files by name, so the scene's clip is written out first. The file is a
        // member because it must last as long as the decoder reads it; destroying the object
        // removes it.
        m_clip = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/preview-XXXXXX.mp4"));
        // Without the flush, bytes still in the write buffer would be missing when the decoder
        // opens the file.
        if (!m_clip->open() || m_clip->write(bytes) != bytes.size() || !m_clip->flush()) {
            m_clip.reset();
            return false;
        }
        clip = m_clip->fileName();
    }
    if (clip.isEmpty())
        return false;
    auto decoder = std::make_unique<MpegDecoder>();
    if (!decoder->open(clip, EnumType::DecoderSoftware, true, false) || decoder->getWidth() <= 0) {
        m_clip.reset();
        return false;
    }
    decoder->play();
    m_preview = std::move(decoder);
    if (!m_previewTimer) {
        m_previewTimer = new QTimer(this);
        m_previewTimer->setInterval(PreviewFrameMs);
        connect(m_previewTimer, &QTimer::timeout, this, &MovieItem::showPreviewFrame);
    }
    m_previewTimer->start();
    // Shows the first picture at once instead of after the first interval.
    showPreviewFrame();
    return true;
}

void MovieItem::stop()
{
    if (m_previewTimer)
        m_previewTimer->stop();
    const bool wasPlaying = m_preview != nullptr;
    // The decoder goes before the temporary file it may have open.
    m_preview.reset();
    m_clip.reset();
    m_previewFrame = 0;
    // An idle entry skips this, so playOnly can call stop on every other entry without redrawing
    // their icons.
    if (wasPlaying)
        setIcon(QIcon(makeIcon(m_still, m_iconSize.width(), m_iconSize.height(), 4)));
}

// Only sets the next frame number, which the next tick shows. It also works before play, which
// does not reset the number; stop does. Negative times give frame 0, and one past the end starts
// over.
void MovieItem::seek(double seconds)
{
    m_previewFrame = std::max(0, int(seconds * PreviewRate));
}

// Stops the others before starting the entered one, so at most one entry of the list plays. A null
// entered, as stopAll passes, only stops.
void MovieItem::playOnly(QListWidget* list, QListWidgetItem* entered)
{
    if (!list)
        return;
    for (int row = 0; row < list->count(); ++row)
        if (auto* item = dynamic_cast<MovieItem*>(list->item(row)); item && item != entered)
            item->stop();
    if (auto* item = dynamic_cast<MovieItem*>(entered))
        item->play();
}

void MovieItem::stopAll(QListWidget* list)
{
    playOnly(list, nullptr);
}

bool MovieItem::isPlaying() const
{
    return m_preview != nullptr;
}

void MovieItem::showPreviewFrame()
{
    if (!m_preview)
        return;
    VideoQueue frame;
    int ms = 0;
    if (!m_preview->decodeVideo(m_previewFrame, PreviewRate, &frame, ms, false)) {
        // Past the end: from the start again.
        m_previewFrame = 0;
        if (!m_preview->decodeVideo(0, PreviewRate, &frame, ms, false))
            return;
    }
    // After a restart this leaves 1, so frame 0 is not shown twice.
    ++m_previewFrame;
    int fitWidth = 0;
    int fitHeight = 0;
    PictureFit::calculateDimensions(m_iconSize, frame.width(), frame.height(), fitWidth, fitHeight);
    if (fitWidth <= 0 || fitHeight <= 0)
        return;
    QImage picture(fitWidth, fitHeight, QImage::Format_ARGB32);
    AVResampler scaler(fitWidth, fitHeight, 0);
    if (!scaler.resampleVideo2(&frame, frame.width(), frame.height(), frame.format(), picture.bits(), fitWidth,
                               fitHeight, EnumType::RGB32, 2))
        return;
    setIcon(QIcon(makeIcon(picture, m_iconSize.width(), m_iconSize.height(), 4)));
}

QPixmap MovieItem::makeIcon(const QImage& image, int width, int height, int radius)
{
    // At least one pixel each way, because QPainter cannot draw on a null pixmap.
    QPixmap pixmap(qMax(width, 1), qMax(height, 1));
    DarkUX* look = DarkUX::instance();
    const QColor light = look ? look->color(0) : QColor(90, 90, 90);
    const QColor dark = look ? look->color(1) : QColor(60, 60, 60);
    QPainter painter(&pixmap);
    // A chequerboard of 8-pixel squares fills the icon first; it stays visible beside the picture,
    // through its transparent parts, and alone when there is no picture.
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8)
            painter.fillRect(x, y, 8, 8, ((x / 8 + y / 8) % 2 == 0) ? light : dark);
    if (!image.isNull()) {
        // Fits and centres the picture: 1920 by 1080 in a 160 by 120 icon becomes 160 by 90,
        // placed 15 pixels down.
        const QSize fitted = image.size().scaled(width, height, Qt::KeepAspectRatio);
        const QRect target((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted.width(),
                           fitted.height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // The rounding follows the picture's own rectangle, not the icon's, so the corners show
        // the chequerboard.
        clip.addRoundedRect(target, radius, radius);
        painter.setClipPath(clip);
        painter.drawImage(target, image);
    }
    return pixmap;
}

// Shortens in the middle, keeping the beginning and the end of the text; a text that fits comes
// back unchanged. The font must be the one the text is drawn with, or the widths do not match.
QString MovieItem::boundingText(int width, const QString& text, const QString& ellipsis, const QFont& font)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const int ellipsisWidth = metrics.horizontalAdvance(ellipsis);
    int start = 0;
    while (start < text.size() && 2 * metrics.horizontalAdvance(text.left(start + 1)) + ellipsisWidth <= width)
        ++start;
    int end = 0;
    while (end < text.size() && 2 * metrics.horizontalAdvance(text.right(end + 1)) <= width)
        ++end;
    return text.left(start) + ellipsis + text.right(end);
}
