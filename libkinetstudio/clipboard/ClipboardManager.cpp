/*
 * Holds copied objects as trees of ObjectCopyData and rebuilds them in the document through
 * SceneManager, and does the same for named templates that also live in .otl files. A copy fills
 * the clipboard in paste order: keyframes by frame, other objects by z-index. A paste then looks
 * at the first entry to choose between keyframes, which land relative to the current frame, and
 * whole objects, which are created parent before child. Templates are flat lists instead of trees:
 * each entry names its parent, and instantiation maps those saved names to the objects it has just
 * made. The clipboard and the template map are the shared state, and both need a live
 * LibKinetStudio instance to reach the document.
 */
#include "libkinetstudio/clipboard/ClipboardManager.h"

#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/SecretMask.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/ChildKinds.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/io/ObjectBlock.h"
#include "libkinetstudio/io/SceneSerializer.h"
#include "libkinetstudio/io/XmlText.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/xml/XmlLoad.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>

namespace KStudio {

unsigned ClipboardManager::m_clipboardMaxSize = 20;

namespace {

SceneManager* document()
{
    // Null while no library instance exists, so callers test the result before they use it.
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->sceneManager() : nullptr;
}

// Sort key for copied keyframes; anything that is not a keyframe editor counts as frame 0.
int frameOf(BaseEditor* e)
{
    auto* keyframe = dynamic_cast<BaseKeyframeEditor*>(e);
    return keyframe ? keyframe->keyframe() : 0;
}

// Drops every object that is a direct child of another object of the list.
QList<BaseEditor*> withoutChildrenOfOthers(const QList<BaseEditor*>& objects)
{
    // Only the direct parent is looked up. With A > B > C, the list {A, B, C} shrinks to {A}, but
    // {A, C} keeps both because B is not in it. The order of the list is kept, which copy() relies
    // on after sorting.
    QList<BaseEditor*> out;
    for (BaseEditor* e : objects)
        if (!objects.contains(e->parentEditor()))
            out.append(e);
    return out;
}

QString attributeText(const TiXmlElement* element, const char* name)
{
    // A missing attribute and an empty one both come back as an empty string, so callers need a
    // single isEmpty() test.
    const char* value = element->Attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

// Exported templates carry no credentials: the addresses of media sources lose their user-info
// and their secret query items.
void stripSecrets(QMap<QString, PropertyValue>& map)
{
    // Iterates by reference because the cleaned preset has to replace the value inside the
    // caller's map.
    for (PropertyValue& value : map) {
        if (value.type != PT_MEDIA_PRESET || !value.value.canConvert<MediaPreset>())
            continue;
        // value<MediaPreset>() returns a copy, so a change reaches the map only through the
        // fromValue() assignment below. Presets whose addresses do not change are left as they
        // were.
        MediaPreset preset = value.value.value<MediaPreset>();
        MediaModel::MediaInfo* info = preset.mediaInfo();
        const QString url = SecretMask::strip(info->url);
        const QString ndi = SecretMask::strip(info->ndiUrl);
        if (url != info->url || ndi != info->ndiUrl) {
            info->url = url;
            info->ndiUrl = ndi;
            value.value = QVariant::fromValue(preset);
        }
    }
}

// The object's block as the scene file writes it, with its media addresses stripped.
QString templateBlock(BaseEditor* object, bool withParent)
{
    // Collects pairs of full address and stripped address and hands them to objectBlock(), so the
    // replacement concerns the written text and the live object is not modified here.
    QHash<QString, QString> renames;
    QMap<QString, PropertyValue> map;
    object->getPropertyMap(map);
    for (const PropertyValue& value : map) {
        if (value.type != PT_MEDIA_PRESET || !value.value.canConvert<MediaPreset>())
            continue;
        const QString url = value.value.value<MediaPreset>().mediaInfo()->url;
        const QString stripped = SecretMask::strip(url);
        if (stripped != url)
            renames.insert(url, stripped);
    }
    return objectBlock(object, 4, withParent, renames);
}

} // namespace

ClipboardManager::ClipboardManager() = default;

ClipboardManager::~ClipboardManager()
{
    // The clipboard owns its entries through raw pointers, so they must be freed here.
    clear();
}

unsigned ClipboardManager::setClipboardMaxSize(unsigned size)
{
    // The limit never drops below 1: a request for 0 stores and returns 1.
    m_clipboardMaxSize = size == 0 ? 1 : size;
    return m_clipboardMaxSize;
}

void ClipboardManager::clear()
{
    // Deletes the top-level entries, and with them the children they hold by value. Pointers taken
    // from m_clipboard earlier are dangling afterwards.
    qDeleteAll(m_clipboard);
    m_clipboard.clear();
}

QStringList ClipboardManager::getPasteNames() const
{
    // Lists the top-level entries only, in clipboard order; nested children are not named.
    QStringList names;
    for (const ObjectCopyData* data : m_clipboard)
        names.append(data->name);
    return names;
}

void ClipboardManager::copyRecursive(ObjectCopyData* data, BaseEditor* object)
{
    SceneManager::copyRecursive(data, object);
}

// Replaces the whole clipboard. A multi-selection is split into its objects, and a single object
// becomes one entry. Passing null just empties the clipboard, and listeners are still told so.
void ClipboardManager::copy(BaseEditor* object)
{
    // Each entry is allocated here and belongs to m_clipboard from the append on, until clear()
    // deletes it.
    auto add = [this](BaseEditor* e) {
        auto* data = new ObjectCopyData;
        copyRecursive(data, e);
        m_clipboard.append(data);
    };
    clear();
    if (auto* selection = dynamic_cast<MultiSelEditor*>(object)) {
        QList<BaseEditor*> objects;
        selection->getSelection(objects, true, true);
        QList<BaseEditor*> keyframes;
        for (BaseEditor* e : objects)
            if (e->isKeyframeType())
                keyframes.append(e);
        // One keyframe in the selection is enough to make this a keyframe copy; other selected
        // objects are then left out. paste() depends on this, as it judges the whole clipboard by
        // its first entry.
        if (!keyframes.isEmpty()) {
            // The earliest key has to come first because pasteKeyframes() takes its frame offset
            // from entry 0. Keys selected at 30, 10, 20 are stored as 10, 20, 30, and keys on the
            // same frame keep their selection order.
            std::stable_sort(keyframes.begin(), keyframes.end(),
                             [](BaseEditor* a, BaseEditor* b) { return frameOf(a) < frameOf(b); });
            for (BaseEditor* e : keyframes)
                add(e);
        } else {
            // Lower objects come first, so pasting creates them from bottom to top.
            std::stable_sort(objects.begin(), objects.end(),
                             [](BaseEditor* a, BaseEditor* b) { return a->zIndex() < b->zIndex(); });
            // A parent's entry carries its children, which pasteRecursive() walks, so a selected
            // child must not get a second entry of its own.
            for (BaseEditor* e : withoutChildrenOfOthers(objects))
                add(e);
        }
    } else if (object) {
        add(object);
    }
    // The event carries whether there is now something to paste, so it is sent for an empty result
    // too.
    if (EventManager* events = EventManager::instance()) {
        ClipboardManagerNotificationEvent event(!m_clipboard.isEmpty());
        events->sendEvent(this, nullptr, &event);
    }
}

// Creates one entry under parent, or under the nearest ancestor able to hold it, and then its
// children beneath the new object. Returns null when no parent accepts the entry, and in that case
// the children are not tried.
BaseEditor* ClipboardManager::pasteRecursive(ObjectCopyData* data, BaseEditor* parent, bool recordUndo)
{
    SceneManager* doc = document();
    if (!doc || !data)
        return nullptr;
    // Works on a copy of the properties, so the clipboard entry keeps its original name and can be
    // pasted again.
    QMap<QString, PropertyValue> values = data->properties;
    // If the original still exists, the paste gets a fresh unique name and is marked as a
    // reference. If the name is free, for instance because the original was deleted, the object
    // returns under its old name; a second paste then finds that name taken.
    if (doc->findObjectName(data->name, 0)) {
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, SceneManager::createUniqueID(), QString()});
        values.insert(QStringLiteral("reference"), PropertyValue{PT_BOOL, true, QString()});
    }
    // holdsAsChild() needs a real object to judge, so the object is created first, then destroyed
    // and created again one level higher if it does not fit. Both steps use the same recordUndo,
    // which keeps the undo record balanced. The climb ends with null once there are no more
    // parents.
    BaseEditor* object = doc->createEditorObject(parent, data->typeName, values, recordUndo, false, true);
    // A parent that cannot hold the object (a group pasted beside a shape's child): the next
    // one up that can, so the scene file keeps it where it stands.
    while (object && !holdsAsChild(parent, object)) {
        doc->destroyEditorObject(object, recordUndo);
        parent = parent->parentEditor();
        object = parent ? doc->createEditorObject(parent, data->typeName, values, recordUndo, false, true) : nullptr;
    }
    if (!object)
        return nullptr;
    // The object is loaded before its children are created. They go under the object actually
    // made, wherever the climb placed it. A child that fails is dropped with its own subtree while
    // its siblings continue.
    object->load(true);
    for (ObjectCopyData& child : data->children)
        pasteRecursive(&child, object, recordUndo);
    return object;
}

// Walks the clipboard without creating anything and lets each type's factory open its sources into
// swap. It mirrors the name test of pasteRecursive(), so its answer holds only while the
// document's names stay unchanged until the paste.
void ClipboardManager::openAhead(SourceSwap& swap) const
{
    SceneManager* doc = document();
    if (!doc)
        return;
    // Returning for an existing name skips the whole subtree. An unknown type skips only itself,
    // and its children are still visited.
    std::function<void(const ObjectCopyData&)> open = [&](const ObjectCopyData& data) {
        if (doc->findObjectName(data.name, 0))
            return; // pasted as a reference to the original, whose source it shares
        if (BaseEditorFactory* factory = doc->getEditorObjectFactory(data.typeName))
            factory->openAhead(data.properties, swap);
        for (const ObjectCopyData& child : data.children)
            open(child);
    };
    for (const ObjectCopyData* data : m_clipboard)
        if (data)
            open(*data);
}

// Pastes keyframes onto target, or objects under parent, depending on the first entry. Effects are
// the exception among objects: they follow target instead of parent.
void ClipboardManager::paste(BaseEditor* target, BaseEditor* parent)
{
    SceneManager* doc = document();
    if (m_clipboard.isEmpty() || !doc)
        return;
    // Every path from here on must reach unregisterResource(), so a new early return needs that
    // call too.
    doc->registerResource();
    const bool keyframes = m_clipboard.first()->properties.value(QStringLiteral("keyframeType")).value.toBool();
    if (keyframes) {
        if (target) {
            // A selected keyframe leads to the container it sits in; any other object leads to its
            // own keyframe manager.
            BaseEditor* container = target->isKeyframeType() ? target->parentEditor() : target->keyframeManagerEditor();
            if (container)
                pasteKeyframes(container);
            else
                qDebug() << "Keyframe paste: no keyframe container on" << target->editorType() << target->name();
        }
        doc->unregisterResource();
        return;
    }
    // Groups all creations, including the trial ones in pasteRecursive(), into a single undo step.
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Object Past"));
    QList<BaseEditor*> created;
    // Loops over a copy of the pointer list, so a change to m_clipboard during creation cannot
    // disturb the iteration. The entries themselves are not cloned and must stay alive.
    for (ObjectCopyData* data : QVector<ObjectCopyData*>(m_clipboard)) {
        BaseEditor* under = parent;
        // An effect pasted on another effect becomes its sibling, and on any other object it
        // becomes a child. Without a target it is skipped, while the remaining entries are still
        // pasted.
        if (data->typeName == QLatin1String("Effect")) {
            if (!target)
                continue;
            under = target->isEffectType() ? target->parentEditor() : target;
        }
        if (BaseEditor* made = pasteRecursive(data, under))
            created.append(made);
    }
    if (undo)
        undo->endCollection(true, false);
    if (MultiSelEditor* selection = doc->getSelection())
        selection->setSelection(created);
    doc->unregisterResource();
}

// Adds the copied keys to container, which is the keyframe manager of its parent, the owner.
// Existing keys on the same frame and channel are replaced, and the new keys end up selected
// together with the owner.
void ClipboardManager::pasteKeyframes(BaseEditor* container)
{
    SceneManager* doc = document();
    if (!doc || !container)
        return;
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Keyframes Past"));
    BaseEditor* owner = container->parentEditor();
    QList<BaseEditor*> selected;
    if (owner)
        selected.append(owner);
    int offset = 0;
    const QVector<ObjectCopyData*> entries = m_clipboard;
    // The owner's own scene decides the current frame; the document's current scene is only a
    // fallback.
    SceneEditor* scene = owner ? owner->sceneEditor() : nullptr;
    if (!scene)
        scene = doc->currentScene();
    for (int n = 0; n < entries.size(); ++n) {
        ObjectCopyData* data = entries.at(n);
        const quint32 channel = data->animationTypes;
        // The animation types are bit masks. An entry sharing no bit with the owner's mask is a
        // channel the owner does not have, so it is skipped.
        if (!owner || (quint32(int(owner->animationTypes())) & channel) == 0)
            continue;
        const int f = data->properties.value(QStringLiteral("keyframe")).value.toInt();
        // The first key lands on the current frame and the rest keep their distance to it. With
        // the scene at frame 50 and keys copied from 10 and 25, the offset is 40 and they land on
        // 50 and 65.
        if (n == 0)
            offset = (scene ? scene->currentSceneFrame() : 0) - f;
        const int frame = f + offset;
        // Makes room before the new key is created, as an undoable deletion. The loop stops right
        // after destroying the child, so the changed list is not walked any further.
        for (BaseLayer* child : container->childList()) {
            auto* existing = dynamic_cast<BaseKeyframeEditor*>(child);
            if (existing && (quint32(int(existing->animationTypes())) & channel) && existing->keyframe() == frame) {
                doc->destroyEditorObject(existing, true);
                break;
            }
        }
        // Only this copy gets the new frame number; the clipboard keeps the original one, so the
        // same keys can be pasted again at another frame.
        QMap<QString, PropertyValue> map = data->properties;
        map.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
        map.insert(QStringLiteral("keyframe"), PropertyValue{PT_INT, frame, QString()});
        BaseEditor* made = doc->createEditorObject(container, data->typeName, map, true, false, true);
        if (!made)
            continue;
        made->load(true);
        // Keeps a pasted position from coinciding exactly with that of another position key of the
        // owner, by shifting it 0.0001 on both axes at each match.
        if (channel & AnimationPosition) {
            if (auto* position = dynamic_cast<PositionEditor*>(made)) {
                QPointF candidate = data->properties.value(QStringLiteral("position")).value.toPointF();
                QList<PositionEditor*> keys;
                for (BaseLayer* layer : (owner ? owner : container)->keyframes(PositionEditor::KindType))
                    if (auto* p = dynamic_cast<PositionEditor*>(layer))
                        keys.append(p);
                // The order matters because a shifted candidate can hit the next key. With keys at
                // (10, 10) and (10.0001, 10.0001), a candidate of (10, 10) moves past the first
                // and then past the second, ending at (10.0002, 10.0002) in one pass.
                std::stable_sort(keys.begin(), keys.end(), [](PositionEditor* a, PositionEditor* b) {
                    return a->position().manhattanLength() < b->position().manhattanLength();
                });
                for (PositionEditor* key : keys) {
                    const QPointF at = key->position();
                    if (std::abs(at.x() - candidate.x()) <= 1e-12 && std::abs(at.y() - candidate.y()) <= 1e-12)
                        candidate += QPointF(0.0001, 0.0001);
                }
                position->setPosition(candidate);
            }
        }
        selected.append(made);
        for (BaseLayer* child : container->childList())
            child->sort();
    }
    if (undo)
        undo->endCollection(true, false);
    if (MultiSelEditor* selection = doc->getSelection())
        selection->setSelection(selected);
    // Renders the owner again at the current frame, since its set of keys has changed.
    if (owner && scene)
        owner->render(scene->currentSceneFrame(), AnimationAll, false, false);
}

// A one-time paste: it records no undo, leaves the selection alone and empties the clipboard at
// the end, so another paste needs a new copy first.
void ClipboardManager::scenePaste(BaseEditor* target)
{
    if (m_clipboard.isEmpty() || !target)
        return;
    for (ObjectCopyData* data : QVector<ObjectCopyData*>(m_clipboard))
        pasteRecursive(data, target, false);
    for (BaseLayer* child : target->childList())
        child->sort();
    clear();
}

// Templates.

bool ClipboardManager::isValidTemplateName(const QString& name)
{
    // The name becomes a file name inside the template folder, so separators and ".." are refused
    // to keep the path within it. "a.b" passes, while "a..b" and a name of blanks do not.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

// Empty when there is no library or no host; saving a template treats that as a refusal.
QString ClipboardManager::templateFolder()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    ISystemManager* host = library ? library->systemManager() : nullptr;
    return host ? host->contentsSettings().objectTemplatesPath : QString();
}

// Saves object and its descendants as name.otl and registers the same list in m_templates. The
// returned pointer refers to the entry in that map: the manager owns it, and it ends when the
// template is removed or saved again. Null means nothing was saved.
std::vector<ObjectTemplateData>* ClipboardManager::copyToTemplateWithChildren(BaseEditor* object, const QString& name)
{
    SceneManager* doc = document();
    const QString folder = templateFolder();
    if (!doc || !object || !isValidTemplateName(name) || folder.isEmpty())
        return nullptr;
    SceneEditor* scene = doc->currentScene();
    NodeEditor* wrap = nullptr;
    // A template needs a single top object, so a multi-selection is moved into a temporary group
    // for the duration of the save. The group is created without undo and dissolved at the end of
    // the method.
    if (auto* selection = dynamic_cast<MultiSelEditor*>(object)) {
        if (!scene)
            return nullptr;
        QMap<QString, PropertyValue> map;
        map.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
        map.insert(QStringLiteral("name"), PropertyValue{PT_STRING, name, QString()});
        map.insert(QStringLiteral("startFrame"), PropertyValue{PT_INT, 0, QString()});
        // Frames count from 0, so a scene of 100 frames gives the group the range 0 to 99.
        map.insert(QStringLiteral("endFrame"), PropertyValue{PT_INT, scene->duration() - 1, QString()});
        map.insert(QStringLiteral("displayType"), PropertyValue{PT_BOOL, true, QString()});
        wrap = dynamic_cast<NodeEditor*>(doc->createEditorObject(scene, QStringLiteral("Group"), map, false, true, false));
        if (!wrap)
            return nullptr;
        QMap<QString, PropertyValue> container;
        container.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
        doc->createEditorObject(wrap, QStringLiteral("KeyframeManager"), container, false, true, false);
        QList<BaseEditor*> objects;
        selection->getSelection(objects, true, false);
        objects = withoutChildrenOfOthers(objects);
        QRectF bounds;
        // Unites the scene rectangles of the objects, with the original bounding rectangle
        // switched on only while each one is measured.
        for (BaseEditor* e : objects) {
            e->setOriginalBoundingRect(true);
            bounds = bounds.united(e->sceneBoundingRect());
            e->setOriginalBoundingRect(false);
        }
        // The group is placed while it is still empty, because moving it later could carry its new
        // children along. Its native rectangle is calculated only once the objects are inside.
        wrap->setPosition(bounds.center());
        for (BaseEditor* e : objects) {
            e->setSelected(false);
            e->setParent(wrap);
        }
        wrap->setNativeRect(wrap->calculateRect());
        object = wrap;
    }

    std::vector<ObjectTemplateData>* result = nullptr;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".otl"));
    // QSaveFile replaces the target only on commit(), so a failed save leaves an earlier template
    // file of this name as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Templates>\n");
        const QString escapedName = XmlText::escape(name);
        text += QStringLiteral("  <ObjectTemplate name=\"%1\">\n").arg(escapedName);
        QStringList names;
        object->getNameList(names);
        std::vector<ObjectTemplateData> list;
        // The top object is written without its parent, which belongs to this scene and means
        // nothing where the template is used later. It must also be first in the list, as
        // instantiateTemplate() gives the caller's parent to index 0 only.
        text += templateBlock(object, false);
        ObjectTemplateData top;
        top.typeName = object->typeName();
        object->getPropertyMap(top.properties);
        // The list kept in memory is stripped like the file, since it is handed to the host and
        // used for instantiation.
        stripSecrets(top.properties);
        top.filePath = path;
        list.push_back(top);
        // Starts at 1 because entry 0 of the name list is taken to be the object itself, already
        // written above.
        for (int i = 1; i < names.size(); ++i) {
            BaseEditor* e = doc->findObjectName(names.at(i), 0);
            if (!e)
                continue;
            text += templateBlock(e, true);
            ObjectTemplateData data;
            data.typeName = e->typeName();
            e->getPropertyMap(data.properties);
            stripSecrets(data.properties);
            // The saved parent name is the link that instantiateTemplate() later translates to the
            // name of the newly made parent.
            const QString parentName = e->parentEditor() ? e->parentEditor()->name() : QString();
            data.properties.insert(QStringLiteral("parentnode"), PropertyValue{PT_STRING, parentName, QString()});
            list.push_back(data);
        }
        text += QStringLiteral("  </ObjectTemplate>\n");
        // The list is stored before the file is complete because the host needs a pointer to it
        // for the clip. If the commit fails, the entry is taken out again.
        m_templates.erase(name);
        auto& stored = m_templates[name];
        stored = list;
        // The host renders the preview clip into a folder of this save's own.
        QTemporaryDir clipFolder;
        LibKinetStudio* library = LibKinetStudio::instance();
        ISystemManager* host = library ? library->systemManager() : nullptr;
        // The preview is optional: with no host, no temporary folder or no rendered clip, the
        // template is saved without a Thumbnail element.
        if (clipFolder.isValid() && host) {
            const QString clipPath = clipFolder.filePath(QFileInfo(path).baseName() + QStringLiteral(".mov"));
            // Nothing has been committed to path yet, so the host must work from the list and not
            // from the file.
            if (host->saveTemplate(path, &stored, clipPath)) {
                QFile clip(clipPath);
                if (clip.open(QIODevice::ReadOnly)) {
                    text += QStringLiteral("  <Thumbnail name=\"%1\">\n").arg(escapedName);
                    text += QStringLiteral("    <Clip value=\"%1\"></Clip>\n")
                                .arg(QString::fromLatin1(clip.readAll().toBase64()));
                    text += QStringLiteral("  </Thumbnail>\n");
                }
            }
        }
        text += QStringLiteral("</Templates>\n");
        file.write(text.toUtf8());
        if (file.commit()) {
            result = &stored;
        } else {
            m_templates.erase(name);
        }
    }
    // Dissolves the temporary group even when the file could not be written, so the objects return
    // to the group's parent in either case.
    if (wrap) {
        BaseEditor* back = wrap->parentEditor();
        // Takes its own copy of the child list, since each setParent() changes the group's
        // children. The keyframe manager made for the group stays behind and goes away with it.
        const QList<BaseLayer*> children = wrap->childList();
        for (int i = children.size() - 1; i >= 0; --i) {
            auto* child = dynamic_cast<BaseEditor*>(children.at(i));
            if (!child || child->editorType() == EditorKeyframeManager)
                continue;
            child->setParent(back);
        }
        doc->destroyEditorObject(wrap, false);
    }
    return result;
}

// Adds the templates of one file to m_templates. A name already present wins over the file, so
// loading a file twice changes nothing.
void ClipboardManager::addTemplateFromFile(const QString& path)
{
    SceneManager* doc = document();
    QByteArray bytes;
    if (!SceneSerializer::readFile(path, bytes))
        return;
    // Template files are flat; a deeper one is refused before the recursive parser sees it.
    if (!xmlDepthWithin(bytes.constData(), bytes.size(), SceneSerializer::TemplateFileDepth)) {
        qDebug().noquote() << "Template file nested too deeply:" << path;
        return;
    }
    TiXmlDocument xml;
    // The parser gets a buffer ending in a NUL byte, while the length passed to it leaves that
    // byte out.
    bytes.append('\0');
    if (!loadFromMemory(xml, bytes.data(), bytes.size() - 1))
        return;
    TiXmlElement* templates = xml.FirstChildElement("Templates");
    TiXmlElement* first = templates ? templates->FirstChildElement("ObjectTemplate") : nullptr;
    // Visits siblings of any name, so Thumbnail elements come by as well; they have no Object
    // child and drop out at the test below.
    for (TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        const QString name = attributeText(element, "name");
        TiXmlElement* object = element->FirstChildElement("Object");
        if (name.isEmpty() || !object || m_templates.count(name) > 0)
            continue;
        std::vector<ObjectTemplateData> list;
        for (TiXmlElement* o = object; o; o = o->NextSiblingElement()) {
            const QString objectName = attributeText(o, "name");
            const QString typeName = attributeText(o, "typename");
            if (objectName.isEmpty() || typeName.isEmpty())
                continue;
            ObjectTemplateData data;
            data.typeName = typeName;
            data.filePath = path;
            const QString parentName = attributeText(o, "parentnode");
            if (!parentName.isEmpty())
                data.properties.insert(QStringLiteral("parentnode"), PropertyValue{PT_STRING, parentName, parentName});
            data.properties.insert(QStringLiteral("name"), PropertyValue{PT_STRING, objectName, objectName});
            data.properties.insert(QStringLiteral("typename"), PropertyValue{PT_STRING, typeName, typeName});
            // With a known factory, only properties it defines with the same type code are kept.
            // For an unknown type there is nothing to compare with, so its properties are kept
            // unchecked.
            BaseEditorFactory* factory = doc ? doc->getEditorObjectFactory(typeName) : nullptr;
            for (TiXmlElement* p = o->FirstChildElement("Property"); p; p = p->NextSiblingElement("Property")) {
                const QString id = attributeText(p, "id");
                const int code = attributeText(p, "type").toInt(nullptr, 10);
                const PropertyDef* def = factory ? factory->getPropertyDefinition(id) : nullptr;
                if (factory && (!def || int(def->type) != code))
                    continue;
                // insert() replaces an existing key, so a stored property called "name" overrides
                // the one taken from the element's attribute.
                data.properties.insert(id, PropertyValue::createFromString(PropertyType(code), attributeText(p, "value")));
            }
            list.push_back(data);
        }
        if (!list.empty())
            m_templates[name] = list;
    }
}

void ClipboardManager::addTemplatesFromFiles(const QStringList& paths)
{
    // The order of the paths matters: for a name found in several files, the first one loaded is
    // kept.
    for (const QString& path : paths)
        addTemplateFromFile(path);
}

// Tests the type of the first object only. Later entries of an unknown type do not count against
// the template.
bool ClipboardManager::isTemplateInstantiable(const QString& name) const
{
    auto it = m_templates.find(name);
    SceneManager* doc = document();
    return it != m_templates.end() && !it->second.empty() && doc &&
           doc->getEditorObjectFactory(it->second.front().typeName) != nullptr;
}

void ClipboardManager::removeTemplate(const QString& name)
{
    // Forgets the template in memory only; its file stays, and loading that file again brings the
    // template back.
    m_templates.erase(name);
}

void ClipboardManager::openTemplateAhead(const QString& name, SourceSwap& swap) const
{
    SceneManager* doc = document();
    const auto it = m_templates.find(name);
    if (!doc || it == m_templates.end())
        return;
    // Unlike openAhead(), this has no test for existing names: instantiation gives each object a
    // fresh name, so none of them is pasted as a reference.
    for (const ObjectTemplateData& object : it->second)
        if (BaseEditorFactory* factory = doc->getEditorObjectFactory(object.typeName))
            factory->openAhead(object.properties, swap);
}

// Creates the template's objects in list order and selects them. Returns the object itself for a
// single top object, or the selection for several. A parent must stand before its children in the
// list, or they count as top objects.
BaseEditor* ClipboardManager::instantiateTemplate(const QString& name, BaseEditor* parent)
{
    SceneManager* doc = document();
    auto it = m_templates.find(name);
    if (!doc || it == m_templates.end() || it->second.empty())
        return nullptr;
    // Copies the list, so creating objects cannot invalidate it even if m_templates changes
    // meanwhile.
    const std::vector<ObjectTemplateData> list = it->second;
    QHash<QString, BaseEditor*> made;
    QList<BaseEditor*> created;
    BaseEditor* firstCreated = nullptr;
    int tops = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        QMap<QString, PropertyValue> map = list[i].properties;
        auto parentNode = map.find(QStringLiteral("parentnode"));
        if (parentNode != map.end()) {
            // Saved names are translated through made. If "A" was recreated as X, a child saved
            // with parentnode "A" gets the name of X. When the parent was not created, the link is
            // removed and the entry counts as a top object.
            BaseEditor* createdParent = made.value(parentNode->value.toString(), nullptr);
            if (createdParent) {
                parentNode->value = createdParent->name();
            } else {
                map.erase(parentNode);
                ++tops;
            }
        } else {
            ++tops;
        }
        const QString templateName = map.value(QStringLiteral("name")).value.toString();
        map.insert(QStringLiteral("name"), PropertyValue{PT_STRING, SceneManager::createUniqueID(), QString()});
        // Only the first entry receives the caller's parent; the others pass null and carry their
        // parent's name in the map.
        BaseEditor* object =
            doc->createEditorObject(i == 0 ? parent : nullptr, list[i].typeName, map, true, false, true);
        if (!object)
            continue;
        object->load(true);
        // Keyed by the name from the template, not the new one, because that is what later entries
        // refer to.
        made.insert(templateName, object);
        created.append(object);
        if (!firstCreated)
            firstCreated = object;
    }
    MultiSelEditor* selection = doc->getSelection();
    if (tops == 1) {
        if (firstCreated && selection)
            selection->setSelection(firstCreated);
        return firstCreated;
    }
    if (tops > 1) {
        if (!selection)
            return nullptr;
        selection->setSelection(created);
        return selection;
    }
    return nullptr;
}

} // namespace KStudio
