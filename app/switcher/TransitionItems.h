#pragma once
// The thumbnail items of the transition panels and the transition browser: the data roles they
// carry, building an item from a scene file, and the transition object an item owns.
//
// Thread: the user-interface thread.

#include <QFont>
#include <QSize>
#include <QString>

class ITransition;
class MovieItem;
class QListWidgetItem;

namespace TransitionRole {
enum : int {
    Transition = 256,  // the item's ITransition, its address as a 64-bit integer (owned by the panel)
    Default = 1000,    // "default" on built-in scenes
    Stinger = 1001,    // true on stinger scenes
    StingerClip = 1002 // a stinger's clip file
};
}

namespace TransitionItems {
// What the lists accept (movie, picture, sound and scene).
constexpr int kMediaKinds = 960;

// A thumbnail of the scene file at path, shown with its name without extension; stinger scenes
// are marked with TransitionRole::Stinger. Null when the file does not load, with the reason (in
// the operator's words) in *why.
MovieItem* loadItem(const QString& path, const QSize& size, const QFont& font, QString* why = nullptr);
// A scene transition built from the file at path and loaded; null when it does not load, with
// the reason in *why.
ITransition* createTransition(const QString& path, QString* why = nullptr);
// A panel's thumbnail: loadItem's item holding the transition built from the same file; null
// when either does not load, with the reason in *why. With readFrom (a copy of path's file, under
// its name, that a worker has read already) both are built from the copy and path itself is not
// opened again; the item names path.
MovieItem* loadWithTransition(const QString& path, const QSize& size, const QFont& font, QString* why,
                              const QString& readFrom = QString());

ITransition* transitionOf(const QListWidgetItem* item);
void setTransition(QListWidgetItem* item, ITransition* transition);
// Destroys the item's transition and clears the role.
void destroyTransition(QListWidgetItem* item);
bool isStinger(const QListWidgetItem* item);
// The file of a MovieItem; empty for other items.
QString mediaPath(const QListWidgetItem* item);
// The settings key of a stinger's clip: "tq.<shown name in lower case>.mediapath".
QString clipKey(const QListWidgetItem* item);
// The keys of the "ContentsList" setting (ContentsListSetting): a panel's scene files, and the
// transition browser's own.
QString panelKey(int layer);
QString browserKey();
} // namespace TransitionItems
