#pragma once
// Display names of the system's shared codes and the enumerations they belong to. Every source
// file of every library includes this header; the tables are read-only after static
// initialisation and may be read from any thread.
//
// A naming trap kept for compatibility with stored data: "RGB24" and "RGB32" are B,G,R(,A) in
// memory (uploaded as GL_BGR / GL_BGRA), while "BGR32" maps to FFmpeg's rgba.

#include <QString>

namespace EnumType {

// Pixel format of a frame (also called its colour space); the index into PixelFormatNames.
enum ColorSpace {
    NONE = 0,
    YUV420P = 1,
    YUVJ420P = 2,
    YUV422P = 3,
    YUV422P10 = 4,
    YUVA444P = 5,
    YV12 = 6,
    NV12 = 7,
    NV21 = 8,
    NV16 = 9,
    NV61 = 10,
    UYVY = 11,
    YUYV = 12,
    UYVA = 13,
    V210 = 14,
    BGR24 = 15,
    BGR32 = 16,
    RGB24 = 17,
    RGB32 = 18,
    ARGB = 19,
    BGRA = 20,
    BGRX = 21,
    RGBA = 22,
    RGBX = 23,
    MJPG = 24, // compressed JPEG data
    H264 = 25, // compressed H.264 data
    H265 = 26, // compressed H.265 data
    TEXTURE = 27, // a GPU texture handle rather than pixel data
    ColorSpaceCount = 28
};

// Whether pictures of a colour-space code carry alpha. Takes the plain code, so that a code read
// from outside needs no cast to the enumeration first.
inline bool hasAlpha(int cs)
{
    return cs == UYVA || cs == ARGB || cs == BGRA || cs == RGBA;
}

// Media kinds: the source factory's and the project document's bit values.
enum MediaType {
    MediaNone = -1,
    MediaCapture = 1,
    MediaAudioInput = 2,
    MediaDeckLink = 4,
    MediaDisplayCapture = 8,
    MediaWindowCapture = 16,
    MediaGameCapture = 32,
    MediaStream = 64,
    MediaImage = 128,
    MediaAudioFile = 256,
    MediaScene = 512,
    MediaSceneTemplate = 1024,
    MediaRemote = 2048,
    MediaNdi = 4096,
    MediaBrowser = 8192,
    MediaChat = 0x4000,
    MediaTicker = 0x8000,
    MediaAja = 0x10000,
    MediaDelayMonitor = 0x40000,
    MediaWebrtc = 0x80000
};

// Frame read-back method of the engine.
enum DownloadUsage { DownloadOpenCL = 0, DownloadOpenGLPBO = 1, DownloadDirectX9 = 2, DownloadDirectX11 = 3 };

// Video decoding of file sources. The hardware values are stored numbers; on Linux every
// non-zero value asks for hardware decoding where a device exists.
enum DecoderUsage { DecoderSoftware = 0, DecoderDXVA2 = 1, DecoderD3D11 = 2, DecoderVideoToolbox = 3 };

} // namespace EnumType

static const QString PixelFormatNames[28] = {
    "NONE", "YUV420P", "YUVJ420P", "YUV422P", "YUV422P10", "YUVA444P", "YV12", "NV12", "NV21", "NV16",
    "NV61", "UYVY", "YUYV", "UYVA", "V210", "BGR24", "BGR32", "RGB24", "RGB32", "ARGB",
    "BGRA", "BGRX", "RGBA", "RGBX", "MJPG", "H264", "H265", "TEXTURE"};

static const QString VideoConnectorNames[6] = {"SDI", "HDMI", "Optical SDI", "Component", "Composite", "S-Video"};

static const QString AudioConnectorNames[7] = {"Embedded", "AES/EBU", "Analog", "XLR", "RCA", "Microphone",
                                               "Headphones"};

static const QString QualityNames[6] = {"PROXY", "LT", "STANDARD", "HQ", "4444", "XQ"};

static const QString AudioDriverNames[4] = {"DS", "WASAPI", "ASIO", "COREAUDIO"};
