/*
 * Carries files dragged in from outside through one drag: entering loads each file as a MovieItem
 * and makes a placeholder for it, moving shifts the placeholders, and leaving or dropping ends
 * them. m_items and m_objects run in parallel, so index i in both is the same file. On a drop,
 * openAhead() prepares each file's source before the canvas lock is taken and leaves its preset in
 * m_opened, where createObject() picks it up under the lock. Each path ends in clear(), which
 * deletes the items.
 */
#include "app/studio/canvas/DragDropManager.h"

#include "app/studio/library/MovieItem.h"
#include "app/studio/library/PlaceholderDrag.h"
#include "app/studio/canvas/CanvasObjects.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QMimeData>
#include <QMutexLocker>
#include <QPainterPath>
#include <QUrl>
#include <QUuid>

namespace {

using KStudio::PropertyValue;
using PropertyMap = QMap<QString, PropertyValue>;

// Placeholders are preview objects of this object type.
constexpr KStudio::ObjectType kPlaceholderType = KStudio::ObjectMedia;
// A dragged file's list item is never shown: no icon size, no origin rectangle.
const QSize kNoIconSize(-1, -1);

KStudio::SceneManager* document()
{
    LibKinetStudio* studio = LibKinetStudio::instance();
    return studio ? studio->sceneManager() : nullptr;
}

bool internalMode()
{
    LibKinetStudio* studio = LibKinetStudio::instance();
    return studio && studio->internalMode();
}

PropertyValue value(KStudio::PropertyType type, const QVariant& v)
{
    return PropertyValue{type, v, QString()};
}

// The item's preset (the project's settings, its file and kind) with the media's picture size.
MediaPreset presetOf(MovieItem* item)
{
    MediaPreset preset = item->mediaPreset();
    preset.mediaInfo()->width = item->mediaSize().width();
    preset.mediaInfo()->height = item->mediaSize().height();
    return preset;
}

// Length in frames of the parent's scene, else of the document's current scene, else 150.
// createObject() subtracts one for the last frame, so 150 gives an endFrame of 149.
int sceneDuration(KStudio::BaseEditor* parent)
{
    KStudio::SceneEditor* scene = parent ? parent->sceneEditor() : nullptr;
    if (!scene)
        if (KStudio::SceneManager* manager = document())
            scene = manager->currentScene();
    return scene ? scene->duration() : 150;
}

} // namespace

// The manager is both the handler and its key. The canvas looks up the same instance for a drag
// that has no source widget. Without a host nothing is registered.
DragDropManager::DragDropManager(ISystemManager* host)
{
    if (!host)
        return;
    for (auto target : {ISystemManager::DragDropCanvas, ISystemManager::DragDropTimeLineLayer,
                        ISystemManager::DragDropTimeLineTrack})
        host->registerDragDropHandler(target, this, this);
}

DragDropManager::~DragDropManager()
{
    qDeleteAll(m_items);
}

int DragDropManager::kindMask(bool internal)
{
    const int media = MovieItem::Movie | MovieItem::Image | MovieItem::Audio;
    return internal ? media : media | MovieItem::Scene;
}

QStringList DragDropManager::payloadPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    if (data->hasUrls()) {
        // A URL that is not a local file yields an empty path here; onDragEnter() skips it.
        for (const QUrl& url : data->urls())
            paths.append(url.toLocalFile());
        return paths;
    }
    // A payload that names the URL format but lists none is not read as text.
    if (data->hasFormat(QStringLiteral("text/uri-list")) || !data->hasText())
        return paths;
    for (const QString& line : data->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line != QLatin1String("\r"))
            paths.append(line);
    return paths;
}

// m_opened is keyed by item address, so it has to be emptied along with the items: a later item
// allocated at the same address would otherwise take a stale preset.
void DragDropManager::clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_objects.clear();
    m_opened.clear();
}

// Starts from a clean state, whatever the last drag left behind. The result is true when at least
// one file got a placeholder; files that cannot be loaded are passed over without refusing the
// rest.
bool DragDropManager::onDragEnter(QEvent* event, QPointF& scenePos)
{
    clear();
    auto* drop = dynamic_cast<QDropEvent*>(event);
    const QMimeData* data = drop ? drop->mimeData() : nullptr;
    KStudio::SceneManager* manager = document();
    if (!data || !manager || !manager->currentScene())
        return false;
    const int mask = kindMask(internalMode());
    // The files are read first: the engine's frame waits only for the placeholders made.
    QList<MovieItem*> loaded;
    for (const QString& path : payloadPaths(data)) {
        const QFileInfo file(path);
        if (path.isEmpty() || !file.isFile())
            continue;
        // The item belongs to this function until it joins m_items, so every earlier way out of
        // the loops deletes it.
        auto* item = new MovieItem;
        if (!item->load(path, nullptr, kNoIconSize, QFont(), true, mask)) {
            delete item;
            continue;
        }
        loaded.append(item);
    }
    // createObject() takes the canvas lock again while this one is held, so the code relies on the
    // lock nesting within one thread.
    KStudio::CanvasLocker lock;
    for (MovieItem* item : loaded) {
        KStudio::BaseEditor* placeholder = PlaceholderDrag::createUnrecorded(
            QStringLiteral("Create Media"), [&]() { return createObject(item, scenePos, true, manager->currentScene()); });
        if (!placeholder) {
            delete item;
            continue;
        }
        if (KStudio::SceneEditor* scene = placeholder->sceneEditor())
            scene->zIndexing();
        // Appended together, and only once the placeholder exists, which keeps the two lists
        // aligned for the drop.
        m_items.append(item);
        m_objects.append(placeholder);
    }
    return !m_objects.isEmpty();
}

bool DragDropManager::onDragMove(KStudio::HandlerType, unsigned int, QPointF& scenePos)
{
    QCoreApplication::processEvents();
    // Every placeholder gets the same pointer position but a rule with its own rectangle, so
    // several dragged files move together.
    for (KStudio::BaseEditor* placeholder : m_objects) {
        PlaceholderDrag::Rule rule;
        rule.rect = placeholder->baseRect();
        PlaceholderDrag::move(placeholder, scenePos, rule);
    }
    if (IGraphicsView* canvasView = LibKinetStudio::instance() ? LibKinetStudio::instance()->graphicsView() : nullptr)
        canvasView->update();
    return true;
}

void DragDropManager::onDragLeave()
{
    {
        // The inner block lets go of the canvas before clear() deletes the items. The list itself
        // has to last until the loop has destroyed each placeholder.
        KStudio::CanvasLocker lock;
        for (KStudio::BaseEditor* placeholder : m_objects) {
            PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Media"), placeholder);
            PlaceholderDrag::clearGuides();
        }
    }
    clear();
}

// The drop position is ignored: each object takes over the place its placeholder reached during
// the moves, snapping included. Removing the placeholders goes unrecorded, so the undo collection
// holds only what is created and set for the final objects.
void DragDropManager::onDragDropped(KStudio::HandlerType, QPointF&)
{
    KStudio::SceneManager* manager = document();
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (!manager) {
        clear();
        return;
    }
    // The dropped files are opened before the canvas is taken.
    SourceSwap swap;
    for (MovieItem* item : qAsConst(m_items))
        openAhead(item, swap);
    {
        KStudio::CanvasLocker lock;
        if (undo)
            undo->beginCollection(QStringLiteral("Create Media"));
        for (int i = 0; i < m_objects.size(); ++i) {
            KStudio::BaseEditor* placeholder = m_objects[i];
            MovieItem* item = m_items[i];
            // Everything the final object inherits is read now, because the placeholder is
            // destroyed before its replacement is made.
            const QPointF at = placeholder->pos();
            const int start = placeholder->startFrame();
            const int end = placeholder->endFrame();
            const int z = placeholder->zIndex();
            KStudio::BaseEditor* parent = placeholder->parentEditor();
            PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Media"), placeholder);
            KStudio::BaseEditor* object = createObject(item, at, false, parent);
            // A file of no object kind, such as a studio scene, loses its placeholder and gets
            // nothing in its place; the other files still go on.
            if (!object)
                continue;
            PlaceholderDrag::clearGuides(true);
            // createObject() ran the object to the end of the scene; the placeholder's own frame
            // range and stacking order replace what it set.
            object->setStartFrame(start);
            object->setEndFrame(end);
            object->setZIndex(z);
            if (KStudio::SceneEditor* scene = object->sceneEditor())
                scene->zIndexing();
        }
        if (undo)
            undo->endCollection(true, false);
        m_objects.clear();
    }
    clear();
}

QString DragDropManager::objectKind(MovieItem* item) const
{
    int kind = 0;
    // "svg" exactly makes an SVG object; any other case of it is a picture.
    const QString suffix = QFileInfo(item->mediaPath()).suffix();
    const QString type = CanvasObjects::mediaKind(item->mediaPath(), &kind);
    if (type == QLatin1String("Svg") && suffix != QLatin1String("svg"))
        return QStringLiteral("Image");
    return type;
}

// In internal mode each new preset gets a fresh id, so building one twice for an item would give
// two different presets. Taking the stored one gives the object exactly the preset its source was
// opened with, and erasing it leaves a further object of the item to get its own.
MediaPreset DragDropManager::objectPreset(MovieItem* item)
{
    const auto opened = m_opened.find(item);
    if (opened != m_opened.end()) {
        const MediaPreset preset = opened.value();
        m_opened.erase(opened);
        return preset;
    }
    MediaPreset preset = presetOf(item);
    if (internalMode())
        preset.mediaInfo()->id = QUuid::createUuid().toString();
    return preset;
}

// Does nothing for a null item, without a document, or for a file of no object kind. Calling it
// again before createObject() reuses the stored preset, since objectPreset() takes it out and it
// is put back here.
void DragDropManager::openAhead(MovieItem* item, SourceSwap& swap)
{
    KStudio::SceneManager* manager = document();
    const QString type = item ? objectKind(item) : QString();
    KStudio::BaseEditorFactory* factory = manager && !type.isEmpty() ? manager->getEditorObjectFactory(type) : nullptr;
    if (!factory)
        return;
    const MediaPreset preset = objectPreset(item);
    m_opened.insert(item, preset);
    PropertyMap values;
    values.insert("mediaPreset", value(KStudio::PT_MEDIA_PRESET, QVariant::fromValue(preset)));
    factory->openAhead(values, swap);
}

// Both kinds of object start from the same map, with the placeholder branch returning early. A
// placeholder is an unpainted "Shape" whose outline has the media's size; the final object takes
// its type from the file's suffix and also gets a keyframe container and the selection. Null comes
// back without an item, document or parent.
KStudio::BaseEditor* DragDropManager::createObject(MovieItem* item, const QPointF& point, bool placeholder,
                                                   KStudio::BaseEditor* parent)
{
    KStudio::SceneManager* manager = document();
    if (!item || !manager || !parent)
        return nullptr;
    const MediaPreset itemPreset = presetOf(item);
    const QSize media = item->mediaSize();
    PropertyMap map;
    map.insert("init", value(KStudio::PT_STRING, QString()));
    map.insert("endFrame", value(KStudio::PT_INT, sceneDuration(parent) - 1));
    if (placeholder) {
        QPainterPath outline;
        outline.addRect(QRectF(0, 0, media.width(), media.height()));
        map.insert("name", value(KStudio::PT_STRING, QStringLiteral("Media")));
        map.insert("position", value(KStudio::PT_POINT, point));
        map.insert("previewType", value(KStudio::PT_BOOL, true));
        map.insert("painterPath", value(KStudio::PT_PAINTER_PATH, QVariant::fromValue(outline)));
        map.insert("mediaPreset", value(KStudio::PT_MEDIA_PRESET, QVariant::fromValue(itemPreset)));
        KStudio::CanvasLocker lock;
        KStudio::BaseEditor* object = manager->createEditorObject(parent, QStringLiteral("Shape"), map, true, true, true);
        if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(object)) {
            shape->setBrush(QBrush(Qt::NoBrush));
            shape->setPen(QPen(Qt::NoPen));
        }
        if (object)
            object->setObjectType(kPlaceholderType);
        return object;
    }
    const QString type = objectKind(item);
    if (type.isEmpty())
        return nullptr;
    // Taken only once the type is known, so a file that makes no object uses up no stored preset.
    const MediaPreset preset = objectPreset(item);
    // The final object's position lies half the media's size beyond point: 1920 x 1080 media at
    // (100, 50) gives (1060, 590). The halves are whole numbers, so a width of 1921 adds 960.
    map.insert("position", value(KStudio::PT_POINT, point + QPointF(media.width() / 2, media.height() / 2)));
    map.insert("displayType", value(KStudio::PT_BOOL, true));
    map.insert("mediaPreset", value(KStudio::PT_MEDIA_PRESET, QVariant::fromValue(preset)));
    KStudio::CanvasLocker lock;
    const bool registered = manager->registerResource();
    KStudio::BaseEditor* object = manager->createEditorObject(parent, type, map, true, true, true);
    if (object) {
        PropertyMap keys;
        keys.insert("init", value(KStudio::PT_STRING, QString()));
        manager->createEditorObject(object, QStringLiteral("KeyframeManager"), keys, false, true, true);
    }
    // Undone only if the call above reported success, so that the two calls stay paired.
    if (registered)
        manager->unregisterResource();
    // Selected last, when the object already has its keyframe container.
    if (object)
        if (KStudio::MultiSelEditor* selection = manager->getSelection())
            selection->setSelection(object);
    return object;
}
