/*
 * Approximates a blur of variable radius by mixing successively halved copies of a picture.
 * blurSource runs the chain: a rectangle and a weight are worked out for each level, the source is
 * copied into level 0, and each level is filtered into the next. mixInputs, beginMix and drawMix
 * then add the weighted levels onto the target with the caller's shader. setRadius has to come
 * before the weights, and the rectangles before reduce; the level buffers are passed in by the
 * caller.
 */
#include "libeffect/effects/blur/PyramidBlur.h"

#include "libeffect/effects/support/FittedModel.h"
#include "libeffect/shader/BaseShader.h"

#include <QtMath>
#include <cmath>

namespace {

// Four taps around the incoming coordinate, rotated a little off the axes so the reduction
// does not leave a grid pattern.
const char* const kReduceVertex =
    "uniform highp mat4 qt_ModelViewProjectionMatrix;\n"
    "uniform highp float xStep;\n"
    "uniform highp float yStep;\n"
    "attribute highp vec4 qt_Vertex;\n"
    "attribute highp vec2 qt_MultiTexCoord0;\n"
    "varying highp vec2 tapA;\n"
    "varying highp vec2 tapB;\n"
    "varying highp vec2 tapC;\n"
    "varying highp vec2 tapD;\n"
    "void main()\n"
    "{\n"
    "    highp vec2 st = qt_MultiTexCoord0;\n"
    "    tapA = st + vec2(xStep, 0.36 * yStep);\n"
    "    tapB = st + vec2(0.36 * xStep, -yStep);\n"
    "    tapC = st + vec2(-0.36 * xStep, yStep);\n"
    "    tapD = st + vec2(-xStep, -0.36 * yStep);\n"
    "    gl_Position = qt_ModelViewProjectionMatrix * qt_Vertex;\n"
    "}\n";

// Taps A and D, like B and C, lie opposite each other, so averaging does not shift the picture;
// the factor 0.25 keeps flat areas at their value.
const char* const kReduceFragment =
    "uniform lowp sampler2D source;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 tapA;\n"
    "varying highp vec2 tapB;\n"
    "varying highp vec2 tapC;\n"
    "varying highp vec2 tapD;\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 sum = texture2D(source, tapA) + texture2D(source, tapB)\n"
    "                  + texture2D(source, tapC) + texture2D(source, tapD);\n"
    "    gl_FragColor = sum * 0.25 * qt_Opacity;\n"
    "}\n";

const char* const kCopyFragment =
    "uniform lowp sampler2D source;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(source, qt_TexCoord0);\n"
    "}\n";

// The blurLevel at which each level has its full weight, before the weights are normalised.
const double kLevelCentres[PyramidBlur::LevelCount] = {0.1, 0.3, 0.5, 0.7, 0.9, 1.1};

} // namespace

// QRect counts rows from the top, glViewport from the bottom: rows 10 to 29 of a 100 high buffer
// give y = 70 and height 20. Sizes are held at 0 or more because glViewport rejects negative ones.
void setViewportForRect(const QRect& rect, int fboHeight)
{
    const int w = rect.right() - rect.left() + 1;
    const int h = rect.bottom() - rect.top() + 1;
    glViewport(rect.left(), fboHeight - rect.bottom() - 1, qMax(0, w), qMax(0, h));
}

PyramidBlur::PyramidBlur() = default;

PyramidBlur::~PyramidBlur()
{
    delete m_downsample;
    delete m_copy;
}

bool PyramidBlur::initialize()
{
    if (!m_downsample) {
        m_downsample = new BaseShader();
        m_downsample->setVertexShader(QString::fromLatin1(kReduceVertex));
    }
    if (!m_copy)
        m_copy = new BaseShader();
    // Both shaders are set before the results are combined, so a failure of the first does not
    // skip the second.
    const bool reduceOk = m_downsample->setFragmentShader(QString::fromLatin1(kReduceFragment));
    const bool copyOk = m_copy->setFragmentShader(QString::fromLatin1(kCopyFragment));
    return reduceOk && copyOk;
}

void PyramidBlur::setRadius(double value)
{
    // Stored models may carry more than the parameter's range (or a negative value, which the
    // square root below cannot take).
    float r = float(value);
    // The negated comparison also turns NaN into 0.
    if (!(r > 0.0f))
        r = 0.0f;
    r = qMin(r, 100.0f);
    radius = r;
    // 0.015625 is 1/64, so radius 0 gives -0.2, 16 gives 0.4, 64 gives 1.0 and the limit of 100
    // gives 1.3.
    blurLevel = std::sqrt(r * 0.015625) * 1.2 - 0.2;
}

void PyramidBlur::createRenderRect(const QRect& rect)
{
    // The list depends on rect alone, so an unchanged rect can keep it.
    if (!levelRects.isEmpty() && levelRects.first() == rect)
        return;
    levelRects.clear();
    levelRects.append(rect);
    for (int k = 1; k < LevelCount; ++k) {
        const QRect& prev = levelRects[k - 1];
        // Fractions are cut off: a width of 101 becomes 50, 25, 12, 6 and 3. The numbers are taken
        // out of prev before the append, which may move the list's storage and leave prev
        // dangling.
        const int x1 = int(0.5 * prev.left());
        const int y1 = int(0.5 * prev.top());
        const int w = int(0.5 * prev.width());
        const int h = int(0.5 * prev.height());
        levelRects.append(QRect(x1, y1, w, h));
    }
}

// Falls in a straight line from 1 at distance 0 to 0 at distance 0.5. With centres 0.2 apart, at
// most five lie closer than that to one blurLevel, so five textures are enough for the mix
// shaders.
double PyramidBlur::weight(double v)
{
    if (v <= 0.0)
        return 1.0;
    if (v >= 0.5)
        return 0.0;
    return 1.0 - 2.0 * v;
}

void PyramidBlur::calculateWeights()
{
    double sum = 0.0;
    for (int k = 0; k < LevelCount; ++k) {
        // At radius 16 blurLevel is 0.4 and the first four levels get 0.4, 0.8, 0.8 and 0.4;
        // divided by their sum of 2.4 they become about 0.17, 0.33, 0.33 and 0.17.
        levelWeights[k] = weight(std::fabs(blurLevel - kLevelCentres[k]));
        sum += levelWeights[k];
    }
    if (!(sum > 0.0)) {
        // Cannot happen for a limited radius; keep the picture rather than divide by zero.
        for (double& w : levelWeights)
            w = 0.0;
        levelWeights[0] = 1.0;
        return;
    }
    for (double& w : levelWeights)
        w /= sum;
}

void PyramidBlur::clearLevel0(GLFramebufferObject* level0)
{
    level0->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    level0->release();
}

void PyramidBlur::fillLevel0(GLFramebufferObject* level0, GLFramebufferObject* source, const QRect& rect)
{
    level0->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, level0->width(), level0->height());
    const QRectF r(rect.left(), rect.top(), rect.width(), rect.height());
    m_copy->program()->bind();
    m_copy->renderEffect(source, nullptr, r, r, fxsupport::pixelMatrix(level0->width(), level0->height()));
    m_copy->program()->release();
    level0->release();
}

void PyramidBlur::reduce(const QList<GLFramebufferObject*>& levels)
{
    if (!m_downsample->isLinked())
        return;
    // Each level is made from the one written just before it, so the order is fixed. Until
    // createRenderRect has run, levelRects is empty and the loop does nothing.
    for (int k = 1; k < levels.size() && k < LevelCount && k < levelRects.size(); ++k) {
        GLFramebufferObject* dst = levels[k];
        GLFramebufferObject* src = levels[k - 1];
        const QRect& lr = levelRects[k];
        dst->bind();
        setViewportForRect(lr, dst->height());
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        // glClear ignores the viewport and empties the whole buffer, so taps of the next level
        // that reach past this rectangle find transparent pixels, not old ones.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLShaderProgram* program = m_downsample->program();
        program->bind();
        program->setUniformValue("xStep", GLfloat(1.0f / float(dst->width())));
        program->setUniformValue("yStep", GLfloat(1.0f / float(dst->height())));
        program->setUniformValue("qt_Opacity", GLfloat(1.0f));
        // The region of the previous level under this level's rectangle, doubled, fills the
        // viewport.
        const QRectF doubled(2.0 * lr.left(), 2.0 * lr.top(), 2.0 * lr.width(), 2.0 * lr.height());
        // An odd size loses its remainder: a 25 wide level reduces to 12, which doubled covers 24
        // of the 25 columns.
        m_downsample->renderEffect2(src, nullptr, QRectF(0, 0, src->width(), src->height()),
                                    fxsupport::regionMatrix(doubled));
        program->release();
        dst->release();
    }
}

// Packs the levels that carry weight to the front. At radius 100 only levels 4 and 5 do, and they
// become the first two entries.
void PyramidBlur::mixInputs(const QList<GLFramebufferObject*>& levels, QVector<GLFramebufferObject*>* textures,
                            QVector<float>* weights) const
{
    textures->clear();
    weights->clear();
    for (int k = 0; k < LevelCount && k < levels.size(); ++k) {
        if (levelWeights[k] > 0.0) {
            textures->append(levels[k]);
            weights->append(float(levelWeights[k]));
        }
    }
    // Spare slots repeat a texture already in the list with weight 0, so their samplers have
    // something to read but add nothing.
    GLFramebufferObject* filler = textures->isEmpty() ? (levels.isEmpty() ? nullptr : levels[0])
                                                      : textures->first();
    while (textures->size() < LevelCount)
        textures->append(filler);
    while (weights->size() < LevelCount)
        weights->append(0.0f);
}

QMatrix4x4 PyramidBlur::mixMatrix(const QRect& rect, float shiftX, float shiftY)
{
    QMatrix4x4 m = fxsupport::regionMatrix(QRectF(rect.left(), rect.top(), rect.width(), rect.height()));
    // translate acts before the region mapping, so the shift is in canvas pixels, not clip-space
    // units.
    m.translate(shiftX, shiftY);
    return m;
}

const char* PyramidBlur::mixFragment()
{
    return "uniform lowp sampler2D source1;\n"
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
}

void PyramidBlur::blurSource(const QList<GLFramebufferObject*>& levels, GLFramebufferObject* source,
                             const QRect& rect)
{
    createRenderRect(rect);
    calculateWeights();
    fillLevel0(levels[0], source, rect);
    reduce(levels);
}

// Leaves target and program bound, so that the caller can set its own uniforms before drawMix
// releases the program. weights needs at least five entries, which the padding in mixInputs
// provides.
void PyramidBlur::beginMix(BaseShader* mixer, GLFramebufferObject* target, const QRect& rect,
                           const QVector<float>& weights)
{
    target->bind();
    setViewportForRect(rect, target->height());
    GLShaderProgram* program = mixer->program();
    program->bind();
    program->setUniformValue("weight1", weights[0]);
    program->setUniformValue("weight2", weights[1]);
    program->setUniformValue("weight3", weights[2]);
    program->setUniformValue("weight4", weights[3]);
    program->setUniformValue("weight5", weights[4]);
}

void PyramidBlur::drawMix(BaseShader* mixer, const QVector<GLFramebufferObject*>& textures,
                          GLFramebufferObject* level0, const QMatrix4x4& matrix)
{
    // The flag is state of the mixer itself, so it is switched off again after this draw.
    mixer->wholeTexture = true;
    const QRectF canvas(0, 0, level0->width(), level0->height());
    mixer->renderEffect(textures, canvas, canvas, matrix);
    mixer->wholeTexture = false;
    mixer->program()->release();
}

// Reads the viewport on construction and the destructor writes it back, so it has to be a named
// local that outlives the last draw.
SavedViewport::SavedViewport()
{
    glGetIntegerv(GL_VIEWPORT, m_viewport);
}

SavedViewport::~SavedViewport()
{
    glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
}
