/*
 * Offers one locked entry point to the effects, built-in passes and colour conversions.
 * initialize() must run first with a GL context current: it makes the passes and fills the effect
 * list from the registry. A render call then takes the mutex, finds its pass or effect and hands
 * the frame-buffers on; when that is missing it draws nothing. Many failure messages go through
 * reportOnce(), so a cause that recurs in each frame is logged once. Scratch frame-buffers are
 * kept per context and made when first asked for, from the project size and padding.
 */
#include "libeffect/core/LibEffect.h"

#include "libcommon/module/LibCommon.h"
#include "libeffect/convert/ColorSpace.h"
#include "libeffect/convert/Resample.h"
#include "libeffect/core/EffectRegistry.h"
#include "libeffect/effects/blur/DropShadow.h"
#include "libeffect/passes/Blend.h"
#include "libeffect/passes/FillColor.h"
#include "libeffect/passes/Flip.h"
#include "libeffect/passes/Mask.h"
#include "libeffect/passes/Offset.h"
#include "libeffect/passes/Transform.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGLShaderProgram>
#include <QMutexLocker>

namespace {

// Null means that the pass's class was not announced; callers have to accept that. The lookup name
// also becomes the effect name of the pass.
BaseEffect* makeSystemPass(LibEffect* library, const char* name)
{
    EffectFactory factory = EffectRegistry::systemPass(name);
    return factory ? factory(library, QString::fromLatin1(EffectRegistry::systemCategory()), QString::fromLatin1(name))
                   : nullptr;
}

GLFramebufferObject* makePoolFramebuffer(int width, int height)
{
    return new GLFramebufferObject(width, height, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
}

} // namespace

// The mutex is recursive because locked methods call one another: effect() calls findEffect(), and
// blurFbos() calls createBlurFbos(), each locking again on the same thread. A plain mutex would
// deadlock there.
LibEffect::LibEffect()
    : GLFunctions(nullptr), m_categories(EffectRegistry::categories()), m_mutex(QMutex::Recursive)
{
    EffectModel::registerMetaType();
}

LibEffect::~LibEffect()
{
    QMutexLocker lock(&m_mutex);
    // Pointers may still be null here, when initialize() never ran or stopped early or a class is
    // absent; deleting null does nothing.
    delete m_transform;
    delete m_mask;
    delete m_blend;
    delete m_feather;
    delete m_fillColor;
    delete m_flip;
    delete m_resample;
    delete m_colorSpace;
    delete m_dropShadow;
    delete m_innerShadow;
    delete m_offset;
    delete m_fastGaussianBlur;
    delete m_bobDeinterlace;
    qDeleteAll(m_effects);
    // m_framebuffers frees the current context's frame-buffers; other contexts' are theirs.
}

QString LibEffect::moduleVersion() const
{
    return ModuleIdentity::text("libeffect");
}

bool LibEffect::initialize(const QSize& size, int padding)
{
    QMutexLocker lock(&m_mutex);
    m_padding = padding;
    m_projectSize = size;
    const QGLContext* context = QGLContext::currentContext();
    if (!context) {
        qCritical("LibEffect::initialize: no current OpenGL context");
        return false;
    }
    initializeGLFunctions(context);
    if (!QGLShaderProgram::hasOpenGLShaderPrograms(context)) {
        qWarning("not support fragment shader");
        return false;
    }

    const QString system = QString::fromLatin1(EffectRegistry::systemCategory());
    m_transform = new Transform();
    m_blend = new Blend(this, system, "Blend");
    m_mask = new Mask(this, system, "Mask");
    // Passes from makeSystemPass() may be null; the checks below let those through, and the
    // methods that use them report the absence.
    m_feather = makeSystemPass(this, "Feather");
    m_fillColor = new FillColor(this, system, "FillColor");
    m_flip = new Flip(this, system, "Flip");
    m_resample = new Resample();
    m_colorSpace = new ColorSpace();
    m_dropShadow = makeSystemPass(this, "DropShadow");
    m_innerShadow = makeSystemPass(this, "InnerShadow");
    m_offset = new Offset(this, system, "Offset");
    m_fastGaussianBlur = makeSystemPass(this, "FastGaussianBlur");
    m_bobDeinterlace = makeSystemPass(this, "BobDeinterlace");

    // The first failure stops the chain before any registry effect is added, so effect() will not
    // find those later. An optional pass that exists has to initialise; one that is absent does
    // not count as a failure.
    if (!m_transform->initialize(nullptr) || !m_blend->initialize() || !m_mask->initialize() ||
        (m_feather && !m_feather->initialize()) || !m_fillColor->initialize() || !m_flip->initialize() ||
        !m_resample->initialize() || !m_colorSpace->initialize() ||
        (m_dropShadow && !m_dropShadow->initialize()) || (m_innerShadow && !m_innerShadow->initialize()) ||
        !m_offset->initialize() || (m_fastGaussianBlur && !m_fastGaussianBlur->initialize()) ||
        (m_bobDeinterlace && !m_bobDeinterlace->initialize()))
        return false;

    // Appending in registry order gives effectList() its display order, and it decides which of
    // two equal names findEffect() returns.
    for (const EffectRegistration& entry : EffectRegistry::effects()) {
        if (entry.create)
            m_effects.append(entry.create(this, QString::fromLatin1(entry.category), QString::fromLatin1(entry.name)));
    }
    // One effect that fails does not fail the library: it is flagged, and effect() refuses to
    // render it. This differs from the passes above, where a failure returns false.
    for (BaseEffect* e : qAsConst(m_effects)) {
        if (!e->initialize()) {
            // Critical so that the program's own log keeps it; the effect stays listed but
            // renders nothing.
            e->initialized = false;
            qCritical("initialize failed: %s/%s", qPrintable(e->categoryName()), qPrintable(e->effectName()));
        }
    }
    // Building the programs leaves the last one bound; whoever draws next on this context
    // (fixed-function drawing included) must find none.
    glUseProgram(0);
    return true;
}

// Ownership passes to the library as soon as the effect is in the list, so after a false result
// for a non-null effect the caller must not delete it. An effect whose name is already taken is
// listed but not found by name, since findEffect() stops at the first match.
bool LibEffect::registerEffect(BaseEffect* effect)
{
    if (!effect)
        return false;
    QMutexLocker lock(&m_mutex);
    m_effects.append(effect);
    if (!effect->initialize()) {
        effect->initialized = false;
        qCritical("initialize failed: %s/%s", qPrintable(effect->categoryName()), qPrintable(effect->effectName()));
        return false;
    }
    return true;
}

void LibEffect::reInitialize(const QSize& size)
{
    QMutexLocker lock(&m_mutex);
    // The padding keeps its value. Nothing is freed during this call, so it works without a
    // current context.
    m_projectSize = size;
    // Every context remakes its own pools at the new size on its next use.
    m_framebuffers.invalidate();
}

QSize LibEffect::projectSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_projectSize;
}

QList<BaseEffect*> LibEffect::findEffects(const QString& categoryName) const
{
    QMutexLocker lock(&m_mutex);
    QList<BaseEffect*> found;
    for (BaseEffect* e : m_effects)
        if (e->categoryName() == categoryName)
            found.append(e);
    return found;
}

QStringList LibEffect::effectList(const QString& categoryName) const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (BaseEffect* e : m_effects)
        if (e->categoryName() == categoryName)
            names.append(e->effectName());
    return names;
}

// Matches by name alone, across all categories, and returns the earliest entry. The comparison is
// exact, so "sepia tone" does not find "Sepia Tone".
BaseEffect* LibEffect::findEffect(const QString& effectName) const
{
    QMutexLocker lock(&m_mutex);
    for (BaseEffect* e : m_effects)
        if (e->effectName() == effectName)
            return e;
    return nullptr;
}

bool LibEffect::changesEachRender(const EffectModel& model) const
{
    const BaseEffect* effect = findEffect(model.effectName());
    return effect && effect->changesEachRender(model);
}

// Gives true only at the first sight of a key. It takes no lock, so the caller must hold m_mutex.
// Keys carry whatever makes a case distinct, such as the size in "backdrop:1920x1080", so that
// another size is reported anew.
bool LibEffect::reportOnce(const QString& key)
{
    if (m_reported.contains(key))
        return false;
    m_reported.insert(key);
    return true;
}

void LibEffect::fillColor(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                          const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model)
{
    QMutexLocker lock(&m_mutex);
    if (m_fillColor)
        m_fillColor->render(target, source, source2, rect, rect2, matrix, model, 0.0f, 0.0f);
}

void LibEffect::feather(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                        const QRect& rect, const QRect&, const QMatrix4x4& matrix, const EffectModel& model)
{
    QMutexLocker lock(&m_mutex);
    if (m_feather)
        m_feather->render(target, source, source2, rect, matrix, model, 0.0f, 0.0f);
    else if (reportOnce("pass:Feather"))
        qCritical("LibEffect: the Feather pass is not available");
}

void LibEffect::mask(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                     const QRect& rect, const QRect&, const QMatrix4x4& matrix, const EffectModel& model)
{
    QMutexLocker lock(&m_mutex);
    if (m_mask)
        m_mask->render(target, source, source2, rect, matrix, model, 0.0f, 0.0f);
}

void LibEffect::blend(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect,
                      const QMatrix4x4& matrix, int blendMode, int opacity)
{
    blend(target, target, source, rect, matrix, blendMode, opacity);
}

// A null into means the frame-buffer that is bound at the time of the call. The backdrop copy is
// kept per context and reused while its size matches, so a run of layers on one background size
// allocates once.
void LibEffect::blend(GLFramebufferObject* into, GLFramebufferObject* background, GLFramebufferObject* source,
                      const QRect& rect, const QMatrix4x4& matrix, int blendMode, int opacity)
{
    QMutexLocker lock(&m_mutex);
    if (!m_blend || !background || !source)
        return;
    // Sampling a texture while drawing into it is undefined in GL, so the blend reads a copy
    // of the backdrop.
    QList<GLFramebufferObject*>* kept = m_framebuffers.list(BlendBackdrop);
    if (!kept)
        return;
    // The slot holds a single frame-buffer. clear() empties the list without removing it, so kept
    // can still be appended to afterwards.
    if (kept->isEmpty() || kept->first()->size() != background->size()) {
        m_framebuffers.clear(BlendBackdrop);
        auto* made = new GLFramebufferObject(background->size(), GLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                             GL_RGBA8);
        if (!made->isValid()) {
            if (reportOnce(QString("backdrop:%1x%2").arg(background->width()).arg(background->height())))
                qCritical("LibEffect: no frame-buffer of %dx%d for the blend backdrop; the layer is not blended",
                          background->width(), background->height());
            // Nothing has been appended yet, so the list stays empty and the next call tries
            // again.
            delete made;
            return;
        }
        kept->append(made);
    }
    GLint bound = 0;
    // Read before the blit, because blitting changes the frame-buffer binding and would lose the
    // caller's destination.
    if (!into)
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLFramebufferObject* backdrop = kept->first();
    // The adding modes never read it.
    if (!Blend::adds(blendMode)) {
        const QRect whole(QPoint(0, 0), background->size());
        QGLFramebufferObject::blitFramebuffer(backdrop, whole, background, whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The destination must be bound again at this point: render() is given only the backdrop and
    // the layer, not a target.
    if (into)
        into->bind();
    else
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    m_blend->render(backdrop, source, rect, matrix, blendMode, opacity);
}

void LibEffect::replace(GLFramebufferObject* source, const QRect& rect, const QMatrix4x4& matrix)
{
    QMutexLocker lock(&m_mutex);
    if (m_blend && source)
        m_blend->replace(source, rect, matrix);
}

void LibEffect::effect(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                       const QRect& rect, const QRect&, const QMatrix4x4& matrix, const EffectModel& model,
                       double time, double progress)
{
    QMutexLocker lock(&m_mutex);
    // The name in the model picks the effect. The checks run from unknown name to failed
    // initialisation to mismatched values, each with its own key so that one report does not
    // silence another.
    BaseEffect* e = findEffect(model.effectName());
    if (!e) {
        if (reportOnce("unknown:" + model.effectName()))
            qCritical("LibEffect: no effect named \"%s\"; nothing is rendered", qPrintable(model.effectName()));
        return;
    }
    if (!e->initialized) {
        if (reportOnce("broken:" + model.effectName()))
            qCritical("LibEffect: effect \"%s\" failed to initialise; nothing is rendered",
                      qPrintable(model.effectName()));
        return;
    }
    if (model.matchesDefinition(*e)) {
        e->render(target, source, source2, rect, matrix, model, float(time), float(progress));
        return;
    }
    if (reportOnce("reconciled:" + model.effectName()))
        qWarning("LibEffect: model of \"%s\" has %d values, the effect defines %d; using the defaults for the rest",
                 qPrintable(model.effectName()), model.values().size(), e->values().size());
    // The caller's model is const and stays as it was; the fitted copy lives for this render only,
    // so a mismatched model is fitted again at each call although the warning comes once.
    const EffectModel fitted = model.reconciledWith(*e);
    e->render(target, source, source2, rect, matrix, fitted, float(time), float(progress));
}

// The target is not passed on, so the destination must be bound by the caller. Unlike flip() or
// mask(), this uses both rectangles.
void LibEffect::transform(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                          const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, bool flipX, bool flipY)
{
    QMutexLocker lock(&m_mutex);
    if (m_transform)
        m_transform->render(source, source2, rect, rect2, matrix, flipX, flipY);
}

void LibEffect::flip(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                     const QRect& rect, const QRect&, const QMatrix4x4& matrix, const EffectModel& model)
{
    QMutexLocker lock(&m_mutex);
    if (m_flip)
        m_flip->render(target, source, source2, rect, matrix, model, 0.0f, 0.0f);
}

// The pass reports a missing frame-buffer itself, and its result is not returned here. After a
// successful run the viewport has the source's size, so a caller that goes on drawing must set its
// own.
void LibEffect::resample(GLFramebufferObject* target, GLFramebufferObject* source, bool flip)
{
    QMutexLocker lock(&m_mutex);
    if (m_resample)
        m_resample->resample(target, source, flip);
}

// The registry hands the pass back as a BaseEffect, so the two-rectangle form is reached by a
// cast; a missing pass and one of another class both give null and end in the same report.
void LibEffect::dropShadow(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                           const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model)
{
    QMutexLocker lock(&m_mutex);
    // The pass works through its two-rectangle form; its single-rectangle render draws nothing.
    if (auto* pass = dynamic_cast<DropShadow*>(m_dropShadow))
        pass->render(target, source, source2, rect, rect2, matrix, model, 0.0f, 0.0f);
    else if (reportOnce("pass:DropShadow"))
        qCritical("LibEffect: the DropShadow pass is not available");
}

void LibEffect::innerShadow(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                            const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model)
{
    QMutexLocker lock(&m_mutex);
    if (m_innerShadow)
        m_innerShadow->render(target, source, source2, rect, matrix, model, 0.0f, 0.0f);
    else if (reportOnce("pass:InnerShadow"))
        qCritical("LibEffect: the InnerShadow pass is not available");
}

void LibEffect::offset(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                       const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model)
{
    QMutexLocker lock(&m_mutex);
    if (m_offset)
        m_offset->render(target, source, source2, rect, matrix, model, 0.0f, 0.0f);
}

void LibEffect::fastGaussianBlur(GLFramebufferObject* target, GLFramebufferObject* source,
                                 GLFramebufferObject* source2, const QRect& rect, const QMatrix4x4& matrix,
                                 const EffectModel& model)
{
    QMutexLocker lock(&m_mutex);
    if (m_fastGaussianBlur)
        m_fastGaussianBlur->render(target, source, source2, rect, matrix, model, 0.0f, 0.0f);
    else if (reportOnce("pass:FastGaussianBlur"))
        qCritical("LibEffect: the FastGaussianBlur pass is not available");
}

// Expands to several statements, among them a lock held to the end of the function and a plain
// return, so it fits only as the whole body of a void method. The argument is pasted after
// m_colorSpace->, so the argument types pick the matching ColorSpace overload: buffer, memory or
// texture.
#define TQ_FORWARD_CONVERSION(call)        \
    QMutexLocker lock(&m_mutex);           \
    if (!m_colorSpace) {                   \
        qWarning("LibEffect: not initialised"); \
        return;                            \
    }                                      \
    m_colorSpace->call

void LibEffect::yuvPlanar_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* y, GLBuffer* u,
                                  GLBuffer* v, int pitch, int width, int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(yuvPlanar_to_rgba(target, rect, y, u, v, pitch, width, height, code, matrixSelector));
}

void LibEffect::nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* y, GLBuffer* uv, int pitch,
                             int width, int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(nv12_to_rgba(target, rect, y, uv, pitch, width, height, code, matrixSelector));
}

void LibEffect::uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                             int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(uyvy_to_rgba(target, rect, data, pitch, width, height, code, matrixSelector));
}

void LibEffect::uyva_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                             int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(uyva_to_rgba(target, rect, data, pitch, width, height, code, matrixSelector));
}

void LibEffect::yuyv_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                             int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(yuyv_to_rgba(target, rect, data, pitch, width, height, code, matrixSelector));
}

// Only this form carries the premultiplied, keepAlpha and flip switches; the overload for plain
// memory leaves them out, so ColorSpace decides them there.
void LibEffect::bgra_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                             int height, int code, int matrixSelector, bool premultiplied, bool keepAlpha,
                             bool flip)
{
    TQ_FORWARD_CONVERSION(bgra_to_rgba(target, rect, data, pitch, width, height, code, matrixSelector,
                                       premultiplied, keepAlpha, flip));
}

void LibEffect::yuvPlanar_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* y,
                                  unsigned char* u, unsigned char* v, int pitch, int width, int height, int code,
                                  int matrixSelector)
{
    TQ_FORWARD_CONVERSION(yuvPlanar_to_rgba(target, rect, y, u, v, pitch, width, height, code, matrixSelector));
}

void LibEffect::nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* y, unsigned char* uv,
                             int pitch, int width, int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(nv12_to_rgba(target, rect, y, uv, pitch, width, height, code, matrixSelector));
}

void LibEffect::uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch,
                             int width, int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(uyvy_to_rgba(target, rect, data, pitch, width, height, code, matrixSelector));
}

void LibEffect::yuyv_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch,
                             int width, int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(yuyv_to_rgba(target, rect, data, pitch, width, height, code, matrixSelector));
}

void LibEffect::bgra_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch,
                             int width, int height, int code, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(bgra_to_rgba(target, rect, data, pitch, width, height, code, matrixSelector));
}

void LibEffect::nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, const QRect& sourceRect,
                             GLuint lumaTexture, GLuint chromaTexture, int matrixSelector)
{
    TQ_FORWARD_CONVERSION(nv12_to_rgba(target, rect, sourceRect, lumaTexture, chromaTexture, matrixSelector));
}

#undef TQ_FORWARD_CONVERSION

// The model's names stay empty because deinterlace() gives it straight to its pass, without the
// lookup by name in effect().
EffectModel LibEffect::deinterlaceModel(bool doubleFrame, int mode, int fieldOrder, bool nextFrame)
{
    EffectModel model{QString(), QString()};
    QList<EffectValue> values;
    values.append(EffectValue("doubleFrame", "doubleFrame", doubleFrame));
    values.append(EffectValue("mode", "mode", 0.0, 1.0, double(mode)));
    // Only a field order of 2 gives 0; 0, 1 and anything else give 1.
    values.append(EffectValue("topField", "topField", 0.0, 1.0, fieldOrder == 2 ? 0.0 : 1.0));
    values.append(EffectValue("nextFrame", "nextFrame", nextFrame));
    model.setValues(values);
    return model;
}

// Maps pixels with the origin at the top left to clip space. QMatrix4x4 multiplies from the right,
// so the translation acts on a point first: for 1920 x 1080, (0, 0) becomes (-960, -540) and then
// (-1, 1), while (1920, 1080) ends at (1, -1). The negative y scale turns the axis over. Width and
// height must not be 0.
QMatrix4x4 LibEffect::pixelMatrix(int width, int height)
{
    QMatrix4x4 m;
    m.scale(2.0f / float(width), -2.0f / float(height), 1.0f);
    m.translate(-float(width) / 2.0f, -float(height) / 2.0f);
    return m;
}

// Turns a rectangle counted from the top into a GL viewport counted from the bottom. QRect's right
// and bottom are inclusive, hence the ones: a 100 x 50 rectangle at (10, 20) has bottom 69, so in
// a height of 1080 the viewport starts at 1080 - 69 - 1 = 1010 and ends at 1060, 20 below the top.
QRect LibEffect::viewportFor(const QRect& rect, int framebufferHeight)
{
    return QRect(rect.left(), framebufferHeight - rect.bottom() - 1, rect.right() - rect.left() + 1,
                 rect.bottom() - rect.top() + 1);
}

void LibEffect::deinterlace(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect,
                            bool doubleFrame, int mode, int fieldOrder, bool nextFrame)
{
    QMutexLocker lock(&m_mutex);
    if (!target || !source)
        return;
    if (!m_bobDeinterlace) {
        if (reportOnce("pass:BobDeinterlace"))
            qCritical("LibEffect: the BobDeinterlace pass is not available");
        return;
    }
    const EffectModel model = deinterlaceModel(doubleFrame, mode, fieldOrder, nextFrame);
    const QMatrix4x4 matrix = pixelMatrix(source->width(), source->height());
    target->bind();
    m_bobDeinterlace->render(target, source, nullptr, rect, matrix, model, 0.0f, 0.0f);
    target->release();
}

// Returns the current context's chain of six shrinking frame-buffers, made on demand. The list can
// be empty, without a context or when creation failed, so callers must check before indexing; an
// empty pool is tried again at the next call.
QList<GLFramebufferObject*>& LibEffect::blurFbos()
{
    QMutexLocker lock(&m_mutex);
    QList<GLFramebufferObject*>* pool = m_framebuffers.list(BlurPool);
    if (!pool) {
        m_noFramebuffers.clear();
        return m_noFramebuffers;
    }
    if (pool->isEmpty()) {
        // The padding counts on both sides: a 1920 x 1080 project with a padding of 100 gives 2120
        // x 1280.
        const int w = 2 * m_padding + m_projectSize.width();
        const int h = 2 * m_padding + m_projectSize.height();
        createBlurFbos(w, h);
        qDebug() << "LibEffect::createFbos" << w << h;
    }
    return *pool;
}

// Same scheme as blurFbos(), but its four frame-buffers are all full size.
QList<GLFramebufferObject*>& LibEffect::tempFbos()
{
    QMutexLocker lock(&m_mutex);
    QList<GLFramebufferObject*>* pool = m_framebuffers.list(TempPool);
    if (!pool) {
        m_noFramebuffers.clear();
        return m_noFramebuffers;
    }
    if (pool->isEmpty())
        createTempFbos(2 * m_padding + m_projectSize.width(), 2 * m_padding + m_projectSize.height());
    return *pool;
}

// Sizes of 0 or less warn at each call, whereas going over the limit is reported once per pool and
// size. A side that equals the limit passes.
bool LibEffect::checkPoolSize(const char* pool, int width, int height)
{
    if (width <= 0 || height <= 0) {
        qWarning("LibEffect::%s: invalid size %dx%d", pool, width, height);
        return false;
    }
    // Stays 0 if the query writes nothing, and the limit test is then skipped.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (limit > 0 && (width > limit || height > limit)) {
        if (reportOnce(QString("limit:%1:%2x%3").arg(pool).arg(width).arg(height)))
            qCritical("LibEffect: the effect frame-buffers of %dx%d (the canvas and its padding) exceed the GPU's "
                      "texture limit of %d; effects that need them draw nothing",
                      width, height, int(limit));
        return false;
    }
    return true;
}

// Pool frame-buffers the driver could not complete are not kept: the pool stays empty.
static bool keepComplete(QList<GLFramebufferObject*>& pool, GLFramebufferObject* fbo, const char* what, bool* warned)
{
    if (fbo->isValid()) {
        pool.append(fbo);
        return true;
    }
    if (!*warned)
        qCritical("LibEffect: a %s frame-buffer of %dx%d is incomplete; effects that need it draw nothing", what,
                  fbo->width(), fbo->height());
    *warned = true;
    // One bad frame-buffer empties the whole pool. A partly filled one would pass for complete in
    // blurFbos() and tempFbos(), which test only for an empty list, and callers would get fewer
    // entries than the pool should have.
    delete fbo;
    qDeleteAll(pool);
    pool.clear();
    return false;
}

void LibEffect::createBlurFbos(int width, int height)
{
    QMutexLocker lock(&m_mutex);
    m_framebuffers.clear(BlurPool);
    QList<GLFramebufferObject*>* pool = m_framebuffers.list(BlurPool);
    if (!pool || !checkPoolSize("createBlurFbos", width, height))
        return;
    int w = width;
    int h = height;
    bool warned = !reportOnce(QString("incomplete:blur:%1x%2").arg(width).arg(height));
    // Each level is half the one before, rounded down: 2120 x 1280 goes through 1060 x 640, 530 x
    // 320, 265 x 160 and 132 x 80 to 66 x 40.
    for (int i = 0; i < 6; ++i) {
        if (!keepComplete(*pool, makePoolFramebuffer(w, h), "blur", &warned))
            return;
        // Halving stops at 2: 3 / 2 = 1 is raised to 2, and 2 then stays 2.
        w = w / 2 <= 1 ? 2 : w / 2;
        h = h / 2 <= 1 ? 2 : h / 2;
    }
}

void LibEffect::createTempFbos(int width, int height)
{
    QMutexLocker lock(&m_mutex);
    m_framebuffers.clear(TempPool);
    QList<GLFramebufferObject*>* pool = m_framebuffers.list(TempPool);
    if (!pool || !checkPoolSize("createTempFbos", width, height))
        return;
    bool warned = !reportOnce(QString("incomplete:temp:%1x%2").arg(width).arg(height));
    for (int i = 0; i < 4; ++i) {
        GLFramebufferObject* fbo = makePoolFramebuffer(width, height);
        if (!keepComplete(*pool, fbo, "scratch", &warned))
            return;
        // New storage has undefined contents, so each one starts out transparent black. The clear
        // colour remains changed afterwards; the depth bit has no effect without a depth
        // attachment.
        fbo->bind();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fbo->release();
    }
}

// Finds one label width that fits the number values of all effects, with 80 as the minimum: a
// widest label of 95 pixels gives 95, one of 60 leaves 80. The result refers to a member that the
// next call overwrites, so copy it to keep it.
const WidgetSize& LibEffect::adjustWidgetSize(const QFont& font)
{
    QMutexLocker lock(&m_mutex);
    const QFontMetrics metrics(font);
    int labelWidth = 80;
    for (BaseEffect* e : qAsConst(m_effects)) {
        for (const EffectValue& v : e->values()) {
            if (v.type != EffectValue::Number)
                continue;
            labelWidth = qMax(labelWidth, metrics.horizontalAdvance(v.displayName + ":"));
        }
    }
    m_widgetSize = WidgetSize{40, labelWidth, 120, 120};
    return m_widgetSize;
}
