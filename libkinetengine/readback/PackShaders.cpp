/*
 * Holds the packers' GLSL as constant strings: one vertex shader that hands on position and
 * texture coordinate, and fragment shaders that place luma, chroma or alpha samples in the colour
 * channels of the target. The UYVY and UYVA shaders work out source columns from the texture
 * coordinate, so they need _MainTex_TexelSize to describe the source frame, not the narrower
 * target.
 */
#include "libkinetengine/readback/PackShaders.h"

namespace PackShaders {

const char* const vertex = R"(#version 120
varying vec2 v_uv;
void main()
{
    v_uv = gl_MultiTexCoord0.xy;
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
)";

// One tap per luma sample, at the centre of its pixel of the target.
const char* const nv12Luma = R"(#version 120
uniform sampler2D image;
uniform mat4 colorMatrix;
varying vec2 v_uv;

void main()
{
    float luma = clamp((colorMatrix * vec4(texture2D(image, v_uv).rgb, 1.0)).y, 0.0, 1.0);
    gl_FragColor = vec4(luma, 0.0, 0.0, 1.0);
}
)";

// One filtered tap per Cb/Cr pair: the centre of a pixel of the half-size target is the corner
// shared by the pair's 2x2 block of the frame, so the tap gives the block's mean.
const char* const nv12Chroma = R"(#version 120
uniform sampler2D image;
uniform mat4 colorMatrix;
varying vec2 v_uv;

void main()
{
    vec4 ycc = clamp(colorMatrix * vec4(texture2D(image, v_uv).rgb, 1.0), 0.0, 1.0);
    gl_FragColor = vec4(ycc.x, ycc.z, 0.0, 1.0);
}
)";

// i is the output column, and its two taps sit on exact pixel centres so that filtering does not
// mix neighbours. With a 1920 wide frame, column 3 has v_uv.x = 3.5/960, so i = 3 and the taps
// read source pixels 6 and 7.
const char* const uyvy = R"(#version 120
uniform sampler2D image;
uniform mat4 colorMatrix;
uniform vec4 _MainTex_TexelSize; // 1/w, 1/h, w, h of the frame
varying vec2 v_uv;

vec4 ycc(vec2 at)
{
    return clamp(colorMatrix * vec4(texture2D(image, at).rgb, 1.0), 0.0, 1.0);
}

void main()
{
    float i = floor(v_uv.x * _MainTex_TexelSize.z * 0.5);
    vec4 left = ycc(vec2((2.0 * i + 0.5) * _MainTex_TexelSize.x, v_uv.y));
    vec4 right = ycc(vec2((2.0 * i + 1.5) * _MainTex_TexelSize.x, v_uv.y));
    gl_FragColor = vec4((left.y + right.y) * 0.5, left.x, (left.z + right.z) * 0.5, right.x);
}
)";

// Each alpha row of the target holds source row 2j in its left half and 2j + 1 in its right, four
// alphas per pixel. For an 8x4 frame the target is 4x6: in row 5, v is 1.375 and j is 1, and
// column 3 is past halfWidth 2, so it takes alphas 4 to 7 of source row 3.
const char* const uyva = R"(#version 120
uniform sampler2D image;
uniform mat4 colorMatrix;
uniform vec4 _MainTex_TexelSize; // 1/w, 1/h, w, h of the frame
varying vec2 v_uv;

vec4 ycc(vec2 at)
{
    return clamp(colorMatrix * vec4(texture2D(image, at).rgb, 1.0), 0.0, 1.0);
}

float alphaAt(float x, float row)
{
    return texture2D(image, vec2((x + 0.5) * _MainTex_TexelSize.x, (row + 0.5) * _MainTex_TexelSize.y)).a;
}

void main()
{
    float w = _MainTex_TexelSize.z;
    float h = _MainTex_TexelSize.w;
    float v = v_uv.y * 1.5; // source rows span 0..1, the alpha rows lie above
    float i = floor(v_uv.x * w * 0.5);
    if (v < 1.0) {
        vec4 left = ycc(vec2((2.0 * i + 0.5) * _MainTex_TexelSize.x, v));
        vec4 right = ycc(vec2((2.0 * i + 1.5) * _MainTex_TexelSize.x, v));
        gl_FragColor = vec4((left.y + right.y) * 0.5, left.x, (left.z + right.z) * 0.5, right.x);
    } else {
        float j = floor(v * h) - h;
        float halfWidth = w * 0.25;
        float row = 2.0 * j;
        float x = 4.0 * i;
        if (i >= halfWidth) {
            row += 1.0;
            x = 4.0 * (i - halfWidth);
        }
        gl_FragColor = vec4(alphaAt(x, row), alphaAt(x + 1.0, row), alphaAt(x + 2.0, row), alphaAt(x + 3.0, row));
    }
}
)";

} // namespace PackShaders
