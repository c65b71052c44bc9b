#pragma once
// Owner of the input slots: one MediaGroup per CAM, CLIP, STILL, M/E and AUDIO slot, made
// without a source, in that order. The control commands find a slot by its address here.
// Making sources for the slots from the project comes with the input slots.
//
// One instance (Singleton). Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

#include <QJsonValue>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QObject>

class Media;
class MediaGroup;

class MediaManager : public QObject, public Singleton<MediaManager> {
    Q_OBJECT
public:
    MediaManager();
    ~MediaManager() override;

    // The first slot whose layout type and index equal the arguments, or null.
    MediaGroup* itemOfType(int layoutType, int layoutIndex) const;
    const QList<MediaGroup*>& mediaItems() const { return m_mediaItems; }
    // The first slot whose current source is media (same preset object), or null.
    MediaGroup* itemOfMedia(Media* media) const;
    int indexOfItem(MediaGroup* item) const { return m_mediaItems.indexOf(item); }
    // A slot object with no source, not added to the list (the caller owns it).
    MediaGroup* createMediaGroup(int layoutType, int layoutIndex);

    // What project loading calls. Until the input slots read sources from the project these
    // load nothing (no items, no progress), stop every slot's playback and empty nothing.
    int itemCount() const { return 0; }
    void loadItems() {}
    void stopItems();
    void clearItems() {}
    // Removes the slot's "MEDIA_EFFECT" entry (or one key of it) from the project document.
    void removeEffectSetting(int layout, int index, const QString& key);
    // A pixmap as PNG in a Base64 JSON text, and back (null unless the text is a PNG).
    static QJsonValue jsonValFromPixmap(const QPixmap& pixmap);
    static QPixmap pixmapFrom(const QString& text);

signals:
    // Progress while loading.
    void loaded(int type, int step);

private:
    QList<MediaGroup*> m_mediaItems;
};
