#pragma once
// Weaves pairs of consecutive frames into one interlaced frame, or two fields into one full
// frame. Frames carry packed data (VideoQueue::data()); planar frames are not supported.
//
// Each output consumes two input frames that are not shared with the next pair: frames 1 and 2
// make the first output, 3 and 4 the second. The owners read the output from buffer (size
// bytes) directly.

#include "libcommon/constants/SharedConstants.h"

#include <cstdint>

class VideoQueue;

class Interlace {
public:
    // Field modes.
    enum { MergeFields = 0, UpperFieldFirst = 1, LowerFieldFirst = 2 };
    // Fields of copyPictureField.
    enum { UpperField = 0, LowerField = 1, AllLines = 2 };

    Interlace();
    virtual ~Interlace();
    Interlace(const Interlace&) = delete;
    Interlace& operator=(const Interlace&) = delete;

    // mode 0 merges two fields of width x height into one frame of twice the height; any other
    // mode weaves two frames, lower field first below a width of 1280 (standard definition),
    // upper field first from 1280 up.
    void initialize(int mode, EnumType::ColorSpace format, int width, int height, bool alpha);

    // Takes ownership of frame. True when an output frame is ready in buffer, false while the
    // frame waits for its partner or when it was refused (no data, unsupported format, fewer
    // bytes than its size and format need). A frame of another format, width or height than
    // the filter was set up for sets it up again and starts a new pair.
    int filterFrame(VideoQueue* frame, bool alpha);

    // FFmpeg pixel format of a frame format, -1 when unsupported.
    static int avFormat(int format);
    // Bytes of a frame of the format (0 for unsupported formats and empty sizes).
    static int dataSize(int width, int height, int format);

    // Copies one field (UpperField, LowerField or AllLines) of a picture of FFmpeg format
    // avFormat and srcHeight lines into dst; with interleave the lines go to every other
    // destination line, starting one line down for dstField LowerField.
    static void copyPictureField(uint8_t* const dst[4], const int dstLinesize[4], uint8_t* const src[4],
                                 const int srcLinesize[4], int avFormat, int srcHeight, int srcField,
                                 bool interleave, int dstField);

    int fieldMode = 0;
    int frameCount = 0;
    int width = 0;
    int height = 0;
    int size = 0;
    int pixelFormat = 0; // FFmpeg pixel format of the frames
    uint8_t* buffer = nullptr;
    uint8_t* picture[4] = {nullptr, nullptr, nullptr, nullptr};
    int pictureLinesize[4] = {0, 0, 0, 0};
    uint8_t* alphaPicture = nullptr;
    int alphaLinesize = 0;
    VideoQueue* previous = nullptr;
    VideoQueue* current = nullptr;
    bool initialized = false;

private:
    int inputHeight() const { return fieldMode == MergeFields ? height / 2 : height; }
    bool acceptable(const VideoQueue* frame) const;
    void dropFrames();

    int colorSpace = 0;
    bool alphaPlane = false;
};
