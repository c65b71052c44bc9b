#pragma once
// The shape shared by the one-pass shader effects, filters and passes: initialize installs the
// class's fragment (and optional vertex) program and appends its parameters; render fits the
// caller's model to the effect's own definition, binds the program, lets the class set its
// uniforms and draws the layer rectangle through the shader wrapper into the bound
// frame-buffer. Used on the thread that owns the current GL context; the effect owns its
// program.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

#include <QList>
#include <QVector2D>

class SinglePassEffect : public BaseShader, public BaseEffect {
public:
    SinglePassEffect(LibEffect* library, const QString& category, const QString& name);

    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

    // What a render call hands to the uniform setter.
    struct Frame {
        GLFramebufferObject* target;
        GLFramebufferObject* source;
        GLFramebufferObject* source2;
        QRect rect;
        float time;
        float progress;
        // The caller's model as it came, before fitting (the passes read it by position with
        // their own defaults behind; an effect may count the values it held).
        const EffectModel* given;
        // Source size in pixels (the rectangle's size when there is no source).
        float sourceWidth() const;
        float sourceHeight() const;
    };

    // The model to read by position: the given one when its values have the kinds and count
    // this effect defines, otherwise a copy fitted to the definition (missing values from the
    // defaults), kept in holder.
    static const EffectModel& fitted(const EffectModel& model, const EffectModel& definition,
                                     EffectModel& holder);

protected:
    virtual QString fragmentSource() const = 0;
    virtual QString vertexSource() const { return QString(); }
    // True where the effect samples its source: render then draws nothing, and says so, without
    // a source of positive size or with an empty rectangle.
    virtual bool needsSource() const { return false; }
    // Appends the parameters in their fixed order and sets extent factor and wrap mode.
    virtual void setUp() {}
    // Sets the class's uniforms on the bound program.
    virtual void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) = 0;
    // The draw; by default the layer rectangle with source and source2.
    virtual void draw(const Frame& frame, const QMatrix4x4& matrix);

    // Parameter definitions; name and comment are the same text.
    void addNumber(const char* name, double minimum, double maximum, double value);
    void addSwitch(const char* name, bool checked);
    void addList(const char* name, const QStringList& items, const QString& selected);
    void addColour(const char* name, const QColor& colour);
};

// Declares a one-pass effect class that supplies its fragment text, its parameters and its
// uniforms; further members (after the protected ones, with their own access) may follow.
#define TQ_SINGLE_PASS_EFFECT_MEMBERS(Class, ...)                                                            \
    class Class : public SinglePassEffect {                                                                  \
    public:                                                                                                  \
        Class(LibEffect* library, const QString& category, const QString& name)                             \
            : SinglePassEffect(library, category, name)                                                      \
        {                                                                                                    \
        }                                                                                                    \
                                                                                                             \
    protected:                                                                                               \
        QString fragmentSource() const override;                                                             \
        void setUp() override;                                                                               \
        void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override; \
        __VA_ARGS__                                                                                          \
    };
#define TQ_SINGLE_PASS_EFFECT(Class) TQ_SINGLE_PASS_EFFECT_MEMBERS(Class, )

// As above for an effect that samples its source (see needsSource).
#define TQ_SOURCE_EFFECT_MEMBERS(Class, ...) \
    TQ_SINGLE_PASS_EFFECT_MEMBERS(Class, bool needsSource() const override { return true; } __VA_ARGS__)
#define TQ_SOURCE_EFFECT(Class) TQ_SOURCE_EFFECT_MEMBERS(Class, )

// The aspect, frame size and centre every distortion derives from the source and the rectangle.
struct RectGeometry {
    QVector2D aspect;
    QVector2D centre;
    static RectGeometry of(float sourceWidth, float sourceHeight, const QRect& rect);
};
