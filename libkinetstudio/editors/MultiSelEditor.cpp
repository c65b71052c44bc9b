/*
 * Keeps the selected objects in a map keyed by name and shows the result in the host's properties
 * view. Each change to the selection rebuilds a second map, the modification list, and with it the
 * choice of what the view presents. While m_busy is set, calls that come back from the objects'
 * own selection setters do nothing, which lets bulk changes finish before the list is built once.
 * The objects are held by plain pointer and are not deleted with the selection.
 */
#include "libkinetstudio/editors/MultiSelEditor.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"

namespace KStudio {

namespace {

void present(BaseEditor* object)
{
    // Without a library instance or a host the call does nothing. A null object is passed on, to
    // say that nothing is selected.
    if (LibKinetStudio* library = LibKinetStudio::instance())
        if (ISystemManager* host = library->systemManager())
            host->presentPropertiesView(object);
}

} // namespace

MultiSelEditorFactory::MultiSelEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = QStringLiteral("Multi Selection");
    m_editorType = EditorMultiSelection;
    m_iconFileName = QStringLiteral("multisel.svg");
    auto it = m_definitions.find(QStringLiteral("name"));
    if (it != m_definitions.end()) {
        it->flag1 = true;
        it->flag2 = false;
    }
}

BaseEditorFactory* MultiSelEditorFactory::duplicate()
{
    auto* copy = new MultiSelEditorFactory(m_sceneManager);
    copy->m_registrationIndex = m_registrationIndex;
    return copy;
}

BaseEditor* MultiSelEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    ++m_objectCount;
    const auto it = values.constFind(QStringLiteral("name"));
    // The constructor takes the wanted name and may choose another, so the name is read before the
    // key is removed.
    auto* selection = new MultiSelEditor(this, it == values.constEnd() ? QString() : it->value.toString());
    // The chosen name stays: a map's "name" taken by another object must not replace it.
    values.remove(QStringLiteral("name"));
    selection->createProperties(values);
    selection->initParent(parent ? *parent : nullptr);
    return selection;
}

MultiSelEditor::MultiSelEditor(BaseEditorFactory* factory, const QString& name) : BaseEditor(factory)
{
    setFlag(ItemHasNoContents, true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    SceneManager* manager = sceneManager();
    QString chosen = name;
    // An empty or taken name gives way to "MultiSelection" followed by a unique id. Without a
    // manager a given name is used unchecked.
    if (chosen.isEmpty() || (manager && manager->findObjectName(chosen, 0)))
        chosen = QStringLiteral("MultiSelection") + BaseEditorFactory::createUniqueID();
    // The property and the registry have to hold the same name, as the destructor unregisters
    // whatever name() returns.
    if (auto* p = dynamic_cast<Property<QString>*>(getProperty(QStringLiteral("name"))))
        p->initValue(chosen);
    registerObjectName(chosen);
}

MultiSelEditor::~MultiSelEditor()
{
    unRegisterObjectName(name());
}

bool MultiSelEditor::editMode() const
{
    SceneManager* manager = sceneManager();
    return manager && manager->isEditMode();
}

void MultiSelEditor::add(BaseEditor* object)
{
    if (!editMode() || object == this || m_busy || !object)
        return;
    const QString key = object->name();
    if (m_selection.contains(key))
        return;
    // Stored before the object is marked: if its setter calls add again, the test above finds the
    // key and returns.
    m_selection.insert(key, object);
    object->setSelected(true);
    createModifyList();
}

void MultiSelEditor::remove(BaseEditor* object)
{
    if (!editMode() || !object || m_busy)
        return;
    const QString key = object->name();
    if (!m_selection.contains(key))
        return;
    // Taken out before the mark is cleared, so a nested remove finds no key and stops.
    m_selection.remove(key);
    object->setSelected(false);
    createModifyList();
}

void MultiSelEditor::clearSelection()
{
    if (m_busy)
        return;
    m_busy = true;
    // Objects that are not loaded leave the selection with their own mark untouched. Neither the
    // view nor the listeners are told here; the callers do that.
    for (BaseEditor* object : m_selection)
        if (object->isLoaded())
            object->setSelected(false);
    m_selection.clear();
    m_modifyList.clear();
    m_busy = false;
}

void MultiSelEditor::setSelection(BaseEditor* object)
{
    if (!editMode() || m_busy)
        return;
    // Clearing comes first, so the new object replaces the old selection. With null the view is
    // emptied directly, as add would return without presenting.
    clearSelection();
    if (object)
        add(object);
    else
        present(nullptr);
    sendSelectionChange();
}

void MultiSelEditor::setSelection(const QList<BaseEditor*>& objects)
{
    if (!editMode() || m_busy)
        return;
    clearSelection();
    // Each object's own selection setter would rebuild the modification list (and the property
    // panel) once per object: the list is built once, at the end.
    m_busy = true;
    // Null entries and this object are skipped, and a repeated object takes one place because the
    // map is keyed by name. The list A, null, A, B gives two entries, so the view shows this
    // object, once.
    for (BaseEditor* object : objects) {
        if (!object || object == this)
            continue;
        object->setSelected(true);
        m_selection.insert(object->name(), object);
    }
    m_busy = false;
    createModifyList();
    sendSelectionChange();
}

void MultiSelEditor::deleteObjects()
{
    m_busy = true;
    UndoManager* undo = UndoManager::instance();
    // The collection gathers the deletions under one entry of the undo history.
    if (undo)
        undo->beginCollection(QStringLiteral("Multi Object delete"));
    SceneManager* manager = sceneManager();
    const QList<QString> keys = m_selection.keys();
    for (const QString& key : keys) {
        // Each object is looked up again by name instead of through the stored pointer, since
        // destroying one may have taken another with it; a name that is no longer found is
        // skipped.
        BaseEditor* object = manager ? manager->findObjectName(key, 0) : nullptr;
        if (object)
            manager->destroyEditorObject(object, true);
    }
    if (undo)
        undo->endCollection(true, false);
    m_selection.clear();
    m_modifyList.clear();
    m_busy = false;
}

BaseEditor* MultiSelEditor::getFirstObject() const
{
    // First in the map's order, which need not be the order of selecting.
    return m_selection.isEmpty() ? nullptr : m_selection.constBegin().value();
}

BaseEditor* MultiSelEditor::getAsSingle()
{
    // Does not return null: an empty selection gives this object, just as several objects do.
    return m_selection.size() == 1 ? m_selection.constBegin().value() : this;
}

void MultiSelEditor::getSelection(QList<BaseEditor*>& list, bool display, bool keyframe) const
{
    // The caller's list is emptied first, so with both flags false it comes back empty.
    list.clear();
    for (BaseEditor* object : m_selection) {
        if (display && object->isDisplayType())
            list.append(object);
        if (keyframe && object->isKeyframeType())
            list.append(object);
    }
}

bool MultiSelEditor::contains(BaseEditor* object) const
{
    // Compares names, not pointers; null is never contained.
    return object && m_selection.contains(object->name());
}

void MultiSelEditor::createModifyList()
{
    m_modifyList.clear();
    for (auto it = m_selection.constBegin(); it != m_selection.constEnd(); ++it) {
        // Uses the name the object has now, not the key it was selected under.
        const QString key = it.value()->name();
        if (!m_modifyList.contains(key))
            m_modifyList.insert(key, it.value());
    }
    if (m_selection.isEmpty())
        present(nullptr);
    else if (m_selection.size() == 1)
        present(m_selection.constBegin().value());
    else
        present(this);
}

void MultiSelEditor::sendSelectionChange()
{
    if (EventManager* events = EventManager::instance()) {
        // The event is a local object, so a receiver must not keep its address.
        SelectionChangeEvent event(this);
        events->sendEvent(this, nullptr, &event);
    }
}

} // namespace KStudio
