#pragma once
// The Group kind, and the base of every visual kind: a place, a size and a look on the canvas.
// Its transform (anchor, scale, shear, rotation with perspective) goes to its canvas item, with
// "position" as the item's place in its parent; the native rectangle shrunk by the crop insets
// is the base rectangle the tracker frames and the compositor draws; it records its start and
// end placement of a scene transition, and keeps the framebuffers the compositor renders into.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/values/GeometryData.h"
#include "libkinetstudio/values/LayerEffect.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libkinetengine/gpu/FboRetirement.h"

#include <QPainterPath>
#include <QVector2D>
#include <QVector3D>
#include <memory>

class GLFramebufferObject;
class QGraphicsEffect;

namespace KStudio {

class NodeEditorFactory : public BaseEditorFactory {
public:
    explicit NodeEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class NodeEditor : public BaseEditor {
public:
    explicit NodeEditor(BaseEditorFactory* factory);
    ~NodeEditor() override;

    void animationPropertyImpl(QMap<QString, PropertyValue>& map) override;
    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;
    // The compositing effect a loaded layer installs on its canvas item: the compositor above
    // registers its maker when the library loads.
    using CompositorMaker = QGraphicsEffect* (*)(NodeEditor* layer);
    static void setCompositorMaker(CompositorMaker maker);
    void getObjectContextMenu(QStringList& entries) override;
    void onObjectContextMenu(int index) override;
    void setParentImpl(BaseEditor* oldParent, BaseEditor* newParent) override;
    void setSelectedImpl(bool selected) override;

    virtual QPainterPath path() { return QPainterPath(); }
    virtual void reset(AnimationType channel);

    virtual bool editable() const { return value(m_editable, false); }
    virtual void setEditable(const bool& v) { store(m_editable, v); }
    virtual QList<GeometryList> geometry() const { return value(m_geometry, QList<GeometryList>()); }
    virtual void setGeometry(const QList<GeometryList>& v) { store(m_geometry, v); }
    virtual QPointF position() const { return value(m_position, QPointF()); }
    virtual void setPosition(const QPointF& v) { store(m_position, v); }
    virtual QRectF nativeRect() const { return value(m_size, QRectF()); }
    virtual void setNativeRect(const QRectF& v) { store(m_size, v); }
    virtual QVector3D rotate() const { return value(m_rotate, QVector3D()); }
    virtual void setRotate(const QVector3D& v) { store(m_rotate, v); }
    virtual QVector2D scale() const { return value(m_scale, QVector2D(1, 1)); }
    virtual void setScale(const QVector2D& v) { store(m_scale, v); }
    virtual QVector2D shear() const { return value(m_shear, QVector2D()); }
    virtual void setShear(const QVector2D& v) { store(m_shear, v); }
    virtual QPointF anchor() const { return value(m_anchor, QPointF()); }
    virtual void setAnchor(const QPointF& v) { store(m_anchor, v); }
    virtual QRectF crop() const { return value(m_crop, QRectF()); }
    virtual void setCrop(const QRectF& v) { store(m_crop, v); }
    virtual LayerEffect layerEffect() const { return value(m_layerEffect, LayerEffect()); }
    virtual void setLayerEffect(const LayerEffect& v) { store(m_layerEffect, v); }
    virtual int blendingMode() const { return value(m_blendingMode, 0); }
    virtual void setBlendingMode(const int& v) { store(m_blendingMode, v); }
    virtual int opacity() const { return value(m_opacity, 100); }
    virtual void setOpacity(const int& v) { store(m_opacity, v); }
    virtual bool rootGroup() const { return value(m_rootGroup, false); }
    virtual void setRootGroup(const bool& v) { store(m_rootGroup, v); }
    virtual bool rasterize() const { return value(m_rasterize, false); }
    virtual void setRasterize(const bool& v) { store(m_rasterize, v); }
    virtual QList<TransitionPreset> transitionPresets() const
    {
        return value(m_transitionPresets, QList<TransitionPreset>());
    }
    virtual void setTransitionPresets(const QList<TransitionPreset>& v) { store(m_transitionPresets, v); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    virtual double traileAngle() const { return m_traileAngle; }
    virtual void setTraileAngle(double degrees);
    virtual void updateTransform();

    virtual bool setEditable(PropertyBase*, const bool&) { return true; }
    virtual bool setGeometry(PropertyBase*, const QList<GeometryList>&);
    virtual bool setPosition(PropertyBase*, const QPointF& value);
    virtual bool setNativeRect(PropertyBase*, const QRectF& value);
    virtual bool setRotate(PropertyBase*, const QVector3D&);
    virtual bool setScale(PropertyBase*, const QVector2D&);
    virtual bool setShear(PropertyBase*, const QVector2D&);
    virtual bool setAnchor(PropertyBase*, const QPointF&);
    virtual bool setCrop(PropertyBase*, const QRectF& value);
    virtual bool setLayerEffect(PropertyBase*, const LayerEffect&);
    virtual bool setBlendingMode(PropertyBase*, const int&) { return true; }
    virtual bool setOpacity(PropertyBase*, const int&);
    virtual bool setRootGroup(PropertyBase*, const bool&) { return true; }
    virtual bool setRasterize(PropertyBase*, const bool& value);
    virtual bool setTransitionPresets(PropertyBase*, const QList<TransitionPreset>&) { return true; }

    // A Group's rectangle: the canvas centred on the origin for the root group, else the union
    // of its children's base rectangles in its coordinates; stored as base rectangle and "size".
    // Empty, changing nothing, for the other kinds.
    QRectF calculateRect();
    // Records the current placement as the start or end placement of the scene's transition.
    void updateTransition();
    // The framebuffer the compositor renders the layer into: canvas-sized at first use, kept.
    // Needs the compositor's GL context to be current; freed by that context.
    GLFramebufferObject* renderFbo();
    // The same of the given size, made anew when the size differs (the compositor's padded one).
    GLFramebufferObject* renderFbo(const QSize& size);
    // The framebuffer of the layer's effect result, of exactly the size of r (corner form);
    // reused while the size holds.
    GLFramebufferObject* effectFbo(const QRect& r);
    GLFramebufferObject* effectFbo() const { return m_effectFbo.get(); }
    QRect effectRect() const { return m_effectRect; }

    // False only while the geometry setter derives the native rectangle from the path shape.
    bool m_scaleGeometry = true;

protected:
    template <class T>
    static T value(const Property<T>* p, const T& fallback)
    {
        return p ? p->current : fallback;
    }
    template <class T>
    static void store(Property<T>* p, const T& v)
    {
        if (p)
            p->setValue(v, false);
    }
    // The base rectangle: the native rectangle shrunk by the crop insets.
    QRectF croppedRect(const QRectF& crop) const;
    // The path shape of the Shape family; none for the other kinds.
    virtual bool hasPathShape() const { return false; }
    virtual QRectF pathShapeBounds() const { return QRectF(); }

public:
    // Makes the group updates held while the manager's document was read, each once, deepest
    // group first (the ones they ask for above them join in turn).
    static void updateHeldGroups(SceneManager* manager);
    // Where the studio's transition preview starts this object from (its pose when the preview
    // was last stopped).
    TransitionPreset transitionBase;

private:
    // The nearest Group ancestor below the scene; null without one.
    NodeEditor* groupAbove();
    // A group's rectangle and transform again after a change below it.
    void updateGroup();
    // updateGroup now, or held for the end of the reading while the document is read whole.
    void requestGroupUpdate();

    Property<bool>* m_editable = nullptr;
    Property<QList<GeometryList>>* m_geometry = nullptr;
    Property<QPointF>* m_position = nullptr;
    Property<QRectF>* m_size = nullptr;
    Property<QVector3D>* m_rotate = nullptr;
    Property<QVector2D>* m_scale = nullptr;
    Property<QVector2D>* m_shear = nullptr;
    Property<QPointF>* m_anchor = nullptr;
    Property<QRectF>* m_crop = nullptr;
    Property<LayerEffect>* m_layerEffect = nullptr;
    Property<int>* m_blendingMode = nullptr;
    Property<int>* m_opacity = nullptr;
    Property<bool>* m_rootGroup = nullptr;
    Property<bool>* m_rasterize = nullptr;
    Property<QList<TransitionPreset>>* m_transitionPresets = nullptr;
    double m_traileAngle = 0;
    // Made by the compositor on the engine's thread, dropped with the object on the window's:
    // freed by the context they were made in.
    ContextFbo m_renderFbo;
    ContextFbo m_effectFbo;
    QRect m_effectRect;
    bool m_calculating = false;
};

} // namespace KStudio
