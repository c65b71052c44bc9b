#pragma once
// Writes the encoded packets of one output into a container: a recording file (through the
// muxer's own I/O into a FileWriter) or a network target (FFmpeg's protocol I/O, or SrtSink for
// SRT, always with an interrupt callback, an abort flag and deadlines, so no open or write can
// hang). mov and mp4 files are written in fragments and get one index when closed cleanly;
// the playlist muxer's own files are checked, so a full disk is seen for HLS too.

#include "libencoder/core/OutputFault.h"
#include "libencoder/core/OutputSettings.h"
#include "libencoder/mux/IMuxer.h"

#include "libcommon/presets/CodecPreset.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVOutputFormat;
struct AVStream;
struct AVIOContext;
struct AVPacket;
struct AVDictionary;
class IWriter;
class SrtSink;

class FFMpegMuxer : public IMuxer {
public:
    FFMpegMuxer();
    ~FFMpegMuxer() override;

    bool initialize(CodecPreset* preset) override;
    bool isWriteHeader() override { return m_headerWritten; }
    bool writeHeader() override;
    bool writeVideo(unsigned char* data, unsigned size, unsigned key, long long pts, long long dts) override;
    bool writeAudio(unsigned char* data, unsigned size) override;
    void addNullVideoTimestamp() override;
    void addNullAudioTimestamp() override;
    void setVideoExtradata(unsigned char* data, unsigned size) override;
    void setAudioExtradata(unsigned char* data, unsigned size) override;
    void setVideoSkipCount(unsigned count) override { m_skipCount = count; }
    long long videoFrameCount() override { return m_videoCounter; }
    void abort() override { m_abort.store(true); }

    // Closes the container (trailer for files whose header was written).
    void finish();
    // A fragmented file closed by this muxer gets its single index on the library's worker
    // thread instead of the closing one (a time split).
    void setFinishInBackground(bool on) { m_finishInBackground = on; }

    // The file this muxer writes (empty for network targets).
    QString filePath() const { return m_filePath; }
    // Why the last initialize failed, for the caller's log.
    QString lastError() const { return m_error; }

    // Bytes handed to the file or target so far, readable from any thread: a finish whose count
    // moves is still sending, not stalled.
    unsigned long long progress() const { return m_progress.load(); }

    // True once a write failed (the file or target is gone; nothing more is written).
    bool failed() const { return m_broken; }
    // Pictures the file or target took so far.
    long long picturesWritten() const { return m_picturesWritten; }
    // Some picture of the recording file plays: for a file written in fragments, one whole
    // fragment is on disk. A file that holds none is taken away when the muxer finishes.
    // Network targets: some picture was sent. The writing thread, or once writing ended; once
    // finish() closed the file, what it left.
    bool holdsPictures() const;
    // The length of the pictures of a recording file that finish() closed whole (its trailer
    // written, nothing cut off), in milliseconds; -1 for any other (still open, cut back to
    // whole fragments, taken away, a network target).
    long long closedLengthMs() const;
    // What made the last initialize or write fail, readable from any thread; None while none did.
    OutputFaultKind fault() const { return OutputFaultKind(m_fault.load()); }

    // Time limits of network I/O, in milliseconds (open and header; each packet write).
    static void setNetworkTimeouts(int openMs, int writeMs);
    // The send buffer of TCP based targets in bytes; 0 (the default) leaves it to the system.
    static void setSendBufferSize(int bytes);

    // A recording name for the preset: its "FileTag" pattern expanded, made unique in "Path"
    // with " 2", " 3" ... before the extension. Creates the folder (one level) when missing.
    // Empty when no safe name exists.
    static QString uniqueFilePath(const CodecPreset& preset);

    // libavformat I/O callbacks of local files; opaque is the IWriter.
    static int q_write(void* opaque, unsigned char* buf, int size);
    static int64_t q_seek(void* opaque, int64_t offset, int whence);

private:
    bool fail(const QString& message, bool warning = true);
    // The steps of initialize, in order; each false after fail() said why.
    bool chooseRecordingFile(CodecPreset* preset);
    const AVOutputFormat* outputFormat(QString* formatName) const;
    bool checkCodecs(const AVOutputFormat* format, const QString& formatName, int videoId, int audioId);
    bool targetAddress(QString* target);
    bool makeContext(const AVOutputFormat* format, const QString& formatName, const QByteArray& url);
    bool addVideoStream(int videoId);
    bool addAudioStream(int audioId);
    bool openOutput(const QString& target, const QByteArray& url, const QString& formatName);
    bool openSrt(const QString& target);
    bool openNetwork(const QString& target, const QByteArray& url);
    bool openPlaylist(const QString& target);
    bool openFile(const QString& target);
    void storeConfigurationBytes();
    void beginBlocking(int ms);
    static int interruptCallback(void* opaque);
    // The files the playlist muxer opens itself go through these, so a failed segment or
    // playlist write is seen.
    static int ioOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options);
    static int ioClose(AVFormatContext* s, AVIOContext* pb);
    bool writeFailed() const;

    CodecPreset m_preset;
    OutputSettings m_settings;
    AVFormatContext* m_format = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    std::unique_ptr<IWriter> m_writer;
    std::unique_ptr<SrtSink> m_srt; // the connection of an SRT target
    AVIOContext* m_io = nullptr;
    AVPacket* m_packet = nullptr;
    int m_ioBufferSize = 32768;
    long long m_skipCount = 0;
    long long m_videoCounter = 0;
    long long m_picturesWritten = 0; // video packets the container took
    long long m_audioSamples = 0;
    long long m_nullVideo = 0;
    long long m_videoEnd = 0; // where the last picture written ends, in codec time-base units
    bool m_fileClosed = false;  // finish() closed the recording file this muxer wrote
    bool m_closedHolding = false; // it holds some picture that plays
    bool m_closedWhole = false;   // and was closed with its trailer, nothing cut off
    std::vector<unsigned char> m_videoExtra;
    std::vector<unsigned char> m_audioExtra;
    bool m_opened = false;
    bool m_headerWritten = false;
    bool m_network = false;
    bool m_noFile = false;
    bool m_broken = false; // a write failed: the target is gone, nothing more is sent
    std::atomic<bool> m_abort{false};
    std::atomic<long long> m_deadline{0}; // ms since epoch; 0 = none
    std::atomic<unsigned long long> m_progress{0};
    bool m_ioClosing = false; // the format's I/O context is being closed (writing thread only)
    mutable std::atomic<bool> m_ioFailed{false}; // a file the playlist muxer wrote failed
    bool m_fragmented = false;                // mov/mp4 written in fragments
    bool m_finishInBackground = false;
    QString m_formatName;
    int (*m_defaultOpen)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    int (*m_defaultClose)(AVFormatContext*, AVIOContext*) = nullptr;
    mutable QMutex m_openedLock;
    QHash<AVIOContext*, QString> m_openedFiles; // files the playlist muxer has open, by context
    QMutex m_mutex;
    int m_fieldOrder = 0;
    int m_codecTbNum = 1, m_codecTbDen = 25;
    int m_audioFrameSize = 1024;
    QString m_filePath;
    QString m_error;
    std::atomic<int> m_fault{int(OutputFaultKind::None)}; // the first fault noted
    void noteFault(OutputFaultKind kind);
    // The fault of a file or folder that refused the system's call with error (errno).
    OutputFaultKind diskFault(int error) const;
    // The fault of a connection that could not be opened with the FFmpeg code rc.
    OutputFaultKind connectFault(const QString& target, int rc) const;
    // The fault behind a write that failed now.
    OutputFaultKind writeFault() const;
    QStringList m_secrets;
};
