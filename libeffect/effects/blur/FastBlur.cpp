#include "libeffect/effects/blur/FastBlur.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/support/FittedModel.h"

namespace {

const char* const kMixFragment =
    "uniform lowp sampler2D source1;\n"
    "uniform lowp sampler2D source2;\n"
    "uniform lowp sampler2D source3;\n"
    "uniform lowp sampler2D source4;\n"
    "uniform lowp sampler2D source5;\n"
    "uniform lowp float weight1;\n"
    "uniform lowp float weight2;\n"
    "uniform lowp float weight3;\n"
    "uniform lowp float weight4;\n"
    "uniform lowp float weight5;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 sum = texture2D(source1, qt_TexCoord0) * weight1\n"
    "                  + texture2D(source2, qt_TexCoord0) * weight2\n"
    "                  + texture2D(source3, qt_TexCoord0) * weight3\n"
    "                  + texture2D(source4, qt_TexCoord0) * weight4\n"
    "                  + texture2D(source5, qt_TexCoord0) * weight5;\n"
    "    gl_FragColor = sum * qt_Opacity;\n"
    "}\n";

} // namespace

FastBlur::FastBlur(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

FastBlur::~FastBlur() = default;

bool FastBlur::initialize()
{
    if (!m_pyramid.initialize() || !setFragmentShader(QString::fromLatin1(kMixFragment)))
        return false;
    initialized = true;
    setExtentFactor(1.5);
    appendValue(EffectValue("radius", "radius", 0.0, 64.0, 16.0));
    appendValue(EffectValue("opacity", "opacity", 0.0, 100.0, 100.0));
    return true;
}

bool FastBlur::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                      const QRect& rect, const QMatrix4x4&, const EffectModel& given, float, float)
{
    if (!initialized || !isLinked() || !target || !source || !library() || rect.width() <= 0 ||
        rect.height() <= 0)
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    const QList<GLFramebufferObject*>& levels = library()->blurFbos();
    if (levels.size() < PyramidBlur::LevelCount)
        return false;

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    m_pyramid.setRadius(fxsupport::number(model, 0));
    const float opacity = fxsupport::number(model, 1) / 100.0f;
    m_pyramid.createRenderRect(rect);
    m_pyramid.calculateWeights();
    m_pyramid.fillLevel0(levels[0], source, rect);
    m_pyramid.reduce(levels);

    QVector<GLFramebufferObject*> textures;
    QVector<float> weights;
    m_pyramid.mixInputs(levels, &textures, &weights);

    target->bind();
    setViewportForRect(rect, target->height());
    program()->bind();
    program()->setUniformValue("weight1", weights[0]);
    program()->setUniformValue("weight2", weights[1]);
    program()->setUniformValue("weight3", weights[2]);
    program()->setUniformValue("weight4", weights[3]);
    program()->setUniformValue("weight5", weights[4]);
    program()->setUniformValue("qt_Opacity", opacity);
    wholeTexture = true;
    const QRectF canvas(0, 0, levels[0]->width(), levels[0]->height());
    renderEffect(textures, canvas, canvas, PyramidBlur::mixMatrix(rect));
    wholeTexture = false;
    program()->release();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

TQ_EFFECT_CLASS(FastBlur)
