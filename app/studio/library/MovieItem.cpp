/*
 * Turns media files into list entries with an icon and plays or scrubs a preview in that icon.
 * Thumbnails come in two ways: load() works on the entry itself, while readThumbnail() fills a
 * plain Thumbnail without touching an entry and setThumbnail() applies it later. A preview is one
 * open decoder in m_decoder, used either by the timer through play() and render() or by a worker
 * through seek() and displayThread(). The two must not decode at once, so render() and stop() end
 * the worker before they use the decoder. m_requestedFrame carries the wanted frame to the worker,
 * with -1 for none.
 */
#include "app/studio/library/MovieItem.h"

#include "app/common/SharedTables.h"
#include "app/inputs/SceneFiles.h"
#include "app/studio/render/PreviewFolder.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/VideoQueue.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/engine/WorkerThread.h"
#include "libkinetengine/gpu/PictureFit.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetstudio/io/SceneSerializer.h"
#include "libwidgets/style/DarkUX.h"

#include <QDebug>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>

namespace {

// The Root's sceneType that makes loadScene() look for a preview movie; other values take the
// stored thumbnail.
constexpr int TransitionSceneType = 1;
const QString StingerAlias = QStringLiteral("STINGER");
const QString TemplateSuffix = QStringLiteral("otl");
const QString MusicIcon = QStringLiteral(":/resources/appicons/music.png");

QString suffixOf(const QString& path)
{
    // Lower case, so that "CLIP.MP4" is looked up as "mp4". The part after the last dot counts.
    return QFileInfo(path).suffix().toLower();
}

QVariant sceneParam(const QString& path, const char* type, const char* property)
{
    // Callers convert the result straight away: an invalid QVariant becomes 0, a null image or
    // empty bytes, which they treat as not stored.
    return KStudio::SceneSerializer::extractParam(path, QLatin1String(type), QLatin1String(property));
}

// Writes bytes as the preview movie file, whole or not at all.
bool writeMovie(const QString& file, const QByteArray& bytes)
{
    if (file.isEmpty())
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A short write skips commit(), and QSaveFile then drops its temporary file and leaves an
    // existing movie as it was.
    return out.write(bytes) == bytes.size() && out.commit();
}

// The icon of a sound without pictures in loadThumbnail: the note, centred on transparency.
QImage musicNote(const QSize& iconSize)
{
    QImage image(iconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Half the icon's height: for 140 x 78 the side is 39, and a square note is drawn at (50, 19).
    const int side = iconSize.height() / 2;
    const QPixmap note = QPixmap(MusicIcon).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!note.isNull()) {
        QPainter painter(&image);
        painter.drawPixmap((image.width() - note.width()) / 2, (image.height() - note.height()) / 2, note);
    }
    return image;
}

QImage fittedImage(const QImage& image, const QSize& iconSize)
{
    int width = 0;
    int height = 0;
    // PictureFit decides the size, so scaled() is told to take it exactly.
    PictureFit::calculateDimensions(iconSize, image.width(), image.height(), width, height);
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// One frame of an open decoder, fitted into iconSize and converted by resampler (made on first
// use when null and kept by the caller).
QImage decodedFrame(MpegDecoder& decoder, AVResampler*& resampler, int frame, const QSize& iconSize)
{
    VideoQueue queue;
    int ms = 0;
    // frame is counted at PreviewRate, not at the file's own rate; all callers compute it that
    // way.
    if (!decoder.decodeVideo(frame, MovieItem::PreviewRate, &queue, ms, false))
        return QImage();
    int width = 0;
    int height = 0;
    PictureFit::calculateDimensions(iconSize, decoder.getWidth(), decoder.getHeight(), width, height);
    // A QImage without width or height has no buffer for the resampler to write to.
    if (width <= 0 || height <= 0)
        return QImage();
    // Made for this iconSize and then reused, so a kept resampler has to be released when the icon
    // size changes, as load() and loadThumbnail() do.
    if (!resampler)
        resampler = new AVResampler(iconSize.width(), iconSize.height(), 0);
    // Four bytes a pixel leave no padding at the row ends, so width and height describe the buffer
    // completely.
    QImage image(width, height, QImage::Format_ARGB32);
    if (!resampler->resampleVideo2(&queue, queue.width(), queue.height(), queue.format(), image.bits(), width, height,
                                   EnumType::RGB32, 3))
        return QImage();
    return image;
}

} // namespace

MovieItem::MovieItem() : QListWidgetItem(nullptr, QListWidgetItem::Type) {}

MovieItem::~MovieItem() // ~QListWidgetItem takes the entry out of its list
{
    // The timer goes first so that no render() can come while the preview is taken down.
    delete m_timer;
    m_timer = nullptr;
    releasePreview();
}

QString MovieItem::previewMovieOf(const QString& path)
{
    // The one place that names the preview movie: the loaders write it here, and seek() and play()
    // find it again by the entry's path.
    return previewMoviePath(path, QStringLiteral("mov"));
}

// Judged by the suffix alone, without opening the file. A suffix found in more than one list takes
// the first match: video, audio, image.
MovieItem::Kind MovieItem::kindOf(const QString& path)
{
    const QString suffix = suffixOf(path);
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

bool MovieItem::isLoadable(const QString& path)
{
    const QFileInfo info(path);
    // isFile() is also true for a link to a file, so links are turned away separately.
    return info.isFile() && !info.isSymLink() && kindOf(path) != NoKind;
}

void MovieItem::setKind(Kind kind, const QString& path)
{
    m_kind = kind;
    // The project's settings come with the engine; the kind and path are the item's own even
    // without one, so that the lists find their files again.
    if (KinetEngine* engine = KinetEngine::instance())
        m_mediaPreset = MediaPreset(*engine->projectPreset());
    // Set after the preset is copied, since the copy would overwrite them.
    m_mediaPreset.mediaInfo()->kind = kind;
    m_mediaPreset.mediaInfo()->url = path;
}

void MovieItem::releasePreview()
{
    // The order matters: the request is cleared so the worker takes up nothing new, cancel() lets
    // a running decode return, and the worker goes before the decoder and resampler it uses.
    m_requestedFrame.store(-1);
    if (m_decoder && m_decoder->isDecoding())
        m_decoder->cancel();
    delete m_worker;
    m_worker = nullptr;
    delete m_decoder;
    m_decoder = nullptr;
    delete m_resampler;
    m_resampler = nullptr;
}

bool MovieItem::openPreview(const QString& file)
{
    // The old preview is closed first, so a failed open leaves the entry with none. On success the
    // callers still have to call play() on the decoder.
    releasePreview();
    auto* decoder = new MpegDecoder;
    if (file.isEmpty() || !decoder->open(file, EnumType::DecoderSoftware, true, false)) {
        delete decoder;
        return false;
    }
    m_decoder = decoder;
    return true;
}

QImage MovieItem::decodeFrame(int frame)
{
    // Runs on the worker or on the entry's own thread, but not on both at once: render() deletes
    // the worker first. Without an open preview the image is null.
    return m_decoder ? decodedFrame(*m_decoder, m_resampler, frame, m_iconSize) : QImage();
}

bool MovieItem::display(int frame)
{
    const QImage image = decodeFrame(frame);
    if (image.isNull())
        return false;
    updateIcon(image);
    return true;
}

void MovieItem::displayThread()
{
    // One worker per open preview: each pass decodes the frame last asked for, so a run of
    // pointer moves costs the user-interface thread no wait for the decode before.
    int attempts = 0;
    while (!m_worker->isExitThread()) {
        // Reading and clearing in one step means no request is lost. If 10, 20 and 30 are stored
        // during one decode, the next pass sees just 30.
        const int frame = m_requestedFrame.exchange(-1);
        if (frame < 0) {
            // Sleeps until seek() wakes it or the poll time is over.
            m_worker->waitThread(SeekPollMs);
            continue;
        }
        const QImage image = decodeFrame(frame);
        // A failed frame is put back only while the request is still -1. After seek() has stored a
        // newer one, the exchange fails and the newer frame stays.
        int unanswered = -1;
        if (!image.isNull()) {
            attempts = 0;
            // A picture already out of date is not shown. The icon is set through a queued call on
            // the entry's own thread, since widgets and pixmaps belong there.
            if (m_requestedFrame.load() < 0)
                QMetaObject::invokeMethod(this, "updateIcon", Qt::QueuedConnection, Q_ARG(QImage, image));
        } else if (++attempts < SeekAttempts && m_requestedFrame.compare_exchange_strong(unanswered, frame)) {
            // The demuxer was too slow for this one (a busy machine): asked again unless a newer
            // frame is wanted meanwhile.
        } else {
            // Given up or overtaken by a newer request: the next frame starts with a full count of
            // attempts.
            attempts = 0;
        }
    }
}

// displayThread() calls this by its name as a string, so a rename there and here must go together;
// the compiler does not notice a mismatch.
void MovieItem::updateIcon(const QImage& image)
{
    setIcon(QIcon(makeIcon(image, m_iconSize.width(), m_iconSize.height(), m_cornerRadius)));
}

bool MovieItem::loadScene(const QString& path, QSize* pictureSize)
{
    const int sceneType = sceneParam(path, "Root", "sceneType").toInt();
    // A missing sceneType reads as 0 and so counts as an ordinary scene. pictureSize is left alone
    // on this path, and load() keeps its (-1, -1).
    if (sceneType != TransitionSceneType) {
        const QImage thumbnail = sceneParam(path, "Scene", "thumbnail").value<QImage>();
        if (thumbnail.isNull())
            return false;
        updateIcon(thumbnail.scaled(m_iconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        return true;
    }
    // A transition shows its preview movie, written once per base name.
    const QString movie = previewMovieOf(path);
    // A missing file has size 0 as well, so both a missing and an empty movie are written again.
    if (QFileInfo(movie).size() <= 0) {
        const QByteArray clip = sceneParam(path, "Scene", "thumbnailClip").toByteArray();
        if (clip.isEmpty() || !writeMovie(movie, clip))
            return false;
    }
    if (!openPreview(movie)) {
        qWarning() << "Open Error :" << movie;
        return false;
    }
    *pictureSize = QSize(m_decoder->getWidth(), m_decoder->getHeight());
    m_decoder->play();
    // The still the scene stores (its middle, both pictures in it) tells more than the movie's
    // first frame, which shows only the outgoing one: it is the icon when there is one.
    const QImage still = sceneParam(path, "Scene", "thumbnail").value<QImage>();
    if (!still.isNull())
        updateIcon(still.scaled(m_iconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    else
        display(0);
    // stop() puts this icon back after a preview. The decoder is closed now and opened again by
    // the first seek() or play().
    m_restoreIcon = icon();
    releasePreview();
    if (sceneParam(path, "Clip", "aliasName").toString() == StingerAlias)
        setData(StingerRole, true);
    return true;
}

bool MovieItem::loadTemplate(const QString& path, QSize* pictureSize)
{
    const QByteArray clip = KStudio::SceneSerializer::extractTemplateClip(path).toByteArray();
    if (clip.isEmpty())
        return false;
    // A template may have been saved again under the same name: its movie is written anew.
    const QString movie = previewMovieOf(path);
    if (!writeMovie(movie, clip))
        return false;
    if (!openPreview(movie)) {
        qWarning() << "Open Error :" << movie;
        return false;
    }
    *pictureSize = QSize(m_decoder->getWidth(), m_decoder->getHeight());
    m_decoder->play();
    // The result is not tested: a first frame that cannot be decoded leaves the icon as it was,
    // and the template still loads.
    display(0);
    releasePreview();
    return true;
}

bool MovieItem::load(const QString& path, QRectF* rect, const QSize& iconSize, const QFont& font, bool withSuffix,
                     int flags)
{
    // Ended before m_iconSize changes, because the worker and the resampler go by the old size.
    stop();
    releasePreview();
    m_iconSize = iconSize;
    const QFileInfo info(path);
    // baseName() stops at the first dot: "intro.v2.mp4" gives "intro". The tooltip keeps the text
    // that the caption may have to shorten.
    QString caption = withSuffix ? info.fileName() : info.baseName();
    const QString tooltip = caption;
    if (iconSize.width() > 0)
        caption = boundingText(int(iconSize.width() * 0.9), caption, QStringLiteral("..."), font);
    // Nothing but the preview and the icon size has changed so far; the caption is set for an
    // existing file only.
    if (!info.exists())
        return false;
    setData(Qt::DisplayRole, caption);
    setData(Qt::ToolTipRole, tooltip);
    QSize pictureSize(-1, -1);
    const QString suffix = suffixOf(path);
    Kind found = NoKind;
    // flags says which kinds the caller takes. A known suffix whose flag is off matches no branch
    // and ends as NoKind, which is refused below.
    if ((flags & Movie) && VideoFileExtensionList.contains(suffix)) {
        // Opened to prove the file is playable and to get its size; this branch sets no icon.
        MpegDecoder decoder;
        if (!decoder.open(path, EnumType::DecoderSoftware, true, false)) {
            qWarning() << "Open Error :" << path;
            return false;
        }
        pictureSize = QSize(decoder.getWidth(), decoder.getHeight());
        found = Movie;
    } else if ((flags & Audio) && AudioFileExtensionList.contains(suffix)) {
        auto* decoder = new MpegDecoder;
        if (!decoder->open(path, EnumType::DecoderSoftware, true, true)) {
            delete decoder;
            qWarning() << "Open Error :" << path;
            return false;
        }
        m_decoder = decoder;
        pictureSize = QSize(decoder->getWidth(), decoder->getHeight());
        decoder->play();
        decoder->cancel();
        // A sound may carry a picture, such as a cover, which is tried first; otherwise the tile
        // is black.
        if (!display(0)) {
            QImage black(iconSize, QImage::Format_RGB32);
            black.fill(Qt::black);
            updateIcon(black);
        }
        releasePreview();
        found = Audio;
    } else if ((flags & Image) && ImageFileExtensionList.contains(suffix)) {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (!image.isNull()) {
            pictureSize = image.size();
            updateIcon(fittedImage(image, iconSize));
        }
        found = Image;
    } else if ((flags & Scene) && suffix == ProjectFileExtension) {
        if (!loadScene(path, &pictureSize))
            return false;
        found = Scene;
    } else if ((flags & Scene) && suffix == TemplateSuffix) {
        if (!loadTemplate(path, &pictureSize))
            return false;
        found = Template;
    }
    if (found == NoKind)
        return false;
    // Reached on success alone, so a refused file leaves the entry's earlier kind and path in
    // place, though its caption may have changed already.
    setKind(found, path);
    if (rect)
        m_originRect = *rect;
    setMediaSize(pictureSize);
    return true;
}

// Uses no entry and no member, so it can run on a worker. On failure only out->error is written;
// the other fields are filled in together at the end.
bool MovieItem::readThumbnail(const QString& path, const QSize& iconSize, Thumbnail* out)
{
    if (!out)
        return false;
    const QFileInfo info(path);
    const Kind kind = kindOf(path);
    const auto refuse = [&](const QString& why) {
        out->error = why;
        qWarning().noquote() << "Cannot open" << path << ":" << why;
        return false;
    };
    if (!info.exists())
        return refuse(tr("the file is not there"));
    if (kind == NoKind)
        return refuse(tr("it is of no kind this list takes"));
    if (!info.isReadable())
        return refuse(tr("the file cannot be read"));
    Thumbnail result;
    result.kind = kind;
    if (kind == Movie || kind == Audio) {
        MpegDecoder decoder;
        if (!decoder.open(path, EnumType::DecoderSoftware, true, true))
            return refuse(kind == Movie ? tr("it is no video that can be played (damaged or of another kind)")
                                        : tr("it is no sound that can be played (damaged or of another kind)"));
        result.mediaSize = QSize(decoder.getWidth(), decoder.getHeight());
        decoder.play();
        decoder.cancel();
        AVResampler* resampler = nullptr;
        // A movie is shown from a tenth of its length, past a possible black start: a duration of
        // 60 gives frame 6 * PreviewRate. A sound is asked for frame 0.
        const int frame = kind == Movie ? int(decoder.getDuration() * 10 / 100 * PreviewRate) : 0;
        result.picture = decodedFrame(decoder, resampler, frame, iconSize);
        delete resampler;
        // A movie that opens but yields no frame is still accepted, with a null picture; a sound
        // gets the note instead.
        if (result.picture.isNull() && kind == Audio)
            result.picture = musicNote(iconSize);
    } else if (kind == Image) {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull())
            return refuse(tr("it is no picture that can be shown (damaged or of another kind)"));
        result.mediaSize = image.size();
        result.picture = fittedImage(image, iconSize);
    } else {
        // A scene file names its root object; one that does not is no scene.
        if (!SceneFiles::instance()->extractParam(path, QStringLiteral("Root"), QStringLiteral("typename")).isValid())
            return refuse(tr("it is no scene file (damaged or of another kind)"));
        // The still the scene stores with its scene object, read without loading the scene.
        const QImage stored = sceneParam(path, "Scene", "thumbnail").value<QImage>();
        // A scene without a stored still is accepted too, and its picture stays null.
        if (!stored.isNull()) {
            result.mediaSize = stored.size();
            result.picture = stored.scaled(iconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    }
    *out = result;
    return true;
}

bool MovieItem::loadThumbnail(const QString& path, QRectF* rect, const QSize& iconSize, const QFont& font,
                              QString* error)
{
    stop();
    releasePreview();
    m_iconSize = iconSize;
    Thumbnail thumbnail;
    // Read into a local first, so that a refused file leaves the entry's kind, path, caption and
    // icon as they were.
    if (!readThumbnail(path, iconSize, &thumbnail)) {
        if (error)
            *error = thumbnail.error;
        return false;
    }
    if (rect)
        m_originRect = *rect;
    setThumbnail(path, thumbnail, iconSize, font);
    return true;
}

void MovieItem::setThumbnail(const QString& path, const Thumbnail& thumbnail, const QSize& iconSize,
                             const QFont& font)
{
    m_iconSize = iconSize;
    setKind(thumbnail.kind, path);
    // A null picture keeps the icon the entry has.
    if (!thumbnail.picture.isNull())
        updateIcon(thumbnail.picture);
    // For a scene the size read is that of its stored still, not of its media, so it is passed on
    // as unknown, as load() does for an ordinary scene.
    setMediaSize(thumbnail.kind == Scene ? QSize(-1, -1) : thumbnail.mediaSize);
    const QString name = QFileInfo(path).fileName();
    setData(Qt::DisplayRole, boundingText(int(iconSize.width() * 0.9), name, QStringLiteral("..."), font));
    setData(Qt::ToolTipRole, name);
}

bool MovieItem::seek(int percent)
{
    // The preview is opened by the first seek. A sound is not opened here, so without a running
    // preview it returns false, as does a scene with no preview movie.
    if (!m_decoder && (m_kind == Movie || m_kind == Scene || m_kind == Template)) {
        const QString file = m_kind == Movie ? mediaPath() : previewMovieOf(mediaPath());
        if (openPreview(file))
            m_decoder->play();
    }
    if (!m_decoder)
        return false;
    // The percentage becomes a frame at PreviewRate: 50 percent of a duration of 10 gives 5 *
    // PreviewRate.
    m_currentFrame = percent * (m_decoder->getDuration() * PreviewRate / 100.0);
    // Stored before the cancel below: the worker whose decode is broken off then finds the new
    // frame waiting and does not retry the old one.
    m_requestedFrame.store(int(m_currentFrame));
    // The running decode returns with the next frame that comes, and the worker goes on with
    // this one.
    if (m_decoder->isDecoding())
        m_decoder->cancel();
    if (m_worker) {
        m_worker->wakeThread();
        return true;
    }
    // Made on the first seek and kept until the preview is released or played, so later seeks just
    // wake it.
    m_worker = new WorkerThread(static_cast<IDisplayThread*>(this));
    m_worker->moveToThread(thread());
    m_worker->start(QThread::InheritPriority);
    return true;
}

void MovieItem::play()
{
    // The timer doubles as the sign that the entry is playing.
    if (m_timer)
        return;
    if (!m_decoder) {
        const QString file = (m_kind == Scene || m_kind == Template) ? previewMovieOf(mediaPath()) : mediaPath();
        if (openPreview(file))
            m_decoder->play();
    }
    // Started even when the preview did not open; render() then returns at once until stop()
    // removes the timer. Playing goes on from m_currentFrame, so after a seek it starts there.
    m_timer = new QTimer(this);
    m_timer->setInterval(PreviewTickMs);
    connect(m_timer, &QTimer::timeout, this, &MovieItem::render);
    m_timer->start();
}

void MovieItem::render()
{
    if (!m_decoder)
        return;
    if (m_currentFrame < m_decoder->getDuration() * PreviewRate) {
        // Played on this thread: no seek worker runs while the item plays.
        if (m_worker) {
            m_requestedFrame.store(-1);
            if (m_decoder->isDecoding())
                m_decoder->cancel();
            delete m_worker;
            m_worker = nullptr;
        }
        // A frame that fails leaves the last picture standing, and the count still moves on, so
        // one bad frame does not hold up the preview.
        const QImage image = decodeFrame(int(m_currentFrame));
        if (!image.isNull())
            updateIcon(image);
        m_currentFrame += 1;
    } else {
        // At the end the position goes back to the start, and stop() restores the still icon.
        m_currentFrame = 0;
        stop();
    }
}

void MovieItem::stop()
{
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        // Null before render() is called below: with a duration of 0 render() calls stop() again,
        // and that call must skip this block or the two would go on calling each other.
        m_timer = nullptr;
        if (m_decoder) {
            m_requestedFrame.store(-1);
            if (m_decoder->isDecoding())
                m_decoder->cancel();
            // The worker has to be gone before the decoder is moved and read on this thread.
            delete m_worker;
            m_worker = nullptr;
            // The first picture again; the next preview starts from it too.
            m_decoder->seek(0);
            m_currentFrame = 0;
            render();
            // render() has counted on to 1, so the position is set back once more.
            m_currentFrame = 0;
        } else {
            m_currentFrame = 0;
        }
    }
    // An entry that was only scrubbed has no timer and comes straight here: its preview is closed
    // and m_currentFrame keeps the last position.
    if (m_decoder)
        releasePreview();
    // Set by loadScene() for transitions; other entries keep the picture shown last.
    if (!m_restoreIcon.isNull())
        setIcon(m_restoreIcon);
}

void MovieItem::playOnly(QListWidget* list, QListWidgetItem* entered)
{
    if (!list)
        return;
    // The others are stopped before the entered one starts. A null entered matches no item, so all
    // of them stop, which is what stopAll() uses.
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

QPixmap MovieItem::makeIcon(const QImage& image, int width, int height, int radius)
{
    DarkUX* look = DarkUX::instance();
    const QColor light = look ? look->color(0) : QColor(40, 40, 40).lighter(150);
    const QColor dark = look ? look->color(1) : QColor(24, 24, 24).lighter(150);
    // One 16 x 16 tile with two dark 8 x 8 squares on light; as a brush it repeats into a
    // chequered ground that shows through transparent pictures.
    QPixmap tile(16, 16);
    tile.fill(light);
    {
        // The inner block ends this painter before the tile is used as a brush.
        QPainter painter(&tile);
        painter.fillRect(0, 0, 8, 8, dark);
        painter.fillRect(8, 8, 8, 8, dark);
    }
    // At least 1 x 1, as a pixmap without area cannot be painted on.
    QPixmap pixmap(qMax(width, 1), qMax(height, 1));
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect(), QBrush(tile));
    if (!image.isNull()) {
        painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        // The image is used as a brush because filling a rounded rectangle with it cuts its
        // corners, which drawing the image would not.
        painter.setBrush(QBrush(image));
        // Centres the picture, and the brush moves along: 104 x 78 in a 140 x 78 icon starts at
        // (18, 0). A larger picture gets a negative offset and loses its edges evenly.
        painter.translate((width - image.width()) / 2, (height - image.height()) / 2);
        painter.drawRoundedRect(QRectF(0, 0, image.width(), image.height()), radius, radius, Qt::AbsoluteSize);
    }
    return pixmap;
}

QString MovieItem::boundingText(int maxWidth, const QString& text, const QString& ellipsis, const QFont& font)
{
    const QFontMetrics metrics(font);
    const int ellipsisWidth = metrics.horizontalAdvance(ellipsis);
    // Text that fits is returned whole; the rest keeps its start and its end, so the extension
    // stays readable.
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    QString head = text;
    // The head gets half of what the ellipsis leaves. With 10 pixels a character, an ellipsis of
    // 12 and maxWidth 126, 2 * 50 + 12 = 112 fits and 2 * 60 + 12 = 132 does not, so five
    // characters stay.
    do
        head.chop(1);
    while (!head.isEmpty() && 2 * metrics.horizontalAdvance(head) + ellipsisWidth > maxWidth);
    QString tail = text;
    // The tail is measured without the ellipsis: in the same example 2 * 60 = 120 fits, so six
    // characters stay and the whole is 50 + 12 + 60 = 122 wide. With no room at all both parts end
    // empty and the dots remain.
    do
        tail.remove(0, 1);
    while (!tail.isEmpty() && 2 * metrics.horizontalAdvance(tail) > maxWidth);
    return head + QStringLiteral("...") + tail;
}
