#pragma once
// Declarations of the NDI runtime's C interface as this system uses it: the records handed
// across the interface and the function table that the runtime's one export, NDIlib_v4_load,
// returns. The layout is this system's own; the runtime shipped in runtimes/ndi implements it.
//
// Threads: every call may be made from any thread; one handle is used by one thread at a time
// except where a call says otherwise (the PTZ and tally calls of a receiver run beside its
// capture). Ownership: frames returned by a capture belong to the runtime until they are
// handed back with the matching free call; everything the caller passes in stays the caller's.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Four-character codes of video frames, first letter in the lowest byte.
#define NDI_FOURCC(a, b, c, d) \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | ((uint32_t)(uint8_t)(d) << 24))

enum NdiFourCC {
    NdiFourCC_UYVY = NDI_FOURCC('U', 'Y', 'V', 'Y'),
    NdiFourCC_UYVA = NDI_FOURCC('U', 'Y', 'V', 'A'),
    NdiFourCC_BGRA = NDI_FOURCC('B', 'G', 'R', 'A'),
    NdiFourCC_BGRX = NDI_FOURCC('B', 'G', 'R', 'X'),
    NdiFourCC_RGBA = NDI_FOURCC('R', 'G', 'B', 'A'),
    NdiFourCC_RGBX = NDI_FOURCC('R', 'G', 'B', 'X'),
    NdiFourCC_NV12 = NDI_FOURCC('N', 'V', '1', '2'),
    NdiFourCC_I420 = NDI_FOURCC('I', '4', '2', '0'),
    NdiFourCC_YV12 = NDI_FOURCC('Y', 'V', '1', '2'),
    NdiFourCC_P216 = NDI_FOURCC('P', '2', '1', '6')
};

// What a capture returned.
enum NdiFrameType {
    NdiFrameNone = 0,
    NdiFrameVideo = 1,
    NdiFrameAudio = 2,
    NdiFrameMetadata = 3,
    NdiFrameError = 4,
    NdiFrameStatusChange = 100
};

// How the lines of a video frame relate to fields.
enum NdiFrameFormat {
    NdiFormatInterleaved = 0, // both fields, woven
    NdiFormatProgressive = 1,
    NdiFormatField0 = 2, // the first field alone, half the lines
    NdiFormatField1 = 3
};

// Colour formats a receiver asks for.
enum NdiRecvColor { NdiColorBgrxBgra = 0, NdiColorUyvyBgra = 1, NdiColorRgbxRgba = 2, NdiColorUyvyRgba = 3, NdiColorFastest = 100 };

// Receiving bandwidths.
enum NdiRecvBandwidth { NdiBandwidthMetadataOnly = -10, NdiBandwidthAudioOnly = 10, NdiBandwidthLowest = 0, NdiBandwidthHighest = 100 };

// Asks the runtime to make the time code itself.
#define NDI_SEND_TIMECODE_SYNTHESIZE INT64_MAX

typedef struct NDIlib_source_t {
    const char* name; // full NDI name, "MACHINE (Source)"
    const char* address; // "host:port"
} NDIlib_source_t;

typedef struct NDIlib_find_create_t {
    bool show_local_sources;
    const char* groups;
    const char* extra_addresses;
} NDIlib_find_create_t;

typedef struct NDIlib_recv_create_v3_t {
    NDIlib_source_t source;
    int color_format; // NdiRecvColor
    int bandwidth; // NdiRecvBandwidth
    bool allow_video_fields;
    const char* recv_name;
} NDIlib_recv_create_v3_t;

typedef struct NDIlib_send_create_t {
    const char* name;
    const char* groups;
    bool clock_video;
    bool clock_audio;
} NDIlib_send_create_t;

typedef struct NDIlib_tally_t {
    bool on_program;
    bool on_preview;
} NDIlib_tally_t;

typedef struct NDIlib_video_frame_v2_t {
    int width;
    int height;
    uint32_t fourcc;
    int frame_rate_n;
    int frame_rate_d;
    float aspect;
    int frame_format; // NdiFrameFormat
    int64_t timecode;
    uint8_t* data;
    int line_stride;
    const char* metadata;
    int64_t timestamp;
} NDIlib_video_frame_v2_t;

typedef struct NDIlib_audio_frame_v2_t {
    int sample_rate;
    int channels;
    int samples;
    int64_t timecode;
    float* data; // planar, one plane per channel
    int channel_stride; // bytes between the planes
    const char* metadata;
    int64_t timestamp;
} NDIlib_audio_frame_v2_t;

typedef struct NDIlib_audio_frame_interleaved_16s_t {
    int sample_rate;
    int channels;
    int samples;
    int64_t timecode;
    int reference_level; // dB of headroom: 0 maps full scale to full scale
    int16_t* data;
} NDIlib_audio_frame_interleaved_16s_t;

typedef struct NDIlib_metadata_frame_t {
    int length; // bytes, without a terminating zero
    int64_t timecode;
    char* data;
} NDIlib_metadata_frame_t;

typedef void* NdiFindHandle;
typedef void* NdiRecvHandle;
typedef void* NdiSendHandle;

typedef struct NDIlib_v4 {
    bool (*initialize)(void);
    void (*destroy)(void);
    const char* (*version)(void);

    NdiFindHandle (*find_create_v2)(const NDIlib_find_create_t* settings);
    void (*find_destroy)(NdiFindHandle finder);
    bool (*find_wait_for_sources)(NdiFindHandle finder, uint32_t timeoutMs);
    const NDIlib_source_t* (*find_get_current_sources)(NdiFindHandle finder, uint32_t* count);

    NdiRecvHandle (*recv_create_v3)(const NDIlib_recv_create_v3_t* settings);
    void (*recv_destroy)(NdiRecvHandle receiver);
    int (*recv_capture_v2)(NdiRecvHandle receiver, NDIlib_video_frame_v2_t* video, NDIlib_audio_frame_v2_t* audio,
                           NDIlib_metadata_frame_t* metadata, uint32_t timeoutMs);
    void (*recv_free_video_v2)(NdiRecvHandle receiver, const NDIlib_video_frame_v2_t* video);
    void (*recv_free_audio_v2)(NdiRecvHandle receiver, const NDIlib_audio_frame_v2_t* audio);
    void (*recv_free_metadata)(NdiRecvHandle receiver, const NDIlib_metadata_frame_t* metadata);
    bool (*recv_set_tally)(NdiRecvHandle receiver, const NDIlib_tally_t* tally);
    bool (*recv_ptz_is_supported)(NdiRecvHandle receiver);
    bool (*recv_ptz_pan_tilt_speed)(NdiRecvHandle receiver, float pan, float tilt);
    bool (*recv_ptz_zoom_speed)(NdiRecvHandle receiver, float zoom);
    bool (*recv_ptz_pan_tilt)(NdiRecvHandle receiver, float pan, float tilt);
    bool (*recv_ptz_zoom)(NdiRecvHandle receiver, float zoom);
    bool (*recv_ptz_store_preset)(NdiRecvHandle receiver, int preset);
    bool (*recv_ptz_recall_preset)(NdiRecvHandle receiver, int preset, float speed);

    NdiSendHandle (*send_create)(const NDIlib_send_create_t* settings);
    void (*send_destroy)(NdiSendHandle sender);
    void (*send_send_video_async_v2)(NdiSendHandle sender, const NDIlib_video_frame_v2_t* video);
    int (*send_get_no_connections)(NdiSendHandle sender, uint32_t timeoutMs);
    void (*send_add_connection_metadata)(NdiSendHandle sender, const NDIlib_metadata_frame_t* metadata);

    void (*util_send_send_audio_interleaved_16s)(NdiSendHandle sender, const NDIlib_audio_frame_interleaved_16s_t* audio);
    void (*util_audio_to_interleaved_16s_v2)(const NDIlib_audio_frame_v2_t* source,
                                             NDIlib_audio_frame_interleaved_16s_t* destination);
} NDIlib_v4;

// The runtime's export: its function table, or null when it cannot run here.
typedef NDIlib_v4* (*NdiLoadFunction)(void);
NDIlib_v4* NDIlib_v4_load(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// Bytes of one video frame of a four-character code at a line stride (planar 4:2:0 codes carry
// their chroma below the luma at the same stride; UYVA its alpha plane of width x height
// bytes after the UYVY lines); 0 for codes this system does not know.
inline long long ndiFrameBytes(uint32_t fourcc, int width, int height, int stride)
{
    if (width <= 0 || height <= 0 || stride <= 0)
        return 0;
    const long long lines = height;
    switch (fourcc) {
    case NdiFourCC_UYVY:
    case NdiFourCC_BGRA:
    case NdiFourCC_BGRX:
    case NdiFourCC_RGBA:
    case NdiFourCC_RGBX:
        return stride * lines;
    case NdiFourCC_UYVA:
        return stride * lines + (long long)width * lines;
    case NdiFourCC_NV12:
    case NdiFourCC_I420:
    case NdiFourCC_YV12:
        return stride * lines * 3 / 2;
    default:
        return 0;
    }
}
#endif
