/*
 * Makes canvas objects from library entries in two stages. The first turns a request into a type
 * name and a property map without touching the document; the second adds placement, frame range
 * and selection, then builds the object and its keyframe container as one undo step. An empty type
 * name means that there is nothing to make, and it travels from the file check through the
 * description to creation, which returns null for it. Sizes are laid out around the object's own
 * origin, because creation places that origin at the canvas centre.
 */
#include "app/studio/canvas/CanvasObjects.h"

#include "app/common/SharedTables.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/screen/DisplayInfo.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/RollTextPreset.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointF>
#include <QRectF>
#include <QSettings>
#include <QUuid>
#include <QVector2D>

namespace CanvasObjects {

namespace {

using KStudio::PropertyValue;

PropertyValue value(KStudio::PropertyType type, const QVariant& v)
{
    return PropertyValue{type, v, QString()};
}

PropertyValue initValue()
{
    return value(KStudio::PT_STRING, QString());
}

QString newId()
{
    return QUuid::createUuid().toString();
}

// Callers fill the preset completely before this call, since the map entry is made from its state
// at that moment.
void putPreset(PropertyMap& map, const MediaPreset& preset, bool reference)
{
    map.insert("mediaPreset", value(KStudio::PT_MEDIA_PRESET, QVariant::fromValue(preset)));
    map.insert("reference", value(KStudio::PT_BOOL, reference));
}

void putShape(PropertyMap& map, const QString& name, const QRectF& size)
{
    map.insert("name", value(KStudio::PT_STRING, name));
    map.insert("editable", value(KStudio::PT_BOOL, true));
    map.insert("size", value(KStudio::PT_RECT, size));
}

QString tr(const char* text)
{
    // Free functions have no class context of their own, so the texts are looked up under
    // "GraphicsView" in the translations.
    return QCoreApplication::translate("GraphicsView", text);
}

} // namespace

// The suffix is lowercased first, so "logo.SVG" gives "Svg". That type is tested before the image
// list and leaves the kind at MediaNone. Video and audio share the type "Clip" and differ only in
// the kind. An unknown suffix gives an empty type.
QString mediaKind(const QString& path, int* kind)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    int found = EnumType::MediaNone;
    QString type;
    if (suffix == QLatin1String("svg")) {
        type = QStringLiteral("Svg");
    } else if (ImageFileExtensionList.contains(suffix)) {
        type = QStringLiteral("Image");
        found = EnumType::MediaImage;
    } else if (VideoFileExtensionList.contains(suffix)) {
        type = QStringLiteral("Clip");
        found = EnumType::MediaStream;
    } else if (AudioFileExtensionList.contains(suffix)) {
        type = QStringLiteral("Clip");
        found = EnumType::MediaAudioFile;
    }
    // The kind is optional; callers that need only the type may pass null.
    if (kind)
        *kind = found;
    return type;
}

Description describe(const Request& request, const QSize& canvas)
{
    const int W = canvas.width();
    const int H = canvas.height();
    // Integer division: a canvas of 1920 by 1080 gives a square from -270, -270 with sides of 540.
    const QRectF square(-(H / 4), -(H / 4), H / 2, H / 2);
    Description out;
    PropertyMap& map = out.properties;
    MediaPreset preset;
    switch (request.entry) {
    case Entry::VideoCapture:
        out.typeName = QStringLiteral("VideoCapture");
        // The request carries a finished preset here; the other sources build theirs below.
        putPreset(map, request.data.value<MediaPreset>(), true);
        break;
    case Entry::AudioCapture:
        out.typeName = QStringLiteral("AudioCapture");
        *preset.audioDevice() = request.data.value<MediaModel::AudioDevice>();
        preset.mediaInfo()->kind = EnumType::MediaAudioInput;
        preset.mediaInfo()->url = request.text;
        putPreset(map, preset, true);
        break;
    case Entry::DisplayCapture: {
        const DisplayInfo display = request.data.value<DisplayInfo>();
        out.typeName = QStringLiteral("ScreenCapture");
        preset.mediaInfo()->kind = EnumType::MediaDisplayCapture;
        preset.mediaInfo()->url = request.text;
        preset.screenCaptureInfo()->screenId = display.id;
        preset.screenCaptureInfo()->rect = display.geometry;
        putPreset(map, preset, true);
        break;
    }
    case Entry::MediaSource: {
        int kind = EnumType::MediaNone;
        out.typeName = mediaKind(request.file, &kind);
        // An unsupported file leaves both the type name and the map empty, and create then makes
        // nothing.
        if (out.typeName.isEmpty())
            break;
        preset.mediaInfo()->id = newId();
        preset.mediaInfo()->url = request.file;
        preset.mediaInfo()->kind = kind;
        // Images and SVG files are marked as references, clips are not.
        putPreset(map, preset, out.typeName != QLatin1String("Clip"));
        break;
    }
    case Entry::Stream:
    case Entry::Hls:
        out.typeName = request.entry == Entry::Stream ? QStringLiteral("NetStream") : QStringLiteral("HlsStream");
        preset.mediaInfo()->id = newId();
        preset.mediaInfo()->kind = EnumType::MediaStream;
        preset.mediaInfo()->live = true;
        putPreset(map, preset, true);
        // The canvas's frame until a source is connected: a click reaches the new object.
        map.insert("size", value(KStudio::PT_RECT, QRectF(-(W / 2), -(H / 2), W, H)));
        break;
    case Entry::Ndi: {
        // The map is sorted by key, so the entry taken is the one with the lowest key, not the one
        // added first. Its key becomes the URL and its value the source name. An empty map leaves
        // both unset.
        const QVariantMap addresses = request.data.toMap();
        out.typeName = QStringLiteral("Ndi");
        preset.mediaInfo()->kind = EnumType::MediaNdi;
        preset.mediaInfo()->live = true;
        if (!addresses.isEmpty()) {
            preset.mediaInfo()->source = addresses.first().toString();
            preset.mediaInfo()->ndiUrl = addresses.firstKey();
        }
        preset.mediaInfo()->lowBandwidth = false;
        preset.mediaInfo()->audioOnly = false;
        preset.mediaInfo()->premultipliedAlpha = false;
        putPreset(map, preset, true);
        break;
    }
    case Entry::Webpage:
        out.typeName = QStringLiteral("WebBrowser");
        // A fixed page size that doesn't follow the canvas. The rectangle is centred on the
        // origin, -640 being half of 1280, and it must agree with the width and height given to
        // the preset.
        map.insert("size", value(KStudio::PT_RECT, QRectF(-640, -360, 1280, 720)));
        preset.mediaInfo()->id = newId();
        preset.mediaInfo()->url = startPage();
        preset.mediaInfo()->width = 1280;
        preset.mediaInfo()->height = 720;
        preset.mediaInfo()->kind = EnumType::MediaBrowser;
        putPreset(map, preset, false);
        break;
    case Entry::Widget:
        // The type name is taken from the request as it is. Only the scrolling text needs a
        // preset; other widgets go out with an empty map.
        out.typeName = request.data.toString();
        if (out.typeName == QLatin1String("ScrollText")) {
            preset.mediaInfo()->id = newId();
            preset.mediaInfo()->kind = EnumType::MediaTicker;
            putPreset(map, preset, false);
            map.insert("rollTextPreset",
                       value(KStudio::PT_ROLL_TEXT_PRESET, QVariant::fromValue(KStudio::RollTextPreset())));
        }
        break;
    case Entry::Shape: {
        out.typeName = request.data.toString();
        // Only the rectangle takes its width from the canvas; the others are squares of half
        // its height.
        const bool rectangle = out.typeName == QLatin1String("RectangleShape");
        // On a canvas of 1920 by 1080 the rectangle runs from -480, -270 and measures 960 by 540.
        putShape(map, request.text, rectangle ? QRectF(-(W / 4), -(H / 4), W / 2, H / 2) : square);
        if (out.typeName == QLatin1String("Text")) {
            map.insert("planeText", value(KStudio::PT_STRING, QStringLiteral("Sample Text")));
        } else if (request.text == tr("Star")) {
            map.insert("starShape", value(KStudio::PT_BOOL, true));
        }
        break;
    }
    case Entry::Reference: {
        const QVariantMap slot = request.data.toMap();
        KStudio::VirtualPreset reference;
        if (!slot.isEmpty()) {
            // The slot is a single pair: the key, read as a number, is the layout type and the
            // value is the index. Without a pair the preset keeps its defaults.
            reference.layoutType = slot.firstKey().toInt();
            reference.layoutIndex = slot.first().toInt();
        }
        out.typeName = QStringLiteral("RectangleShape");
        map.insert("virtualPreset", value(KStudio::PT_VIRTUAL_PRESET, QVariant::fromValue(reference)));
        putShape(map, QStringLiteral("Rectangle"), QRectF(-(W / 2), -(H / 2), W, H));
        // The shape has the canvas's full size and is scaled by half, so on 1920 by 1080 it
        // appears as 960 by 540.
        map.insert("scale", value(KStudio::PT_VECTOR2, QVector2D(0.5f, 0.5f)));
        break;
    }
    }
    return out;
}

// Returns null, with no change to the selection or history, when there is no scene or no type
// name. If the factory makes no object the result is null too, but the old selection has been
// cleared by then.
KStudio::BaseEditor* create(KStudio::SceneManager* document, const Description& description)
{
    KStudio::SceneEditor* scene = document ? document->currentScene() : nullptr;
    if (!scene || description.typeName.isEmpty())
        return nullptr;
    // The object's file is opened before the canvas is taken.
    SourceSwap swap;
    if (KStudio::BaseEditorFactory* factory = document->getEditorObjectFactory(description.typeName))
        factory->openAhead(description.properties, swap);
    // Held until the function returns. The swap is declared earlier and so is destroyed after the
    // lock is released.
    KStudio::CanvasLocker lock;
    QList<KStudio::BaseLayer*> selected;
    scene->selectedChildren(selected);
    for (KStudio::BaseLayer* layer : selected)
        layer->setSelected(false);

    const QSize canvas = KStudio::GraphicsScene::canvasSize();
    // Works on a copy of the description. An insert replaces an existing key, so the values set
    // here win over those described.
    PropertyMap map = description.properties;
    map.insert("init", initValue());
    map.insert("displayType", value(KStudio::PT_BOOL, true));
    map.insert("position", value(KStudio::PT_POINT, QPointF(canvas.width() / 2, canvas.height() / 2)));
    map.insert("startFrame", value(KStudio::PT_INT, 0));
    // The last frame is inclusive: a scene of 250 frames gives 0 to 249.
    map.insert("endFrame", value(KStudio::PT_INT, scene->duration() - 1));
    map.insert("selected", value(KStudio::PT_BOOL, true));

    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    // Object and keyframe container are recorded in one collection, so a single undo removes both.
    if (undo)
        undo->beginCollection(QStringLiteral("Create Object"));
    KStudio::BaseEditor* object = document->createEditorObject(scene, description.typeName, map, true, true, true);
    if (object) {
        PropertyMap keys;
        keys.insert("init", initValue());
        // The container is created with the new object as its parent, which is why it has to come
        // second.
        document->createEditorObject(object, QStringLiteral("KeyframeManager"), keys, false, true, true);
    }
    // Closed on failure as well, before the early return, so that the opened collection doesn't
    // stay open and gather later commands.
    if (undo)
        undo->endCollection(true, false);
    if (!object)
        return nullptr;
    // A network stream waits for its source's size before it can be picked; the one made here
    // has the canvas's frame already, which a click reaches.
    if (description.properties.contains("size") && !(object->flags() & QGraphicsItem::ItemIsSelectable)) {
        object->setFlag(QGraphicsItem::ItemHasNoContents, false);
        object->setFlag(QGraphicsItem::ItemIsSelectable, true);
        object->setFlag(QGraphicsItem::ItemIsMovable, true);
    }
    if (KStudio::SceneEditor* holder = object->sceneEditor())
        holder->zIndexing();
    // The new object is the document's selection: the property panel, the styles and the
    // timeline follow it as they follow a click.
    if (KStudio::MultiSelEditor* selection = document->getSelection())
        selection->setSelection(object);
    return object;
}

QString mediaFileFilter()
{
    // The pattern supplies the first "*." and the separator the rest: mp4 and mov join to "mp4
    // *.mov", which becomes "*.mp4 *.mov" in the filter.
    const auto joined = [](const QStringList& list) { return list.join(QStringLiteral(" *.")); };
    return tr("All Media Files (*.%1);;Video Files (*.%2);;Audio Files (*.%3);;Image Files (*.%4)")
        .arg(joined(MediaFileExtensionList), joined(VideoFileExtensionList), joined(AudioFileExtensionList),
             joined(ImageFileExtensionList));
}

QString startPage()
{
    // The built-in address applies only when the setting is absent; a stored value, even an empty
    // one, is returned as it is.
    return QSettings()
        .value(QStringLiteral("ks.webpage.startPage"), QStringLiteral("https://duckduckgo.com/"))
        .toString();
}

} // namespace CanvasObjects
