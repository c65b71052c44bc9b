/*
 * Turns one output block into the speaker sound and the mixes for the encoders, device outputs and
 * peer bridge. mix() clears the block, takes the locks, refreshes the source lists when a registry
 * is set, and cuts the block into pieces. Each piece takes either the studio path, which outputs
 * scenes alone, or the full path, which mixes the preview, decodes the sources and then builds the
 * program, clean and headphone mixes. The mix buffers are members reused from piece to piece, so
 * the order of steps within a piece matters. Setters that change lists or formats take the same
 * lock, so their changes land between blocks.
 */
#include "libkinetengine/audio/AudioMixer.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libkinetengine/audio/AudioMixTargets.h"
#include "libkinetengine/audio/IAudioMixBus.h"
#include "libkinetengine/audio/IAudioRender.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/MediaRegistry.h"

#include <QMutexLocker>

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// The render-analysis slot that times one audio mix (the frame loop and read-back use 0 to 2).
constexpr int kAnalysisAudioTimer = 3;

// The moment of the piece the calling thread mixes (mixingMicros).
thread_local qint64 t_mixingMicros = 0;

// Adds to the destination instead of replacing it, so a buffer must be cleared before its first
// source. A null source contributes nothing, and volumes outside the range are clamped: 200
// becomes 128, -5 becomes 0.
void mixInto(unsigned char* destination, const unsigned char* source, int size, int volume)
{
    if (!destination || !source || size <= 0)
        return;
    SDL_MixAudioFormat(destination, source, AUDIO_S16LSB, Uint32(size), std::clamp(volume, 0, SDL_MIX_MAXVOLUME));
}

// The headphone volume of a monitor: its fader position (10000 at unity gain) / 100.
int headphoneVolume(const AudioMonitor* monitor)
{
    // A scale of 10000 gives 100 and 20000 gives 200, which mixInto then cuts to 128.
    const float scale = AudioMonitor::scaleFromValue(monitor->gain());
    // A hair of tolerance so unity gain reads 100, not 99.
    return int(scale / 100.0f + 1e-4f);
}

} // namespace

// The value is thread-local, so another thread reads its own zero and no lock is needed.
qint64 AudioMixer::mixingMicros()
{
    return t_mixingMicros;
}

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

void AudioMixer::callback(void* userData, unsigned char* stream, int size, qint64 blockMicros)
{
    if (!stream || size <= 0)
        return;
    // Without a mixer the block is still written, since the device would otherwise play whatever
    // the buffer held.
    if (!userData) {
        std::memset(stream, 0, size_t(size));
        return;
    }
    static_cast<AudioMixer*>(userData)->mix(stream, size, blockMicros);
}

// From the next mixed block on, the registry's lists replace those given to setSources,
// setInputSources and setAudioRenders; buses, monitors and targets still come from their setters.
// Going back to null leaves the last copied lists in place until those setters replace them.
void AudioMixer::setRegistry(MediaRegistry* registry)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_registry = registry;
}

// Stores pointers without owning them; the objects must outlive their place on the list.
void AudioMixer::setSources(const QList<Media*>& media)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_media = media;
}

void AudioMixer::setInputSources(const QList<Media*>& inputs)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_inputs = inputs;
}

// Order matters: the first bus alone supplies the clean program mix.
void AudioMixer::setBuses(const QList<IAudioMixBus*>& buses)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_buses = buses;
}

void AudioMixer::setAudioRenders(const QList<IAudioRender*>& renders)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_renders = renders;
}

// In the full path a null monitor switches its mixes off: no preview and preview headphone mix
// without the first, no program, clean and program headphone mix without the second.
void AudioMixer::setMonitors(AudioMonitor* preview, AudioMonitor* program)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_previewMonitor = preview;
    m_programMonitor = program;
}

void AudioMixer::setTargets(AudioMixTargets* targets)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_targets = targets;
}

void AudioMixer::setAnalysis(RenderAnalysis* analysis)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_analysis = analysis;
}

// Two bytes per sample, so stereo gives 4 and six channels give 12. The floor of one channel keeps
// the remainders taken in mix() from dividing by zero.
void AudioMixer::setChannels(int channels)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_frameBytes = std::max(1, channels) * 2;
}

// The floor of 1 protects the division that turns a piece's offset into time.
void AudioMixer::setSampleRate(int rate)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sampleRate = std::max(1, rate);
}

// A limit smaller than one sample frame is raised to a whole frame in mix().
void AudioMixer::setMaxBlockBytes(int bytes)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_maxBlockBytes = std::max(1, bytes);
}

// Accepts null, so loops may pass list entries unchecked. A live source qualifies even when its
// state is not Playing, but audio that is switched off rules out both cases.
bool AudioMixer::sourcePlays(Media* media)
{
    if (!media || !media->enableAudio())
        return false;
    if (media->playState() == EnumType::Playing)
        return true;
    MediaPreset* preset = media->mediaPreset();
    return preset && preset->mediaInfo()->live;
}

// A null source or one without a preset counts as an ordinary source, not a scene.
bool AudioMixer::isScene(Media* media)
{
    MediaPreset* preset = media ? media->mediaPreset() : nullptr;
    return preset && preset->mediaInfo()->kind == EnumType::MediaScene;
}

// The buffers grow together and do not shrink, so the size of m_program stands for all seven.
// Growing may move their storage, which is why mix() calls this before a piece takes its data
// pointers. m_silence gets its zeros here and nowhere else, so nothing may write to it.
void AudioMixer::ensureBuffers(int size)
{
    if (m_program.size() >= size)
        return;
    for (QVector<unsigned char>* buffer :
         {&m_program, &m_clean, &m_preview, &m_programHeadphone, &m_previewHeadphone, &m_scratch, &m_silence})
        buffer->fill(0, size);
}

void AudioMixer::mix(unsigned char* stream, int size, qint64 blockMicros)
{
    if (!stream || size <= 0)
        return;
    // A block mixed by hand, without the device's stamp, stands for now to the encoders; its
    // sources are told no moment of it.
    const bool stamped = blockMicros > 0;
    // The flag is taken beforehand because this replaces the zero that marks an unstamped block.
    if (!stamped)
        blockMicros = MonotonicClock::system().nowMicros();
    // Cleared before the readiness checks, so an engine that is not ready yields silence; the
    // mixing below also relies on starting from zero.
    std::memset(stream, 0, size_t(size));
    if (!m_initialized.load(std::memory_order_acquire) || !m_frameMixed.load(std::memory_order_acquire))
        return;
    // Lock order: the mixer's own lock, then the registry's audio mutex (the registry lets a
    // removed source go only once the block in progress has ended).
    std::lock_guard<std::mutex> guard(m_mutex);
    MediaRegistry* registry = m_registry;
    // With a null mutex the locker does nothing, so the setters' lists are used under the mixer's
    // lock alone.
    QMutexLocker audioBlock(registry ? registry->audioMutex() : nullptr);
    if (registry) {
        m_media = registry->mediaList();
        m_inputs = registry->inputMediaList();
        m_renders = registry->audioRenders();
    }
    // Pieces of whole sample frames, never larger than the engine block.
    const int piece = std::max(m_frameBytes, m_maxBlockBytes - m_maxBlockBytes % m_frameBytes);
    ensureBuffers(std::min(size, piece));
    // With 4-byte frames and a limit of 4096, a block of 10002 bytes becomes pieces of 4096, 4096
    // and 1808; the last 2 bytes are no whole frame and stay zero from the clearing above.
    for (int offset = 0; offset + m_frameBytes <= size; offset += piece) {
        const int length = std::min(piece, size - offset);
        const int whole = length - length % m_frameBytes;
        if (whole <= 0)
            break;
        // a piece stands for the moment its first sample does
        const qint64 micros = blockMicros + qint64(double(offset / m_frameBytes) * 1e6 / m_sampleRate);
        // At 48000 Hz a piece at byte 4096 is 1024 stereo frames in, so it stands 21333
        // microseconds after the block. This member holds a time even for an unstamped block,
        // whereas the thread-local value is then 0.
        m_pieceMicros = micros;
        t_mixingMicros = stamped ? micros : 0;
        if (m_studioMode.load(std::memory_order_acquire))
            studioPiece(stream + offset, whole, micros);
        else
            mixPiece(stream + offset, whole, micros);
        t_mixingMicros = 0;
    }
}

// Bypasses buses, monitors, fade and audio renders. Ordinary sources are decoded but not added to
// the output here; only scenes are mixed.
void AudioMixer::studioPiece(unsigned char* stream, int size, qint64 micros)
{
    unsigned char* program = m_program.data();
    std::memset(program, 0, size_t(size));
    for (Media* media : m_media) {
        if (media && media->mediaPreset() && media->audioBuffer() && sourcePlays(media) && !isScene(media))
            media->decodeAudio(size);
    }
    // Scenes go in a second pass so that the ordinary sources have decoded first, whatever their
    // order in the list.
    for (Media* media : m_media) {
        if (media && media->enableAudio() && isScene(media)) {
            media->decodeAudio(size);
            mixInto(program, media->audioBuffer(), size, media->volume());
        }
    }
    // The stream is still zero here, so adding at full volume amounts to a copy, while the program
    // buffer stays available to the encoders.
    mixInto(stream, program, size, SDL_MIX_MAXVOLUME);
    if (m_targets) {
        unsigned char* blocks[3] = {program, m_silence.data(), m_silence.data()};
        if (m_targets->recordingActive())
            m_targets->enqueueRecordingAudio(blocks, size, micros);
        if (m_targets->streamingActive())
            m_targets->enqueueStreamingAudio(blocks, size, micros);
    }
}

// Runs twice per piece, for the main and the headphone program. Buses are mixed first, then
// sources forced to the program, then the fade is applied to the sum. It overwrites m_scratch and
// m_mixedPresets, and ensureBuffers must have made m_scratch large enough.
void AudioMixer::buildProgram(unsigned char* buffer, int size, int mode, bool headphone)
{
    m_mixedPresets.clear();
    std::memset(buffer, 0, size_t(size));
    std::memset(m_scratch.data(), 0, size_t(size));
    // Remembers which presets the buses already mixed, so the loop below does not add the same
    // sound again.
    for (IAudioMixBus* bus : m_buses) {
        if (MediaPreset* p = bus ? bus->programMixingAudio(buffer, size, mode) : nullptr)
            m_mixedPresets.append(p);
    }
    // A forced source needs audio, a buffer, mixing and forced output all enabled, and for the
    // headphone mix its headphone switch too. Scenes are exempt from the playing check.
    for (Media* media : m_media) {
        if (!media || !media->enableAudio() || !media->audioBuffer() || !media->enableAudioMixing() ||
            !media->enableForceOutput() || (headphone && !media->enableAudioHeadphone()))
            continue;
        MediaPreset* q = media->mediaPreset();
        const bool scene = isScene(media);
        if (!scene && !sourcePlays(media))
            continue;
        if (m_mixedPresets.contains(q))
            continue;
        mixInto(buffer, media->audioBuffer(), size, media->volume());
        m_mixedPresets.append(q);
    }
    // Mixing can only add, so scaling goes through the cleared scratch buffer and back. An opacity
    // of 0.5 gives volume 64 and turns a sample of 1000 into 500; at 1.0 or above the step is
    // skipped.
    const double opacity = m_programOpacity.load(std::memory_order_relaxed);
    if (opacity < 1.0) {
        const int volume = opacity > 0.0 ? int(opacity * 128.0) : 0;
        mixInto(m_scratch.data(), buffer, size, volume);
        std::memcpy(buffer, m_scratch.data(), size_t(size));
    }
}

void AudioMixer::mixPiece(unsigned char* stream, int size, qint64 micros)
{
    if (m_analysis)
        m_analysis->startTimer(kAnalysisAudioTimer);
    unsigned char* program = m_program.data();
    unsigned char* clean = m_clean.data();
    unsigned char* preview = m_preview.data();
    unsigned char* silence = m_silence.data();

    // The preview is mixed before the sources decode, so it carries each source's previous block.
    if (m_previewMonitor) {
        std::memset(preview, 0, size_t(size));
        for (IAudioMixBus* bus : m_buses) {
            if (bus)
                bus->previewMixingAudio(preview, size, IAudioMixBus::MainMix);
        }
        m_previewMonitor->processing(preview, unsigned(size));
    }

    // Decoding must precede buildProgram, which reads the sources' audio buffers; scenes follow
    // the ordinary sources for the same reason as in studio mode.
    for (Media* media : m_media) {
        if (sourcePlays(media) && !isScene(media))
            media->decodeAudio(size);
    }
    for (Media* media : m_media) {
        if (media && media->enableAudio() && isScene(media))
            media->decodeAudio(size);
    }

    // The delay is fed after fade and metering, so it holds the finished program. The clean mix
    // takes the first bus only, without forced sources or the fade applied in buildProgram.
    if (m_programMonitor) {
        buildProgram(program, size, IAudioMixBus::MainMix, false);
        m_programMonitor->processing(program, unsigned(size));
        if (m_targets && m_targets->hasOutputDelay())
            m_targets->enqueueAudioDelay(program, size);
        std::memset(clean, 0, size_t(size));
        if (!m_buses.isEmpty() && m_buses.first())
            m_buses.first()->programMixingAudio(clean, size, IAudioMixBus::MainMix);
    }

    // Renders are added to the speaker stream only, so they do not enter the program or the
    // encoder blocks.
    for (IAudioRender* render : m_renders) {
        if (render && render->audioBuffer()) {
            render->audioMixerCallback(stream, size);
            mixInto(stream, render->audioBuffer(), size, render->volume());
        }
    }

    if (m_targets) {
        // The delayed sound replaces the program only if a delay exists, is enabled and has a
        // buffer to offer; otherwise the current piece goes out directly.
        const bool delayed = m_targets->hasOutputDelay() && m_targets->outputDelayEnabled() &&
                             m_targets->outputDelayAudio();
        unsigned char* programOut = delayed ? m_targets->outputDelayAudio() : program;
        // Slots start as silence, so a consumer still gets a full block when a monitor is absent
        // or its mixer switch is off. The peer bridge receives slot 0 and follows the same rule.
        unsigned char* blocks[3] = {silence, silence, silence};
        if (m_programMonitor && m_programMonitor->enableMixer()) {
            blocks[0] = programOut;
            blocks[1] = clean;
        }
        if (m_previewMonitor && m_previewMonitor->enableMixer())
            blocks[2] = preview;

        // These entries are taken straight from the mixes and do not depend on the monitors' mixer
        // switches, unlike the encoder blocks.
        if (m_targets->deviceOutputsWantAudio()) {
            QList<AudioOutputData> list;
            list.append({programOut, 7, -1});
            list.append({clean, 8, -1});
            list.append({preview, 10, -1});
            for (Media* input : m_inputs) {
                if (input)
                    list.append({input->audioBuffer(), input->layoutType(), input->layoutIndex()});
            }
            m_targets->enqueueDeviceAudio(list, size);
        }
        if (m_targets->recordingActive())
            m_targets->enqueueRecordingAudio(blocks, size, micros);
        if (m_targets->streamingActive())
            m_targets->enqueueStreamingAudio(blocks, size, micros);
        if (m_targets->peerActive())
            m_targets->enqueuePeerAudio(blocks[0], size);
    }

    // Mixed after the sources decode, whereas the main preview was mixed before.
    if (m_previewMonitor) {
        std::memset(m_previewHeadphone.data(), 0, size_t(size));
        for (IAudioMixBus* bus : m_buses) {
            if (bus)
                bus->previewMixingAudio(m_previewHeadphone.data(), size, IAudioMixBus::HeadphoneMix);
        }
    }
    // Safe to reuse the shared scratch and preset list at this point because the main program is
    // already complete. The mix is built even with the headphone switch off; the switch decides
    // only whether it reaches the speakers.
    if (m_programMonitor)
        buildProgram(m_programHeadphone.data(), size, IAudioMixBus::HeadphoneMix, true);

    // Added after the consumers have been served and only to the speaker stream, so headphone
    // listening leaves the recorded and streamed sound unchanged.
    if (m_programMonitor && m_programMonitor->enableHeadphone())
        mixInto(stream, m_programHeadphone.data(), size, headphoneVolume(m_programMonitor));
    if (m_previewMonitor && m_previewMonitor->enableHeadphone())
        mixInto(stream, m_previewHeadphone.data(), size, headphoneVolume(m_previewMonitor));

    if (m_analysis) {
        m_analysis->stopTimer(kAnalysisAudioTimer);
        m_analysis->elapsedTimer(kAnalysisAudioTimer);
    }
}
