/*
 * Holds the state and tree behaviour shared by the document's layer objects: a set of
 * factory-defined properties, and a child list tied to a parent property. A setter writes a
 * property, and most properties are bound to a callback that carries the side effect, such as
 * updating the Qt item, the scene's selection or the cache flag. The parent is kept as a pointer
 * packed into an integer property, and changing it moves the object from one child list to the
 * other. Scene, root and cache-flag lookups climb that parent chain, while searches, listings,
 * ordering and loading recurse down the child lists. The child lists hold plain pointers, so
 * objects are destroyed explicitly through their factories.
 */
#include "libkinetstudio/document/BaseEditor.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetengine/sources/Media.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace KStudio {

namespace {

// Yields null for a null layer and for a layer that is not a BaseEditor, so callers test the
// result or pass it on as "no parent".
BaseEditor* editorOf(BaseLayer* layer)
{
    return dynamic_cast<BaseEditor*>(layer);
}

// The address must be taken from a BaseEditor pointer, because editorOfHandle casts the number
// straight back to that type. A BaseLayer address may differ from it, which is why setParent goes
// through editorOf first. Null becomes handle 0, meaning no parent.
ParentProperty::Handle handleOf(BaseEditor* editor)
{
    return static_cast<ParentProperty::Handle>(reinterpret_cast<quintptr>(editor));
}

BaseEditor* editorOfHandle(ParentProperty::Handle handle)
{
    return reinterpret_cast<BaseEditor*>(static_cast<quintptr>(handle));
}

} // namespace

// Creates each property only if the factory defines its id. Where it doesn't, the member gets no
// property, and code that uses such a member directly tests it first, as parentEditor does. The
// factory is dereferenced here and so must not be null.
BaseEditor::BaseEditor(BaseEditorFactory* factory) : m_factory(factory)
{
    m_properties.owner = this;
    // Runs on property changes, but only those that changesPicture accepts reach the canvas, so
    // bookkeeping values need not cause a repaint.
    m_properties.valueChanged = [this](const PropertyBase* property) {
        if (changesPicture(property))
            noteCanvasChange();
    };
    auto def = [factory](const char* id) { return factory->getPropertyDefinition(QString::fromLatin1(id)); };
    auto add = [this](PropertyBase* p) {
        m_properties.addProperty(p);
        return p;
    };
    using B = BaseEditor;
    if (const PropertyDef* d = def("parent"))
        m_parent = static_cast<ParentProperty*>(
            add(new ParentProperty(d, 0, this, &ParentProperty::method_stub<B, &B::setParentValue>)));
    if (const PropertyDef* d = def("name"))
        m_name = static_cast<Property<QString>*>(add(Property<QString>::bound<B, &B::storeName>(d, QString(), this)));
    if (const PropertyDef* d = def("aliasName"))
        m_aliasName =
            static_cast<Property<QString>*>(add(Property<QString>::bound<B, &B::storeAlias>(d, QString(), this)));
    if (const PropertyDef* d = def("typename"))
        m_typeName = static_cast<Property<QString>*>(add(new Property<QString>(d, factory->getTypeName())));
    // For properties that only store a value: no callback is bound, so setting one has no side
    // effect in this class.
    auto plainBool = [&](const char* id, bool initial) -> Property<bool>* {
        const PropertyDef* d = def(id);
        return d ? static_cast<Property<bool>*>(add(new Property<bool>(d, initial))) : nullptr;
    };
    // For properties whose change must reach a BaseEditor method. The stub is a template
    // parameter, so one helper serves each of the methods named below.
    auto boundBool = [&](const char* id, bool initial, auto stub) -> Property<bool>* {
        const PropertyDef* d = def(id);
        return d ? static_cast<Property<bool>*>(add(new Property<bool>(d, initial, this, stub))) : nullptr;
    };
    using PB = PropertySetterFunction<bool>;
    m_destroyed = plainBool("destroyed", false);
    m_loaded = boundBool("loaded", false, &PB::method_stub<B, &B::setLoadedValue>);
    m_selected = boundBool("selected", false, &PB::method_stub<B, &B::setSelectedValue>);
    m_locked = boundBool("locked", false, &PB::method_stub<B, &B::setLockedValue>);
    m_modified = boundBool("modified", false, &PB::method_stub<B, &B::storeBool>);
    m_keyframeType = plainBool("keyframeType", false);
    m_effectType = plainBool("effectType", false);
    m_displayType = plainBool("displayType", false);
    m_previewType = plainBool("previewType", false);
    if (const PropertyDef* d = def("zindex"))
        m_zIndex = static_cast<Property<int>*>(add(Property<int>::bound<B, &B::setZIndexValue>(d, -1, this)));
    m_collapsed = boundBool("collapsed", false, &PB::method_stub<B, &B::storeBool>);
    m_visible = boundBool("visible", true, &PB::method_stub<B, &B::setVisibleValue>);
    m_sound = boundBool("sound", true, &PB::method_stub<B, &B::storeBool>);
    if (const PropertyDef* d = def("startFrame"))
        m_startFrame = static_cast<Property<int>*>(add(Property<int>::bound<B, &B::storeStart>(d, 0, this)));
    if (const PropertyDef* d = def("endFrame"))
        m_endFrame = static_cast<Property<int>*>(add(Property<int>::bound<B, &B::storeEnd>(d, 0, this)));
    // The three mask switches share one callback because each of them has the same consequence:
    // the cached picture is out of date.
    m_masked = boundBool("masked", false, &PB::method_stub<B, &B::setMaskValue>);
    m_alphaMasked = boundBool("alphaMasked", true, &PB::method_stub<B, &B::setMaskValue>);
    m_invertMasked = boundBool("invertMasked", false, &PB::method_stub<B, &B::setMaskValue>);
    if (const PropertyDef* d = def("feather"))
        m_feather = static_cast<Property<double>*>(add(Property<double>::bound<B, &B::setFeatherValue>(d, 0.0, this)));
    m_exported = boundBool("exported", false, &PB::method_stub<B, &B::storeBool>);
    m_reference = boundBool("reference", false, &PB::method_stub<B, &B::storeBool>);
    // No parent is set yet, so this marks just the new object. Ancestors are marked by later
    // changes, once it sits in a tree.
    setNeedUpdateCache(true);
}

// Does not take the object out of its parent's child list; destroy(true) or the caller must do
// that beforehand.
BaseEditor::~BaseEditor()
{
    // The parent's cached picture may still include this object, so the flag is raised up the
    // chain while the parent link can still be read.
    if (BaseEditor* p = parentEditor())
        p->setNeedUpdateCache(true);
    setPropertyValue(m_destroyed, true);
    // The manager's entry goes by name, so this has to happen while the name property still
    // exists.
    if (SceneManager* manager = sceneManager())
        manager->removeObjectID(name());
    // Drops the pointers without destroying the children. destroyAllChildren is the method that
    // destroys them.
    m_children.clear();
}

SceneManager* BaseEditor::sceneManager() const
{
    return m_factory ? m_factory->sceneManager() : nullptr;
}

// Gives the canvas only in edit mode and on the application's main thread; in any other case the
// result is null, so a render thread never gets hold of the view. It is also null before the
// library, the manager or the application object exists.
IViewManager* BaseEditor::editingCanvas() const
{
    LibKinetStudio* library = LibKinetStudio::instance();
    IViewManager* canvas = library ? library->viewManager() : nullptr;
    SceneManager* manager = sceneManager();
    if (!canvas || !manager || !manager->isEditMode() || !qApp || QThread::currentThread() != qApp->thread())
        return nullptr;
    return canvas;
}

int BaseEditor::typeID() const
{
    return m_factory->registrationIndex();
}

int BaseEditor::editorType()
{
    return m_factory->editorType();
}

QString BaseEditor::typeName()
{
    return m_factory->getTypeName();
}

QString BaseEditor::name()
{
    return propertyValue(m_name, QString());
}

void BaseEditor::setName(QString value)
{
    setPropertyValue(m_name, value);
}

QString BaseEditor::aliasName()
{
    return propertyValue(m_aliasName, QString());
}

void BaseEditor::setAliasName(QString value)
{
    setPropertyValue(m_aliasName, value);
}

// Decides whether a rename may go through, judged by the previous name. A first naming passes
// because the old name is empty. Once the manager finds this very object under the old name, the
// answer is false; if another object or none is found there, it is true.
bool BaseEditor::setName(PropertyBase* property, const QString&)
{
    // The name is the object's key in the document's tables and the selection: once the object is
    // registered under it, it stays.
    const QString old = static_cast<Property<QString>*>(property)->previous;
    SceneManager* manager = sceneManager();
    return old.isEmpty() || !manager || manager->findObjectName(old, 0) != this;
}

bool BaseEditor::setAliasName(PropertyBase*, const QString&)
{
    return true;
}

bool BaseEditor::setStartFrame(PropertyBase*, const int&)
{
    return true;
}

bool BaseEditor::setEndFrame(PropertyBase*, const int&)
{
    return true;
}

void BaseEditor::registerObjectName(const QString& value)
{
    if (SceneManager* manager = sceneManager())
        manager->registerObjectName(value, this);
}

void BaseEditor::unRegisterObjectName(const QString& value)
{
    if (SceneManager* manager = sceneManager())
        manager->unRegisterObjectName(value, this);
}

// Replaces the contents of map rather than adding to it. The five ids removed describe the
// object's place in the tree or its momentary state, not its settings. getPropertyMapImpl runs
// last, so a subclass sees the reduced map and has the final word.
void BaseEditor::getPropertyMap(QMap<QString, PropertyValue>& map)
{
    map = m_properties.getValueMap();
    for (const char* id : {"parent", "modified", "loaded", "destroyed", "collapsed"})
        map.remove(QString::fromLatin1(id));
    getPropertyMapImpl(map);
}

void BaseEditor::animationProperty(QMap<QString, PropertyValue>& map)
{
    getPropertyMap(map);
    animationPropertyImpl(map);
}

void BaseEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    m_properties.initValueMap(values);
}

// In these accessors the second argument is the answer when the factory defines no such property.
// It repeats the initial value given in the constructor, for example -1 for the z index and true
// for visible, sound and alpha masked, so keep both places in step.
int BaseEditor::startFrame() { return propertyValue(m_startFrame, 0); }
void BaseEditor::setStartFrame(int frame) { setPropertyValue(m_startFrame, frame); }
int BaseEditor::endFrame() { return propertyValue(m_endFrame, 0); }
void BaseEditor::setEndFrame(int frame) { setPropertyValue(m_endFrame, frame); }
bool BaseEditor::isKeyframeType() { return propertyValue(m_keyframeType, false); }
void BaseEditor::setKeyframeType(bool on) { setPropertyValue(m_keyframeType, on); }
bool BaseEditor::isEffectType() { return propertyValue(m_effectType, false); }
void BaseEditor::setEffectType(bool on) { setPropertyValue(m_effectType, on); }
bool BaseEditor::isDisplayType() { return propertyValue(m_displayType, false); }
void BaseEditor::setDisplayType(bool on) { setPropertyValue(m_displayType, on); }
bool BaseEditor::isPreviewType() { return propertyValue(m_previewType, false); }
void BaseEditor::setPreviewType(bool on) { setPropertyValue(m_previewType, on); }
bool BaseEditor::isSelected() { return propertyValue(m_selected, false); }
void BaseEditor::setSelected(bool on) { setPropertyValue(m_selected, on); }
bool BaseEditor::isVisible() { return propertyValue(m_visible, true); }
bool BaseEditor::isSound() { return propertyValue(m_sound, true); }
void BaseEditor::setSound(bool on) { setPropertyValue(m_sound, on); }
bool BaseEditor::isLocked() { return propertyValue(m_locked, false); }
bool BaseEditor::isCollapsed() { return propertyValue(m_collapsed, false); }
void BaseEditor::setCollapsed(bool on) { setPropertyValue(m_collapsed, on); }
bool BaseEditor::isMasked() { return propertyValue(m_masked, false); }
void BaseEditor::setMasked(bool on) { setPropertyValue(m_masked, on); }
bool BaseEditor::isAlphaMasked() { return propertyValue(m_alphaMasked, true); }
void BaseEditor::setAlphaMasked(bool on) { setPropertyValue(m_alphaMasked, on); }
bool BaseEditor::isInvertMasked() { return propertyValue(m_invertMasked, false); }
void BaseEditor::setInvertMasked(bool on) { setPropertyValue(m_invertMasked, on); }
double BaseEditor::feather() { return propertyValue(m_feather, 0.0); }
void BaseEditor::setFeather(double value) { setPropertyValue(m_feather, value); }
bool BaseEditor::isExported() { return propertyValue(m_exported, false); }
bool BaseEditor::isReference() { return propertyValue(m_reference, false); }
bool BaseEditor::isLoaded() { return propertyValue(m_loaded, false); }
bool BaseEditor::isModified() { return propertyValue(m_modified, false); }
void BaseEditor::setModified(bool on) { setPropertyValue(m_modified, on); }
int BaseEditor::zIndex() { return propertyValue(m_zIndex, -1); }
void BaseEditor::setZIndex(int index) { setPropertyValue(m_zIndex, index); }

void BaseEditor::setExported(bool on)
{
    if (m_exported)
        m_exported->setVariantValue(QVariant(on));
}

void BaseEditor::setReference(bool on)
{
    if (m_reference)
        m_reference->setVariantValue(QVariant(on));
}

// Pushes the value down the whole subtree, overwriting what each descendant had: hiding a group
// and showing it again also shows a child that was hidden before.
void BaseEditor::setVisible(bool on)
{
    setPropertyValue(m_visible, on);
    // Loops over a copy because the setters run callbacks, and a change to the child list must not
    // disturb the iteration. The other loops that copy the list do so to the same effect.
    for (BaseLayer* child : QList<BaseLayer*>(m_children))
        child->setVisible(on);
}

void BaseEditor::setLocked(bool on)
{
    setPropertyValue(m_locked, on);
    for (BaseLayer* child : QList<BaseLayer*>(m_children))
        child->setLocked(on);
}

// Runs when the parent property changes and keeps both child lists in step with it. Either side
// may be null, for an object that is attached for the first time or detached.
bool BaseEditor::setParentValue(PropertyBase* property, const ParentProperty::Handle& value)
{
    auto* p = static_cast<ParentProperty*>(property);
    BaseEditor* previous = editorOfHandle(p->previous);
    BaseEditor* next = editorOfHandle(value);
    if (previous)
        previous->removeChild(this);
    // Called between the removal and the insertion, so a subclass's hook runs while the object is
    // in neither parent's list.
    setParentImpl(previous, next);
    if (next)
        next->addChild(this);
    return true;
}

// Keeps the scene's selection in step with the flag. An object outside a scene has no selection to
// join, but setSelectedImpl still runs for it.
bool BaseEditor::setSelectedValue(PropertyBase*, const bool& value)
{
    if (SceneEditor* scene = sceneEditor()) {
        if (MultiSelEditor* selection = scene->getSelection()) {
            if (value)
                selection->add(this);
            else
                selection->remove(this);
        }
    }
    setSelectedImpl(value);
    return true;
}

bool BaseEditor::setLockedValue(PropertyBase*, const bool& value)
{
    setFlag(ItemIsMovable, !value);
    return true;
}

bool BaseEditor::setZIndexValue(PropertyBase*, const int& value)
{
    SceneManager* manager = sceneManager();
    if (EventManager* events = EventManager::instance(); events && manager && manager->isEditMode()) {
        // Sent before setZValue, so a listener still finds the item at its old stacking position.
        // Outside edit mode no event is sent and only the item changes.
        ObjectStateEvent event(parentEditor(), this, ObjectZIndexChanging);
        events->sendEvent(manager, nullptr, &event);
    }
    setZValue(value);
    return true;
}

bool BaseEditor::setVisibleValue(PropertyBase*, const bool& value)
{
    // The qualified call matters: a plain setVisible would be BaseEditor's own, which sets the
    // property again and walks the children.
    QGraphicsItem::setVisible(value);
    return true;
}

bool BaseEditor::setMaskValue(PropertyBase*, const bool&)
{
    setNeedUpdateCache(true);
    return true;
}

bool BaseEditor::setFeatherValue(PropertyBase*, const double&)
{
    setNeedUpdateCache(true);
    return true;
}

// Writes the value to this object and to each ancestor up to the root, since a group's cached
// picture contains those of its descendants. Siblings and children keep their flags.
void BaseEditor::setNeedUpdateCache(bool on)
{
    for (BaseEditor* e = this; e; e = e->parentEditor())
        e->m_needUpdateCache = on;
}

unsigned BaseEditor::contentPictures()
{
    Media* source = media();
    return source ? source->pictures() : 0u;
}

// A null parent, or one that is not a BaseEditor, gives handle 0 and so detaches the object. The
// child lists are updated in setParentValue, not here.
void BaseEditor::setParent(BaseLayer* parent)
{
    if (m_parent)
        m_parent->setValue(handleOf(editorOf(parent)), false);
}

BaseLayer* BaseEditor::parent()
{
    return parentEditor();
}

BaseEditor* BaseEditor::parentEditor()
{
    return m_parent ? editorOfHandle(m_parent->current) : nullptr;
}

void BaseEditor::initParent(BaseEditor* parent)
{
    if (m_parent)
        m_parent->initValue(handleOf(parent));
}

// The search begins with the object itself, so a scene returns itself, and with nested scenes the
// nearest one wins. Null means the object is not inside a scene.
SceneEditor* BaseEditor::sceneEditor()
{
    for (BaseEditor* e = this; e; e = e->parentEditor())
        if (e->editorType() == EditorScene)
            return dynamic_cast<SceneEditor*>(e);
    return nullptr;
}

void BaseEditor::noteCanvasChange()
{
    if (SceneEditor* scene = sceneEditor())
        if (GraphicsScene* canvas = scene->graphicsScene())
            canvas->noteChange();
}

RootEditor* BaseEditor::rootEditor()
{
    for (BaseEditor* e = this; e; e = e->parentEditor())
        if (e->editorType() == EditorRoot)
            return dynamic_cast<RootEditor*>(e);
    return nullptr;
}

// Looks no deeper than the direct children and takes the first match.
BaseEditor* BaseEditor::keyframeManagerEditor()
{
    if (editorType() == EditorKeyframeManager)
        return this;
    for (BaseLayer* child : qAsConst(m_children))
        if (child->editorType() == EditorKeyframeManager)
            return editorOf(child);
    return nullptr;
}

// A child qualifies if it shares at least one bit with mask. The AnimationAll case returns the
// list untested, so it also includes children that have no animation type at all.
QList<BaseLayer*> BaseEditor::children(AnimationTypes mask)
{
    if (mask == AnimationTypes(AnimationAll))
        return m_children;
    QList<BaseLayer*> out;
    for (BaseLayer* child : qAsConst(m_children))
        if (child->animationTypes() & mask)
            out.append(child);
    return out;
}

// Appends to out without clearing it, parents before their descendants. With exclude false the
// listed types are collected; with exclude true, all the others.
void BaseEditor::children(QList<BaseLayer*>& out, QList<int> types, bool exclude)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        if (types.contains(child->editorType()) != exclude)
            out.append(child);
        // Runs whether or not the child itself matched, so a filtered-out object still contributes
        // its descendants.
        child->children(out, types, exclude);
    }
}

QList<BaseLayer*> BaseEditor::displayChildren()
{
    QList<int> types{EditorKeyframeManager, EditorCreatePath};
    for (int t = EditorFirstChannel; t <= EditorLastChannel; ++t)
        types.append(t);
    QList<BaseLayer*> out;
    children(out, types, true);
    return out;
}

// New children go to the front: adding A and then B gives B, A. Multi-selection objects are never
// listed as children. The parent property is not touched, so setParent is the way to move an
// object.
void BaseEditor::addChild(BaseLayer* child)
{
    if (!child || child->editorType() == EditorMultiSelection)
        return;
    m_children.prepend(child);
}

void BaseEditor::removeChild(BaseLayer* child)
{
    m_children.removeOne(child);
}

// Searches depth first: a match inside the first child's subtree wins over a match on the second
// child. The object itself is not tested.
BaseLayer* BaseEditor::findChild(QString value)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        if (child->name() == value)
            return child;
        if (BaseLayer* found = child->findChild(value))
            return found;
    }
    return nullptr;
}

BaseLayer* BaseEditor::findChildAlias(QString alias)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        if (child->aliasName() == alias)
            return child;
        if (BaseLayer* found = child->findChildAlias(alias))
            return found;
    }
    return nullptr;
}

// Does not look below a match: if a child and its own grandchild both carry the alias, only the
// child is added. Matches in separate branches are all collected.
void BaseEditor::findChildAlias(QList<BaseLayer*>& out, QString alias)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        if (child->aliasName() == alias)
            out.append(child);
        else
            child->findChildAlias(out, alias);
    }
}

// An index outside the list leaves the order as it is. Z indices are not changed here, so a later
// sort goes by the old ones.
void BaseEditor::moveChild(int from, int to)
{
    if (from >= 0 && from < m_children.size() && to >= 0 && to < m_children.size())
        m_children.move(from, to);
}

int BaseEditor::indexOfChild(BaseLayer* child)
{
    return m_children.indexOf(child);
}

// Not just a lookup: the object found is also selected, which adds it to the scene's selection
// through the property callback.
BaseLayer* BaseEditor::selectedChild(QString value)
{
    BaseLayer* found = findChild(value);
    if (found)
        found->setSelected(true);
    return found;
}

// Unlike moveChild there is no range check, so index must lie between 0 and the number of
// children. The child's parent property is left alone.
void BaseEditor::insertChild(int index, BaseLayer* child)
{
    m_children.insert(index, child);
}

void BaseEditor::selectedChildren(QList<BaseLayer*>& out)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        if (child->isSelected())
            out.append(child);
        child->selectedChildren(out);
    }
}

// Tests each layer's own flag only, so a visible layer is listed even when the one holding it is
// hidden.
void BaseEditor::visibleChildren(QList<BaseLayer*>& out)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        if (child->isVisible())
            out.append(child);
        child->visibleChildren(out);
    }
}

void BaseEditor::lockedChildren(QList<BaseLayer*>& out)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        if (child->isLocked())
            out.append(child);
        child->lockedChildren(out);
    }
}

void BaseEditor::deSelectedChildren()
{
    for (BaseLayer* child : QList<BaseLayer*>(m_children)) {
        child->setSelected(false);
        child->deSelectedChildren();
    }
}

void BaseEditor::recursiveChildren(QList<BaseLayer*>& out)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        out.append(child);
        child->recursiveChildren(out);
    }
}

QList<BaseLayer*> BaseEditor::effectEditors()
{
    QList<BaseLayer*> out;
    for (BaseLayer* child : qAsConst(m_children))
        if (child->editorType() == EditorEffect)
            out.append(child);
    return out;
}

QList<BaseLayer*> BaseEditor::visibleEffectEditors()
{
    QList<BaseLayer*> out;
    for (BaseLayer* child : effectEditors())
        if (child->isVisible())
            out.append(child);
    return out;
}

// Orders each level by falling z index, so the topmost child comes first. The sort is stable:
// children with equal indices keep their relative order.
void BaseEditor::sort()
{
    std::stable_sort(m_children.begin(), m_children.end(), [](BaseLayer* a, BaseLayer* b) {
        return a && b && a->zIndex() > b->zIndex();
    });
    for (BaseLayer* child : qAsConst(m_children))
        child->sort();
}

// Numbers the whole subtree downwards from this object's z index, leaving out the types listed
// here. Each object gets its parent's index minus its position k in the flattened list, in which
// parents precede their descendants.
void BaseEditor::zIndexing()
{
    QList<int> types{EditorRoot, EditorScene, EditorKeyframeManager};
    for (int t = EditorFirstChannel; t <= EditorLastChannel; ++t)
        types.append(t);
    QList<BaseLayer*> list;
    children(list, types, true);
    int k = 0;
    for (BaseLayer* d : list) {
        BaseLayer* p = d->parent();
        // Example: this object has index 10 and children A and B, and A holds A1. The list is A,
        // A1, B, so A gets 10 - 0 = 10, A1 gets 10 - 1 = 9 and B gets 10 - 2 = 8.
        d->setZIndex((p ? p->zIndex() : 0) - k);
        ++k;
        // Writes provisional values further down: in the example A1 first gets 10 here. The outer
        // loop reaches those descendants later and overwrites them, so its numbers are the ones
        // that stay.
        d->zIndexing();
    }
}

void BaseEditor::getNameList(QStringList& out)
{
    out.append(name());
    for (BaseLayer* child : qAsConst(m_children))
        if (BaseEditor* e = editorOf(child))
            e->getNameList(out);
}

// Lists scenes below this object, not the object itself, and goes on into each scene it finds, so
// nested scenes are included.
void BaseEditor::getSceneList(QList<BaseEditor*>& out)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        BaseEditor* e = editorOf(child);
        if (!e)
            continue;
        if (e->editorType() == EditorScene)
            out.append(e);
        e->getSceneList(out);
    }
}

void BaseEditor::getNodeList(QList<BaseEditor*>& out)
{
    for (BaseLayer* child : qAsConst(m_children)) {
        BaseEditor* e = editorOf(child);
        if (!e)
            continue;
        if (e->editorType() == EditorGroup)
            out.append(e);
        e->getNodeList(out);
    }
}

// With detach the object leaves its parent's list first, since the destructor doesn't do it. The
// object must not be used after this call.
void BaseEditor::destroy(bool detach)
{
    if (detach)
        if (BaseEditor* p = parentEditor())
            p->removeChild(this);
    m_factory->destroyObject(this);
}

void BaseEditor::destroyAllChildren()
{
    while (!m_children.isEmpty()) {
        // Taken out of the list before it is destroyed, so the list never holds a dead pointer and
        // the loop ends however the destruction goes. Each child is destroyed by its own factory,
        // which may differ from this object's.
        BaseEditor* child = editorOf(m_children.takeFirst());
        if (child)
            child->factory()->destroyObject(child);
    }
}

// The base version only records the state and ignores its argument.
void BaseEditor::load(bool)
{
    setPropertyValue(m_loaded, true);
}

// Works from the leaves up: the descendants are unloaded before this object loses its loaded flag.
void BaseEditor::unLoad()
{
    unLoadAllChildren();
    setPropertyValue(m_loaded, false);
}

void BaseEditor::loadAllChildren(bool on)
{
    for (BaseLayer* child : QList<BaseLayer*>(m_children))
        if (BaseEditor* e = editorOf(child)) {
            // Each child is loaded before its own children, the reverse of unloading. It always
            // receives true; the on argument is merely handed down the recursion.
            e->load(true);
            e->loadAllChildren(on);
        }
}

void BaseEditor::unLoadAllChildren()
{
    for (BaseLayer* child : QList<BaseLayer*>(m_children))
        if (BaseEditor* e = editorOf(child))
            e->unLoad();
}

// The base object offers no entries; clearing makes sure the caller's list holds none left from an
// earlier use.
void BaseEditor::getObjectContextMenu(QStringList& entries)
{
    entries.clear();
}

} // namespace KStudio
