#include "app/studio/MovieItem.h"

#include "libkinetstudio/io/SceneSerializer.h"

#include "app/common/SharedTables.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/VideoQueue.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/gpu/PictureFit.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libwidgets/style/DarkUX.h"

#include <QDebug>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <memory>

MovieItem::MovieItem() = default;

MovieItem::~MovieItem() = default; // ~QListWidgetItem takes the entry out of its list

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
    if (!decoder.decodeVideo(int(decoder.getDuration() * rate / 10.0), rate, &frame, ms, false) &&
        !decoder.decodeVideo(0, rate, &frame, ms, false))
        return QImage();
    int fitWidth = 0;
    int fitHeight = 0;
    PictureFit::calculateDimensions(size, width, height, fitWidth, fitHeight);
    QImage picture(fitWidth, fitHeight, QImage::Format_ARGB32);
    AVResampler scaler(fitWidth, fitHeight, 0);
    if (!scaler.resampleVideo2(&frame, frame.width(), frame.height(), frame.format(), picture.bits(), fitWidth,
                               fitHeight, EnumType::RGB32, 2))
        return QImage();
    return picture;
}
} // namespace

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
        if (result.picture.isNull() && kind == Audio)
            result.picture = QImage(QStringLiteral(":/resources/appicons/music.png"));
    }
    if (kind == Scene) {
        // The thumbnail the scene stores with its scene object, read without loading the scene.
        const QImage stored =
            KStudio::SceneSerializer::extractParam(path, QStringLiteral("Scene"), QStringLiteral("thumbnail")).value<QImage>();
        if (!stored.isNull()) {
            result.mediaSize = stored.size();
            result.picture = stored.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    *out = result;
    return true;
}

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
    m_kind = thumbnail.kind;
    m_mediaSize = thumbnail.mediaSize;
    setIcon(QIcon(makeIcon(thumbnail.picture, size.width(), size.height(), 4)));
    const QString name = QFileInfo(path).fileName();
    setText(QFontMetrics(font).elidedText(name, Qt::ElideRight, int(size.width() * 0.9)));
    setToolTip(name);
}

QPixmap MovieItem::makeIcon(const QImage& image, int width, int height, int radius)
{
    QPixmap pixmap(qMax(width, 1), qMax(height, 1));
    DarkUX* look = DarkUX::instance();
    const QColor light = look ? look->color(0) : QColor(90, 90, 90);
    const QColor dark = look ? look->color(1) : QColor(60, 60, 60);
    QPainter painter(&pixmap);
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8)
            painter.fillRect(x, y, 8, 8, ((x / 8 + y / 8) % 2 == 0) ? light : dark);
    if (!image.isNull()) {
        const QSize fitted = image.size().scaled(width, height, Qt::KeepAspectRatio);
        const QRect target((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted.width(),
                           fitted.height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(target, radius, radius);
        painter.setClipPath(clip);
        painter.drawImage(target, image);
    }
    return pixmap;
}
