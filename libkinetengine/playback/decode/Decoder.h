#pragma once
// One FFmpeg decoder of a video, audio or subtitle stream, as the media player opens it on
// its demuxer's streams. Video pictures are converted into the few formats the engine uploads
// (convertColorSpace); audio packets come out as one frame per packet, however many frames
// the codec makes of it.
//
// Hardware decoding: with the hardware usage, H.264 is decoded through FFmpeg's VAAPI device
// when one exists; its pictures are copied to main memory and take the software path from
// there. Without a device the stream decodes in software from the start.

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/playback/decode/ConvertedPicture.h"
#include "libkinetengine/playback/decode/SubtitleRecord.h"
#include "libkinetengine/playback/decode/linux/HardwareDevice.h"
#include "libkinetengine/playback/subtitles/AssParser.h"
#include "libkinetengine/playback/subtitles/SamiParser.h"
#include "libkinetengine/playback/subtitles/SrtParser.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;
class Media;

class Decoder {
public:
    Decoder(Media* owner, EnumType::DecoderUsage usage,
            HardwareDevice::Factory deviceFactory = HardwareDevice::defaultFactory());
    ~Decoder();

    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Opens the stream's decoder; false (with a log line where FFmpeg refused) for a null
    // stream, a video stream without a size, a codec that cannot be opened or a scaler that
    // cannot be made. A plain-text subtitle stream opens without a codec.
    bool open(AVStream* stream, bool sliceThreads);

    // Decodes one packet (an empty packet drains what the codec still holds at the end of
    // the input). pts: the packet's time in, the picture's or the samples' time out (-1 when
    // no picture came). Video: 1 for a picture, 0 for none. Audio: the bytes consumed (the
    // whole packet) with *outSize the byte size of the samples when some came out; 0 when
    // the codec failed. *flush, when set, flushes the codec first and is cleared. fast skips
    // non-reference pictures and the inverse transform (for decoding up to a seek target).
    int decode(const QByteArray& packet, double& pts, double duration, unsigned char* out,
               int* outSize, bool* flush, bool* interlaced, bool fast, bool last = false);
    // Sound: the samples the codec leaves out at the start and at the end of the next packet's
    // sound (the container's encoder delay and padding), handed to the codec with that packet.
    void setNextSoundTrim(int skipSamples, int discardSamples)
    {
        m_skipSamples = skipSamples;
        m_discardSamples = discardSamples;
    }

    // Converts the last video picture into picture (allocated at the picture's size in the
    // target format). The converter and the picture follow a picture whose size or format
    // changed; rebuild forces a new converter. False without a converter.
    bool convertColorSpace(ConvertedPicture& picture, bool rebuild);

    // Decodes one packet of an embedded subtitle stream into out (appending). start: the
    // packet's time in seconds; end: the packet's duration in, the time the subtitle ends
    // out. False for a stream that
    // is not a subtitle stream and for rectangles of an unknown type; true for an empty packet.
    bool decodeSubtitle(const QByteArray& packet, double start, double& end, SubtitleRecord& out);

    // External subtitle files beside a media file. tryOpenSubtitle closes what the parsers
    // held and opens the first candidate name (in the discovery order) that one of them
    // reads; false when none does, and at once for a URL ("scheme://"): only local files
    // have subtitle files beside them. A holder of external subtitles needs no open().
    bool tryOpenSubtitle(const QString& mediaPath);
    // Opens path with the parser its suffix names ("smi"/"sami", "ass"/"ssa", "srt", any
    // letter case); false for another suffix or a file that cannot be read. The other
    // parsers keep what they hold.
    bool openSubtitle(const QString& path);
    void closeAllExternalSubtitles();
    bool isExternalSubtitle() const { return m_externalSubtitle; }
    // Appends the lines shown at timeMs to out. One parser answers: SAMI when it holds
    // entries, else ASS, else SRT. False (out untouched) when that parser shows nothing then
    // or no parser holds entries.
    bool decodeSubtitleExternal(int timeMs, SubtitleRecord& out);

    AVFrame* getFrame() const;
    AVStream* getStream() const { return m_stream; }
    AVCodecContext* getCodecCtx() const { return m_codecContext; }
    // The FFmpeg pixel format of the last picture; 0 when there is none.
    int videoFormat() const;
    static bool isSupportHWCodecID(int codecId);

    QString codecName() const { return m_codecName; }
    int fieldOrder() const { return m_fieldOrder; }
    double clock() const { return m_clock; }
    // The stream goes on from another point without a flush (a loop's start after its end):
    // the packets without a time follow on from 0 again, as after a flush, while the codec
    // still gives out the pictures it holds.
    void restartClock()
    {
        m_clock = 0.0;
        m_lastPicturePts = -1.0;
    }
    // The codec was handed the end of the input (an empty packet) since its last flush: it
    // takes no further packet before a flush.
    bool isDraining() const { return m_draining; }
    bool isRawText() const { return m_rawText; }
    bool isHardwareDecoding() const { return m_hwDevice != nullptr; }
    int threadCount() const { return m_threadCount; }
    // Caps FFmpeg's threads of a stream opened afterwards (1 to 16).
    void setThreadCount(int count);
    bool waitingForKeyFrame() const { return m_waitKeyFrame; }

private:
    int decodeAudio(AVPacket* packet, double& pts, int* outSize);
    int decodeVideo(AVPacket* packet, double& pts, bool* interlaced);
    int receiveVideo();
    bool appendAudio(const AVFrame* more);
    bool makeScaler(int width, int height, int format);

    Media* m_owner = nullptr;
    EnumType::DecoderUsage m_usage = EnumType::DecoderSoftware;
    HardwareDevice::Factory m_deviceFactory;
    AVStream* m_stream = nullptr;
    AVCodecContext* m_codecContext = nullptr;
    AVFrame* m_videoFrame = nullptr;
    AVFrame* m_audioFrame = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_scalerWidth = 0;
    int m_scalerHeight = 0;
    int m_scalerFormat = -1;
    bool m_waitKeyFrame = true;
    bool m_sliceThreads = false;
    bool m_draining = false;
    int m_skipSamples = 0;
    int m_discardSamples = 0;
    int m_threadCount = 1;
    QString m_codecName;
    double m_clock = 0.0;
    double m_lastPicturePts = -1.0;
    int m_fieldOrder = 0;
    bool m_rawText = false;
    AVBufferRef* m_hwDevice = nullptr;
    QMutex m_mutex;
    // External subtitles; each parser has its own lock, so a lookup may run while another
    // thread opens a file.
    assparser m_assParser;
    SAMIParser m_samiParser;
    srtparser m_srtParser;
    std::atomic<bool> m_externalSubtitle{false};
};
