#pragma once
// Small readers of encoded video: the Annex B start-code search used to cut H.264 frames into
// NAL units, the key-frame bit of a VP9 frame header, and the codec numbers of a video format
// name. Pure functions, any thread.

#include <QString>

namespace Bitstream {

// Video codec numbers of a call (the negotiated send codec).
enum class VideoCodecType { Generic = 0, VP8 = 1, VP9 = 2, H264 = 4 };
// FFmpeg's codec numbering, used when encoded frames are handed to the host.
enum HostCodecId { HostH264 = 27, HostVP8 = 139, HostVP9 = 167 };

// Offset of the first 3- or 4-byte start code (its length through length), or -1. Fewer than
// 4 bytes give -1; a start code beginning within the last 4 bytes is not found.
long nextNaluPosition(const unsigned char* data, unsigned long size, unsigned long* length);
// Whether a VP9 frame is a key frame by its uncompressed header (false below 3 bytes and for
// a shown existing frame).
bool vp9IsKeyFrame(const unsigned char* data, unsigned long size);
// "VP8" 1, "VP9" 2, "H264" 4, anything else 0; names compare without case.
VideoCodecType codecTypeFromName(const QString& name);
// "VP8", "VP9", "H264" or empty.
QString codecName(VideoCodecType type);
// 139, 167, 27 or 0.
int hostCodecId(VideoCodecType type);

} // namespace Bitstream
