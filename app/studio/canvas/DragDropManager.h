#pragma once
// Files dragged onto the studio from outside the program become scene objects. While the drag
// is over the canvas every file that loads as a list item shows as a placeholder rectangle of its
// media's size, centred under the pointer and snapped to the guides; leaving removes them; the
// drop replaces each with an SVG, image or clip object at the placeholder's place, frame range,
// stacking order and parent, the whole drop as one undo step "Create Media". Placeholders never
// reach the undo history.
//
// Payloads: a URL list (X11 file managers send text/uri-list), or without URLs a text of one
// path per line. Accepted kinds: movies, pictures and sound in the live program, studio scenes
// as well in the standalone studio (they get a placeholder but make no object).
//
// One instance (Singleton), created and deleted by the studio window; registered with the three
// drop targets under its own address, the key of drags from outside the program. Thread: the
// user-interface thread; scene changes hold the engine's canvas-change mutex, the dropped files
// are opened before it is taken.

#include "app/studio/canvas/DragDrop.h"
#include "libcommon/core/Singleton.h"
#include "libcommon/presets/MediaPreset.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class MovieItem;
class QMimeData;
class SourceSwap;
namespace KStudio {
class BaseEditor;
}

class DragDropManager : public Singleton<DragDropManager>, public KStudio::DragDropHandler {
public:
    explicit DragDropManager(ISystemManager* host);
    ~DragDropManager() override;

    bool onDragEnter(QEvent* event, QPointF& scenePos) override;
    void onDragLeave() override;
    bool onDragMove(KStudio::HandlerType type, unsigned int modifiers, QPointF& scenePos) override;
    void onDragDropped(KStudio::HandlerType type, QPointF& scenePos) override;

    // A placeholder (a "Shape" preview object of the item's media size at point) or the final
    // object the item's file makes (null for a file of no object kind), under parent.
    KStudio::BaseEditor* createObject(MovieItem* item, const QPointF& point, bool placeholder,
                                      KStudio::BaseEditor* parent);
    // Opens in swap, before the canvas is taken, the source of the final object that the next
    // createObject of item makes (its clip's or picture's file).
    void openAhead(MovieItem* item, SourceSwap& swap);
    // The placeholders of the drag in progress.
    const QList<KStudio::BaseEditor*>& dragObjects() const { return m_objects; }
    // Forgets the drag: deletes the items, leaves the placeholders to their scene.
    void clear();

    // The paths of a payload in order: its URLs' local files, or without URLs its text's lines
    // (empty lines and lone carriage returns left out).
    static QStringList payloadPaths(const QMimeData* data);
    // The kinds a dragged file may be: movie, picture, sound, and scenes when standalone.
    static int kindMask(bool internal);

private:
    // The final object's kind and preset for item: the one openAhead made for it, else a new one.
    QString objectKind(MovieItem* item) const;
    MediaPreset objectPreset(MovieItem* item);

    QList<MovieItem*> m_items;
    QList<KStudio::BaseEditor*> m_objects;
    // The presets openAhead made, each taken by the next createObject of its item.
    QHash<MovieItem*, MediaPreset> m_opened;
};
