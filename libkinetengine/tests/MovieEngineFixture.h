#pragma once
// Movie sources made through a running engine's factory, cut to program and recorded: each
// hand-driven frame is followed by the two 20 ms blocks of sound the audio device would ask
// for in 40 ms, and the recording (H.264 and AAC in MP4) is left for the tools to decode.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineRunFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <vector>

namespace enginetest {

inline CodecPreset* soundRecordingPreset(const QString& folder, int width, int height)
{
    CodecPreset* p = mp4Profile(folder, width, height, "rec %C");
    p->audioCodec()->enabled = true;
    p->audioCodec()->codec = "AAC";
    p->audioCodec()->sampleRate = 48000;
    p->audioCodec()->channels = 2;
    p->presetName = "Faults";
    return p;
}

// The decoding thread runs beside hand-driven frames: after a frame and its sound, waits until
// the thread has played on by the frame, its picture handed over, and taken the picture it held
// back for the sound once the sound taken reached it, as real time lets it within a frame's
// period. The limit is for a stuck thread, not for a slow machine.
inline bool waitForDecoding(Movie& movie, int timeoutMs = 20000)
{
    return waitFor([&] {
        MpegDecoder* player = movie.movieDecoder();
        if (!player || player->getStatus() != EnumType::Playing || !player->isEnableVideo())
            return true;
        return movie.caughtUp();
    }, timeoutMs);
}

class MovieThroughEngine : public EngineRunTest {
protected:
    // A movie source of path made by the engine's factory with its decoding thread started,
    // once it is ready (at most readyMs); null on failure.
    Movie* openMovie(const QString& path, int audioDelayMs = 0, int readyMs = 10000)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        p.mediaInfo()->url = path;
        p.mediaInfo()->audioDelay = audioDelayMs;
        Media* media = engine->createMedia(&owner, p, false);
        auto* movie = dynamic_cast<Movie*>(media);
        if (!movie) {
            if (media)
                engine->deleteMedia(&owner, media);
            return nullptr;
        }
        movie->createThread();
        if (!waitFor([&] { return movie->isReady(); }, readyMs)) {
            engine->deleteMedia(&owner, movie);
            return nullptr;
        }
        return movie;
    }

    // Makes a movie source of path, cut to program and playing; null on failure.
    Movie* playMovie(const QString& path, int audioDelayMs = 0)
    {
        Movie* movie = openMovie(path, audioDelayMs);
        if (!movie)
            return nullptr;
        engine->setProgram(0, movie);
        engine->fadeToBlack(false, 0.04);
        movie->play(false);
        return movie;
    }

    void removeMovie(Movie* movie)
    {
        engine->setProgram(0, nullptr);
        tick();
        engine->deleteMedia(&owner, movie);
    }

    // Records `frames` engine frames: each tick is followed by the two 20 ms blocks of sound
    // the audio device would ask for in 40 ms. With playAt, movie starts playing before that
    // frame. Returns the recorded file, empty on failure.
    QString record(QTemporaryDir& dir, int frames, Movie* movie = nullptr, int playAt = -1)
    {
        engine->addRecordingProfile(soundRecordingPreset(dir.path() + "/rec", kW, kH));
        QDir().mkpath(dir.path() + "/rec");
        if (!engine->startRecording() || !waitFor([&] { return engine->isRecording(); }))
            return QString();
        std::vector<unsigned char> block(3840);
        for (int i = 0; i < frames; ++i) {
            if (movie && i == playAt)
                movie->play(false);
            if (!tick())
                return QString();
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
            if (movie)
                waitForDecoding(*movie);
        }
        engine->stopRecording();
        const QStringList files = QDir(dir.path() + "/rec").entryList(QDir::Files);
        return files.size() == 1 ? dir.path() + "/rec/" + files[0] : QString();
    }
};

} // namespace enginetest
