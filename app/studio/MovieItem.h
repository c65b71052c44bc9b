#pragma once
// One entry of the thumbnail lists that the live program's browsers share: a list item that
// shows a file (movie, picture, sound or studio scene) as a thumbnail with its shortened name,
// and remembers the file's path, kind and picture size. Also the thumbnail painter of list
// items: a checkerboard of the dark look's two transparency greys with the picture drawn centred
// over it as a rounded rectangle.
//
// Thread: the user-interface thread, except readThumbnail, which opens and decodes the file and
// may run on any thread.

#include <QFont>
#include <QImage>
#include <QListWidgetItem>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class MpegDecoder;
class QListWidget;
class QTemporaryFile;
class QTimer;

class MovieItem : public QObject, public QListWidgetItem {
    Q_OBJECT
public:
    enum Kind { NoKind = 0, Movie = 64, Image = 128, Audio = 256, Scene = 512 };

    // What a thumbnail load finds: the kind, the picture (null for a scene without a stored one
    // and a sound without a picture) and the media size.
    struct Thumbnail {
        Kind kind = NoKind;
        QImage picture;
        QSize mediaSize;
    };

    MovieItem();
    ~MovieItem() override;

    // True when the path is a regular file (no symbolic link) whose lower-cased suffix is one of
    // the movie, sound or picture extensions or the scene extension.
    bool isLoadable(const QString& path) const;
    // Loads what the entry shows (the file is not kept open): false when the file is missing,
    // of no known kind, or a movie or sound that does not open (logged).
    bool loadThumbnail(const QString& path, QRectF* originRect, const QSize& size, const QFont& font);
    // Shows an already read thumbnail (see readThumbnail) for path.
    void setThumbnail(const QString& path, const Thumbnail& thumbnail, const QSize& size, const QFont& font);
    // The path of the last successful load (empty before).
    QString mediaPath() const { return m_path; }
    Kind kind() const { return m_kind; }
    QSize mediaSize() const { return m_mediaSize; }
    QRectF originRect() const { return m_originRect; }

    // The preview movie the entry plays while the pointer rests on it: a movie file itself, a
    // scene's stored preview clip. play() starts it (from its start, or where seek put it) and
    // the icon shows its pictures in turn, from the start again at its end; false when there is
    // nothing to play. stop() ends it and shows the thumbnail again.
    bool play();
    void stop();
    void seek(double seconds);
    bool isPlaying() const;
    static constexpr int PreviewFrameMs = 40;
    // The hover rule of the lists: the entered entry plays, every other entry of list stops;
    // leaving the list stops them all.
    static void playOnly(QListWidget* list, QListWidgetItem* entered);
    static void stopAll(QListWidget* list);

    // The kind of a file by its lower-cased suffix; NoKind for none.
    static Kind kindOf(const QString& path);
    // Opens and decodes the file into a picture fitted in size; false as for loadThumbnail.
    static bool readThumbnail(const QString& path, const QSize& size, Thumbnail* out);

    // A width x height pixmap: 8-pixel checkerboard squares (light first), and image (when not
    // null) scaled to fit, centred, clipped to a rounded rectangle of the given corner radius.
    static QPixmap makeIcon(const QImage& image, int width, int height, int radius);
    // The text when it fits the width in the font; otherwise its longest start whose doubled
    // width plus the ellipsis fits, the ellipsis, and its longest end whose doubled width fits.
    static QString boundingText(int width, const QString& text, const QString& ellipsis, const QFont& font);

private:
    void showPreviewFrame();

    QString m_path;
    QImage m_still;
    QSize m_iconSize;
    std::unique_ptr<MpegDecoder> m_preview;
    std::unique_ptr<QTemporaryFile> m_clip;
    QTimer* m_previewTimer = nullptr;
    int m_previewFrame = 0;
    Kind m_kind = NoKind;
    QSize m_mediaSize;
    QRectF m_originRect;
};
