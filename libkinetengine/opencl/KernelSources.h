#pragma once
// Kernel sources built into the library, for callers that name no kernel file.

namespace OpenCL {

// BGRA_To_YUVPlane and BGRA_From_YUVPlane only; the latter writes B, G, R, 255.
const char* builtInColorSpaceSource();
// NearestNeighbor and Bilinear, the first two resample slots (the text of ":/resources/resample.cl").
const char* builtInResampleSource();

} // namespace OpenCL
