#pragma once
// The single entry object of the effect library. Owns the compositing passes, the pixel-format
// converter, the resampler, the registry of user-selectable effects and the scratch
// frame-buffer pools (one set per GL context that draws), and renders registered effects named
// by an EffectModel.
//
// Every operation needs the library's GL context (or one sharing with it) current. The library
// is shared by the engine's and the studio's render threads: every operation takes the
// library's recursive mutex itself, so calls from different threads never interleave, and a
// caller may hold mutex() around a sequence of calls.

#include "libcommon/gl/GLWrappers.h"
#include "libeffect/core/ContextFramebuffers.h"
#include "libeffect/model/BaseEffect.h"

#include <QFont>
#include <QList>
#include <QMatrix4x4>
#include <QMutex>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QStringList>

class Blend;
class ColorSpace;
class FillColor;
class Flip;
class Mask;
class Offset;
class Resample;
class Transform;

struct WidgetSize {
    int valueWidth = 40;
    int labelWidth = 80;
    int width3 = 120;
    int width4 = 120;
    bool operator==(const WidgetSize& o) const
    {
        return valueWidth == o.valueWidth && labelWidth == o.labelWidth && width3 == o.width3 && width4 == o.width4;
    }
};

class LibEffect : public GLFunctions {
public:
    LibEffect();
    ~LibEffect();
    LibEffect(const LibEffect&) = delete;
    LibEffect& operator=(const LibEffect&) = delete;

    // Creates and initialises the passes and the registered effects for a project of size with
    // padding pixels around it. False when the context has no fragment shaders or a system
    // pass fails; a registered effect that fails is logged and stays unusable.
    bool initialize(const QSize& size, int padding);
    // New project size: the pools are rebuilt at that size on their next use.
    void reInitialize(const QSize& size);

    QList<BaseEffect*> findEffects(const QString& categoryName) const;
    QStringList effectList(const QString& categoryName) const;
    BaseEffect* findEffect(const QString& effectName) const;
    // Whether the registered effect the model names draws a new picture at each render with
    // that model (BaseEffect::changesEachRender); false for an unknown name.
    bool changesEachRender(const EffectModel& model) const;
    const QStringList& categories() const { return m_categories; }

    // Appends an effect to the registry (the library takes ownership) and initialises it; the
    // result is the effect's initialize. Used as effect families arrive, and by tests.
    bool registerEffect(BaseEffect* effect);

    void fillColor(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                   const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model);
    void feather(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                 const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model);
    void mask(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
              const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model);
    void blend(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect,
               const QMatrix4x4& matrix, int blendMode, int opacity);
    // The same blend with its backdrop read from background (copied first, so background may
    // be into itself) and drawn into into; a null into draws into the bound frame-buffer.
    void blend(GLFramebufferObject* into, GLFramebufferObject* background, GLFramebufferObject* source,
               const QRect& rect, const QMatrix4x4& matrix, int blendMode, int opacity);
    // The source's rectangle drawn into the bound frame-buffer in place of what it holds there.
    void replace(GLFramebufferObject* source, const QRect& rect, const QMatrix4x4& matrix);
    // Renders the registered effect named by model.effectName(). An unknown name or an effect
    // whose shader did not build renders nothing (logged once per name); a model whose values do
    // not fit the effect's definition is reconciled with it first.
    void effect(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model,
                double time, double progress);
    void transform(GLFramebufferObject* fbo1, GLFramebufferObject* source, GLFramebufferObject* source2,
                   const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, bool flipX, bool flipY);
    void flip(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
              const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model);
    void resample(GLFramebufferObject* target, GLFramebufferObject* source, bool flip);
    void dropShadow(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                    const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model);
    void innerShadow(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                     const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model);
    void offset(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model);
    void fastGaussianBlur(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                          const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model);

    void yuvPlanar_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* y, GLBuffer* u, GLBuffer* v,
                           int pitch, int width, int height, int code, int matrixSelector);
    void nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* y, GLBuffer* uv, int pitch,
                      int width, int height, int code, int matrixSelector);
    void uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void uyva_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void yuyv_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void bgra_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                      int height, int code, int matrixSelector, bool premultiplied, bool keepAlpha, bool flip);
    void yuvPlanar_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* y, unsigned char* u,
                           unsigned char* v, int pitch, int width, int height, int code, int matrixSelector);
    void nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* y, unsigned char* uv,
                      int pitch, int width, int height, int code, int matrixSelector);
    void uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void yuyv_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void bgra_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, const QRect& sourceRect, GLuint lumaTexture,
                      GLuint chromaTexture, int matrixSelector);

    // Bob-deinterlaces source into target (see deinterlaceModel for the parameters it passes).
    void deinterlace(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect, bool doubleFrame,
                     int mode, int fieldOrder, bool nextFrame);
    // The temporary model deinterlace hands to the bob-deinterlace pass.
    static EffectModel deinterlaceModel(bool doubleFrame, int mode, int fieldOrder, bool nextFrame);
    // Pixel coordinates of a width x height frame-buffer to clip space, y pointing down.
    static QMatrix4x4 pixelMatrix(int width, int height);
    // The viewport rule for an inclusive rectangle on a frame-buffer of the given height:
    // origin (x1, height - y2 - 1), size (x2 - x1 + 1) x (y2 - y1 + 1).
    static QRect viewportFor(const QRect& rect, int framebufferHeight);

    QMutex* mutex() { return &m_mutex; }
    QString moduleVersion() const;
    QSize projectSize() const;

    // The scratch pools of the current context (frame-buffer objects are per context): made at
    // the project size plus padding on first use; empty (logged once) when that size exceeds
    // the GPU's texture limit or the driver cannot complete them, and the effects that need
    // them draw nothing.
    QList<GLFramebufferObject*>& blurFbos();
    QList<GLFramebufferObject*>& tempFbos();
    void createBlurFbos(int width, int height);
    void createTempFbos(int width, int height);
    // Contexts that hold scratch frame-buffers of this library.
    int framebufferContexts() const { return m_framebuffers.contextCount(); }
    int pading() const { return m_padding; }
    const WidgetSize& widgetSize() const { return m_widgetSize; }
    const WidgetSize& adjustWidgetSize(const QFont& font);

    // The converter (null before initialize); for the engine's uploader and for tests.
    ColorSpace* colorSpace() const { return m_colorSpace; }

private:
    bool reportOnce(const QString& key);

    Transform* m_transform = nullptr;
    Mask* m_mask = nullptr;
    Blend* m_blend = nullptr;
    BaseEffect* m_feather = nullptr;
    FillColor* m_fillColor = nullptr;
    Flip* m_flip = nullptr;
    Resample* m_resample = nullptr;
    ColorSpace* m_colorSpace = nullptr;
    BaseEffect* m_dropShadow = nullptr;
    BaseEffect* m_innerShadow = nullptr;
    Offset* m_offset = nullptr;
    BaseEffect* m_bobDeinterlace = nullptr;
    BaseEffect* m_fastGaussianBlur = nullptr;
    QStringList m_categories;
    QList<BaseEffect*> m_effects;
    mutable QMutex m_mutex;
    QSize m_projectSize{-1, -1};
    // Per context: the blur pyramid, the scratch pool and the copy of the blend target's
    // picture (the blend reads its backdrop from there, never from the frame-buffer it draws
    // into).
    enum FramebufferSlot { BlurPool = 0, TempPool = 1, BlendBackdrop = 2 };
    ContextFramebuffers m_framebuffers;
    QList<GLFramebufferObject*> m_noFramebuffers; // handed out without a current context
    bool checkPoolSize(const char* pool, int width, int height);
    int m_padding = 100;
    WidgetSize m_widgetSize;
    QSet<QString> m_reported;
};
