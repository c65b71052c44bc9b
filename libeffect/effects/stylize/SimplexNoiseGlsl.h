#pragma once
// GLSL text of two-dimensional simplex noise (the mod-289 permutation form), shared by the grain
// of OldFilm and Noise. Defines `highp float snoise(highp vec2 p)`, about -1..1.
//
// The plane is skewed by (sqrt(3) - 1) / 2 so that simplex cells become unit squares; the three
// corners of the cell's triangle are unskewed by (3 - sqrt(3)) / 6. Each corner hashes to one of
// 41 gradients spread over a diamond (x = 2 fract(hash / 41) - 1, y = |x| - 0.5), normalised
// approximately by 1.79284291400159 - 0.85373472095314 (gx^2 + gy^2), and contributes
// max(0.5 - d^2, 0)^4 times its gradient's dot product with the corner offset; the sum is
// scaled by 130.

namespace fxglsl {

inline const char* simplexNoise()
{
    return "highp vec3 noisePermute(highp vec3 v)\n"
           "{\n"
           "    return mod((v * 34.0 + 1.0) * v, 289.0);\n"
           "}\n"
           "highp float snoise(highp vec2 p)\n"
           "{\n"
           "    const highp float skew = 0.366025403784439;\n"
           "    const highp float unskew = 0.211324865405187;\n"
           "    highp vec2 cell = floor(p + (p.x + p.y) * skew);\n"
           "    highp vec2 d0 = p - cell + (cell.x + cell.y) * unskew;\n"
           "    highp vec2 corner = d0.x > d0.y ? vec2(1.0, 0.0) : vec2(0.0, 1.0);\n"
           "    highp vec2 d1 = d0 - corner + unskew;\n"
           "    highp vec2 d2 = d0 - 1.0 + 2.0 * unskew;\n"
           "    cell = mod(cell, 289.0);\n"
           "    highp vec3 hash = noisePermute(noisePermute(cell.y + vec3(0.0, corner.y, 1.0))\n"
           "                                   + cell.x + vec3(0.0, corner.x, 1.0));\n"
           "    highp vec3 falloff = max(0.5 - vec3(dot(d0, d0), dot(d1, d1), dot(d2, d2)), 0.0);\n"
           "    falloff = falloff * falloff;\n"
           "    falloff = falloff * falloff;\n"
           "    highp vec3 gx = 2.0 * fract(hash * 0.024390243902439) - 1.0;\n"
           "    highp vec3 gy = abs(gx) - 0.5;\n"
           "    highp vec3 a0 = gx - floor(gx + 0.5);\n"
           "    falloff *= 1.79284291400159 - 0.85373472095314 * (a0 * a0 + gy * gy);\n"
           "    highp vec3 g = vec3(a0.x * d0.x + gy.x * d0.y, a0.y * d1.x + gy.y * d1.y,\n"
           "                        a0.z * d2.x + gy.z * d2.y);\n"
           "    return 130.0 * dot(falloff, g);\n"
           "}\n";
}

} // namespace fxglsl
