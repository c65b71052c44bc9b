#pragma once
// The storage order of a frame-buffer a window shows. A 2D frame-buffer of 8-bit RGBA given
// the order B, G, R, A (its image specified again as an unsized RGBA with BGRA data, which lets
// the driver choose that order) keeps its colours and every GL use; the software renderer then
// copies it to the window and draws textures stored the same way into it through its fast
// path, where the order R, G, B, A costs it a shader run per pixel.
//
// Only for frame-buffers drawn with plain shaders: where both the texture a shader samples and
// the frame-buffer it draws are stored B, G, R, A, this software renderer (Mesa 22's llvmpipe)
// takes a shader that only reorders channels for a copy and drops the reordering. The views'
// compositions qualify (the paint engine's own shaders and the texture drawer's reorder
// nothing); the engine's pictures, which effects of every kind draw, keep Qt's storage.

class QGLFramebufferObject;

// Needs the frame-buffer's context current; multisampled, rectangle and other formats are left
// as they are. True where the frame-buffer now has that order.
bool storeAsBgra(QGLFramebufferObject& fbo);
