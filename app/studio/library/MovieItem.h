#pragma once
// One entry of the program's file lists: a studio scene ("ksprj"), an object template ("otl"),
// a movie, a still picture or a sound file, shown as a caption over an icon. The icon is a still
// drawn centred with rounded corners on the dark look's checkerboard (makeIcon, which other
// lists use for their own icons too), and while the pointer rests on the entry it can show a
// preview in place of the still: the frame under the pointer (seek, decoded on a worker thread)
// or the whole movie once through (play). A transition scene's and a template's preview movie
// is stored in the file and written, by base name, into the user's preview folder first.
//
// Thread: the user-interface thread, except displayThread (one seek's decode, on the item's own
// worker) and readThumbnail (may run on any thread).

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/engine/ThreadBodies.h"
#include "libwidgets/widgets/lists/IListItem.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QListWidgetItem>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

#include <atomic>

class AVResampler;
class MpegDecoder;
class QListWidget;
class QTimer;
class WorkerThread;

class MovieItem : public QObject, public QListWidgetItem, public IListItem, public IDisplayThread {
    Q_OBJECT
public:
    // The media kinds of a file (EnumType::MediaType bits); the flags of load are these bits.
    enum Kind { NoKind = 0, Movie = 64, Image = 128, Audio = 256, Scene = 512, Template = 1024 };
    // The item data role that is true on a stinger transition scene.
    static constexpr int StingerRole = 1001;
    // The frame counter of previews runs at this rate, whatever the file's own.
    static constexpr double PreviewRate = 30.0;
    // A playing preview steps one frame per tick of this many milliseconds.
    static constexpr int PreviewTickMs = 16;
    // The scrub worker looks for a newer frame at least this often while it idles.
    static constexpr int SeekPollMs = 10;
    // A scrub frame the decoder gave up on is asked for this many times in all.
    static constexpr int SeekAttempts = 3;

    // What readThumbnail finds: the kind, the picture fitted for the icon (null for a scene
    // without a stored one) and the media's picture size ((-1, -1) when unknown).
    struct Thumbnail {
        Kind kind = NoKind;
        QImage picture;
        QSize mediaSize{-1, -1};
        // Why the file could not be read, in the operator's words (readThumbnail false).
        QString error;
    };

    MovieItem();
    ~MovieItem() override;

    // Loads path as an item of one of the kinds in flags (a template counts under Scene):
    // caption (the file name, or its base name without withSuffix, shortened to 0.9 of the icon
    // width), tooltip, icon, kind and picture size. A movie gets no icon here (loadThumbnail
    // gives it one). False when the file is missing, of no accepted kind, or does not open.
    bool load(const QString& path, QRectF* rect, const QSize& iconSize, const QFont& font, bool withSuffix,
              int flags);
    // Loads only the icon and caption of a movie, sound, picture or scene file; false, with the
    // reason in *error, when it cannot be read.
    bool loadThumbnail(const QString& path, QRectF* rect, const QSize& iconSize, const QFont& font,
                       QString* error = nullptr);
    // Shows an already read thumbnail (see readThumbnail) for path.
    void setThumbnail(const QString& path, const Thumbnail& thumbnail, const QSize& iconSize, const QFont& font);
    // Opens and decodes the file into a picture for an icon of iconSize; false (with out->error)
    // when the file is missing, of no known kind, a movie or sound that does not open, a picture
    // that does not decode, or not a scene file (logged).
    static bool readThumbnail(const QString& path, const QSize& iconSize, Thumbnail* out);

    // A regular file (no symbolic link) whose suffix is a movie, sound, picture or scene one.
    static bool isLoadable(const QString& path);
    // The kind of a file by its lower-cased suffix (templates are not told apart here); NoKind
    // for none.
    static Kind kindOf(const QString& path);
    Kind kind() const { return m_kind; }

    // A width x height checkerboard (16-pixel tiles of the dark look's first two greys) with
    // image, when not null, drawn centred at its own size as a rounded rectangle of radius;
    // what lies outside the pixmap is cut off.
    static QPixmap makeIcon(const QImage& image, int width, int height, int radius);
    // text when it fits maxWidth in font; otherwise a head and a tail of it, each at most half
    // of what is left (the head after the ellipsis's width), around "...".
    static QString boundingText(int maxWidth, const QString& text, const QString& ellipsis, const QFont& font);

    // Decodes preview frame (at PreviewRate) of the open preview and shows it at once.
    bool display(int frame);
    // Shows the preview frame at percent (0..100) of the duration, decoded on the worker; false
    // when the item has nothing to preview.
    bool seek(int percent);
    // Plays the preview once through, one frame per tick; stop() ends either preview, releases
    // the file and puts back the still of a transition scene.
    void play();
    void stop();
    bool isPlaying() const { return m_timer != nullptr; }
    // The hover rule of the lists: the entered entry plays, every other one stops; leaving the
    // list stops them all.
    static void playOnly(QListWidget* list, QListWidgetItem* entered);
    static void stopAll(QListWidget* list);

    void setTimeScale(double scale) { m_timeScale = scale; }
    double timeScale() const { return m_timeScale; }
    double currentFrame() const { return m_currentFrame; }
    QString mediaPath() const { return mediaPreset().mediaInfo()->url; }
    QRectF* originRect() { return &m_originRect; }
    const QRectF* originRect() const { return &m_originRect; }
    // The preview movie of a transition scene or template file: its base name in the user's
    // preview folder; empty when there is no usable folder.
    static QString previewMovieOf(const QString& path);

    // IListItem
    QString id() const override { return m_id; }
    void setId(const QString& id) override { m_id = id; }
    const MediaPreset& mediaPreset() const override { return m_mediaPreset; }
    MediaPreset& mediaPreset() { return m_mediaPreset; }
    void setMediaPreset(const MediaPreset& preset) override { m_mediaPreset = preset; }
    QSize mediaSize() const override { return m_mediaSize; }
    void setMediaSize(const QSize& size) override { m_mediaSize = size; }

    // IDisplayThread: the scrub worker's body, decoding the frame last asked for.
    void displayThread() override;

private slots:
    void render();
    void updateIcon(const QImage& image);

private:
    bool openPreview(const QString& file);
    void releasePreview();
    QImage decodeFrame(int frame);
    void setKind(Kind kind, const QString& path);
    bool loadScene(const QString& path, QSize* pictureSize);
    bool loadTemplate(const QString& path, QSize* pictureSize);

    MpegDecoder* m_decoder = nullptr;
    AVResampler* m_resampler = nullptr;
    QSize m_iconSize{96, 54};
    int m_cornerRadius = 4;
    WorkerThread* m_worker = nullptr;
    double m_currentFrame = 0.0;
    // The frame the scrub worker is to show next; -1 for none (shared with the worker).
    std::atomic<int> m_requestedFrame{-1};
    QRectF m_originRect;
    QString m_id;
    MediaPreset m_mediaPreset;
    QSize m_mediaSize{-1, -1};
    QTimer* m_timer = nullptr;
    double m_timeScale = 1.0;
    QIcon m_restoreIcon;
    Kind m_kind = NoKind;
};
