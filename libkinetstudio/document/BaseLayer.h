/*
 * Declares one abstract class that holds no data: its members are pure virtual apart from the
 * defaulted destructor and media(). Code that walks a scene works on BaseLayer pointers, going
 * down through the child functions and up through parent(), and branches on editorType() and
 * objectType() instead of on the C++ class. Flags, names and order are read and written in pairs,
 * while keyframe and track calls pass frames and channel numbers as plain ints. ChildKinds.cpp
 * decides from these answers alone which object may stand under which.
 */
#pragma once
// The interface through which the host's timeline, canvas and panels see every scene object.

#include "libkinetstudio/document/ObjectTypes.h"

#include <QList>
#include <QString>

// Media is declared outside KStudio. A forward declaration is enough because the interface hands
// out a pointer and never looks inside the class.
class Media;

namespace KStudio {

class BaseLayer {
public:
    // The virtual destructor lets an object be deleted correctly through a BaseLayer pointer.
    virtual ~BaseLayer() = default;

    virtual int startFrame() = 0;
    virtual void setStartFrame(int frame) = 0;
    virtual int endFrame() = 0;
    virtual void setEndFrame(int frame) = 0;

    virtual bool isKeyframeType() = 0;
    virtual void setKeyframeType(bool on) = 0;
    virtual bool isEffectType() = 0;
    virtual void setEffectType(bool on) = 0;
    virtual bool isDisplayType() = 0;
    virtual void setDisplayType(bool on) = 0;
    virtual bool isPreviewType() = 0;
    virtual void setPreviewType(bool on) = 0;

    virtual bool isSelected() = 0;
    virtual void setSelected(bool on) = 0;
    virtual bool isVisible() = 0;
    virtual void setVisible(bool on) = 0;
    virtual bool isSound() = 0;
    virtual void setSound(bool on) = 0;
    virtual bool isLocked() = 0;
    virtual void setLocked(bool on) = 0;
    virtual bool isCollapsed() = 0;
    virtual void setCollapsed(bool on) = 0;
    virtual bool isMasked() = 0;
    virtual void setMasked(bool on) = 0;
    virtual bool isAlphaMasked() = 0;
    virtual void setAlphaMasked(bool on) = 0;
    virtual bool isInvertMasked() = 0;
    virtual void setInvertMasked(bool on) = 0;
    virtual double feather() = 0;
    virtual void setFeather(double value) = 0;
    virtual bool isExported() = 0;
    virtual void setExported(bool on) = 0;
    virtual bool isReference() = 0;
    virtual void setReference(bool on) = 0;

    // One category for the layer itself, tested as a bit against the parent's childAcceptTypes().
    virtual ObjectType objectType() const = 0;
    virtual void setObjectType(ObjectType type) = 0;
    // A set of category bits. When it is empty, a layer that is not a group takes no layers at
    // all; scenes and groups take layers without this set being asked.
    virtual ObjectTypes childAcceptTypes() const = 0;
    virtual void setChildAcceptTypes(ObjectTypes types) = 0;
    virtual AnimationTypes animationTypes() const = 0;
    virtual void setAnimationTypes(AnimationTypes types) = 0;

    virtual QString typeName() = 0;
    // SceneManager uses the name as the key of its tables, so an object has to be registered and
    // unregistered under the same name.
    virtual QString name() = 0;
    virtual void setName(QString name) = 0;
    virtual QString aliasName() = 0;
    virtual void setAliasName(QString alias) = 0;
    virtual void setParent(BaseLayer* parent) = 0;
    virtual BaseLayer* parent() = 0;

    virtual QList<BaseLayer*> children(AnimationTypes mask) = 0;
    virtual void children(QList<BaseLayer*>& out, QList<int> types, bool exclude) = 0;
    virtual QList<BaseLayer*> displayChildren() = 0;
    virtual void addChild(BaseLayer* child) = 0;
    virtual void removeChild(BaseLayer* child) = 0;
    virtual BaseLayer* findChild(QString name) = 0;
    virtual BaseLayer* findChildAlias(QString alias) = 0;
    virtual void findChildAlias(QList<BaseLayer*>& out, QString alias) = 0;
    virtual void moveChild(int from, int to) = 0;
    virtual int indexOfChild(BaseLayer* child) = 0;
    virtual BaseLayer* selectedChild(QString name) = 0;
    virtual void insertChild(int index, BaseLayer* child) = 0;
    virtual void selectedChildren(QList<BaseLayer*>& out) = 0;
    virtual void visibleChildren(QList<BaseLayer*>& out) = 0;
    virtual void lockedChildren(QList<BaseLayer*>& out) = 0;
    virtual void deSelectedChildren() = 0;
    // Appends to a list the caller supplies. SceneManager::genIndex() passes an empty one and
    // reads the z index of what comes back.
    virtual void recursiveChildren(QList<BaseLayer*>& out) = 0;
    virtual QList<BaseLayer*> effectEditors() = 0;
    virtual QList<BaseLayer*> visibleEffectEditors() = 0;
    // The type id, numbered as in EditorType. It must not change while the object is registered,
    // since SceneManager picks the table to insert into and to remove from by this value.
    virtual int editorType() = 0;
    virtual int zIndex() = 0;
    virtual void setZIndex(int index) = 0;
    virtual void sort() = 0;
    virtual void zIndexing() = 0;
    // The one function with a default body: a layer without media need not override it, and
    // callers have to expect null.
    virtual Media* media() { return nullptr; }

    // Keyframes, the track and rendering, for the timeline. A channel is a keyframe type id
    // (302 to 317) or 1 for every channel; a layer without a keyframe container lists nothing
    // and changes nothing.
    virtual QList<BaseLayer*> keyframes(int type, bool flag = false) = 0;
    virtual int firstKeyframe(int type) = 0;
    virtual int lastKeyframe(int type) = 0;
    virtual bool containsKeyframe(int frame, int type) = 0;
    virtual void selectedKeyframe(int frame, int type) = 0;
    virtual bool isSelectedKeyframe(int frame, int type) = 0;
    virtual void deSelectAllKeyframes() = 0;
    virtual void addKeyframe(int type, bool force) = 0;
    virtual void removeKeyframe(int type) = 0;
    virtual void delSelectedKeyframes() = 0;
    virtual void moveKeyframes(int delta) = 0;
    virtual void copyKeyframes(int delta) = 0;
    virtual void moveTrack(int delta, bool withKeyframes) = 0;
    virtual void resizeTrack(int startDelta, int endDelta) = 0;
    virtual void reverseTrack() = 0;
    virtual void stretchTrack(double factor) = 0;
    // Applies the keyframes to the layer's properties for the frame.
    virtual void render(int frame, int type, bool, bool) = 0;
};

} // namespace KStudio
