#pragma once
// Codec adapters by the names stored in codec profiles.

#include <QString>

class CodecPreset;
class IAudioCodec;
class IVideoCodec;

namespace CodecFactory {

// "VP8"/"VP9" VPX, "QuickTime Animation (RLE)"/"MJPEG"/"Apple ProRes" FFmpegVideo, "H264"
// OpenH264, "X264" the x264 helper, "H264(QuickSync)" the hardware encoder falling back to the
// x264 helper. Returns an initialised adapter, or null (unknown name, or initialize failed).
IVideoCodec* createVideoCodec(CodecPreset* preset);
// "AAC" FFmpegAudio, "PCM" PCMEnc, "MP3" ShineMP3; initialised, or null.
IAudioCodec* createAudioCodec(CodecPreset* preset);

} // namespace CodecFactory
