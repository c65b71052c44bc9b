/*
 * Looks up, for each output pixel, the point of the source it should show: three of the programs
 * go through a direction in space or its angles, while FlatToSphere scales the coordinates inside
 * a disc. The lookups may leave the 0 to 1 range or meet at its seam, so setUp() picks the
 * textureWrap each program relies on. setUniforms() reads the settings by the order in which
 * setUp() adds them.
 */
#include "libeffect/effects/vr/Projections.h"

#include "libeffect/core/EffectClassRegistry.h"

// ---------------------------------------------------------------- PlaneToSphere

QString PlaneToSphere::fragmentSource() const
{
    // At the poles the longitude has no direction; it is taken as 0 there.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform highp float angle_x_axis;
uniform highp float angle_y_axis;
uniform highp float angle_z_axis;
varying highp vec2 qt_TexCoord0;
const float PI = 3.1415926535897932384626433832795;
mat3 aroundX(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat3(1.0, 0.0, 0.0, 0.0, c, s, 0.0, -s, c);
}
mat3 aroundY(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c);
}
mat3 aroundZ(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat3(c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0);
}
void main()
{
    float lambda = 2.0 * PI * qt_TexCoord0.x;
    float phi = PI * (qt_TexCoord0.y - 0.5);
    vec3 c = vec3(cos(phi) * cos(lambda), cos(phi) * sin(lambda), sin(phi));
    float ax = angle_x_axis / 360.0 * 2.0 * PI;
    float ay = angle_y_axis / 360.0 * 2.0 * PI;
    float az = angle_z_axis / 360.0 * 2.0 * PI;
    vec3 r = aroundY(ay) * (aroundZ(az) * (aroundX(ax) * c));
    float phi2 = asin(clamp(r.z, -1.0, 1.0));
    float h = length(r.xy);
    float lambda2 = h > 1.0e-7 ? acos(clamp(r.x / h, -1.0, 1.0)) : 0.0;
    if (r.y < 0.0)
        lambda2 = -lambda2;
    vec2 uv = vec2(mod(lambda2, 2.0 * PI) / (2.0 * PI), (phi2 / (PI / 2.0) + 1.0) / 2.0);
    gl_FragColor = texture2D(source, uv);
}
)");
}

void PlaneToSphere::setUp()
{
    setExtentFactor(10.0);
    // Longitude 0 and a full turn are the same place, so filtering at the left and right edges has
    // to read across the seam.
    textureWrap = GL_REPEAT;
    addNumber("Projection Tilt(X)", -360, 360, 0);
    addNumber("Projection Pan(Y)", -360, 360, 0);
    addNumber("Projection Roll(Z)", -360, 360, 0);
}

void PlaneToSphere::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    // The setting names and the shader's axes differ on purpose of geometry: in the shader z runs
    // through the poles, so Pan, at index 1, goes to the z angle, Tilt to y and Roll to x. The
    // turns are applied in the order x, z, y. With Pan at 90 and the others at 0, u = 0.25 reads
    // from 0.5.
    p->setUniformValue("angle_x_axis", float(v.at(2).value));
    p->setUniformValue("angle_y_axis", float(v.at(0).value));
    p->setUniformValue("angle_z_axis", float(v.at(1).value));
}

// ---------------------------------------------------------------- PlaneToSphere_old

QString PlaneToSphere_old::fragmentSource() const
{
    // No version line: the biased lookup is the older language's.
    return QString::fromLatin1(R"(
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp vec2 iResolution;
uniform highp vec2 iMouse;
uniform highp float iTime;
varying highp vec2 qt_TexCoord0;
mat3 turnZ(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat3(c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0);
}
mat3 turnX(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat3(1.0, 0.0, 0.0, 0.0, c, s, 0.0, -s, c);
}
void main()
{
    float pi = 3.14159;
    vec2 res = max(iResolution, vec2(1.0e-6));
    float phi = iMouse.x * 2.0 * pi / res.x;
    float psi = iMouse.y * pi / res.y;
    float theta = iTime * -0.3;
    vec2 p = qt_TexCoord0 / res;
    float azimuth = p.x * 2.0 * pi;
    float polar = p.y * pi;
    vec3 q = vec3(sin(polar) * cos(azimuth), sin(polar) * sin(azimuth), cos(polar));
    q = normalize(turnZ(phi) * (turnX(psi) * (turnZ(theta) * q)));
    vec2 uv = vec2(atan(q.x, q.y) / (2.0 * pi), acos(clamp(q.z, -1.0, 1.0)) / pi);
    gl_FragColor = texture2D(source, uv, 0.0);
}
)");
}

void PlaneToSphere_old::setUp()
{
    // atan divided by a full turn gives u between -0.5 and 0.5; repeating brings the negative half
    // back into the picture.
    textureWrap = GL_REPEAT;
}

void PlaneToSphere_old::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    // Here iResolution is the ratio of the rectangle to the source, not a size in pixels. A
    // rectangle half as wide as the source gives 0.5, so a texture coordinate of 0.5 becomes 1, a
    // full turn of azimuth. qMax keeps an empty source from dividing by zero.
    p->setUniformValue("iResolution", QVector2D(float(frame.rect.width()) / qMax(1.0f, frame.sourceWidth()),
                                                float(frame.rect.height()) / qMax(1.0f, frame.sourceHeight())));
    // Fixed values make a still view: at a height ratio of 1 the tilt psi is 0.1 * pi, or 18
    // degrees, and the constant iTime fixes theta at -0.3 radians.
    p->setUniformValue("iMouse", QVector2D(0.0f, 0.1f));
    p->setUniformValue("iTime", 1.0f);
}

// ---------------------------------------------------------------- FlatToFisheye

QString FlatToFisheye::fragmentSource() const
{
    // The field of view is fixed in the program; the "fieldOfView" setting does not reach it.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
varying highp vec2 qt_TexCoord0;
const float PI = 3.1415926535897932;
void main()
{
    float fov = PI / 1.35;
    float yaw = PI;
    float ratio = 0.35;
    float t = tan(fov / 2.0);
    vec3 p = vec3(t * (2.0 * qt_TexCoord0.x - 1.0), t * ratio * (2.0 * qt_TexCoord0.y - 1.0), 1.0);
    float theta = atan(p.x, p.z) + yaw;
    float phi = atan(p.y, 2.0 - length(p.xz)) + PI / 2.0;
    gl_FragColor = texture2D(source, vec2(fract(theta / (2.0 * PI)), phi / PI));
}
)");
}

// The fixed field of view is about 133 degrees. With yaw at pi the middle column reads u = 0.5,
// and the left and right edges read about 0.315 and 0.685.
void FlatToFisheye::setUp()
{
    setExtentFactor(10.0);
    textureWrap = GL_REPEAT;
    addNumber("fieldOfView", 0, 100, 50);
}

void FlatToFisheye::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    // The program declares no such uniform, so the lookup gives -1 and the value is not sent. If
    // it were declared, the default of 50 would arrive as 0.5.
    const int location = p->uniformLocation("fieldOfView");
    if (location >= 0)
        p->setUniformValue(location, float(v.at(0).value / 100.0));
}

// ---------------------------------------------------------------- FlatToSphere

QString FlatToSphere::fragmentSource() const
{
    // At the centre (r = 0) f takes its limit 1/2.
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float scale;
varying highp vec2 qt_TexCoord0;
void main()
{
    float aspect = 1920.0 / 1080.0;
    vec2 p = vec2(aspect * (2.0 * qt_TexCoord0.x - 1.0), 2.0 * qt_TexCoord0.y - 1.0);
    vec2 q = vec2(2.0 * qt_TexCoord0.x - 1.0, 2.0 * qt_TexCoord0.y - 1.0);
    float r = p.x * p.x + p.y * p.y;
    if (r > 1.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    float f = r > 1.0e-6 ? (1.0 - sqrt(1.0 - r)) / r : 0.5;
    float k = 1.5 - scale * 0.01;
    gl_FragColor = texture2D(source, vec2(q.x * k * 0.56 + 0.5, q.y * k * f + 0.5));
}
)");
}

void FlatToSphere::setUp()
{
    setExtentFactor(10.0);
    // Near the top and bottom of the disc the lookup can pass the edge of the picture: at Scale 75
    // the topmost point asks for 1.25, which clamping limits to 1.
    textureWrap = GL_CLAMP;
    addNumber("Scale", 0, 150, 75);
}

void FlatToSphere::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    p->setUniformValue("qt_Opacity", 1.0f);
    // The shader turns this into k = 1.5 - scale * 0.01, so a larger Scale magnifies: 0 gives 1.5,
    // 75 gives 0.75, and at 150 k is 0 and the whole disc shows the single point at the centre.
    p->setUniformValue("scale", float(v.at(0).value));
}

TQ_EFFECT_CLASS(PlaneToSphere)
TQ_EFFECT_CLASS(PlaneToSphere_old)
TQ_EFFECT_CLASS(FlatToFisheye)
TQ_EFFECT_CLASS(FlatToSphere)
