#pragma once
// The compositing effect every layer of the Group family installs on its canvas item. A layer
// that needs none of the GPU passes is painted by Qt as it is; any other is composited with its
// whole subtree on the GPU: each layer painted into a padded frame-buffer, feathered, cut by its
// mask layers, run through its effect stack, given its layer effect and blended over what lies
// below it with its blending mode, group by group; the result is drawn into the painter's
// target, which must be the canvas at 1:1 with a GL paint engine.
//
// Runs on the thread whose painter draws the layer, with that painter's context current. The
// title frame-buffers are shared by every compositor of a texture manager, so all compositing
// with one texture manager happens on one thread at a time (the engine's canvas-change mutex).

#include <QGraphicsEffect>
#include <QList>
#include <QMatrix4x4>
#include <QPointF>
#include <QRect>

#include <memory>

class GLFramebufferObject;
class LibEffect;
class TextureManager;

namespace KStudio {

class BaseEditor;
class BaseLayer;
class NodeEditor;
class SceneEditor;

class GraphicsEffectSlim : public QGraphicsEffect {
public:
    // What the shaders take: blur and feather radii in pixels, and the deepest extrude.
    static constexpr double MaxRadius = 64.0;
    static constexpr double MaxExtrudeDepth = 512.0;

    explicit GraphicsEffectSlim(QObject* parent = nullptr);
    ~GraphicsEffectSlim() override;

    // The layer whose canvas item this effect is installed on.
    void setObject(BaseEditor* object) { m_object = object; }
    BaseEditor* object() const { return m_object; }
    // The library and frame-buffer sets to draw with, in place of the look-up at the first draw.
    void setServices(LibEffect* libEffect, TextureManager* textureManager);

    // One frame of the GPU composite of object into the painter's target.
    void render(QPainter* painter, NodeEditor* object);

    QRect childRender(BaseLayer* layer, GLFramebufferObject* work, GLFramebufferObject* maskSource,
                      GLFramebufferObject* accumulation, GLFramebufferObject* featherBuffer,
                      GLFramebufferObject* effectScratch, GLFramebufferObject* target, const QMatrix4x4& matrix,
                      double time, double progress, int blendMode);
    QRect groupRender(BaseLayer* layer, GLFramebufferObject* work, GLFramebufferObject* maskSource,
                      GLFramebufferObject* accumulation, GLFramebufferObject* featherBuffer,
                      GLFramebufferObject* effectScratch, GLFramebufferObject* target, const QMatrix4x4& matrix,
                      double time, double progress, QPointF origin, int kind, int flag);
    // The layer pass: the source pass, its feather and a plain composite over target.
    QRect render(BaseLayer* layer, GLFramebufferObject* source, GLFramebufferObject* target,
                 GLFramebufferObject* featherBuffer, const QMatrix4x4& matrix, QPointF origin, int kind);
    // The layer painted alone (its own opacity, not its children) into target; its bounds.
    QRect source(BaseLayer* layer, GLFramebufferObject* target, QPointF origin, int kind);

    QRect feather(BaseLayer* layer, GLFramebufferObject* target, GLFramebufferObject* source,
                  const QMatrix4x4& matrix, const QRect& rect);
    QRect maskRender(const QList<BaseLayer*>& masks, GLFramebufferObject* work, GLFramebufferObject* maskSource,
                     GLFramebufferObject* content, GLFramebufferObject* featherBuffer,
                     GLFramebufferObject* effectScratch, const QMatrix4x4& matrix, double time, double progress,
                     QPointF origin, int kind);
    void mask(BaseLayer* maskLayer, GLFramebufferObject* content, GLFramebufferObject* source,
              GLFramebufferObject* maskImage, GLFramebufferObject* effectScratch, const QMatrix4x4& matrix,
              const QRect& rect);
    QList<BaseLayer*> maskLayers(BaseLayer* layer);

    QList<BaseLayer*> renderEffects(BaseLayer* layer);
    QRect effect(BaseLayer* layer, GLFramebufferObject* target, GLFramebufferObject* source,
                 GLFramebufferObject* effectScratch, const QMatrix4x4& matrix, const QRect& rect, double time,
                 double progress);
    QRect layerEffect(BaseLayer* layer, GLFramebufferObject* target, GLFramebufferObject* source,
                      GLFramebufferObject* effectScratch, const QMatrix4x4& matrix, QRect& rect);

    void clearFbo(GLFramebufferObject* fbo);
    void blend(GLFramebufferObject* into, GLFramebufferObject* background, GLFramebufferObject* foreground,
               const QMatrix4x4& matrix, const QRect& rect, int mode);
    int pading() const;
    bool isEditMode(NodeEditor* object) const;

    // Before a frame of the scene is drawn: the compositing effect of each display object is on
    // only where the object takes the GPU path at the scene's current frame. Qt draws an object
    // whose effect is off as it is, which is what the effect would do; and Qt's bounds of an
    // object under effects, which it works out for every ancestor with an effect, no longer make
    // a frame of deeply nested groups cost the cube of their depth.
    static void enableWhereNeeded(SceneEditor* scene);

    // Whether the layer takes the GPU path (its effects, layer effect, blending, feather or a
    // child that needs them or masks it).
    bool needsComposite(BaseEditor* object);
    // Whether the layer (not a group) blends with Add (or LinearDodge) and needs the GPU for
    // nothing else: the painter's plus composition then draws it, its premultiplied colour and
    // coverage added to what lies below, so that a layer keyed in as the one below is keyed out
    // mixes the two by their shares whatever either covers. The GPU's passes add it the same
    // way where the layer takes other passes.
    bool paintsByAdding(BaseEditor* object);
    // Whether the group leaves what its children composite to as it is: no blending mode,
    // layer effect, effect, mask or opacity of its own.
    bool passesThrough(BaseEditor* group);
    // The frame's progress for the effect stack: frame / duration, 0 past the end or without a
    // duration.
    static double frameProgress(int frame, int duration);
    // The viewport the final pass draws with: the painter's whole target.
    static QRect finalViewport(const QPainter* painter);

protected:
    void draw(QPainter* painter) override;

private:
    // Qt's painting of the layer as it is; a layer (not a group) that blends with Add is added
    // to what lies below.
    void paintAsItIs(QPainter* painter);
    // Copies rect (padded pixels, inclusive) of source into the same place of target.
    void blit(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect);
    // The content of source drawn over target (normal blending) within rect.
    void drawOver(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect,
                  const QMatrix4x4& matrix);
    // Composites foreground over target with mode through accumulation (two steps).
    void composite(GLFramebufferObject* accumulation, GLFramebufferObject* target, GLFramebufferObject* foreground,
                   const QMatrix4x4& matrix, const QRect& rect, int mode);
    // A group's render frame-buffer of the padded size.
    GLFramebufferObject* renderFboOf(BaseLayer* layer);
    // The title frame-buffer i; a frame-buffer of its own in place of title 7 for the copy
    // through an intermediate.
    GLFramebufferObject* title(int i) const;
    GLFramebufferObject* intermediate();
    bool takesPart(BaseLayer* child, bool frameRange);
    QRect renderDropShadow(NodeEditor* node, int kind, GLFramebufferObject* target, GLFramebufferObject* source,
                           GLFramebufferObject* effectScratch, const QMatrix4x4& matrix, const QRect& rect,
                           bool cached, bool store);
    QRect renderExtrude(NodeEditor* node, GLFramebufferObject* target, GLFramebufferObject* source,
                        GLFramebufferObject* effectScratch, const QMatrix4x4& matrix, const QRect& rect, bool cached,
                        bool store);
    void drawCached(NodeEditor* node, GLFramebufferObject* target, GLFramebufferObject* source,
                    const QMatrix4x4& matrix, const QRect& rect);

    BaseEditor* m_object = nullptr;
    LibEffect* libEffect = nullptr;
    TextureManager* textureManager = nullptr;
    QRect contentBounds;
    QRect layerEffectBounds;
    int m_frame = 0;
    bool m_lookedUp = false;
    std::unique_ptr<GLFramebufferObject> m_intermediate;
};

} // namespace KStudio
