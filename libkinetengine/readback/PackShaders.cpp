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

const char* const nv12 = R"(#version 120
uniform sampler2D image;
uniform mat4 colorMatrix;
uniform float u_plane_offset; // bytes of the luma plane
uniform float width;
uniform float height;
uniform float width_i;
uniform float height_i;
uniform float height_d2_i;
uniform float input_height;  // rows of the packing target
varying vec2 v_uv;

vec4 ycc(vec2 at)
{
    return clamp(colorMatrix * vec4(texture2D(image, at).rgb, 1.0), 0.0, 1.0);
}

// Splits a byte offset into its row of `width` bytes and the column in it. The division is
// corrected by whole rows so that rounding never moves a byte to the neighbouring row.
vec2 rowAndColumn(float offset)
{
    float row = floor(offset / width);
    float column = offset - row * width;
    if (column < 0.0) {
        row -= 1.0;
        column += width;
    } else if (column >= width) {
        row += 1.0;
        column -= width;
    }
    return vec2(row, floor(column));
}

// Luma of the pixel at a byte offset of the luma plane.
float lumaAt(float offset)
{
    vec2 rc = rowAndColumn(offset);
    return ycc(vec2((rc.y + 0.5) * width_i, (rc.x + 0.5) * height_i)).y;
}

// Cb, Cr of the chroma pair at a byte offset of the chroma plane, sampled at the corner shared
// by its 2x2 block, so that a filtered sample gives the block's mean.
vec2 chromaAt(float offset)
{
    vec2 kc = rowAndColumn(offset);
    return ycc(vec2((kc.y + 1.0) * width_i, (kc.x + 0.5) * height_d2_i)).xz;
}

void main()
{
    float r = floor(v_uv.y * input_height);
    float b = floor((r + v_uv.x) * width) * 4.0 + 0.2;
    // Each byte is placed on its own, so a group of four may run on into the next row (widths
    // that are no multiple of 4).
    if (b < u_plane_offset) {
        gl_FragColor = vec4(lumaAt(b), lumaAt(b + 1.0), lumaAt(b + 2.0), lumaAt(b + 3.0));
    } else {
        float n = b - u_plane_offset;
        gl_FragColor = vec4(chromaAt(n), chromaAt(n + 2.0));
    }
}
)";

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
