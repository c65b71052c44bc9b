/*
 * Each capture device becomes a list entry that carries its own copy of the device's preset and
 * the picture size chosen for it. A drag runs through enter, move and then leave or drop, sharing
 * one placeholder pointer that is null when no drag shows anything. Enter creates the placeholder,
 * move shifts it, and drop trades it for a real capture object built from the list's current
 * entry. Both kinds of object come from createObject, which the drag flag switches between them.
 */
#include "app/studio/library/DeviceListView.h"
#include "app/studio/library/ListPanel.h"

#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/library/MovieItem.h"
#include "app/studio/library/PlaceholderDrag.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QIcon>
#include <QMutexLocker>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

namespace {

using KStudio::PropertyValue;
using PropertyMap = QMap<QString, PropertyValue>;

// The format whose picture size a device's object takes.
const QString PreferredFormat = QStringLiteral("1080i59.94");
// Used when a device offers no format with the preferred name; the preset then keeps the format it
// had selected.
const QSize FallbackSize(1280, 720);
// The channel a placeholder never animates.
constexpr int MaskChannel = 0x1000;

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

KStudio::SceneManager* document()
{
    LibKinetStudio* studio = library();
    return studio ? studio->sceneManager() : nullptr;
}

PropertyValue value(KStudio::PropertyType type, const QVariant& v)
{
    return PropertyValue{type, v, QString()};
}

// The last frame index of the parent's scene, or of the current scene when the parent has none.
// Frames count from 0, so a duration of 300 gives 299; with no scene at all the result is 0.
int lastFrame(KStudio::BaseEditor* parent)
{
    KStudio::SceneEditor* scene = parent ? parent->sceneEditor() : nullptr;
    if (!scene)
        if (KStudio::SceneManager* doc = document())
            scene = doc->currentScene();
    return scene ? scene->duration() - 1 : 0;
}

} // namespace

DeviceListView::DeviceListView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceListView"));
    resize(450, 351);
    const ListPanel panel = addListPanel(this, false);
    m_listWidget = panel.list;
    m_frame = panel.band;

    flowIcons(m_listWidget, m_iconSize, IconDrag::OutOfList);
}

DeviceListView::~DeviceListView()
{
    // The panel can go while a drag is still running, so the drag is ended as if the pointer had
    // left. The subscription goes too, because its callback is bound to this object.
    onDragLeave();
    if (m_subscribed)
        if (KStudio::EventManager* events = KStudio::EventManager::instance())
            events->disconnectEvent(KStudio::EventManager::OBJECT_STATE, this);
}

QListWidget* DeviceListView::list() const
{
    return m_listWidget;
}

void DeviceListView::initialize(bool load)
{
    if (ISystemManager* host = library() ? library()->systemManager() : nullptr)
        for (auto target : {ISystemManager::DragDropCanvas, ISystemManager::DragDropTimeLineLayer,
                            ISystemManager::DragDropTimeLineTrack})
            host->registerDragDropHandler(target, m_listWidget, this);
    // The flag keeps a repeated call from subscribing twice and tells the destructor whether there
    // is anything to disconnect.
    if (KStudio::EventManager* events = KStudio::EventManager::instance(); events && !m_subscribed) {
        events->connectEvent(KStudio::EventManager::OBJECT_STATE, this, true, nullptr, true, nullptr,
                             KStudio::event_callback::from<DeviceListView, &DeviceListView::onObjectState>(this));
        m_subscribed = true;
    }
    if (load)
        loadItems();
}

// A name of 15 characters stays whole; one of 16 becomes its first 15 and "...", 18 characters in
// all.
QString DeviceListView::caption(const QString& name)
{
    return name.size() > MaxNameLength ? name.left(MaxNameLength) + QStringLiteral("...") : name;
}

QString DeviceListView::deviceName(const MediaPreset& preset)
{
    // Capture devices carry their name as the media's identifier.
    if (!preset.mediaInfo()->id.isEmpty())
        return preset.mediaInfo()->id;
    if (!preset.mediaInfo()->url.isEmpty())
        return preset.mediaInfo()->url;
    return preset.videoDevice()->name;
}

// There is no early exit, so the last match wins: if formats 2 and 5 both contain the preferred
// name, format 5 ends up selected and gives the size. The test is a case-sensitive substring
// match, so a format name with further text around it counts as well.
QSize DeviceListView::selectFormat(MediaPreset& preset)
{
    QSize size = FallbackSize;
    const QList<MediaModel::VideoDeviceFormat>& formats = preset.videoDevice()->formats;
    for (int i = 0; i < formats.size(); ++i)
        if (formats.at(i).name.contains(PreferredFormat, Qt::CaseSensitive)) {
            preset.videoDevice()->format = i;
            size = QSize(formats.at(i).width, formats.at(i).height);
        }
    return size;
}

void DeviceListView::loadItems()
{
    // The program's own list when the host has one: a second device manager would end the
    // board managers the program's inputs run on when it goes.
    ISystemManager* host = library() ? library()->systemManager() : nullptr;
    if (DeviceManager* devices = host ? host->deviceManager() : nullptr) {
        loadItems(*devices);
        return;
    }
    // This manager lives only until the function returns. The entries outlast it because each one
    // is given its own preset.
    auto own = std::make_unique<DeviceManager>();
    KinetEngine* engine = KinetEngine::instance();
    // Without an engine the devices are listed against a default project preset.
    own->initialize(engine ? *engine->projectPreset() : ProjectPreset(), true, false);
    loadItems(*own);
}

void DeviceListView::loadItems(const DeviceManager& devices)
{
    for (int i = 0; i < devices.count(); ++i) {
        const MediaPreset* device = devices.itemOfIndex(i);
        if (!device)
            continue;
        // Selecting a format writes to the preset, so it is done on a copy and the manager's own
        // device stays unchanged.
        MediaPreset preset(*device);
        const QSize size = selectFormat(preset);
        QPixmap pixmap(m_iconSize);
        pixmap.fill(Qt::black);
        auto* item = new MovieItem;
        item->setData(Qt::DisplayRole, caption(deviceName(preset)));
        item->setData(Qt::DecorationRole, QIcon(pixmap));
        item->setData(Qt::UserRole, pixmap);
        // The caption may be cut, so the tooltip carries the full name.
        item->setToolTip(deviceName(preset));
        item->setMediaPreset(preset);
        item->setMediaSize(size);
        // The list widget takes ownership of the item.
        m_listWidget->addItem(item);
    }
}

// Opens no undo step itself; the caller decides whether the creation is recorded. Without an item,
// a document or a parent nothing is made.
KStudio::BaseEditor* DeviceListView::createObject(MovieItem* item, bool drag, KStudio::BaseEditor* parent)
{
    KStudio::SceneManager* doc = document();
    if (!item || !doc || !parent)
        return nullptr;
    if (drag) {
        DragDropManager* media = DragDropManager::instance();
        KStudio::BaseEditor* made = media ? media->createObject(item, QPointF(), true, parent) : nullptr;
        // Takes the mask channel out of the placeholder's animation types and leaves the other
        // types as they were.
        if (made)
            made->setAnimationTypes(made->animationTypes() & ~KStudio::AnimationTypes(MaskChannel));
        return made;
    }
    const QSize size = item->mediaSize();
    PropertyMap map;
    map.insert("init", value(KStudio::PT_STRING, QString()));
    map.insert("displayType", value(KStudio::PT_BOOL, true));
    // The rectangle is centred on the object's origin: 1920 x 1080 gives left -960 and top -540.
    // The halves are integer divisions, so an odd size sits half a pixel off centre.
    map.insert("size", value(KStudio::PT_RECT, QRectF(-(size.width() / 2), -(size.height() / 2), size.width(),
                                                      size.height())));
    map.insert("mediaPreset", value(KStudio::PT_MEDIA_PRESET, QVariant::fromValue(item->mediaPreset())));
    // The device's running input is shared with the program, as the canvas menu's capture is.
    map.insert("reference", value(KStudio::PT_BOOL, true));
    map.insert("endFrame", value(KStudio::PT_INT, lastFrame(parent)));
    KStudio::BaseEditor* made = doc->createEditorObject(parent, QStringLiteral("VideoCapture"), map, true, true, true);
    if (!made)
        return nullptr;
    // The keyframe manager is created as a child of the new object, so it can only follow once
    // that object exists.
    PropertyMap keys;
    keys.insert("init", value(KStudio::PT_STRING, QString()));
    doc->createEditorObject(made, QStringLiteral("KeyframeManager"), keys, false, true, true);
    if (KStudio::MultiSelEditor* selection = doc->getSelection())
        selection->setSelection(made);
    return made;
}

bool DeviceListView::onDragEnter(QEvent*, QPointF&)
{
    auto* item = dynamic_cast<MovieItem*>(m_listWidget->currentItem());
    KStudio::SceneManager* doc = document();
    // An entry of another kind is accepted without a placeholder; move then does nothing and drop
    // just ends the drag.
    if (!item)
        return true;
    if (!doc || !doc->currentScene())
        return false;
    // A placeholder left from an earlier drag is removed before its pointer is overwritten.
    onDragLeave();
    m_dragObject = PlaceholderDrag::createUnrecorded(QStringLiteral("Create Media"), [&]() {
        KStudio::BaseEditor* made = createObject(item, true, doc->currentScene());
        if (made)
            made->sort();
        return made;
    });
    return m_dragObject != nullptr;
}

bool DeviceListView::onDragMove(KStudio::HandlerType, unsigned int, QPointF& point)
{
    // Without a placeholder, or with one that has no position to set, the move is accepted and
    // ignored.
    if (!m_dragObject || !m_dragObject->hasProperty(QStringLiteral("position")))
        return true;
    PlaceholderDrag::Rule rule;
    rule.rect = m_dragObject->baseRect();
    PlaceholderDrag::move(m_dragObject, point, rule);
    return true;
}

void DeviceListView::onDragLeave()
{
    leaveDrag(m_dragObject);
}

void DeviceListView::onDragDropped(KStudio::HandlerType, QPointF&)
{
    // The current entry is read again here, not remembered from the start of the drag.
    auto* item = dynamic_cast<MovieItem*>(m_listWidget->currentItem());
    KStudio::SceneManager* doc = document();
    if (!item || !m_dragObject || !doc) {
        onDragLeave();
        return;
    }
    // The callback gets the place the placeholder held: parent, position, frame range and stacking
    // index. Frames and index are set after creation because createObject starts with its own end
    // frame, the scene's last.
    dropPlaceholder(m_dragObject, [&](const DropPlace& place) {
        KStudio::BaseEditor* made = createObject(item, false, place.parent);
        if (!made)
            return;
        // The placeholder's rectangle starts at its origin, the object's is centred on it.
        const QRectF base = made->baseRect();
        // With a base rectangle of 1920 x 1080 centred on the origin, bottomRight is (960, 540). A
        // placeholder at (100, 50) thus puts the object's centre at (1060, 590), and the picture
        // covers the same area as the placeholder did.
        if (KStudio::PropertyBase* position = made->getProperty(QStringLiteral("position")))
            position->setVariantValue(place.at + base.bottomRight());
        made->setStartFrame(place.start);
        made->setEndFrame(place.end);
        made->setZIndex(place.z);
        if (KStudio::SceneEditor* scene = made->sceneEditor())
            scene->zIndexing();
    });
}

void DeviceListView::onObjectState(KStudio::IEvent*)
{
    // A device entry does not follow the document's objects.
}
