/*
 * Runs five neighbourhood filters, each as one fragment shader over the source. They share a
 * pattern: fragmentSource hands over the GLSL text, setUp declares the parameters, and setUniforms
 * scales their values and sends them with the frame size, which the shaders need to turn pixel
 * offsets into texture coordinates. Values are read by position, so the order of the addNumber
 * calls is a contract with setUniforms. The four denoisers output weighted means and keep a small
 * floor under sigma and the weight sum; the edge detector outputs black or white. All five write
 * an alpha of 1.
 */
#include "libeffect/effects/noise/Denoisers.h"

#include "libeffect/core/EffectClassRegistry.h"

namespace {

// Patch distances over 5 x 5 patches for every offset of a 7 x 7 search window; the weighted
// mean is mixed back with the source depending on how many offsets were similar enough.
const char* const kNlmFragment =
    "uniform lowp sampler2D source;\n"
    "uniform highp vec2 PixelSize;\n"
    "uniform highp float NoiseLevel;\n"
    "uniform highp float LerpCoefficeint;\n"
    "uniform highp float WeightThreshold;\n"
    "uniform highp float CounterThreshold;\n"
    "uniform highp float GaussianSigma;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "highp vec3 at(highp float x, highp float y)\n"
    "{\n"
    "    return texture2D(source, qt_TexCoord0 + PixelSize * vec2(x, y)).rgb;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    highp vec3 centre = at(0.0, 0.0);\n"
    "    highp float noise = max(NoiseLevel, 0.000001);\n"
    "    highp float sigma = max(GaussianSigma, 0.000001);\n"
    "    highp float count = 0.0;\n"
    "    highp float total = 0.0;\n"
    "    highp vec3 sum = vec3(0.0);\n"
    "    for (int i = -3; i <= 3; ++i) {\n"
    "        for (int j = -3; j <= 3; ++j) {\n"
    "            highp float fi = float(i);\n"
    "            highp float fj = float(j);\n"
    "            highp float dist = 0.0;\n"
    "            for (int n = -2; n <= 2; ++n) {\n"
    "                for (int m = -2; m <= 2; ++m) {\n"
    "                    highp vec3 d = at(fi + float(n), fj + float(m)) - at(float(n), float(m));\n"
    "                    dist += dot(d, d);\n"
    "                }\n"
    "            }\n"
    "            dist /= 25.0;\n"
    "            highp float w = exp(-(dist / noise + (fi * fi + fj * fj) / sigma));\n"
    "            if (w > WeightThreshold)\n"
    "                count += 1.0;\n"
    "            total += w;\n"
    "            sum += w * at(fi, fj);\n"
    "        }\n"
    "    }\n"
    "    highp vec3 mean = sum / max(total, 0.000001);\n"
    "    highp float q = count > CounterThreshold * 49.0 ? 1.0 - LerpCoefficeint : LerpCoefficeint;\n"
    "    gl_FragColor = vec4(mix(mean, centre, q), 1.0);\n"
    "}\n";

// As above with the distance of the two pixels' colours in place of the patch distance.
const char* const kKnnFragment =
    "uniform lowp sampler2D source;\n"
    "uniform highp vec2 PixelSize;\n"
    "uniform highp float NoiseLevel;\n"
    "uniform highp float LerpCoefficeint;\n"
    "uniform highp float WeightThreshold;\n"
    "uniform highp float CounterThreshold;\n"
    "uniform highp float GaussianSigma;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "highp vec3 at(highp float x, highp float y)\n"
    "{\n"
    "    return texture2D(source, qt_TexCoord0 + PixelSize * vec2(x, y)).rgb;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    highp vec3 centre = at(0.0, 0.0);\n"
    "    highp float noise = max(NoiseLevel, 0.000001);\n"
    "    highp float sigma = max(GaussianSigma, 0.000001);\n"
    "    highp float count = 0.0;\n"
    "    highp float total = 0.0;\n"
    "    highp vec3 sum = vec3(0.0);\n"
    "    for (int i = -3; i <= 3; ++i) {\n"
    "        for (int j = -3; j <= 3; ++j) {\n"
    "            highp float fi = float(i);\n"
    "            highp float fj = float(j);\n"
    "            highp vec3 c = at(fi, fj);\n"
    "            highp vec3 d = c - centre;\n"
    "            highp float w = exp(-(dot(d, d) / noise + (fi * fi + fj * fj) / sigma));\n"
    "            if (w > WeightThreshold)\n"
    "                count += 1.0;\n"
    "            total += w;\n"
    "            sum += w * c;\n"
    "        }\n"
    "    }\n"
    "    highp vec3 mean = sum / max(total, 0.000001);\n"
    "    highp float q = count > CounterThreshold * 49.0 ? 1.0 - LerpCoefficeint : LerpCoefficeint;\n"
    "    gl_FragColor = vec4(mix(mean, centre, q), 1.0);\n"
    "}\n";

// Luma only: Y becomes a mean over a 6 x 6 window weighted by 4 x 4 patch similarity (Gaussian
// of the luma difference); chroma is kept. Green is rebuilt from both chroma terms, so that an
// untouched pixel comes back as it was.
const char* const kNlmFastFragment =
    "uniform lowp sampler2D source;\n"
    "uniform highp float sigma;\n"
    "uniform highp vec2 iResolution;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "highp float luma(highp vec2 offset)\n"
    "{\n"
    "    highp vec3 c = texture2D(source, qt_TexCoord0 + offset / iResolution).rgb;\n"
    "    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    highp vec3 c = texture2D(source, qt_TexCoord0).rgb;\n"
    "    highp float u = -0.147 * c.r - 0.289 * c.g + 0.436 * c.b;\n"
    "    highp float v = 0.615 * c.r - 0.515 * c.g - 0.100 * c.b;\n"
    "    highp float s = max(sigma, 0.000001);\n"
    "    highp float norm = 1.0 / (2.5066282746 * s);\n"
    "    highp float total = 0.0;\n"
    "    highp float sum = 0.0;\n"
    "    for (int i = -3; i <= 2; ++i) {\n"
    "        for (int j = -3; j <= 2; ++j) {\n"
    "            highp vec2 candidate = vec2(float(i), float(j));\n"
    "            highp float w = 0.0;\n"
    "            for (int p = -2; p <= 1; ++p) {\n"
    "                for (int q = -2; q <= 1; ++q) {\n"
    "                    highp vec2 around = vec2(float(p), float(q));\n"
    "                    highp float d = luma(candidate + around) - luma(around);\n"
    "                    w += exp(-d * d / (2.0 * s * s)) * norm;\n"
    "                }\n"
    "            }\n"
    "            w /= 25.0;\n"
    "            total += w;\n"
    "            sum += w * luma(candidate);\n"
    "        }\n"
    "    }\n"
    "    highp float y = sum / max(total, 0.000001);\n"
    "    gl_FragColor = vec4(y + 1.14 * v, y - 0.395 * u - 0.581 * v, y + 2.032 * u, 1.0);\n"
    "}\n";

// Weighted mean over a 9 x 9 window. A neighbour's weight falls with its distance in pixels and,
// through the factor -50, with its colour difference, so pixels across an edge hardly contribute
// and the edge stays sharp. A difference of 0.2 in one channel gives exp(-50 * 0.04) = exp(-2),
// about 0.14; one of 0.5 gives exp(-12.5), close to zero. The factor 0.39894 / s is the same for
// every neighbour and cancels in sum / total.
const char* const kBilateralFragment =
    "uniform lowp sampler2D source;\n"
    "uniform highp float SIGMA;\n"
    "uniform highp vec2 iResolution;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "highp float spatial(highp float d, highp float s)\n"
    "{\n"
    "    return 0.39894 * exp(-0.5 * d * d / (s * s)) / s;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    highp vec3 centre = texture2D(source, qt_TexCoord0).rgb;\n"
    "    highp float s = max(SIGMA, 0.000001);\n"
    "    highp float total = 0.0;\n"
    "    highp vec3 sum = vec3(0.0);\n"
    "    for (int i = -4; i <= 4; ++i) {\n"
    "        for (int j = -4; j <= 4; ++j) {\n"
    "            highp vec3 c = texture2D(source, qt_TexCoord0 + vec2(float(i), float(j)) / iResolution).rgb;\n"
    "            highp vec3 d = c - centre;\n"
    "            highp float w = exp(-50.0 * dot(d, d)) * spatial(float(i), s) * spatial(float(j), s);\n"
    "            total += w;\n"
    "            sum += w * c;\n"
    "        }\n"
    "    }\n"
    "    gl_FragColor = vec4(sum / max(total, 0.000001), 1.0);\n"
    "}\n";

// Intensity from a short blur along the direction away from the frame centre; Sobel gradient,
// its direction snapped to 45 degrees; non-maximum suppression; double threshold; weak pixels
// kept only next to a strong one.
const char* const kCannyFragment =
    "uniform lowp sampler2D source;\n"
    "uniform highp float uWeakThreshold;\n"
    "uniform highp float uStrongThreshold;\n"
    "uniform highp vec2 uResolution;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "highp float intensity(highp vec2 uv)\n"
    "{\n"
    "    uv = clamp(uv, 0.0, 1.0);\n"
    "    highp vec2 dir = uv - vec2(0.5);\n"
    "    highp float len = length(dir * uResolution);\n"
    "    dir = len > 0.000001 ? dir * uResolution / len : vec2(1.0, 0.0);\n"
    "    highp vec2 o1 = 1.3846153846 * dir / uResolution;\n"
    "    highp vec2 o2 = 3.2307692308 * dir / uResolution;\n"
    "    highp vec3 b = texture2D(source, uv).rgb * 0.2270270270\n"
    "                 + (texture2D(source, uv + o1).rgb + texture2D(source, uv - o1).rgb) * 0.3162162162\n"
    "                 + (texture2D(source, uv + o2).rgb + texture2D(source, uv - o2).rgb) * 0.0702702703;\n"
    "    b = clamp(b, 0.0, 1.0);\n"
    "    return dot(b, b) / 3.0;\n"
    "}\n"
    "highp vec2 gradient(highp vec2 uv)\n"
    "{\n"
    "    highp vec2 px = 1.0 / uResolution;\n"
    "    highp float tl = intensity(uv + vec2(-px.x, px.y));\n"
    "    highp float t = intensity(uv + vec2(0.0, px.y));\n"
    "    highp float tr = intensity(uv + vec2(px.x, px.y));\n"
    "    highp float l = intensity(uv + vec2(-px.x, 0.0));\n"
    "    highp float r = intensity(uv + vec2(px.x, 0.0));\n"
    "    highp float bl = intensity(uv + vec2(-px.x, -px.y));\n"
    "    highp float b = intensity(uv + vec2(0.0, -px.y));\n"
    "    highp float br = intensity(uv + vec2(px.x, -px.y));\n"
    "    highp float gx = -tl - 2.0 * l - bl + tr + 2.0 * r + br;\n"
    "    highp float gy = -bl - 2.0 * b - br + tl + 2.0 * t + tr;\n"
    "    return vec2(gx, gy);\n"
    "}\n"
    "highp vec2 snapped(highp vec2 g)\n"
    "{\n"
    "    highp float len = length(g);\n"
    "    if (len <= 0.0)\n"
    "        return vec2(0.0);\n"
    "    highp float a = atan(g.y, g.x);\n"
    "    a = floor(a / 0.7853981634 + 0.5) * 0.7853981634;\n"
    "    return vec2(cos(a), sin(a)) * len;\n"
    "}\n"
    "highp float edgeClass(highp vec2 uv)\n"
    "{\n"
    "    highp vec2 g = snapped(gradient(uv));\n"
    "    highp float len = length(g);\n"
    "    if (len <= 0.0)\n"
    "        return 0.0;\n"
    "    highp vec2 along = floor(g / len + 0.5) / uResolution;\n"
    "    if (length(gradient(uv + along)) >= len || length(gradient(uv - along)) >= len)\n"
    "        len = 0.0;\n"
    "    if (len < uWeakThreshold)\n"
    "        return 0.0;\n"
    "    if (len < uStrongThreshold)\n"
    "        return 0.5;\n"
    "    return 1.0;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    highp float e = edgeClass(qt_TexCoord0);\n"
    "    if (e > 0.25 && e < 0.75) {\n"
    "        highp float strong = 0.0;\n"
    "        for (int i = -1; i <= 1; ++i)\n"
    "            for (int j = -1; j <= 1; ++j)\n"
    "                if ((i != 0 || j != 0) && edgeClass(qt_TexCoord0 + vec2(float(i), float(j)) / uResolution) > 0.75)\n"
    "                    strong = 1.0;\n"
    "        e = strong;\n"
    "    }\n"
    "    gl_FragColor = vec4(e, e, e, 1.0);\n"
    "}\n";

} // namespace

namespace {

// Frame size in pixels for the shaders that divide an offset by it: at a width of 200, an offset
// of 1 becomes 0.005 in texture coordinates. Both sides must be non-zero.
QVector2D sizeOf(const SinglePassEffect::Frame& frame)
{
    return QVector2D(frame.sourceWidth(), frame.sourceHeight());
}

// Reads a parameter by its position in setUp, not by its name, and returns float, the type of the
// scalar uniforms it feeds. QList::at needs the index to lie inside the list.
float number(const QList<EffectValue>& values, int index)
{
    return float(values.at(index).value);
}

} // namespace

// ---- NLMDenoise, KNNDenoise

QString NLMDenoise::fragmentSource() const
{
    // Each of the 49 offsets gets the weight exp(-(patch distance / NoiseLevel + squared offset /
    // GaussianSigma)). The zero offset compares a patch with itself, so its weight is 1 and the
    // weight sum cannot reach zero. The cost is high: 49 offsets times 25 patch pixels times two
    // fetches makes about 2500 texture reads per pixel.
    return QString::fromLatin1(kNlmFragment);
}

void NLMDenoise::setUp()
{
    // Larger values tolerate larger differences. The default arrives as 0.015, so a mean squared
    // patch difference of 0.015 by itself lowers a weight to exp(-1), about 0.37.
    addNumber("NoiseLevel", 0.0, 10000.0, 15.0);
    // Share of the centre pixel in the result when too few offsets are similar; one minus it
    // applies otherwise. By default that is 0.8 of the source in the first case and 0.2 in the
    // second, so smoothing acts mostly where the neighbourhood agrees.
    addNumber("LerpCoefficeint", 0.0, 10000.0, 800.0);
    // Weights do not exceed 1, so at 1000 or more no offset counts as similar. The default of 0.03
    // is exceeded while the exponent's size stays below about 3.5.
    addNumber("WeightThreshold", 0.0, 10000.0, 30.0);
    // A fraction of the 49 offsets: by default 0.05 * 49 = 2.45, so three similar offsets, the
    // centre included, are enough to switch to the smoother mix.
    addNumber("CounterThreshold", 0.0, 10000.0, 50.0);
    // Sets the fall-off with distance, in squared pixels. The default of 5 gives the corner offset
    // (3, 3) a factor of exp(-18 / 5), about 0.027. That is below the default weight threshold, so
    // corners add to the mean but not to the count.
    addNumber("GaussianSigma", 0.0, 10000.0, 5000.0);
}

void NLMDenoise::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // Uniform names must match the shader text letter for letter, unusual spelling included.
    // KNNDenoise inherits this method, so a renamed uniform has to change in both fragments.
    program->setUniformValue("NoiseLevel", number(values, 0) / 1000.0f);
    program->setUniformValue("LerpCoefficeint", number(values, 1) / 1000.0f);
    program->setUniformValue("WeightThreshold", number(values, 2) / 1000.0f);
    program->setUniformValue("CounterThreshold", number(values, 3) / 1000.0f);
    program->setUniformValue("GaussianSigma", number(values, 4) / 1000.0f);
    // The reciprocal of the size, because these two fragments multiply offsets by PixelSize where
    // the other three divide by a resolution.
    program->setUniformValue("PixelSize", QVector2D(1.0f / frame.sourceWidth(), 1.0f / frame.sourceHeight()));
}

KNNDenoise::KNNDenoise(LibEffect* library, const QString& category, const QString& name)
    : NLMDenoise(library, category, name)
{
}

// Comparing single pixels instead of patches takes 50 texture reads per pixel, but a noisy centre
// pixel then distorts the weights of all its neighbours.
QString KNNDenoise::fragmentSource() const
{
    return QString::fromLatin1(kKnnFragment);
}

// ---- NLMDenoiseFast

QString NLMDenoiseFast::fragmentSource() const
{
    // A candidate's weight sums a Gaussian over 16 pairs of luma samples. The window runs from -3
    // to 2 and the patch from -2 to 1, so both reach one pixel further on the negative side. U and
    // V come from the centre pixel alone, which means that colour noise passes through.
    return QString::fromLatin1(kNlmFastFragment);
}

void NLMDenoiseFast::setUp()
{
    addNumber("sigma", 1.0, 1000.0, 10.0);
}

void NLMDenoiseFast::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // The range becomes 0.01..10. At the default of 0.1, a luma difference of 0.1 weighs
    // exp(-0.5), about 0.61, and one of 0.3 weighs exp(-4.5), about 0.01. At 10 the candidates
    // weigh nearly the same, which amounts to a plain average of the window.
    program->setUniformValue("sigma", number(values, 0) / 100.0f);
    program->setUniformValue("iResolution", sizeOf(frame));
}

// ---- Bilateral

QString Bilateral::fragmentSource() const
{
    return QString::fromLatin1(kBilateralFragment);
}

void Bilateral::setUp()
{
    addNumber("SIGMA", 1.0, 200.0, 100.0);
}

void Bilateral::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // Affects the spatial weight alone, as a width of 0.1..20 pixels. At 0.1 a direct neighbour is
    // scaled by exp(-50), so the source colour comes back practically unchanged. At the default of
    // 10, an offset of 4 still keeps exp(-0.08), about 0.92, and the colour difference decides
    // nearly by itself.
    program->setUniformValue("SIGMA", number(values, 0) / 10.0f);
    program->setUniformValue("iResolution", sizeOf(frame));
}

// ---- CannyEdgeDetection

QString CannyEdgeDetection::fragmentSource() const
{
    // A pixel survives suppression if its gradient is strictly longer than those of both
    // neighbours along the snapped direction. Rounding the unit vector turns 0.707 into 1, so a
    // diagonal step lands exactly on the next pixel. The eight surrounding pixels are classified
    // just for a weak centre, which spares the others that cost.
    return QString::fromLatin1(kCannyFragment);
}

void CannyEdgeDetection::setUp()
{
    addNumber("weakThreshold", 0.0, 1000.0, 150.0);
    addNumber("strongThreshold", 0.0, 1000.0, 75.0);
}

void CannyEdgeDetection::setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame)
{
    // The shader tests the weak limit first, then the strong one. With settings of 100 and 200 the
    // limits are 0.1 and 0.2: a surviving gradient of 0.05 is dropped, 0.15 needs a strong
    // neighbour and 0.25 is an edge by itself.
    program->setUniformValue("uWeakThreshold", number(values, 0) / 1000.0f);
    program->setUniformValue("uStrongThreshold", number(values, 1) / 1000.0f);
    program->setUniformValue("uResolution", sizeOf(frame));
}

TQ_EFFECT_CLASS(NLMDenoise)
TQ_EFFECT_CLASS(KNNDenoise)
TQ_EFFECT_CLASS(NLMDenoiseFast)
TQ_EFFECT_CLASS(Bilateral)
TQ_EFFECT_CLASS(CannyEdgeDetection)
