#pragma once
// The objects the canvas's right-click menu adds to the current scene: what one Add or Add
// Reference entry makes (the object kind and its own properties at the canvas size), and the
// creation itself: every other object deselected, the new object centred on the canvas over the
// whole scene length, with its keyframe container, as one undo step "Create Object", then the
// document's selection. Network streams get the canvas's frame, so that a click reaches them
// before any source is connected.
// Also the file-dialog filter of the Media Source entry and the web page's start address.
//
// Thread: the user-interface thread. create() holds the engine's canvas-change mutex while the
// scene changes; it is never called while a menu or dialog is open.

#include "libkinetstudio/model/PropertyValue.h"

#include <QMap>
#include <QSize>
#include <QString>
#include <QVariant>

namespace KStudio {
class BaseEditor;
class SceneManager;
} // namespace KStudio

namespace CanvasObjects {

using PropertyMap = QMap<QString, KStudio::PropertyValue>;

// The menu entries that make an object.
enum class Entry {
    VideoCapture, // data: a copy of the device's MediaPreset
    AudioCapture, // data: MediaModel::AudioDevice; text: the device name
    DisplayCapture, // data: DisplayInfo; text: the display name
    MediaSource, // file: the chosen file
    Stream,
    Hls,
    Ndi, // data: QVariantMap of NDI address -> NDI name
    Webpage,
    Widget, // data: the type name ("ScrollText", "Clock")
    Shape, // data: the type name; text: the entry's label
    Reference, // data: QVariantMap of one layout type -> slot index
};

struct Request {
    Entry entry = Entry::Shape;
    QVariant data;
    QString text;
    QString file;
};

// What an entry makes: the kind and the entry's own properties. An empty type name makes nothing
// (a media file whose suffix is in none of the lists).
struct Description {
    QString typeName;
    PropertyMap properties;
};

Description describe(const Request& request, const QSize& canvas);

// The kind a media file makes by its suffix: "Svg" for exactly "svg" in lower case, else
// "Image", "Clip" (video or sound) by the lower-cased suffix; empty for none. *kind receives
// the media kind (-1 for SVG, unset).
QString mediaKind(const QString& path, int* kind);

// Creates the object in the document's current scene in one undo step "Create Object"; null when
// the description makes nothing or the library refuses the kind (no undo step either way).
KStudio::BaseEditor* create(KStudio::SceneManager* document, const Description& description);

// "All Media Files (...);;Video Files (...);;Audio Files (...);;Image Files (...)".
QString mediaFileFilter();

// The address a new web page opens: the "ks.webpage.startPage" setting, else a public search
// engine's home page over HTTPS.
QString startPage();

} // namespace CanvasObjects
