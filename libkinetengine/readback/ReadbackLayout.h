#pragma once
// Byte layouts of the packed read-back formats (pixel-format codes 7 NV12, 11 UYVY, 13 UYVA,
// 20 BGRA): the bytes of one frame, the size of the frame-buffer the packers draw into, and the
// bytes that reading that frame-buffer back produces. Pure functions, any thread.

#include <QSize>

namespace ReadbackLayout {

constexpr int NV12 = 7;
constexpr int UYVY = 11;
constexpr int UYVA = 13;
constexpr int BGRA = 20;

// True for the four formats above.
bool isPacked(int format);
// The format actually packed for a requested one: itself when packed, UYVY for YUV422P (3),
// NV12 for anything else.
int packedFormat(int format);
// Bytes of one frame of width x height in a packed format; 0 for another format or a bad size.
int frameSize(int width, int height, int format);
// The packing target of a frame; an invalid size when none. UYVY, UYVA and BGRA pack into one
// RGBA8 target, four bytes per pixel. NV12 packs its luma into an R8 target of the frame's size
// and its interleaved Cb/Cr into an RG8 target of half the size each way (chromaTargetSize), so
// that reading the two back one after the other gives the NV12 bytes as they are laid out.
QSize targetSize(int width, int height, int format);
// NV12's Cb/Cr target (RG8, width/2 x height/2); an invalid size for the other formats.
QSize chromaTargetSize(int width, int height, int format);
// Bytes of one read of the whole packing target (both targets for NV12); at least frameSize.
int targetBytes(int width, int height, int format);
// Whether the packer of that format can lay out a frame of this size: NV12 needs an even width
// and height, UYVA a width that is a multiple of 4 and an even height, UYVY an even width;
// every size above 0 for BGRA.
bool sizeSupported(int width, int height, int format);

} // namespace ReadbackLayout
