#pragma once
// Plain CPU repackers between YUV layouts.

class ColorConvert {
public:
    // Rows firstRow up to (not including) endRow of an NV12 frame (planes[0] Y, planes[1]
    // interleaved U/V; pitches per plane) to UYVY at dst with dstPitch bytes a row. Columns run
    // in pairs up to the lesser of the Y pitch and dstPitch. The row range lets callers split a
    // frame between threads.
    static void nv12ToUyvy(unsigned char** planes, unsigned int* pitches, unsigned int firstRow,
                           unsigned int endRow, unsigned char* dst, unsigned int dstPitch);
    // The same from I420 (planes 0, 1, 2: Y, U, V).
    static void i420ToUyvy(unsigned char** planes, unsigned int* pitches, unsigned int firstRow,
                           unsigned int endRow, unsigned char* dst, unsigned int dstPitch);
    // An NV12 frame (width x height x 3 / 2 bytes, no row padding) to planar YUV 4:2:0.
    static void nv12Yuv420p(unsigned char* src, unsigned char* dst, int width, int height);
};
