#pragma once
// Unpack alignment for uploads of rows of a given length (in bytes).

#include <QtOpenGL/qgl.h>

// 8 when rowLength is a multiple of 8, else 4 for a multiple of 4, else 2 when even, else 1.
int pixelStoreAlignment(int rowLength);
// Sets parameter (for instance GL_UNPACK_ALIGNMENT) to pixelStoreAlignment(rowLength).
void setPixelStoreiAlignment(GLenum parameter, int rowLength);
