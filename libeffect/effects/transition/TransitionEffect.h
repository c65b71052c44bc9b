#pragma once
// The common shape of the transition effects. A transition draws the outgoing picture (source)
// moved, cut, faded or distorted by the progress, and transparent black wherever the incoming
// picture is to appear, so that the caller can composite the result over the incoming picture.
// Every transition shader declares the samplers "from" (the outgoing picture) and "to" (the
// incoming one); "to" reads the render call's second source, or a transparent picture when the
// caller passes none, so that what the incoming picture would show stays see-through.

#include "libeffect/core/ContextFramebuffers.h"
#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QVector2D>

class TransitionEffect : public BaseShader, public BaseEffect {
public:
    // What every render derives from the source size and the layer rectangle.
    struct Frame {
        QVector2D aspect;    // (W / w, H / h)
        QSizeF frameSize;    // (W, H)
        QSizeF relativeSize; // (w / W, h / H)
        QPointF center;      // the rectangle's centre in texture coordinates (y upward)
    };

    TransitionEffect(LibEffect* library, const QString& categoryName, const QString& effectName);
    ~TransitionEffect() override;

    bool initialize() override;
    // Draws one frame of the transition at progress for rect into the bound frame-buffer; false
    // (drawing nothing) without a source, for an empty rectangle or without a linked program.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

    static Frame frameValues(const QSize& sourceSize, const QRect& rect);
    // The declarations and helper functions every transition shader starts with, followed by
    // body (the shader's own uniforms and its main function).
    static QString shaderText(const char* body);

protected:
    // The fragment shader of the transition (made with shaderText).
    virtual QString fragmentText() const = 0;
    // The parameters, in their fixed order.
    virtual QList<EffectValue> parameters() const = 0;
    // Sets the transition's own uniforms from the values (already fitted to the parameter
    // list) and the frame values; progress and qt_Opacity are set by render.
    virtual void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values,
                             const Frame& frame) = 0;

    // Parameter helpers: for these transitions the comment is the name.
    static EffectValue number(const char* name, double minimum, double maximum, double value);
    static EffectValue toggle(const char* name, bool checked);
    static float scaled(const QList<EffectValue>& values, int index, double divisor);

private:
    GLFramebufferObject* transparentPicture();

    ContextFramebuffers m_transparent; // per context: frame-buffer objects are not shared
};

// Declares a transition class of the shape above: the registry's constructor and the three
// pieces each transition supplies.
#define TQ_TRANSITION_CLASS(Class)                                                                  \
    class Class : public TransitionEffect {                                                        \
    public:                                                                                        \
        Class(LibEffect* library, const QString& categoryName, const QString& effectName)          \
            : TransitionEffect(library, categoryName, effectName)                                  \
        {                                                                                          \
        }                                                                                          \
                                                                                                   \
    protected:                                                                                     \
        QString fragmentText() const override;                                                     \
        QList<EffectValue> parameters() const override;                                            \
        void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values,               \
                         const Frame& frame) override;                                             \
    }
