#pragma once
// The single owner of the input slots: one MediaGroup per CAM, CLIP, STILL, M/E and AUDIO slot,
// made once at start without a source, in that order, and handed to the engine as its input
// list. It puts engine sources into slots (sharing a live input between slots), clears and
// stops them when a project closes or loads, finds slots for the rest of the program, seeks
// slot sources for the media browsers, detaches remote streams that lose their connection,
// builds the camera slots' sources from the project's "CAMERA", "PTZ" and "WEBRTC" objects and
// converts pictures to and from the base64 PNG text of the project document.
//
// One instance (Singleton), made by the project manager after the engine. Thread: the
// user-interface thread; itemOfType is also called by the display threads (no lock: the list
// never changes between construction and destruction).

#include "app/control/Model.h"
#include "libcommon/core/Singleton.h"
#include "libcommon/presets/CodecPreset.h"

#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <memory>

class GLContext;
class Media;
class MediaGroup;
class MediaPreset;

class MediaManager : public QObject, public Singleton<MediaManager> {
    Q_OBJECT
public:
    MediaManager();
    ~MediaManager() override;

    // The first slot whose layout type and index equal the arguments, or null.
    MediaGroup* itemOfType(int layoutType, int layoutIndex) const;
    const QList<MediaGroup*>& mediaItems() const { return m_mediaItems; }
    // The first slot whose current source has the same preset as media, or null.
    MediaGroup* itemOfMedia(Media* media) const;
    int indexOfItem(MediaGroup* item) const { return m_mediaItems.indexOf(item); }
    // A slot object with no source, not added to the list (the caller owns it).
    MediaGroup* createMediaGroup(int layoutType, int layoutIndex);

    // Puts a source made from preset into the slot, or clears the slot with null; false when
    // no source could be made (the slot is then empty).
    bool setMedia(int layoutType, int layoutIndex, MediaPreset* preset);
    void clearItems();
    void stopItems();
    // Seeks the slot's source to the frame (movies by frame, others by time).
    void seeking(int layoutType, int layoutIndex, int frame);

    // Project loading: the weighted count of camera load steps, then the camera slots' sources,
    // PTZ links and the guest-call codec settings from the project document.
    int itemCount() const;
    void loadItems();
    CodecPreset loadWebrtcSetting() const;
    void saveWebrtcSetting();

    // The slot's "MEDIA_EFFECT" entry of path (camera slots: the whole slot) goes.
    void removeEffectSetting(int layoutType, int layoutIndex, const QString& path);
    // (MarkIn, MarkOut) of the slot's entry of path; (-1, -1) without one.
    QPair<double, double> markInEffectSetting(int layoutType, int layoutIndex, const QString& path);

    // The slots' GL context (shared with the engine's) current on the calling thread, and let
    // go again; false without one.
    bool makeCurrent();
    void doneCurrent();

    // A picture as base64 PNG text, and back (null unless the text is a PNG).
    static QJsonValue jsonValFromPixmap(const QPixmap& pixmap);
    static QPixmap pixmapFrom(const QString& text);
    static QPixmap pixmapFrom(const QVariant& value);
    static QPixmap pixmapFrom(const QJsonValue& value);

signals:
    void videoFormatChanged(int format, int layoutType, int layoutIndex);
    void connectionChanged(int videoConnection, int audioConnection, int layoutType, int layoutIndex);
    // One load step of a slot finished while a project loads.
    void loaded(int layoutType, int steps);

public slots:
    void remoteDisconnected(Media* media);

private:
    void initialize();
    // Reads one camera slot's "CAMERA" entry and puts its source into the slot.
    void loadCamera(int index, const QJsonObject& entry);
    void loadPtz(int index, const QJsonObject& entry);

    std::unique_ptr<GLContext> glContext;
    QList<MediaGroup*> m_mediaItems;
    QMutex mutex{QMutex::Recursive};
    int m_camCount = SlotCount::Cam;
    int m_clipCount = SlotCount::Clip;
    int m_stillCount = SlotCount::Still;
    int m_audioCount = SlotCount::Audio;
    int m_meCount = SlotCount::Me;
};
