#pragma once
// The engine's audio mixer, run once per output block on the audio device's thread. It pulls one
// block from every playing source, builds the preview, program and clean-program mixes from the
// mix buses, adds sources forced to the program, applies the fade to black, meters the mixes,
// hands them to the outputs and leaves on the speaker block what the operator listens to: the
// audio renders and the preview and program headphone mixes.
//
// Blocks are interleaved signed 16-bit PCM; mixing is destination + source x volume / 128 with
// clipping (volume 0..128).
//
// A block larger than maxBlockBytes() (a device that asks for more than the engine block) is
// mixed in pieces of at most that size, so no source is asked for more than its fixed audio
// buffer holds and no consumer is handed a block larger than it was made for.
//
// Threads: mix() on the audio thread. With a source registry the mixer takes the registry's audio
// mutex for each block and copies its source, input and audio-render lists under it; the registry
// deletes a source only after the block in progress. Without one the lists are set through the
// setters, which wait for a block in progress to end; hold lock() while deleting a source, bus or
// render that was on a list so the audio thread never sees it half-gone. Lock order: lock()
// before the registry's audio mutex (holding lock() while the registry deletes a source is fine;
// taking lock() while holding the registry's audio mutex is not).
// initialized, frameMixed and programOpacity are atomics written by the frame loop.

#include <QList>
#include <QVector>
#include <QtGlobal>

#include <atomic>
#include <mutex>

class AudioMixTargets;
class AudioMonitor;
class IAudioMixBus;
class IAudioRender;
class Media;
class MediaPreset;
class MediaRegistry;
class RenderAnalysis;

class AudioMixer {
public:
    // The engine block: 1024 stereo 16-bit sample frames. Sources' audio buffers hold more.
    static constexpr int kDefaultMaxBlockBytes = 4096;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The sound output's callback form: userData is the mixer.
    static void callback(void* userData, unsigned char* stream, int size, qint64 blockMicros);
    // Fills stream with size bytes (a trailing partial sample is left silent) for the moment
    // blockMicros (microseconds on the system's monotonic clock; 0: now). The recording and
    // streaming encoders get each piece with the moment it stands for.
    void mix(unsigned char* stream, int size, qint64 blockMicros = 0);

    // Held by the audio thread for each block; hold it to delete something the lists point to.
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }

    // Sources, inputs and audio renders come from the registry from now on (null: the setters').
    void setRegistry(MediaRegistry* registry);
    void setSources(const QList<Media*>& media);
    void setInputSources(const QList<Media*>& inputs);
    void setBuses(const QList<IAudioMixBus*>& buses);
    void setAudioRenders(const QList<IAudioRender*>& renders);
    void setMonitors(AudioMonitor* preview, AudioMonitor* program);
    void setTargets(AudioMixTargets* targets);
    void setAnalysis(RenderAnalysis* analysis);
    // Channels of the engine format; pieces are whole sample frames.
    void setChannels(int channels);
    // Sample rate of the engine format (48000 until set): a piece's moment after its block's.
    void setSampleRate(int rate);
    void setMaxBlockBytes(int bytes);
    int maxBlockBytes() const { return m_maxBlockBytes; }

    void setInitialized(bool on) { m_initialized.store(on, std::memory_order_release); }
    void setFrameMixed(bool on) { m_frameMixed.store(on, std::memory_order_release); }
    void setStudioMode(bool on) { m_studioMode.store(on, std::memory_order_release); }
    void setProgramOpacity(double opacity) { m_programOpacity.store(opacity, std::memory_order_relaxed); }
    double programOpacity() const { return m_programOpacity.load(std::memory_order_relaxed); }

    // The mixes of the last piece mixed (audio thread, or after it with lock() held).
    const unsigned char* programBuffer() const { return m_program.constData(); }
    const unsigned char* cleanBuffer() const { return m_clean.constData(); }
    const unsigned char* previewBuffer() const { return m_preview.constData(); }
    const unsigned char* programHeadphoneBuffer() const { return m_programHeadphone.constData(); }
    const unsigned char* previewHeadphoneBuffer() const { return m_previewHeadphone.constData(); }
    // The moment the last piece mixed stands for (as the encoders are told it).
    qint64 pieceMicros() const { return m_pieceMicros; }
    // On the thread that mixes: the moment the piece being mixed stands for by the device's
    // stamp, while a source is asked for its sound; 0 for a block mixed without a stamp, on any
    // other thread or outside a mix.
    static qint64 mixingMicros();

    // Does the source qualify for decoding this block (plays or is live, audio on).
    static bool sourcePlays(Media* media);
    static bool isScene(Media* media);

private:
    void mixPiece(unsigned char* stream, int size, qint64 micros);
    void studioPiece(unsigned char* stream, int size, qint64 micros);
    void ensureBuffers(int size);
    void buildProgram(unsigned char* buffer, int size, int mode, bool headphone);

    std::mutex m_mutex;
    MediaRegistry* m_registry = nullptr;
    QList<Media*> m_media;
    QList<Media*> m_inputs;
    QList<IAudioMixBus*> m_buses;
    QList<IAudioRender*> m_renders;
    AudioMonitor* m_previewMonitor = nullptr;
    AudioMonitor* m_programMonitor = nullptr;
    AudioMixTargets* m_targets = nullptr;
    RenderAnalysis* m_analysis = nullptr;
    int m_frameBytes = 4;
    int m_sampleRate = 48000;
    qint64 m_pieceMicros = 0;
    int m_maxBlockBytes = kDefaultMaxBlockBytes;

    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_frameMixed{false};
    std::atomic<bool> m_studioMode{false};
    std::atomic<double> m_programOpacity{1.0};

    QVector<unsigned char> m_program;
    QVector<unsigned char> m_clean;
    QVector<unsigned char> m_preview;
    QVector<unsigned char> m_programHeadphone;
    QVector<unsigned char> m_previewHeadphone;
    QVector<unsigned char> m_scratch;
    QVector<unsigned char> m_silence;
    QVector<MediaPreset*> m_mixedPresets;
};
