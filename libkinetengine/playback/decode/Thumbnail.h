#pragma once
// A small picture made from a decoded video frame: the frame is fitted into a maximum size
// (aspect kept, each side rounded up to a multiple of 4) and converted to a chosen pixel
// format with FFmpeg's scaler.

#include <QSize>

#include <cstdint>

struct AVFrame;

class Thumbnail {
public:
    Thumbnail();
    // Keeps its own copy of size bytes of picture data of width x height.
    Thumbnail(int width, int height, const unsigned char* data, int size);
    ~Thumbnail();
    Thumbnail(const Thumbnail&) = delete;
    Thumbnail& operator=(const Thumbnail&) = delete;

    // Scales the source picture (planes and line sizes as FFmpeg lays them out) into the
    // fitted size in targetFormat. False (logged) on bad input or when the scaler refuses the
    // conversion; the thumbnail then holds no picture.
    bool createThumbnail(const uint8_t* const sourceData[], const int sourceLinesize[], int sourceWidth,
                         int sourceHeight, int sourceFormat, const QSize& maxSize, int targetFormat,
                         int scalerFlags);
    bool createThumbnail(const AVFrame* source, const QSize& maxSize, int targetFormat, int scalerFlags);

    // The fitted size of a source in maxSize; false (0 x 0) when either size is empty.
    static bool calculateDimensions(const QSize& maxSize, int sourceWidth, int sourceHeight, int& width,
                                    int& height);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    const unsigned char* getData() const { return data; }
    // Bytes of the picture (0 without one).
    int getSize() const { return size; }
    QSize originSize() const { return sourceSize; }
    void setOriginSize(const QSize& s) { sourceSize = s; }

private:
    void release();

    unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    QSize sourceSize{-1, -1};
    int size = 0;
};
