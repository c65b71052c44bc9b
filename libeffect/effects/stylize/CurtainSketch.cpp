/*
 * Supplies the shader texts, parameters and uniforms of two effects whose main work is split
 * between a vertex and a fragment stage. Curtain moves the vertices themselves and passes a shade
 * down to darken the picture; Sketch leaves the geometry alone and passes down eight neighbour
 * coordinates for an edge filter. The base class drives both: it asks for the texts and calls
 * setUp once during initialize, then calls setUniforms at each render with the program already
 * bound. Names in the shader texts must match those set from C++, and the varyings must agree
 * between the two stages.
 */
#include "libeffect/effects/stylize/CurtainSketch.h"

#include "libeffect/core/EffectClassRegistry.h"

namespace {

// Vertices in pixels: x is pulled towards 0 by the width factor, y waves with the folds; the
// shade darkens the folds.
const char* const kCurtainVertex =
    "uniform highp mat4 qt_ModelViewProjectionMatrix;\n"
    "uniform highp float topWidth;\n"
    "uniform highp float bottomWidth;\n"
    "uniform highp float originalWidth;\n"
    "uniform highp float originalHeight;\n"
    "uniform highp float amplitude;\n"
    "attribute highp vec4 qt_Vertex;\n"
    "attribute highp vec2 qt_MultiTexCoord0;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "varying highp float shade;\n"
    "void main()\n"
    "{\n"
    "    highp float x = qt_Vertex.x;\n"
    "    highp float y = qt_Vertex.y;\n"
    "    highp float k = (originalWidth - topWidth) + (topWidth - bottomWidth) * y / originalHeight;\n"
    "    highp float wave = sin(21.9911486 * x / originalWidth);\n"
    "    highp vec4 moved = vec4(x - x * k / originalWidth, y + amplitude * k * wave, qt_Vertex.z, qt_Vertex.w);\n"
    "    shade = 0.2 * (2.0 - wave)\n"
    "          * (1.0 - (bottomWidth + (topWidth - bottomWidth) * (1.0 - y / originalHeight)) / originalWidth);\n"
    "    qt_TexCoord0 = qt_MultiTexCoord0;\n"
    "    gl_Position = qt_ModelViewProjectionMatrix * moved;\n"
    "}\n";

// The shade is the fraction of light removed, so 0.2 keeps 80 per cent of the colour. Alpha is not
// darkened, which keeps the folds as opaque as the source.
const char* const kCurtainFragment =
    "uniform lowp sampler2D source;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "varying highp float shade;\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 c = texture2D(source, qt_TexCoord0);\n"
    "    gl_FragColor = vec4(c.rgb * (1.0 - shade), c.a) * qt_Opacity;\n"
    "}\n";

// The eight neighbours' coordinates come from the vertex stage.
const char* const kSketchVertex =
    "uniform highp mat4 qt_ModelViewProjectionMatrix;\n"
    "uniform highp float texelWidth;\n"
    "uniform highp float texelHeight;\n"
    "attribute highp vec4 qt_Vertex;\n"
    "attribute highp vec2 qt_MultiTexCoord0;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "varying highp vec2 leftTextureCoordinate;\n"
    "varying highp vec2 rightTextureCoordinate;\n"
    "varying highp vec2 topTextureCoordinate;\n"
    "varying highp vec2 bottomTextureCoordinate;\n"
    "varying highp vec2 topLeftTextureCoordinate;\n"
    "varying highp vec2 topRightTextureCoordinate;\n"
    "varying highp vec2 bottomLeftTextureCoordinate;\n"
    "varying highp vec2 bottomRightTextureCoordinate;\n"
    "void main()\n"
    "{\n"
    "    highp vec2 st = qt_MultiTexCoord0;\n"
    "    highp vec2 dx = vec2(texelWidth, 0.0);\n"
    "    highp vec2 dy = vec2(0.0, texelHeight);\n"
    "    qt_TexCoord0 = st;\n"
    "    leftTextureCoordinate = st - dx;\n"
    "    rightTextureCoordinate = st + dx;\n"
    "    topTextureCoordinate = st + dy;\n"
    "    bottomTextureCoordinate = st - dy;\n"
    "    topLeftTextureCoordinate = st - dx + dy;\n"
    "    topRightTextureCoordinate = st + dx + dy;\n"
    "    bottomLeftTextureCoordinate = st - dx - dy;\n"
    "    bottomRightTextureCoordinate = st + dx - dy;\n"
    "    gl_Position = qt_ModelViewProjectionMatrix * qt_Vertex;\n"
    "}\n";

const char* const kSketchFragment =
    "uniform lowp sampler2D source;\n"
    "uniform highp float edgeStrength;\n"
    "varying highp vec2 leftTextureCoordinate;\n"
    "varying highp vec2 rightTextureCoordinate;\n"
    "varying highp vec2 topTextureCoordinate;\n"
    "varying highp vec2 bottomTextureCoordinate;\n"
    "varying highp vec2 topLeftTextureCoordinate;\n"
    "varying highp vec2 topRightTextureCoordinate;\n"
    "varying highp vec2 bottomLeftTextureCoordinate;\n"
    "varying highp vec2 bottomRightTextureCoordinate;\n"
    "void main()\n"
    "{\n"
    "    highp float tl = texture2D(source, topLeftTextureCoordinate).r;\n"
    "    highp float t = texture2D(source, topTextureCoordinate).r;\n"
    "    highp float tr = texture2D(source, topRightTextureCoordinate).r;\n"
    "    highp float l = texture2D(source, leftTextureCoordinate).r;\n"
    "    highp float r = texture2D(source, rightTextureCoordinate).r;\n"
    "    highp float bl = texture2D(source, bottomLeftTextureCoordinate).r;\n"
    "    highp float b = texture2D(source, bottomTextureCoordinate).r;\n"
    "    highp float br = texture2D(source, bottomRightTextureCoordinate).r;\n"
    "    highp float h = -tl - 2.0 * t - tr + bl + 2.0 * b + br;\n"
    "    highp float v = -bl - 2.0 * l - tl + br + 2.0 * r + tr;\n"
    "    highp float grey = 1.0 - length(vec2(h, v)) * edgeStrength;\n"
    "    gl_FragColor = vec4(vec3(grey), 1.0);\n"
    "}\n";

} // namespace

// ---- Curtain

QString Curtain::vertexSource() const
{
    // Returning a text here is what makes the base class replace the default vertex stage.
    return QString::fromLatin1(kCurtainVertex);
}

QString Curtain::fragmentSource() const
{
    return QString::fromLatin1(kCurtainFragment);
}

void Curtain::setUp()
{
    // This is value 0, the one setUniforms reads.
    addNumber("amplitude", 0.0, 100.0, 0.1);
}

// The source is used without a null check because needsSource makes render refuse a missing or
// empty one, which also keeps the shader's divisions by width and height defined.
void Curtain::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    const int w = frame.source->width();
    const int h = frame.source->height();
    // Equal top and bottom widths make the squeeze the same at every height: k is half the width
    // and x is halved. For a source 800 wide and amplitude 0.1, the folds swing 0.1 x 400 = 40
    // pixels up and down, with 3.5 waves across the width, and the shade runs from 0.1 to 0.3. An
    // odd width rounds down, 801 giving 400.
    program->setUniformValue("topWidth", GLfloat(w / 2));
    program->setUniformValue("bottomWidth", GLfloat(w / 2));
    program->setUniformValue("originalWidth", GLfloat(w));
    program->setUniformValue("originalHeight", GLfloat(h));
    program->setUniformValue("amplitude", float(values.at(0).value));
    // GLSL uniforms start at 0, so leaving out the opacity would make the picture vanish.
    program->setUniformValue("qt_Opacity", GLfloat(1.0f));
}

// ---- Sketch

QString Sketch::vertexSource() const
{
    return QString::fromLatin1(kSketchVertex);
}

QString Sketch::fragmentSource() const
{
    return QString::fromLatin1(kSketchFragment);
}

// With no parameters appended, setUniforms has no values to read and ignores its list.
void Sketch::setUp() {}

void Sketch::setUniforms(GLShaderProgram* program, const QList<EffectValue>&, const Frame& frame)
{
    // One texel in texture coordinates, such as 0.005 for a source 200 wide, so each neighbour
    // lies exactly one source pixel away. Render has already ruled out a zero size.
    program->setUniformValue("texelWidth", GLfloat(1.0f / frame.sourceWidth()));
    program->setUniformValue("texelHeight", GLfloat(1.0f / frame.sourceHeight()));
    // Scales the edge length before it is taken from 1; left at the GLSL default of 0, the whole
    // picture would be white.
    program->setUniformValue("edgeStrength", GLfloat(1.0f));
}

TQ_EFFECT_CLASS(Curtain)
TQ_EFFECT_CLASS(Sketch)
