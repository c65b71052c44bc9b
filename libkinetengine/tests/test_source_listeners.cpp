// A movie's listener that goes while the decoding is between its look at the listener list and
// its call: a listener listed before it holds the decoding inside its own call while the test
// removes the second one (and frees it, or marks it removed), then lets the decoding go on. The
// removed listener is never called again, for the picture listeners and the play-status ones.

#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/HeldListener.h"
#include "libkinetengine/tests/PlaybackTestSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using enginetest::CountedListener;
using enginetest::HeldListener;
using enginetest::ListenerLedger;

enum class Listens { Pictures, PlayStatus };

void listen(Movie& movie, Listens kind, CountedListener* counted, HeldListener* held)
{
    if (kind == Listens::Pictures) {
        movie.addCallback(held);
        movie.addCallback(counted);
    } else {
        movie.addPlayStatusCallback(held);
        movie.addPlayStatusCallback(counted);
    }
}

void leave(Movie& movie, Listens kind, IDecodedCallback* pictures, IPlayStatusCallback* status)
{
    if (kind == Listens::Pictures)
        movie.removeCallback(pictures);
    else
        movie.removePlayStatusCallback(status);
}

// The movie's decoding steps, with the sound pulled as the mix would, on a thread of its own
// until the object goes.
class Decoding {
public:
    explicit Decoding(Movie& movie)
        : m_thread([this, &movie] {
            std::vector<unsigned char> sound(3840);
            while (!m_stop.load()) {
                if (MpegDecoder* player = movie.movieDecoder())
                    player->decodeAudio(sound.data(), int(sound.size()), 2, 48000, 16);
                if (!movie.decoding(-1))
                    QThread::msleep(2);
            }
        })
    {
    }
    ~Decoding()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool waitUntil(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

TEST(SourceListeners, AMovieListenerRemovedWhileTheDecodingIsOnItsWayToItIsNeverCalled)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("listened.mkv");
    ASSERT_TRUE(playtest::makeClip(path, 4.0, true, true, {"-c:v", "libx264", "-bf", "0", "-g", "10"}, 160, 96));
    struct Case {
        const char* name;
        Listens kind;
        bool freed; // else kept, and marked removed once its removal returned
    } cases[] = {
        {"a picture listener, kept", Listens::Pictures, false},
        {"a picture listener, freed", Listens::Pictures, true},
        {"a play-status listener, kept", Listens::PlayStatus, false},
        {"a play-status listener, freed", Listens::PlayStatus, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPreset preset;
        preset.mediaInfo()->kind = EnumType::MediaStream;
        preset.mediaInfo()->url = path;
        preset.videoOutput()->frameRate = 25.0;
        Movie movie(preset);
        ASSERT_TRUE(movie.loadMedia(true));
        HeldListener held;
        ListenerLedger ledger;
        auto counted = std::make_unique<CountedListener>(ledger);
        listen(movie, c.kind, counted.get(), &held);
        movie.play(false);
        {
            Decoding decoding(movie);
            ASSERT_TRUE(waitUntil([&] { return ledger.calls.load() > 0; })) << "the listeners are called";
            held.arm();
            ASSERT_TRUE(held.waitHeld()) << "the decoding holds in the first listener's call";
            leave(movie, c.kind, counted.get(), counted.get());
            ledger.removed = true;
            if (c.freed)
                counted.reset();
            const int before = held.calls();
            held.letGo();
            EXPECT_TRUE(waitUntil([&] { return held.calls() >= before + 3; })) << "the decoding goes on";
        }
        EXPECT_EQ(ledger.late.load(), 0) << "called after its removal had returned";
        leave(movie, c.kind, &held, &held);
        movie.stop();
    }
}
