/*
 * Composites one canvas object and its children by GPU passes where the plain painter cannot give
 * the result, and otherwise lets the painter draw it. draw() chooses between the two; the painter
 * overload of render() copies the background into a padded frame-buffer, has childRender() walk
 * the layer tree and puts the outcome on the painter's target. On the way a layer is painted,
 * feathered, masked, filtered and given its layer effect, and a rectangle in padded coordinates
 * tells the next step which pixels count. The numbered title frame-buffers are shared by these
 * steps, so a result must be composited before a nested call clears its buffer. m_frame must be
 * set before children or effects are picked by frame.
 */
#include "libkinetstudio/compositor/GraphicsEffectSlim.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/ITornquil.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include "libcommon/gl/GLWrappers.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/model/EffectModel.h"
#include "libeffect/passes/Blend.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QLinearGradient>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace KStudio {

namespace {

// Every loaded layer of the Group family composites through one of these.
const bool g_compositorMakerSet = [] {
    // The lambda around this call runs when the statics of this translation unit are initialised,
    // so nothing has to register the maker by hand. The compositor is made without a QObject
    // parent and knows its layer before it is handed out.
    NodeEditor::setCompositorMaker([](NodeEditor* layer) -> QGraphicsEffect* {
        auto* compositor = new GraphicsEffectSlim(nullptr);
        compositor->setObject(layer);
        return compositor;
    });
    return true;
}();

// The numbers are compared with LayerEffect::type, so they must keep matching the stored values.
// KindNone and KindReflection also serve as the kind argument of source() and render(), where they
// choose the normal or the mirrored placement.
enum LayerKind { KindNone = 0, KindDropShadow = 1, KindInnerShadow = 2, KindOuterGlow = 3, KindInnerGlow = 4,
                 KindExtrude = 5, KindReflection = 6 };

// Null comes back for a null layer as well as for one that is not a BaseEditor, so callers test
// the result once.
BaseEditor* editorOf(BaseLayer* layer)
{
    return dynamic_cast<BaseEditor*>(layer);
}

// Layers that are not NodeEditors have no layer effect and no blending mode; the null returned for
// them becomes the neutral value in layerKind() and blendingMode().
NodeEditor* nodeOf(BaseLayer* layer)
{
    return dynamic_cast<NodeEditor*>(layer);
}

bool isGroup(BaseLayer* layer)
{
    return layer && layer->editorType() == EditorGroup;
}

// Returns the stored type unchecked: a number outside LayerKind counts as an effect in gpuLayer()
// and ends in the default branch of layerEffect().
int layerKind(BaseLayer* layer)
{
    NodeEditor* node = nodeOf(layer);
    return node ? node->layerEffect().type : KindNone;
}

// Mode 0 is the normal "drawn over" blending, and also the answer for a layer that has no mode.
int blendingMode(BaseLayer* layer)
{
    NodeEditor* node = nodeOf(layer);
    return node ? node->blendingMode() : 0;
}

// The modes that add the layer to what lies below it, where the painter draws it and in the
// compositor's passes alike.
bool addsToBackdrop(int mode)
{
    return Blend::adds(mode);
}

// Whether the layer itself asks for a GPU pass: effects, a layer effect, a blending mode or a
// feather.
bool gpuLayer(BaseLayer* layer)
{
    // The layer must not be null here. The question covers the layer alone; needsComposite() asks
    // it again for the children.
    return !layer->visibleEffectEditors().isEmpty() || layerKind(layer) != KindNone || blendingMode(layer) != 0 ||
           layer->feather() > 0;
}

// Whether the layer's layer effect is drawn from its composited content (every kind but the
// reflection, which a group draws from its children one by one).
bool effectOnContent(BaseLayer* layer)
{
    const int kind = layerKind(layer);
    return kind != KindNone && kind != KindReflection;
}

bool isShapeKind(int type)
{
    // Both ends count. source() uses this to decide whether an outline has to widen the painted
    // rectangle.
    return type >= 103 && type <= 107;
}

bool isFeatheredKind(int type)
{
    // For types outside this list feather() copies the picture unchanged, whatever feather value
    // the layer holds.
    switch (type) {
    case 100: case 103: case 104: case 105: case 106: case 107: case 200: case 202: case 203: case 205:
    case 206: case 207: case 208: case 209: case 210: case 211: case 212: case 213:
        return true;
    default:
        return false;
    }
}

// A rectangle cut to a frame-buffer (copies from a multisample one must stay inside it).
QRect inside(const QRect& r, const QSize& size)
{
    return r & QRect(QPoint(0, 0), size);
}

EffectValue number(const QString& name, double minimum, double maximum, double value)
{
    // The range travels with the value but nothing is clamped here; a radius is passed through
    // clampRadius() before it gets this far.
    return EffectValue(name, name, minimum, maximum, value);
}

EffectModel modelOf(const QString& effectName, const QList<EffectValue>& values)
{
    // Wraps the parameters of a built-in pass in a temporary model, because the library takes them
    // in the same form as those of an effect in the document.
    EffectModel model(QString(), effectName);
    model.setValues(values);
    return model;
}

void bindFramebuffer(GLuint id)
{
    // Does nothing without a current context. An id of 0 is valid and means the default
    // frame-buffer, which a painter on a window may be using.
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, id);
}

double clampRadius(double r)
{
    // Infinity and NaN become 0, not the maximum: a broken value from a document switches the blur
    // off instead of making it as large as possible. Negative radii end at 0 as well.
    if (!std::isfinite(r) || r < 0)
        return 0;
    return std::min(r, GraphicsEffectSlim::MaxRadius);
}

QRect grown(const QRect& r, int by)
{
    // Moves all four edges outwards, so the size grows by twice the amount: a width of 100 grown
    // by 10 becomes 120.
    return r.adjusted(-by, -by, by, by);
}

} // namespace

GraphicsEffectSlim::GraphicsEffectSlim(QObject* parent) : QGraphicsEffect(parent)
{
    contentBounds = QRect();
    layerEffectBounds = QRect();
}

GraphicsEffectSlim::~GraphicsEffectSlim() = default;

void GraphicsEffectSlim::setServices(LibEffect* effects, TextureManager* textures)
{
    // Marking the lookup as done keeps draw() from replacing these services. That holds for null
    // ones too, and the object is then painted without passes.
    m_lookedUp = true;
    libEffect = effects;
    textureManager = textures;
}

int GraphicsEffectSlim::pading() const
{
    // Width of the margin around the canvas in the working frame-buffers. A canvas point (x, y)
    // lies at (x + pading, y + pading) there, which gives blurs and shadows room past the canvas
    // edge.
    return libEffect ? libEffect->pading() : 0;
}

bool GraphicsEffectSlim::isEditMode(NodeEditor* object) const
{
    // A missing object, factory or manager counts as not editing, which sends draw() to the engine
    // for its services.
    SceneManager* manager = object && object->factory() ? object->factory()->sceneManager() : nullptr;
    return manager && manager->isEditMode();
}

double GraphicsEffectSlim::frameProgress(int frame, int duration)
{
    // Guards the division; a scene without length stays at progress 0.
    if (duration <= 0)
        return 0;
    const float progress = float(frame) / float(duration);
    // Past the end the progress falls back to 0 and does not stay at 1: with a duration of 200,
    // frame 50 gives 0.25, frame 200 gives 1 and frame 201 gives 0.
    return progress > 1.0f || !std::isfinite(progress) ? 0.0 : double(progress);
}

QRect GraphicsEffectSlim::finalViewport(const QPainter* painter)
{
    const QPaintDevice* device = painter ? painter->device() : nullptr;
    return device ? QRect(0, 0, device->width(), device->height()) : QRect();
}

bool GraphicsEffectSlim::takesPart(BaseLayer* child, bool frameRange)
{
    // What Qt's own painting of the group would draw: every visible layer but the Effect objects
    // (they filter their layer) and a path being drawn. The display flag is not asked: objects of
    // files and of the host without it are drawn all the same.
    if (!child || !child->isVisible() || child->editorType() == EditorEffect || child->editorType() == EditorCreatePath ||
        child->isKeyframeType())
        return false;
    // Both ends are inclusive: a layer from frame 10 to 20 is drawn on 10 and on 20. With
    // frameRange set the answer depends on m_frame, so the caller must have stored the current
    // frame first.
    return !frameRange || (child->startFrame() <= m_frame && m_frame <= child->endFrame());
}

// The answer depends on the current frame, since a child outside its frame range does not count.
// It can therefore change while the scene plays and has to be asked again for each picture.
bool GraphicsEffectSlim::needsComposite(BaseEditor* object)
{
    SceneEditor* scene = object->sceneEditor();
    // Stored because takesPart() compares with it; this method also runs outside render(), from
    // draw() and enableWhereNeeded().
    m_frame = scene ? scene->currentSceneFrame() : 0;
    if (gpuLayer(object) || object->feather() != 0)
        return true;
    for (BaseLayer* child : object->children(AnimationTypes(1)))
        if (takesPart(child, true) && (child->isMasked() || gpuLayer(child)))
            return true;
    return false;
}

// Recognises an object whose adding blending mode is the sole reason for a GPU pass. The painter's
// Plus mode does the same job, so draw() can skip the frame-buffers. An effect, a layer effect, a
// feather or a child that needs a pass rules this out.
bool GraphicsEffectSlim::paintsByAdding(BaseEditor* object)
{
    if (!object || isGroup(object) || !addsToBackdrop(blendingMode(object)))
        return false;
    if (!object->visibleEffectEditors().isEmpty() || layerKind(object) != KindNone || object->feather() != 0)
        return false;
    SceneEditor* scene = object->sceneEditor();
    m_frame = scene ? scene->currentSceneFrame() : 0;
    for (BaseLayer* child : object->children(AnimationTypes(1)))
        if (takesPart(child, true) && (child->isMasked() || gpuLayer(child)))
            return false;
    return true;
}

bool GraphicsEffectSlim::passesThrough(BaseEditor* group)
{
    // Nothing of its own works on what its children composite to.
    SceneEditor* scene = group->sceneEditor();
    // renderEffects() below filters by this frame, so it has to be current before the test.
    m_frame = scene ? scene->currentSceneFrame() : 0;
    auto* node = dynamic_cast<NodeEditor*>(group);
    // All conditions must hold because render() then replaces the backdrop with the composited
    // one, and that pass takes neither a blending mode nor an opacity. An opacity of 99 is already
    // enough to need the blended path.
    return node && blendingMode(group) == 0 && layerKind(group) == KindNone && renderEffects(group).isEmpty() &&
           maskLayers(group).isEmpty() && node->opacity() == 100;
}

void GraphicsEffectSlim::paintAsItIs(QPainter* painter)
{
    // A group's children would each be added on their own, not their composite: a group is
    // drawn over.
    BaseEditor* object = m_object;
    if (!object || isGroup(object) || !addsToBackdrop(blendingMode(object))) {
        drawSource(painter);
        return;
    }
    // The former mode is put back afterwards, so the painter leaves this method as it came in.
    const QPainter::CompositionMode was = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    drawSource(painter);
    painter->setCompositionMode(was);
}

// Switches the compositors of a scene's displayed children on or off for the current frame. Qt
// draws an item directly while its effect is disabled, so an object that needs no pass avoids the
// detour through draw().
void GraphicsEffectSlim::enableWhereNeeded(SceneEditor* scene)
{
    if (!scene)
        return;
    for (BaseLayer* layer : scene->displayChildren()) {
        BaseEditor* object = editorOf(layer);
        // Objects without an effect, or with another kind of QGraphicsEffect, are left alone.
        auto* slim = object ? dynamic_cast<GraphicsEffectSlim*>(object->graphicsEffect()) : nullptr;
        if (!slim)
            continue;
        // An object that merely adds to the backdrop stays enabled, because needsComposite()
        // counts its blending mode: draw() must run to set the painter's Plus mode for it.
        const bool needed = object->isLoaded() && slim->needsComposite(object);
        if (slim->isEnabled() != needed)
            slim->setEnabled(needed);
    }
}

// Picks the cheapest way that gives the right picture. Each obstacle to GPU work (effects turned
// off, a painter without GL, missing services) falls back to paintAsItIs(); an object that is not
// loaded draws nothing.
void GraphicsEffectSlim::draw(QPainter* painter)
{
    if (!painter || !painter->paintEngine())
        return;
    LibKinetStudio* library = LibKinetStudio::instance();
    // Without a library or host interface the switch cannot be asked, and effects count as
    // enabled.
    if (library && library->tornquil() && !library->tornquil()->enableEffect()) {
        paintAsItIs(painter);
        return;
    }
    BaseEditor* object = m_object;
    if (!object || !object->isLoaded())
        return;
    auto* node = dynamic_cast<NodeEditor*>(object);
    // Painters without GL (previews, thumbnails, tests) and objects the compositor cannot
    // reach its library for are painted as they are rather than left out.
    if (painter->paintEngine()->type() != QPaintEngine::OpenGL2 || !object->isVisible() || !node) {
        paintAsItIs(painter);
        return;
    }
    // The lookup happens once per compositor. The flag is set before the search, so a search that
    // finds nothing is not repeated at every repaint.
    if (!libEffect && !m_lookedUp) {
        m_lookedUp = true;
        // In edit mode the services belong to the host's system manager, otherwise to the running
        // engine. They must come from the side whose GL resources are in use.
        if (isEditMode(node)) {
            ISystemManager* system = library ? library->systemManager() : nullptr;
            if (system) {
                libEffect = system->libEffect();
                textureManager = system->textureManager();
            }
        } else if (KinetEngine* engine = KinetEngine::instance()) {
            libEffect = engine->libEffect();
            textureManager = engine->textureManager();
        }
    }
    if (!libEffect || !textureManager) {
        paintAsItIs(painter);
        return;
    }
    // needsComposite() is also true for an object that just adds, so the second test is what keeps
    // such an object out of the passes.
    if (needsComposite(object) && !paintsByAdding(object))
        render(painter, node);
    else
        paintAsItIs(painter);
}

GLFramebufferObject* GraphicsEffectSlim::title(int i) const
{
    return textureManager ? textureManager->titleFbos(i) : nullptr;
}

GLFramebufferObject* GraphicsEffectSlim::intermediate()
{
    // Only the copy through an intermediate needs it; title 7 is an accumulation of its own.
    if (!textureManager || textureManager->vendorClass() != TextureManager::VendorAmd)
        return nullptr;
    GLFramebufferObject* sample = textureManager->titleSamplesFbo();
    if (!sample)
        return nullptr;
    // Kept between frames and rebuilt when the sample buffer changes size, as it does after a
    // canvas resize. It holds colour only, which is enough for a copy of pixels.
    if (!m_intermediate || m_intermediate->size() != sample->size())
        m_intermediate = std::make_unique<GLFramebufferObject>(sample->size(), QGLFramebufferObject::NoAttachment,
                                                               GL_TEXTURE_2D, GL_RGBA8);
    return m_intermediate.get();
}

// A frame-buffer of the node's own with the size of title 0, so the same matrix and rectangles
// work in it. Groups need one because the shared titles are reused while their children are drawn.
GLFramebufferObject* GraphicsEffectSlim::renderFboOf(BaseLayer* layer)
{
    NodeEditor* node = nodeOf(layer);
    GLFramebufferObject* t0 = title(0);
    return node && t0 ? node->renderFbo(t0->size()) : nullptr;
}

// Clears to transparent and releases the buffer, so a pass that follows must bind its target
// again. glClear obeys the scissor test; the whole buffer is cleared only while that test is off,
// which render() and source() see to.
void GraphicsEffectSlim::clearFbo(GLFramebufferObject* fbo)
{
    if (!fbo)
        return;
    fbo->bind();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fbo->release();
}

// Copies a rectangle to the same place in another buffer, leaving the pixels outside it as they
// were. Equal buffers are a no-op, which lets callers name one buffer as both source and target.
void GraphicsEffectSlim::blit(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect)
{
    if (!target || !source || target == source)
        return;
    // Callers may pass a rectangle that reaches past the buffers, such as one grown by a blur; it
    // is cut to both sizes here.
    const QRect r = inside(inside(rect, target->size()), source->size());
    if (r.isEmpty())
        return;
    QGLFramebufferObject::blitFramebuffer(target, r, source, r,
                                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GraphicsEffectSlim::blend(GLFramebufferObject* into, GLFramebufferObject* background,
                               GLFramebufferObject* foreground, const QMatrix4x4& matrix, const QRect& rect, int mode)
{
    if (!into || !libEffect || rect.isEmpty())
        return;
    // The viewport is context state and does not follow the bound frame-buffer, so it is set again
    // before the pass.
    glViewport(0, 0, into->width(), into->height());
    libEffect->blend(into, background, foreground, rect, matrix, mode, 100);
    into->release();
}

// The target is background and destination at once, with mode 0: the source lands on top of what
// is there.
void GraphicsEffectSlim::drawOver(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect,
                                  const QMatrix4x4& matrix)
{
    blend(target, target, source, matrix, rect, 0);
}

void GraphicsEffectSlim::composite(GLFramebufferObject* accumulation, GLFramebufferObject* target,
                                   GLFramebufferObject* foreground, const QMatrix4x4& matrix, const QRect& rect,
                                   int mode)
{
    // The piece blended with what the target holds so far goes into both: what was
    // accumulated before is in the target already, and an added piece stays added.
    blend(accumulation, target, foreground, matrix, rect, mode);
    // The target must come second. With an adding mode, 0.2 in the target and a piece of 0.3 give
    // 0.5 in both buffers; were the target written first, the accumulation would read 0.5 and end
    // at 0.8. When both are one buffer the first blend has done the work.
    if (accumulation != target)
        blend(target, target, foreground, matrix, rect, mode);
}

// Runs one full composite. Titles 0, 1, 3 and 4 are the work, mask, feather and scratch buffers;
// the background goes into title 2 for a group and title 5 for another layer, while titles 6 and 7
// are taken inside childRender().
void GraphicsEffectSlim::render(QPainter* painter, NodeEditor* object)
{
    if (!painter || !object || !libEffect || !textureManager)
        return;
    const int p = pading();
    const QSize canvas = GraphicsScene::canvasSize();
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return;
    // Room for the margin on both sides: with a padding of 50, a canvas of 1920 by 1080 gets
    // buffers of 2020 by 1180.
    const QSize padded(canvas.width() + 2 * p, canvas.height() + 2 * p);
    textureManager->resizeTitleSampleFbo(padded);
    textureManager->resizeTitleFbo(padded);
    SceneEditor* scene = object->sceneEditor();
    if (!scene || !scene->isEnableEffect()) {
        drawSource(painter);
        return;
    }
    // The passes below fetch titles by number and mostly do not test them, so all eight are
    // checked before any GL state is touched.
    for (int i = 0; i < 8; ++i)
        if (!title(i))
            return;
    if (!textureManager->titleSamplesFbo())
        return;
    m_frame = scene->currentSceneFrame();
    const double time = float(scene->globalTime());
    const double progress = frameProgress(m_frame, scene->duration());

    // What the painter's target holds so far: the background below the object.
    QPaintDevice* device = painter->device();
    // Null when the painter draws on something other than such a frame-buffer; copyBackground then
    // reads the default one.
    auto* targetFbo = dynamic_cast<QGLFramebufferObject*>(device);
    // Flushes what the painter has queued, so the background copied below includes everything
    // drawn before this object.
    painter->beginNativePainting();
    GLint drawing = 0;
    // Remembered because the passes bind and release other buffers; the final pass and the end of
    // this method bind this one again.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawing);
    // The painter's clip belongs to its own target; the passes work on whole frame-buffers.
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const bool stencil = glIsEnabled(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);

    clearFbo(textureManager->titleSamplesFbo());
    clearFbo(title(0));
    // The titles and the groups' own buffers share one size, so this single pixel matrix serves
    // the whole walk.
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(title(0)->width(), title(0)->height());
    // childRender() adds to these two rectangles throughout its recursion, so they must start
    // empty for each picture.
    contentBounds = QRect();
    layerEffectBounds = QRect();
    clearFbo(title(2));
    const QRect canvasRect(QPoint(0, 0), canvas);
    auto copyBackground = [&](GLFramebufferObject* into) {
        const QRect from = targetFbo ? QRect(QPoint(0, 0), targetFbo->size()) : canvasRect;
        // The canvas lands inside the margin, shifted by the padding. A target of another size
        // than the canvas is scaled to fit by the copy.
        const QRect at = canvasRect.translated(p, p);
        if (targetFbo)
            QGLFramebufferObject::blitFramebuffer(into, at, targetFbo, from,
                                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
        else
            QGLFramebufferObject::blitFramebuffer(into, at, nullptr, from,
                                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
    };
    // Leads from the padded buffers back to the canvas: with a padding of 50, the pixel at (50,
    // 50) ends at (0, 0) and the margin falls outside.
    QMatrix4x4 canvasMatrix = LibEffect::pixelMatrix(canvas.width(), canvas.height());
    canvasMatrix *= QMatrix4x4(QTransform::fromTranslate(-p, -p));
    // Onto the painter's target, within its clip: the foreground blended there, or (a null
    // background) the backdrop with the layer composited in, in place of what it holds.
    auto finalPass = [&](GLFramebufferObject* background, GLFramebufferObject* foreground, const QRect& rect,
                         int mode, int opacity) {
        bindFramebuffer(GLuint(drawing));
        const QRect viewport = finalViewport(painter);
        glViewport(viewport.x(), viewport.y(), viewport.width(), viewport.height());
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        }
        if (stencil)
            glEnable(GL_STENCIL_TEST);
        // Tested after the viewport and the clip are back in place, so an empty result still
        // returns them to the painter.
        if (rect.isEmpty())
            return;
        if (background)
            libEffect->blend(nullptr, background, foreground, rect, canvasMatrix, mode, opacity);
        else
            libEffect->replace(foreground, rect, canvasMatrix);
    };

    if (object->editorType() == EditorGroup) {
        GLFramebufferObject* own = renderFboOf(object);
        if (own) {
            clearFbo(own);
            copyBackground(title(2));
            const int m = object->blendingMode();
            // A blending mode or a layer effect works on what the children composite to, so they
            // go into the group's own frame-buffer; else straight over the background.
            GLFramebufferObject* target = m < 1 && !effectOnContent(object) ? title(2) : own;
            // For a group drawn straight over the background, target is title 2 and own collects
            // the children on their own. With a mode or a content effect both arguments are the
            // group's buffer, and composite() then blends once.
            const QRect rect = childRender(object, title(0), title(1), own, title(3), title(4), target, matrix, time,
                                           progress, m < 1 ? 0 : m);
            // A group that only passes its children through: the backdrop as they left it.
            if (target == title(2) && passesThrough(object))
                finalPass(nullptr, title(2), rect, 0, 100);
            else
                finalPass(title(2), own, rect, m, object->opacity());
        }
    } else {
        clearFbo(title(5));
        copyBackground(title(5));
        const QRect rect = childRender(object, title(0), title(1), title(2), title(3), title(4), title(5), matrix,
                                       time, progress, 0);
        // childRender() has already applied the layer's blending mode against title 5, which now
        // holds the finished backdrop. It replaces the target; blending it again would apply the
        // mode twice.
        finalPass(nullptr, title(5), rect, 0, 100);
    }
    // Bound here as well, since the group branch skips the final pass when it gets no buffer.
    bindFramebuffer(GLuint(drawing));
    painter->endNativePainting();

    // The flags are cleared after the passes because layerEffect() reads them, the parent's
    // included, to decide whether a stored image may be used. Cleared earlier, they would let an
    // outdated shadow be drawn.
    for (BaseLayer* child : object->displayChildren())
        if (BaseEditor* e = editorOf(child))
            e->setNeedUpdateCache(false);
    object->setNeedUpdateCache(false);
}

// Paints one layer with QPainter into the shared multisample buffer, then copies it into target,
// which smooths the edges. Returns the covered rectangle in padded coordinates, or an empty one if
// the layer or a buffer is missing.
QRect GraphicsEffectSlim::source(BaseLayer* layer, GLFramebufferObject* target, QPointF, int kind)
{
    BaseEditor* item = editorOf(layer);
    GLFramebufferObject* sample = textureManager ? textureManager->titleSamplesFbo() : nullptr;
    if (!item || !sample || !target)
        return QRect();
    const int p = pading();
    QTransform transform = item->sceneTransform();
    // A reflection is placed by the layer effect's own item. Camera scale and position are applied
    // here by hand, scale first, so the mirror follows the camera.
    if (kind == KindReflection) {
        SceneEditor* scene = item->sceneEditor();
        const double s = scene ? scene->cameraScale() : 1.0;
        const QPointF c = scene ? scene->cameraPosition() : QPointF();
        transform = item->layerEffectItem()->sceneTransform() * QTransform::fromScale(s, s) *
                    QTransform::fromTranslate(c.x(), c.y());
    }
    // Rounded outwards to whole pixels, so a partly covered edge pixel is kept.
    QRect r = (transform * QTransform::fromTranslate(p, p)).mapRect(item->boundingRect()).toAlignedRect();
    if (isShapeKind(layer->editorType()))
        if (auto* shape = dynamic_cast<ShapeEditor*>(layer)) {
            // The outline lies half outside the shape's edge, so half the pen width is added,
            // times the shape's scale: a pen of 6 at an x scale of 2 adds 6 pixels left and right.
            // The absolute value keeps this a growth for a mirrored shape.
            const double w = shape->pen().widthF() / 2;
            if (w > 0) {
                const int gx = int(w * std::abs(shape->scale().x()));
                const int gy = int(w * std::abs(shape->scale().y()));
                r.adjust(-gx, -gy, gx, gy);
            }
        }
    clearFbo(sample);
    {
        // The inner scope finishes the painter before the buffer is read.
        QPainter painter(sample);
        // A window starting at minus the padding puts canvas point (0, 0) at pixel (p, p), the
        // same shift that was added to the rectangle above.
        painter.setWindow(QRect(-p, -p, sample->width(), sample->height()));
        painter.setTransform(transform);
        item->paint(&painter, nullptr, nullptr);
        painter.end();
    }
    // The painter leaves its clip state behind; copies and passes are never clipped.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    clearFbo(target);
    const QRect copied = inside(inside(r, sample->size()), target->size());
    if (!copied.isEmpty())
        textureManager->blitFramebuffer(target, copied, sample, copied, intermediate());
    // Returned uncut: it may reach past the buffers, and blit() cuts it again.
    return r;
}

// Paints the layer, feathers it into featherBuffer and lays that over target. featherBuffer gets a
// picture even without a feather, since feather() then copies. Afterwards sourceFbo still holds
// the unfeathered layer, which maskRender() relies on.
QRect GraphicsEffectSlim::render(BaseLayer* layer, GLFramebufferObject* sourceFbo, GLFramebufferObject* target,
                                 GLFramebufferObject* featherBuffer, const QMatrix4x4& matrix, QPointF origin,
                                 int kind)
{
    QRect r = source(layer, sourceFbo, origin, kind);
    r |= feather(layer, featherBuffer, sourceFbo, matrix, r);
    blend(target, target, featherBuffer, matrix, r, 0);
    return r;
}

// Draws a layer and its subtree. acc collects the layer's content by itself, while target is the
// running backdrop that blending modes work against; the two are the same buffer inside a group
// that must be composited as a whole. A layer other than a group draws itself first and then its
// children; a group draws its children first, then applies masks, effects and the layer effect to
// their sum. A mode above 0 is inherited by nested groups.
QRect GraphicsEffectSlim::childRender(BaseLayer* layer, GLFramebufferObject* work, GLFramebufferObject* maskSource,
                                      GLFramebufferObject* acc, GLFramebufferObject* featherBuffer,
                                      GLFramebufferObject* scratch, GLFramebufferObject* target,
                                      const QMatrix4x4& matrix, double time, double progress, int mode)
{
    GLFramebufferObject* t6 = title(6);
    GLFramebufferObject* t7 = title(7);
    QList<BaseLayer*> masks;
    QList<BaseLayer*> content;
    // Masking children are set apart: they are not drawn but cut the content of their parent.
    for (BaseLayer* child : layer->children(AnimationTypes(1)))
        if (takesPart(child, true))
            (child->isMasked() ? masks : content).append(child);
    QRect c;
    QRect e;
    if (!isGroup(layer)) {
        const int k = layerKind(layer);
        const int m = blendingMode(layer);
        // The mirror image is composited before the layer itself, so the layer lies on top where
        // they overlap.
        if (k == KindReflection) {
            clearFbo(t6);
            QRect mirrored = render(layer, work, t6, featherBuffer, matrix, QPointF(), KindReflection);
            mirrored |= maskRender(masks, work, maskSource, t6, featherBuffer, scratch, matrix, time, progress,
                                   QPointF(), KindReflection);
            // The two calls hand the picture back and forth: effects go from title 6 into work,
            // and the reflection's fade goes from work into title 6.
            mirrored |= effect(layer, work, t6, scratch, matrix, mirrored, time, progress);
            mirrored |= layerEffect(layer, t6, work, scratch, matrix, mirrored);
            composite(acc, target, t6, matrix, mirrored, m);
            e |= mirrored;
        }
        clearFbo(t6);
        c = render(layer, work, t6, featherBuffer, matrix, QPointF(), KindNone);
        c |= maskRender(masks, work, maskSource, t6, featherBuffer, scratch, matrix, time, progress, QPointF(),
                        KindNone);
        // Without an effect on the content the filters can work in place. Otherwise the filtered
        // picture goes to work first, because layerEffect() needs a source apart from its target.
        if (k == KindNone || k == KindReflection) {
            c |= effect(layer, t6, t6, scratch, matrix, c, time, progress);
        } else {
            c |= effect(layer, work, t6, scratch, matrix, c, time, progress);
            c |= layerEffect(layer, t6, work, scratch, matrix, c);
        }
        // Must happen before the children are visited, since drawing a child clears title 6.
        composite(acc, target, t6, matrix, c, m);
    }
    for (BaseLayer* child : content) {
        if (isGroup(child)) {
            GLFramebufferObject* own = renderFboOf(child);
            if (!own)
                continue;
            clearFbo(own);
            // The inherited mode wins over the child's: with mode 2 passed in, a child group of
            // mode 3 gets 2; with 0 passed in, it keeps 3.
            const int effective = mode > 0 ? mode : blendingMode(child);
            // A plain group draws straight over the background; inside a group's own frame-buffer
            // (acc is the target) it draws into its own, which is then composited once.
            const bool overBackground = acc != target;
            GLFramebufferObject* childTarget =
                effective < 1 && !effectOnContent(child) && overBackground ? target : own;
            const QRect r = childRender(child, work, maskSource, own, featherBuffer, scratch, childTarget, matrix,
                                        time, progress, effective < 1 ? mode : effective);
            c |= r;
            // The group's buffer is composited after its whole subtree is done, with the rectangle
            // grown by everything drawn so far.
            composite(acc, target, own, matrix, c, effective);
        } else {
            c |= childRender(child, work, maskSource, acc, featherBuffer, scratch, target, matrix, time, progress,
                             mode);
        }
    }
    if (isGroup(layer)) {
        const int k = layerKind(layer);
        if (k == KindReflection) {
            // Title 7 gathers the mirror image, leaving the group's real content untouched in acc
            // until both are joined below.
            clearFbo(t7);
            GLFramebufferObject* reflected = mode == 0 ? target : t7;
            e = groupRender(layer, work, maskSource, t7, featherBuffer, scratch, reflected, matrix, time, progress,
                            QPointF(), KindReflection, mode == 0 ? 0 : 1);
            e |= layerEffect(layer, work, t7, scratch, matrix, e);
            e |= effect(layer, t7, work, scratch, matrix, e, time, progress);
            // maskRender() may clear acc and draws the masked part back from work, so the copy has
            // to be made first.
            blit(work, acc, c);
            maskRender(masks, work, maskSource, acc, featherBuffer, scratch, matrix, time, progress, QPointF(),
                       KindNone);
            c |= effect(layer, acc, acc, scratch, matrix, c, time, progress);
            // The real content goes over its reflection.
            blend(t7, t7, acc, matrix, c, 0);
            // acc already has the content, so the area of the reflection is enough to copy back;
            // there title 7 holds both.
            blit(acc, t7, e);
        } else if (k < 1) {
            // The masks need this copy of the content: maskRender() reads from work while it
            // rewrites acc.
            blit(work, acc, c);
            maskRender(masks, work, maskSource, acc, featherBuffer, scratch, matrix, time, progress, QPointF(),
                       KindNone);
            c |= effect(layer, acc, acc, scratch, matrix, c, time, progress);
        } else {
            clearFbo(t7);
            blit(work, acc, c);
            maskRender(masks, work, maskSource, acc, featherBuffer, scratch, matrix, time, progress, QPointF(),
                       KindNone);
            // Effects write to title 7 so that layerEffect() can read them from there and leave
            // the result in acc, the buffer the caller composites.
            c |= effect(layer, t7, acc, scratch, matrix, c, time, progress);
            e |= layerEffect(layer, acc, t7, scratch, matrix, c);
        }
    }
    contentBounds |= c;
    layerEffectBounds |= e;
    // The union covers what has been drawn in this whole picture up to now, not just this layer,
    // so a later sibling gets back a rectangle that includes the earlier ones.
    return contentBounds | layerEffectBounds;
}

// Draws the subtree of a reflected group with the given kind of placement, without layer effects.
// Children are taken whatever their frame range. With flag 0 a nested group of mode 0 draws
// straight over target; a flag of 1 or more makes nested groups draw inside their own buffers.
QRect GraphicsEffectSlim::groupRender(BaseLayer* layer, GLFramebufferObject* work, GLFramebufferObject* maskSource,
                                      GLFramebufferObject* acc, GLFramebufferObject* featherBuffer,
                                      GLFramebufferObject* scratch, GLFramebufferObject* target,
                                      const QMatrix4x4& matrix, double time, double progress, QPointF origin,
                                      int kind, int flag)
{
    GLFramebufferObject* t6 = title(6);
    QList<BaseLayer*> masks;
    QList<BaseLayer*> content;
    for (BaseLayer* child : layer->children(AnimationTypes(1)))
        if (takesPart(child, false))
            (child->isMasked() ? masks : content).append(child);
    QRect r;
    if (!isGroup(layer)) {
        clearFbo(t6);
        r = render(layer, work, t6, featherBuffer, matrix, origin, kind);
        r |= maskRender(masks, work, maskSource, t6, featherBuffer, scratch, matrix, time, progress, origin, kind);
        r |= effect(layer, t6, t6, scratch, matrix, r, time, progress);
        // As in childRender(), title 6 is used up here before a child clears it.
        composite(acc, target, t6, matrix, r, blendingMode(layer));
    }
    for (BaseLayer* child : content) {
        if (isGroup(child)) {
            GLFramebufferObject* own = renderFboOf(child);
            if (!own)
                continue;
            clearFbo(own);
            const int childMode = blendingMode(child);
            if (flag < 1 && childMode == 0) {
                r |= groupRender(child, work, maskSource, own, featherBuffer, scratch, target, matrix, time, progress,
                                 origin, kind, flag);
            } else {
                // The result is passed down as the flag: a group of mode 3 under flag 0 hands 3
                // on, so groups nested in it keep to their own buffers too.
                const int effective = flag >= 1 ? flag : childMode;
                // A group of normal mode first gets a copy of the whole target, so its children
                // are drawn over what is there already.
                if (flag >= 1 && childMode == 0 && target)
                    QGLFramebufferObject::blitFramebuffer(own, QRect(QPoint(0, 0), own->size()), target,
                                                          QRect(QPoint(0, 0), target->size()), GL_COLOR_BUFFER_BIT,
                                                          GL_NEAREST);
                r |= groupRender(child, work, maskSource, own, featherBuffer, scratch, own, matrix, time, progress,
                                 origin, kind, effective);
            }
            composite(acc, target, own, matrix, r, childMode);
        } else {
            r |= groupRender(child, work, maskSource, acc, featherBuffer, scratch, target, matrix, time, progress,
                             origin, kind, flag);
        }
    }
    if (isGroup(layer)) {
        effect(layer, acc, acc, scratch, matrix, r, time, progress);
        // Taken after the effects, so the masks cut the filtered picture.
        blit(work, acc, r);
        maskRender(masks, work, maskSource, acc, featherBuffer, scratch, matrix, time, progress, origin, kind);
    }
    return r;
}

// Leaves the layer in target, softened if its type and value ask for it and copied otherwise, so
// callers can read target in either case. Returns the rectangle the picture now covers.
QRect GraphicsEffectSlim::feather(BaseLayer* layer, GLFramebufferObject* target, GLFramebufferObject* sourceFbo,
                                  const QMatrix4x4& matrix, const QRect& rect)
{
    clearFbo(target);
    const double f = layer ? layer->feather() : 0;
    if (layer && libEffect && target && isFeatheredKind(layer->editorType()) && f > 0) {
        // The shaders reach no further than their largest radius.
        const double radius = clampRadius(f);
        // The soft edge spreads outwards by the radius. The fraction is dropped: a radius of 7.9
        // grows the rectangle by 7.
        const QRect r = grown(rect, int(radius));
        const EffectModel model = modelOf(QStringLiteral("Feather"), {number(QStringLiteral("radius"), 0, 64, radius),
                                                                      number(QStringLiteral("opacity"), 0, 100, 100)});
        clearFbo(target);
        target->bind();
        glViewport(0, 0, target->width(), target->height());
        libEffect->feather(target, sourceFbo, nullptr, r, r, matrix, model);
        target->release();
        return r;
    }
    blit(target, sourceFbo, rect);
    return rect;
}

QList<BaseLayer*> GraphicsEffectSlim::maskLayers(BaseLayer* layer)
{
    QList<BaseLayer*> out;
    if (!layer)
        return out;
    // The frame range is not asked, so a mask outside its range still keeps passesThrough() from
    // answering yes.
    for (BaseLayer* child : layer->children(AnimationTypes(1)))
        if (takesPart(child, false) && child->isMasked())
            out.append(child);
    return out;
}

// Applies the masks in list order to content. work must hold the unmasked picture on entry: the
// painted source for a single layer, a copy of the accumulation for a group. With an empty list
// content stays as it is and the result is empty.
QRect GraphicsEffectSlim::maskRender(const QList<BaseLayer*>& masks, GLFramebufferObject* work,
                                     GLFramebufferObject* maskSource, GLFramebufferObject* content,
                                     GLFramebufferObject* featherBuffer, GLFramebufferObject* scratch,
                                     const QMatrix4x4& matrix, double time, double progress, QPointF origin, int kind)
{
    QRect r;
    for (int i = 0; i < masks.size(); ++i) {
        BaseLayer* m = masks.at(i);
        // Done once, at the first mask, so a later mask does not wipe here what an earlier one
        // left. An inverted first mask needs the content kept, because it cuts from content
        // itself.
        if (i == 0 && !m->isInvertMasked())
            clearFbo(content);
        // A mask goes through the same steps as a drawn layer, so its own feather and effects
        // shape the cut. The rectangle keeps growing over the masks handled so far.
        r |= source(m, maskSource, origin, kind);
        r |= feather(m, featherBuffer, maskSource, matrix, r);
        r |= effect(m, featherBuffer, featherBuffer, scratch, matrix, r, time, progress);
        mask(m, content, work, featherBuffer, scratch, matrix, r);
    }
    return r;
}

void GraphicsEffectSlim::mask(BaseLayer* maskLayer, GLFramebufferObject* content, GLFramebufferObject* sourceFbo,
                              GLFramebufferObject* maskImage, GLFramebufferObject* scratch, const QMatrix4x4& matrix,
                              const QRect& rect)
{
    if (!libEffect || !content || rect.isEmpty())
        return;
    glViewport(0, 0, content->width(), content->height());
    const EffectModel model = modelOf(
        QStringLiteral("Mask"),
        {EffectValue(QStringLiteral("alpha"), QStringLiteral("alpha"), maskLayer->isAlphaMasked()),
         EffectValue(QStringLiteral("invert"), QStringLiteral("invert"), maskLayer->isInvertMasked()),
         EffectValue(QStringLiteral("clearColor"), QStringLiteral("clearColor"), true),
         EffectValue(QStringLiteral("flipY"), QStringLiteral("flipY"), false),
         number(QStringLiteral("opacity"), 0, 100, 100)});
    // A plain mask reads the untouched copy and can write content directly. An inverted one reads
    // content, and a buffer cannot be read while it is drawn into, hence the way through scratch.
    if (!maskLayer->isInvertMasked()) {
        content->bind();
        libEffect->mask(content, sourceFbo, maskImage, rect, rect, matrix, model);
        content->release();
        return;
    }
    clearFbo(scratch);
    scratch->bind();
    glViewport(0, 0, scratch->width(), scratch->height());
    libEffect->mask(scratch, content, maskImage, rect, rect, matrix, model);
    scratch->release();
    // Copies back the mask's rectangle alone, so the content outside it survives, as an inverted
    // mask requires.
    blit(content, scratch, rect);
}

QList<BaseLayer*> GraphicsEffectSlim::renderEffects(BaseLayer* layer)
{
    QList<BaseLayer*> out;
    if (!layer)
        return out;
    // Keeps the order of the layer's effect list, which is the order effect() applies them in.
    // Both ends of the range are inclusive, and m_frame must be current.
    for (BaseLayer* fx : layer->visibleEffectEditors())
        if (fx->startFrame() <= m_frame && m_frame <= fx->endFrame())
            out.append(fx);
    return out;
}

// Runs the active effects in turn, reading one buffer and writing the other, then copies the last
// result to target. With two or more effects sourceFbo is written as well, so the caller must not
// count on its content afterwards. target may be the same buffer as sourceFbo.
QRect GraphicsEffectSlim::effect(BaseLayer* layer, GLFramebufferObject* target, GLFramebufferObject* sourceFbo,
                                 GLFramebufferObject* scratch, const QMatrix4x4& matrix, const QRect& rect,
                                 double time, double progress)
{
    const QList<BaseLayer*> stack = renderEffects(layer);
    // With nothing to run the picture is still delivered, as callers go on with target.
    if (stack.isEmpty() || !libEffect) {
        blit(target, sourceFbo, rect);
        return rect;
    }
    const int p = pading();
    GLFramebufferObject* read = sourceFbo;
    GLFramebufferObject* written = scratch;
    GLFramebufferObject* last = nullptr;
    QRect u = rect;
    QRect r = rect;
    for (BaseLayer* fx : stack) {
        BaseEditor* editor = editorOf(fx);
        PropertyBase* property = editor ? editor->getProperty(QStringLiteral("effect")) : nullptr;
        const QVariant stored = property ? property->variantValue() : QVariant();
        // An entry without a usable model, or naming an effect the library does not know, is
        // passed over without swapping the buffers, so the next one reads the last good picture.
        if (!stored.canConvert<EffectModel>())
            continue;
        const EffectModel model = stored.value<EffectModel>();
        BaseEffect* known = libEffect->findEffect(model.effectName());
        if (!known)
            continue;
        // An effect that reaches beyond its content gets the padding as room. With a padding of
        // 50, content of 100 by 100 becomes 200 by 200; a following effect with a factor of 1
        // works on 100 by 100 again, while the returned union stays at 200 by 200.
        r = known->extentFactor() > 1 ? grown(rect, p) : rect;
        if (known->isFullFrame())
            r = QRect(0, 0, written->width(), written->height());
        u |= r;
        // From the second effect on this buffer still holds an older picture, which would show
        // through wherever the pass writes nothing.
        clearFbo(written);
        written->bind();
        glViewport(0, 0, written->width(), written->height());
        // The Gaussian blur is handed the ungrown rectangle, while the grown one still counts for
        // the copy and the union.
        const QRect q = model.effectName() == QLatin1String("GaussianBlur") ? rect : r;
        libEffect->effect(written, read, nullptr, q, q, matrix, model, time, progress);
        written->release();
        last = written;
        std::swap(read, written);
    }
    // Uses the rectangle of the last effect that ran. After an even number of effects the result
    // is in sourceFbo, and if that is the target too, the copy does nothing.
    blit(target, last ? last : sourceFbo, r);
    return u;
}

// The stored image holds the effect without the content, so the current picture of the layer is
// drawn over it here.
void GraphicsEffectSlim::drawCached(NodeEditor* node, GLFramebufferObject* target, GLFramebufferObject* sourceFbo,
                                    const QMatrix4x4& matrix, const QRect& rect)
{
    clearFbo(target);
    if (GLFramebufferObject* image = node->effectFbo()) {
        const QRect at = node->effectRect();
        QGLFramebufferObject::blitFramebuffer(target, at, image,
                                              QRect(QPoint(0, 0), image->size()), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    drawOver(target, sourceFbo, rect, matrix);
}

// Drop shadow and outer glow share this path: a glow is a shadow without distance or offset. The
// source is turned into a one-colour silhouette, blurred into target and then covered by the
// source itself. Returns the shadow's rectangle, also when the stored image is used.
QRect GraphicsEffectSlim::renderDropShadow(NodeEditor* node, int kind, GLFramebufferObject* target,
                                           GLFramebufferObject* sourceFbo, GLFramebufferObject* scratch,
                                           const QMatrix4x4& matrix, const QRect& r0, bool cached, bool store)
{
    const LayerEffect le = node->layerEffect();
    const int p = pading();
    QColor color;
    int opacity = 0;
    double blur = 0;
    double distance = 0;
    double angle = 0;
    QPointF v;
    if (kind == KindDropShadow) {
        color = le.dropShadow.color;
        opacity = le.dropShadow.opacity;
        blur = le.dropShadow.blur;
        distance = le.dropShadow.distance;
        angle = le.dropShadow.angle;
        // Angle 0 points up and angles turn clockwise on the canvas: a distance of 10 at angle 90
        // gives an offset of (10, 0).
        v = QTransform().rotate(angle, Qt::ZAxis).map(QPointF(0, -distance));
    } else {
        color = le.outerGlow.color;
        opacity = le.outerGlow.opacity;
        blur = le.outerGlow.blur;
    }
    blur = clampRadius(blur);
    if (!std::isfinite(distance))
        distance = 0;
    // Grown by the larger of blur and distance, then moved. With blur 8, distance 10 and angle 90,
    // content from x 100 to 200 gives a rectangle from 100 to 220.
    const int e = int(std::max(blur, distance));
    const int dx = qRound(v.x());
    const int dy = qRound(v.y());
    const QRect shadowRect = grown(r0, e).translated(dx, dy);
    if (cached) {
        drawCached(node, target, sourceFbo, matrix, r0);
        return shadowRect;
    }
    // The silhouette is filled at full opacity; the user's opacity enters once, in the shadow
    // pass.
    const EffectModel fill = modelOf(QStringLiteral("FillColor"),
                                     {EffectValue(QStringLiteral("color"), QStringLiteral("color"), color),
                                      number(QStringLiteral("opacity"), 0, 100, 100)});
    const EffectModel shadow = modelOf(QStringLiteral("DropShadow"),
                                       {number(QStringLiteral("radius"), 0, 64, blur),
                                        number(QStringLiteral("opacity"), 0, 100, opacity),
                                        number(QStringLiteral("distance"), 0, 100, distance),
                                        number(QStringLiteral("angle"), -360, 360, angle)});
    clearFbo(scratch);
    scratch->bind();
    glViewport(0, 0, scratch->width(), scratch->height());
    libEffect->fillColor(scratch, sourceFbo, nullptr, r0, r0, matrix, fill);
    scratch->release();
    clearFbo(target);
    const QRect from = shadowRect.translated(dx - p, dy - p);
    target->bind();
    glViewport(0, 0, target->width(), target->height());
    libEffect->dropShadow(target, scratch, nullptr, shadowRect, from, matrix, shadow);
    target->release();
    // Stored before the source is drawn over it, so the kept image is the bare shadow that
    // drawCached() expects.
    if (store)
        if (GLFramebufferObject* image = node->effectFbo(shadowRect))
            QGLFramebufferObject::blitFramebuffer(image, QRect(QPoint(0, 0), image->size()), target,
                                                  shadowRect, GL_COLOR_BUFFER_BIT,
                                                  GL_NEAREST);
    drawOver(target, sourceFbo, r0, matrix);
    return shadowRect;
}

// Builds the depth by stacking shifted copies of the source, colours the stack in one pass and
// draws the source on top. Returns the rectangle that takes in the far end.
QRect GraphicsEffectSlim::renderExtrude(NodeEditor* node, GLFramebufferObject* target, GLFramebufferObject* sourceFbo,
                                        GLFramebufferObject* scratch, const QMatrix4x4& matrix, const QRect& r0,
                                        bool cached, bool store)
{
    const LayerEffect::Extrusion ex = node->layerEffect().extrusion;
    // Each step is one textured copy: a depth from a file must not stall the frame.
    const double depth = std::isfinite(ex.distance) ? std::min(ex.distance, MaxExtrudeDepth) : 0.0;
    if (depth <= 0)
        return r0;
    const QPointF v = QTransform().rotate(ex.angle, Qt::ZAxis).map(QPointF(0, -depth));
    // The larger component is used on all sides, which covers every direction: a depth of 5 at
    // angle 90 gives (5, 0) and grows the rectangle by 5 all round.
    const int e = int(std::max(std::abs(v.x()), std::abs(v.y())));
    const QRect extent = grown(r0, e);
    if (cached) {
        drawCached(node, target, sourceFbo, matrix, r0);
        return extent;
    }
    clearFbo(scratch);
    if (depth - 1 > 0) {
        for (int k = 1;; ++k) {
            // Goes from the far end towards the source, so nearer copies cover farther ones. With
            // a depth of 4 the copies lie at 0.75, 0.5 and 0.25 of the vector; a depth of 1 or
            // less makes none.
            const QPointF at = v * (1.0 - double(k) / depth);
            QMatrix4x4 moved = matrix;
            moved.translate(float(at.x()), float(at.y()));
            blend(scratch, scratch, sourceFbo, moved, r0, 0);
            if (k >= depth - 1)
                break;
        }
    }
    // Colour and opacity are applied to the finished stack, so overlapping copies do not add up to
    // a denser tone.
    const EffectModel fill = modelOf(QStringLiteral("FillColor"),
                                     {EffectValue(QStringLiteral("color"), QStringLiteral("color"), ex.color),
                                      number(QStringLiteral("opacity"), 0, 100, ex.opacity)});
    clearFbo(target);
    target->bind();
    glViewport(0, 0, target->width(), target->height());
    libEffect->fillColor(target, scratch, nullptr, extent, extent, matrix, fill);
    target->release();
    if (store)
        if (GLFramebufferObject* image = node->effectFbo(extent))
            QGLFramebufferObject::blitFramebuffer(image, QRect(QPoint(0, 0), image->size()), target,
                                                  extent, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    drawOver(target, sourceFbo, r0, matrix);
    return extent;
}

// Draws the layer effect of sourceFbo into target and returns the area it covers, which exceeds
// the given one for shadows, glows and extrusions. Those three can be kept in an image on the
// node; the other kinds are drawn anew each time.
QRect GraphicsEffectSlim::layerEffect(BaseLayer* layer, GLFramebufferObject* target, GLFramebufferObject* sourceFbo,
                                      GLFramebufferObject* scratch, const QMatrix4x4& matrix, QRect& rect)
{
    NodeEditor* node = nodeOf(layer);
    if (!node || !libEffect || !target || !sourceFbo)
        return rect;
    const QRect r0 = rect;
    const LayerEffect le = node->layerEffect();
    const int kind = le.type;
    bool inUse = false;
    bool cached = false;
    if (kind == KindDropShadow || kind == KindOuterGlow || kind == KindExtrude) {
        LibKinetStudio* library = LibKinetStudio::instance();
        SceneEditor* scene = node->sceneEditor();
        // Stored images are for a scene at rest in internal mode; during an animation the effect
        // is neither read from the store nor written to it.
        inUse = library && library->internalMode() && scene && !scene->isAnimation();
        BaseEditor* parent = node->parentEditor();
        // The image is valid if neither the node nor its parent is marked as changed. A miss while
        // the store is in use redraws the effect and stores it.
        cached = inUse && !node->isNeedUpdateCache() && !(parent && parent->isNeedUpdateCache()) && node->effectFbo();
    }
    switch (kind) {
    case KindDropShadow:
    case KindOuterGlow:
        return renderDropShadow(node, kind, target, sourceFbo, scratch, matrix, r0, cached, inUse && !cached);
    case KindExtrude:
        return renderExtrude(node, target, sourceFbo, scratch, matrix, r0, cached, inUse && !cached);
    case KindInnerShadow:
    case KindInnerGlow: {
        const bool shadow = kind == KindInnerShadow;
        const QColor color = shadow ? le.innerShadow.color : le.innerGlow.color;
        const int opacity = shadow ? le.innerShadow.opacity : le.innerGlow.opacity;
        const double blur = clampRadius(shadow ? le.innerShadow.blur : le.innerGlow.blur);
        // Turning by 180 minus the angle flips the vertical part against the drop shadow: a
        // distance of 10 gives (0, 10) at angle 0 and (10, 0) at angle 90.
        const QPointF v = shadow ? QTransform()
                                       .rotate(180 - le.innerShadow.angle, Qt::ZAxis)
                                       .map(QPointF(0, -le.innerShadow.distance))
                                 : QPointF();
        const EffectModel model = modelOf(QStringLiteral("InnerShadow"),
                                          {number(QStringLiteral("horizontalOffset"), -100, 100, v.x()),
                                           number(QStringLiteral("verticalOffset"), -100, 100, v.y()),
                                           number(QStringLiteral("radius"), 0, 64, blur),
                                           number(QStringLiteral("opacity"), 0, 100, opacity),
                                           EffectValue(QStringLiteral("Color"), QStringLiteral("Color"), color)});
        clearFbo(target);
        target->bind();
        glViewport(0, 0, target->width(), target->height());
        libEffect->innerShadow(target, sourceFbo, nullptr, grown(r0, int(blur)), matrix, model);
        target->release();
        // The shadow stays inside the content, so the covered area does not grow even though the
        // pass ran on a rectangle widened by the blur.
        return r0;
    }
    case KindReflection: {
        const int p = pading();
        const double k = node->feather() > 0 ? 1.6 : 1.0;
        const QRectF b = node->boundingRect();
        // scratch receives a white-to-black gradient placed like the mirror image, which the mask
        // pass then uses to fade it out.
        clearFbo(scratch);
        {
            QPainter painter(scratch);
            painter.setTransform(node->sceneTransform() * QTransform::fromTranslate(p, p));
            // Moves the origin down by the layer's height plus the offset, so the gradient sits
            // below the layer.
            painter.translate(0, le.reflection.offset + b.height());
            painter.scale(k, k);
            // Dividing by k cancels the scaling above, so the gradient keeps the layer's height
            // while the filled rectangle is enlarged. For y 0, height 160 and k 1.6 it runs from 0
            // to 100 in painter units, which is 160 after scaling.
            QLinearGradient gradient(QPointF(0, int(b.y() / k)), QPointF(0, int((b.y() + b.height()) / k)));
            gradient.setColorAt(0, Qt::white);
            // A radius of 50 puts black at half the height. The lower limit keeps this stop apart
            // from the white one at 0, which it would replace; the upper limit is the last
            // position a QGradient accepts.
            gradient.setColorAt(std::min(1.0, std::max(0.001, le.reflection.radius / 100)), Qt::black);
            painter.fillRect(b, gradient);
            painter.end();
        }
        // The painter just used may leave its clip tests on, and they would cut the clear and the
        // mask pass below.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        const EffectModel model = modelOf(
            QStringLiteral("Mask"),
            {EffectValue(QStringLiteral("alpha"), QStringLiteral("alpha"), true),
             EffectValue(QStringLiteral("invert"), QStringLiteral("invert"), false),
             EffectValue(QStringLiteral("clearColor"), QStringLiteral("clearColor"), false),
             EffectValue(QStringLiteral("flipY"), QStringLiteral("flipY"), false),
             number(QStringLiteral("opacity"), 0, 100, le.reflection.opacity)});
        clearFbo(target);
        target->bind();
        glViewport(0, 0, target->width(), target->height());
        libEffect->mask(target, sourceFbo, scratch, r0, r0, matrix, model);
        target->release();
        return r0;
    }
    default:
        // No effect to draw: target is left as it is and the area stays the same.
        return r0;
    }
}

} // namespace KStudio
