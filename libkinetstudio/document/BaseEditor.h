#pragma once
// The base of every scene object: its properties from the kind's definitions with the common
// ones bound to setters, its factory, its parent and ordered children, and its canvas item.

#include "libkinetstudio/canvas/TrackerItem.h"
#include "libkinetstudio/document/BaseLayer.h"
#include "libkinetstudio/model/ParentProperty.h"
#include "libkinetstudio/model/Property.h"
#include "libkinetstudio/model/PropertySet.h"

#include <QGraphicsRectItem>
#include <QMap>
#include <QStringList>

class IViewManager;
class QWidget;
class SourceSwap;

namespace KStudio {

class BaseEditorFactory;
class SceneEditor;
class RootEditor;
class SceneManager;

class BaseEditor : public BaseLayer, public TrackerItem {
public:
    explicit BaseEditor(BaseEditorFactory* factory);
    ~BaseEditor() override;

    BaseEditorFactory* factory() const { return m_factory; }
    SceneManager* sceneManager() const;
    int typeID() const;
    int editorType() override;
    QString typeName() override;

    QString name() override;
    void setName(QString name) override;
    QString aliasName() override;
    void setAliasName(QString alias) override;
    void registerObjectName(const QString& name);
    void unRegisterObjectName(const QString& name);

    PropertySet* getProperties() { return &m_properties; }
    PropertyBase* getProperty(const QString& id) const { return m_properties.getProperty(id); }
    bool hasProperty(const QString& id) const { return m_properties.hasProperty(id); }
    void getPropertyMap(QMap<QString, PropertyValue>& map);
    void animationProperty(QMap<QString, PropertyValue>& map);

    int startFrame() override;
    void setStartFrame(int frame) override;
    int endFrame() override;
    void setEndFrame(int frame) override;
    bool isKeyframeType() override;
    void setKeyframeType(bool on) override;
    bool isEffectType() override;
    void setEffectType(bool on) override;
    bool isDisplayType() override;
    void setDisplayType(bool on) override;
    bool isPreviewType() override;
    void setPreviewType(bool on) override;
    bool isSelected() override;
    void setSelected(bool on) override;
    bool isVisible() override;
    void setVisible(bool on) override;
    bool isSound() override;
    void setSound(bool on) override;
    bool isLocked() override;
    void setLocked(bool on) override;
    bool isCollapsed() override;
    void setCollapsed(bool on) override;
    bool isMasked() override;
    void setMasked(bool on) override;
    bool isAlphaMasked() override;
    void setAlphaMasked(bool on) override;
    bool isInvertMasked() override;
    void setInvertMasked(bool on) override;
    double feather() override;
    void setFeather(double value) override;
    bool isExported() override;
    void setExported(bool on) override;
    bool isReference() override;
    void setReference(bool on) override;
    bool isLoaded();
    bool isModified();
    void setModified(bool on);

    ObjectType objectType() const override { return m_objectType; }
    void setObjectType(ObjectType type) override { m_objectType = type; }
    ObjectTypes childAcceptTypes() const override { return m_childAcceptTypes; }
    void setChildAcceptTypes(ObjectTypes types) override { m_childAcceptTypes = types; }
    AnimationTypes animationTypes() const override { return m_animationTypes; }
    void setAnimationTypes(AnimationTypes types) override { m_animationTypes = types; }

    // Tree.
    void setParent(BaseLayer* parent) override;
    BaseLayer* parent() override;
    BaseEditor* parentEditor();
    // Records the parent without linking or notifying (the factory's step).
    void initParent(BaseEditor* parent);
    // The object itself when a Scene, else the nearest Scene ancestor; null without one.
    SceneEditor* sceneEditor();
    // Tells the canvas of the object's scene that its picture may have changed
    // (GraphicsScene::noteChange); nothing outside a scene.
    void noteCanvasChange();
    // Whether a change of the property can change the object's picture on the canvas; every
    // property can unless the object says otherwise.
    virtual bool changesPicture(const PropertyBase*) const { return true; }
    // How many new pictures the object's content has brought by itself, with no change of its
    // properties (a source's frames, a clock's texts); asked where the scene is drawn. A player
    // draws the scene again when the count of an object it shows moved. By default the count
    // of the object's engine source (Media::pictures), 0 without one.
    virtual unsigned contentPictures();
    // The nearest Root ancestor; null outside a Root.
    RootEditor* rootEditor();
    BaseEditor* keyframeManagerEditor();
    QList<BaseLayer*> children(AnimationTypes mask) override;
    void children(QList<BaseLayer*>& out, QList<int> types, bool exclude) override;
    QList<BaseLayer*> displayChildren() override;
    void addChild(BaseLayer* child) override;
    void removeChild(BaseLayer* child) override;
    BaseLayer* findChild(QString name) override;
    BaseLayer* findChildAlias(QString alias) override;
    void findChildAlias(QList<BaseLayer*>& out, QString alias) override;
    void moveChild(int from, int to) override;
    int indexOfChild(BaseLayer* child) override;
    BaseLayer* selectedChild(QString name) override;
    void insertChild(int index, BaseLayer* child) override;
    void selectedChildren(QList<BaseLayer*>& out) override;
    void visibleChildren(QList<BaseLayer*>& out) override;
    void lockedChildren(QList<BaseLayer*>& out) override;
    void deSelectedChildren() override;
    void recursiveChildren(QList<BaseLayer*>& out) override;
    QList<BaseLayer*> effectEditors() override;
    QList<BaseLayer*> visibleEffectEditors() override;
    int zIndex() override;
    void setZIndex(int index) override;
    void sort() override;
    void zIndexing() override;
    const QList<BaseLayer*>& childList() const { return m_children; }

    void getNameList(QStringList& out);
    void getSceneList(QList<BaseEditor*>& out);
    void getNodeList(QList<BaseEditor*>& out);
    void destroy(bool detach);
    void destroyAllChildren();
    void loadAllChildren(bool on);
    void unLoadAllChildren();

    QWidget* effectPage() const { return m_effectPage; }
    QGraphicsRectItem* layerEffectItem() { return &m_layerEffectItem; }
    bool isNeedUpdateCache() const { return m_needUpdateCache; }
    void setNeedUpdateCache(bool on);

    // Keyframes and track. A channel is a keyframe type id (302 to 317) or 1 for every channel;
    // without a keyframe container these list nothing and change nothing.
    QList<BaseLayer*> keyframes(int type, bool flag = false) override;
    int firstKeyframe(int type) override;
    int lastKeyframe(int type) override;
    bool containsKeyframe(int frame, int type) override;
    void selectedKeyframe(int frame, int type) override;
    bool isSelectedKeyframe(int frame, int type) override;
    void deSelectAllKeyframes() override;
    void addKeyframe(int type, bool force) override;
    void removeKeyframe(int type) override;
    void removeKeyframe(BaseEditor* keyframe);
    void delSelectedKeyframes() override;
    void moveKeyframes(int delta) override;
    void copyKeyframes(int delta) override;
    void moveTrack(int delta, bool withKeyframes) override;
    void resizeTrack(int startDelta, int endDelta) override;
    void reverseTrack() override;
    void stretchTrack(double factor) override;
    // Applies the keyframes to the object's properties for the frame.
    void render(int frame, int type, bool, bool) override;

    virtual void getPropertyMapImpl(QMap<QString, PropertyValue>&) {}
    virtual void animationPropertyImpl(QMap<QString, PropertyValue>&) {}
    virtual void beforeDestroy() {}
    virtual void createProperties(QMap<QString, PropertyValue>& values);
    virtual void load(bool on);
    virtual void unLoad();
    // Opens in swap, before the canvas is taken, the source that setting values (property id
    // to value) would open: a clip's or a picture's new file. Nothing in the base.
    virtual void openAhead(const QMap<QString, PropertyValue>&, SourceSwap&) {}
    virtual void getObjectContextMenu(QStringList& entries);
    virtual void onObjectContextMenu(int) {}
    virtual void setParentImpl(BaseEditor*, BaseEditor*) {}
    virtual void setSelectedImpl(bool) {}
    // Not 0 while a text object's text is being edited in place on the canvas.
    virtual Qt::TextInteractionFlags textInteractionFlags() const { return Qt::NoTextInteraction; }
    virtual bool setName(PropertyBase* property, const QString& value);
    virtual bool setAliasName(PropertyBase* property, const QString& value);
    virtual bool setStartFrame(PropertyBase* property, const int& value);
    virtual bool setEndFrame(PropertyBase* property, const int& value);

protected:
    // The host's canvas that the object's point, gradient and path tools work on: null without
    // one (a document opened by a command-line tool), in a document that is only played, and
    // away from the user-interface thread.
    IViewManager* editingCanvas() const;

    template <class T>
    T propertyValue(Property<T>* p, const T& fallback) const
    {
        return p ? p->current : fallback;
    }
    template <class T>
    void setPropertyValue(Property<T>* p, const T& value)
    {
        if (p)
            p->setValue(value, false);
    }

    BaseEditorFactory* m_factory;
    QList<BaseLayer*> m_children;
    PropertySet m_properties;
    ObjectType m_objectType = ObjectBase;
    ObjectTypes m_childAcceptTypes;
    AnimationTypes m_animationTypes;
    QWidget* m_effectPage = nullptr;

private:
    bool setParentValue(PropertyBase* property, const ParentProperty::Handle& value);
    bool setLoadedValue(PropertyBase*, const bool&) { return true; }
    bool setSelectedValue(PropertyBase* property, const bool& value);
    bool setLockedValue(PropertyBase* property, const bool& value);
    bool setZIndexValue(PropertyBase* property, const int& value);
    bool setVisibleValue(PropertyBase* property, const bool& value);
    bool setMaskValue(PropertyBase* property, const bool& value);
    bool setFeatherValue(PropertyBase* property, const double& value);
    bool storeBool(PropertyBase*, const bool&) { return true; }
    bool storeName(PropertyBase* property, const QString& value) { return setName(property, value); }
    bool storeAlias(PropertyBase* property, const QString& value) { return setAliasName(property, value); }
    bool storeStart(PropertyBase* property, const int& value) { return setStartFrame(property, value); }
    bool storeEnd(PropertyBase* property, const int& value) { return setEndFrame(property, value); }

    ParentProperty* m_parent = nullptr;
    Property<QString>* m_name = nullptr;
    Property<QString>* m_aliasName = nullptr;
    Property<QString>* m_typeName = nullptr;
    Property<bool>* m_destroyed = nullptr;
    Property<bool>* m_loaded = nullptr;
    Property<bool>* m_selected = nullptr;
    Property<bool>* m_locked = nullptr;
    Property<bool>* m_modified = nullptr;
    Property<bool>* m_keyframeType = nullptr;
    Property<bool>* m_effectType = nullptr;
    Property<bool>* m_displayType = nullptr;
    Property<bool>* m_previewType = nullptr;
    Property<int>* m_zIndex = nullptr;
    Property<bool>* m_collapsed = nullptr;
    Property<bool>* m_visible = nullptr;
    Property<bool>* m_sound = nullptr;
    Property<int>* m_startFrame = nullptr;
    Property<int>* m_endFrame = nullptr;
    Property<bool>* m_masked = nullptr;
    Property<bool>* m_alphaMasked = nullptr;
    Property<bool>* m_invertMasked = nullptr;
    Property<double>* m_feather = nullptr;
    Property<bool>* m_exported = nullptr;
    Property<bool>* m_reference = nullptr;
    QGraphicsRectItem m_layerEffectItem;
    bool m_needUpdateCache = false;
};

} // namespace KStudio
