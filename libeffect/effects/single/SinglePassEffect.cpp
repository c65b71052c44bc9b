/*
 * Runs the fixed sequence behind every one-pass effect and leaves the variable steps to virtual
 * hooks. Initialize takes the shader texts from the subclass, then lets setUp append parameters;
 * render checks its input, fits the model, binds the program, and calls setUniforms and draw in
 * that order. A subclass reads its values by the positions setUp gave them, so the two must change
 * together.
 */
#include "libeffect/effects/single/SinglePassEffect.h"

#include <QVector2D>

SinglePassEffect::SinglePassEffect(LibEffect* library, const QString& category, const QString& name)
    : BaseShader(), BaseEffect(library, category, name)
{
}

bool SinglePassEffect::initialize()
{
    const QString vertex = vertexSource();
    // An empty text means the subclass has no vertex stage of its own, and none is installed.
    if (!vertex.isEmpty())
        setVertexShader(vertex);
    if (!setFragmentShader(fragmentSource()))
        return false;
    initialized = true;
    setUp();
    return true;
}

float SinglePassEffect::Frame::sourceWidth() const
{
    return source ? float(source->width()) : float(rect.width());
}

float SinglePassEffect::Frame::sourceHeight() const
{
    return source ? float(source->height()) : float(rect.height());
}

// The result refers either to the caller's model or to holder, so both must outlive it. The copy
// is made only when the model does not match.
const EffectModel& SinglePassEffect::fitted(const EffectModel& model, const EffectModel& definition,
                                            EffectModel& holder)
{
    if (model.matchesDefinition(definition))
        return model;
    holder = model.reconciledWith(definition);
    return holder;
}

bool SinglePassEffect::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                              const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                              float progress)
{
    // An effect whose program never linked draws nothing (its failure was logged once).
    if (!initialized || !isLinked() || !program())
        return false;
    // Effects that do not sample a source skip this whole test, so their hooks can meet a null
    // source or an empty rectangle.
    if (needsSource() && (!source || source->width() <= 0 || source->height() <= 0 || rect.width() <= 0 ||
                          rect.height() <= 0))
        return false;
    EffectModel holder;
    const EffectModel& use = fitted(model, *this, holder);
    // The frame points at the caller's unfitted model and is valid only during this call; fitted
    // values travel separately.
    const Frame frame{target, source, source2, rect, time, progress, &model};
    program()->bind();
    setUniforms(program(), use.values(), frame);
    draw(frame, matrix);
    program()->release();
    return true;
}

void SinglePassEffect::draw(const Frame& frame, const QMatrix4x4& matrix)
{
    renderEffect(frame.source, frame.source2, drawRect(frame.rect), matrix);
}

void SinglePassEffect::addNumber(const char* name, double minimum, double maximum, double value)
{
    appendValue(EffectValue(QString::fromLatin1(name), QString::fromLatin1(name), minimum, maximum, value));
}

void SinglePassEffect::addSwitch(const char* name, bool checked)
{
    appendValue(EffectValue(QString::fromLatin1(name), QString::fromLatin1(name), checked));
}

void SinglePassEffect::addList(const char* name, const QStringList& items, const QString& selected)
{
    appendValue(EffectValue(QString::fromLatin1(name), QString::fromLatin1(name), items, selected));
}

void SinglePassEffect::addColour(const char* name, const QColor& colour)
{
    appendValue(EffectValue(QString::fromLatin1(name), QString::fromLatin1(name), colour));
}

RectGeometry RectGeometry::of(float sourceWidth, float sourceHeight, const QRect& rect)
{
    RectGeometry g;
    // QRect's right edge is left + width - 1, hence the + 1.
    const float w = float(rect.right() - rect.left() + 1);
    const float h = float(rect.bottom() - rect.top() + 1);
    // A size of zero or less becomes 1 to keep the divisions below defined.
    const float W = sourceWidth > 0 ? sourceWidth : 1.0f;
    const float H = sourceHeight > 0 ? sourceHeight : 1.0f;
    g.aspect = QVector2D(w > 0 ? W / w : 1.0f, h > 0 ? H / h : 1.0f);
    // Halves of integer sums truncate toward zero.
    const int hx = (rect.left() + rect.right()) / 2;
    const int hy = (rect.top() + rect.bottom()) / 2;
    // The y axis is flipped, as texture coordinates grow upwards. For a 200 x 100 source and a 50
    // x 40 rectangle at (10, 20), the aspect is (4, 2.5), the integer middle (34, 39) and the
    // centre (0.17, 0.61).
    g.centre = QVector2D(float(hx) / W, (H - float(hy)) / H);
    return g;
}
