#pragma once
// The Shape kind: a layer whose content is one vector path, drawn with a pen and a brush made
// from its stroke and fill styles (colour, gradient or picture).

#include "libkinetstudio/editors/KindEditorFactory.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libkinetstudio/values/StrokeStyle.h"

#include <QBrush>
#include <QFont>
#include <QMutex>
#include <QPen>
#include <QPixmap>
#include <memory>

namespace KStudio {

class PathShape;

class ShapeEditorFactory : public NodeEditorFactory {
public:
    explicit ShapeEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class ShapeEditor : public NodeEditor {
public:
    explicit ShapeEditor(BaseEditorFactory* factory);
    // A layer of a kind built on shapes whose own factory is still the generic one: its
    // categories and channels come from the kind's traits.
    ShapeEditor(BaseEditorFactory* factory, const KindTraits& traits);
    ~ShapeEditor() override;

    void load(bool on) override;
    void unLoad() override;
    QPainterPath path() override;
    void reset(AnimationType channel) override;
    void updateTransform() override;
    // Draws the shape within its frame range: its path with its pen and brush, or inside the
    // production system the picture of the live input or engine bus its virtual preset names.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool setGeometry(PropertyBase* property, const QList<GeometryList>& geometry) override;
    bool setNativeRect(PropertyBase* property, const QRectF& rect) override;
    using NodeEditor::setGeometry;
    using NodeEditor::setNativeRect;

    virtual QPen pen() const { return m_pen; }
    virtual void setPen(const QPen& pen) { m_pen = pen; }
    virtual QBrush brush() const { return m_brush; }
    virtual void setBrush(const QBrush& brush) { m_brush = brush; }
    virtual bool parametricShape() const { return value(m_parametricShape, false); }
    virtual void setParametricShape(const bool& v) { store(m_parametricShape, v); }
    virtual bool closedCurve() const { return value(m_closedCurve, true); }
    virtual void setClosedCurve(const bool& v) { store(m_closedCurve, v); }
    virtual FillStyle fill() const { return value(m_fill, FillStyle()); }
    virtual void setFill(const FillStyle& v) { store(m_fill, v); }
    virtual StrokeStyle stroke() const { return value(m_stroke, StrokeStyle()); }
    virtual void setStroke(const StrokeStyle& v) { store(m_stroke, v); }
    virtual QString fillMediaUrl() const { return value(m_fillMediaUrl, QString()); }
    virtual void setFillMediaUrl(const QString& v) { store(m_fillMediaUrl, v); }
    virtual QString strokeMediaUrl() const { return value(m_strokeMediaUrl, QString()); }
    virtual void setStrokeMediaUrl(const QString& v) { store(m_strokeMediaUrl, v); }
    // Read by the thread that draws a playing scene, so kept under a lock of its own.
    virtual VirtualPreset virtualPreset() const;
    virtual void setVirtualPreset(const VirtualPreset& v);
    // Runs after a parametric path shape was resized.
    virtual void updateParameticPreset() {}
    virtual void updateFill(const FillStyle& style);
    virtual void updateStroke(const StrokeStyle& style);
    // Makes the path shape from a painter path (closed: reversed and its ends merged).
    virtual void createPathShape(const QPainterPath& path, bool closed);
    virtual void createPathShape(const QList<GeometryList>& geometry);

    virtual bool setParametricShape(PropertyBase*, const bool& value);
    virtual bool setClosedCurve(PropertyBase*, const bool& closed);
    virtual bool setFill(PropertyBase*, const FillStyle& style);
    virtual bool setStroke(PropertyBase*, const StrokeStyle& style);
    virtual bool setFillMediaUrl(PropertyBase*, const QString& path);
    virtual bool setStrokeMediaUrl(PropertyBase*, const QString& path);
    virtual bool setVirtualPreset(PropertyBase*, const VirtualPreset&) { return true; }

    PathShape* pathShape() const { return m_pathShape.get(); }
    const QPixmap& fillPicture() const { return m_fillPicture; }
    const QPixmap& strokePicture() const { return m_strokePicture; }

    // The font of the name an exported shape shows: bold "Arial" as large as the base
    // rectangle's width per character.
    static QFont labelFont(const QRectF& base, const QString& label);
    // The outline's bounding rectangle less the crop insets, grown by half the pen width.
    QRectF paintClipRect(const QPainterPath& outline) const;

    // A picture a shape names: the loaded package's file of that name first, else the path.
    static QPixmap readPicture(const QString& path);

protected:
    // Puts a shape made by a kind built on this one (a parametric shape) in place of the path,
    // with new point and gradient tools on it.
    void setPathShape(std::unique_ptr<PathShape> shape);
    // Gives the path shape the point and gradient tools the tracker hosts, each made only when
    // missing, on the host's canvas when the object is edited there.
    void makeShapeTools();
    bool hasPathShape() const override { return m_pathShape != nullptr; }
    QRectF pathShapeBounds() const override;

private:
    void deleteShapeTools();

    QPen m_pen;
    QBrush m_brush;
    QPixmap m_fillPicture;
    QPixmap m_strokePicture;
    Property<bool>* m_parametricShape = nullptr;
    Property<bool>* m_closedCurve = nullptr;
    Property<FillStyle>* m_fill = nullptr;
    Property<StrokeStyle>* m_stroke = nullptr;
    Property<QString>* m_fillMediaUrl = nullptr;
    Property<QString>* m_strokeMediaUrl = nullptr;
    Property<VirtualPreset>* m_virtualPreset = nullptr;
    std::unique_ptr<PathShape> m_pathShape;
    mutable QMutex m_presetMutex;
    VirtualPreset m_plainPreset; // the preset of a kind without the "virtualPreset" property
};

} // namespace KStudio
