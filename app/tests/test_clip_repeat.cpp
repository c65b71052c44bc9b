// A clip on repeat in a CLIP slot on program, on the engine's own pulse, its program read back
// each frame and recorded, the file decoded: at each of its loops the program shows the clip's
// last picture once and then its first (where a busy engine let a frame's period pass without a
// frame, the clip moves on by the periods that passed, as it keeps its time), and its steady
// 1 kHz tone (48 and 44.1 kHz in the clip) has no quiet 10 ms block in the file, also when
// REPEAT was turned on while it played; REPEAT turned off while it loops ends it at the
// end of the pass under way, PLAY going off as at the end of any clip; a play list of two on
// repeat plays one item after the other and then the first again, as before, also where each
// is a clip of one picture that ends as soon as it plays.
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/media/MediaListWidget.h"
#include "app/window/WindowManager.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/PulsedProgramFixture.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/LoopClip.h"
#include "libkinetengine/tests/PlaybackFaultSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 25;
constexpr int kFrames = 40; // 1.6 s
constexpr int kLoops = 3;

struct Case {
    int sampleRate;
    bool repeatWhilePlaying; // REPEAT turned on once the clip plays, rather than before
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return "Sound" + std::to_string(info.param.sampleRate) +
           (info.param.repeatWhilePlaying ? "RepeatWhilePlaying" : "");
}

// The case as the test list shows it (rather than its bytes, padding included).
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.sampleRate << " Hz" << (c.repeatWhilePlaying ? ", repeat while playing" : "");
}

class ClipRepeat : public apptest::PulsedProgramTest {
protected:
    void TearDown() override
    {
        if (engine) {
            engine->setProgram(0, nullptr);
            if (MediaGroup* slot = clipSlot())
                slot->setMedia(nullptr);
        }
        apptest::PulsedProgramTest::TearDown();
    }

    static MediaGroup* clipSlot() { return MediaManager::instance()->itemOfType(LayoutType::Clip, 0); }

    static void set(int command, const QString& value)
    {
        if (Variant* v = ModelManager::instance()->variant(command, LayoutType::Clip, 0))
            v->setValue(value, false);
    }
    static QString value(int command)
    {
        Variant* v = ModelManager::instance()->variant(command, LayoutType::Clip, 0);
        return v ? v->strValue : QString();
    }

    // The clip made for sampleRate in the first CLIP slot, on program and ready; its single-clip
    // rules set: PLAYLIST off, REPEAT as given.
    bool clipOnProgram(const QString& folder, int sampleRate, bool repeat)
    {
        const QString clip = folder + "/loop.mp4";
        if (!looptest::makeLoopClip(clip, kFrames, kRate, sampleRate))
            return false;
        set(CommandType::MediaPlaylist, "0");
        set(CommandType::MediaRepeat, repeat ? "1" : "0");
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        SourcePath::set(p, clip);
        if (!MediaManager::instance()->setMedia(LayoutType::Clip, 0, &p))
            return false;
        if (!apptest::waitUntil(
                [] {
                    auto* movie = dynamic_cast<Movie*>(clipSlot()->media());
                    return movie && movie->isReady();
                },
                20000))
            return false;
        engine->setProgram(0, clipSlot());
        return apptest::waitUntil(
            [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; },
            20000);
    }

    // H.264 and AAC in MP4 at the project's size and rate, into folder.
    bool startRecording(const QString& folder)
    {
        CodecPreset* p = enginetest::mp4Profile(folder, 320, 180, "repeat %C");
        p->videoCodec()->frameRate = kRate;
        p->audioCodec()->enabled = true;
        p->audioCodec()->codec = "AAC";
        p->audioCodec()->bitRate = 128;
        p->audioCodec()->sampleRate = 48000;
        p->audioCodec()->channels = 2;
        *p->processing() = *engine->projectPreset()->processing();
        *p->videoOutput() = *engine->projectPreset()->videoOutput();
        *p->audioOutput() = *engine->projectPreset()->audioOutput();
        engine->addRecordingProfile(p);
        return engine->startRecording() && apptest::waitUntil([&] { return engine->isRecording(); }, 20000);
    }

    QString stopRecording(const QString& folder)
    {
        engine->stopRecording();
        const QStringList files = QDir(folder).entryList({"repeat*.mp4"}, QDir::Files);
        return files.size() == 1 ? folder + "/" + files.first() : QString();
    }

    // Counts the slot's play positions going back to the start.
    void countWraps()
    {
        QObject::connect(clipSlot(), &MediaGroup::positionChanged, clipSlot(), [this](int frame) {
            if (frame < lastFrame)
                ++wraps;
            lastFrame = frame;
        });
    }

    int wraps = 0;
    int lastFrame = -1;
};

class ClipRepeatLoops : public ClipRepeat, public ::testing::WithParamInterface<Case> {
};

// A frame of program: the clip's picture it showed and the frame periods that had passed since
// the frame before (more than one where a busy engine could not draw every period).
struct Drawn {
    int number = -1;
    int passed = 1;
};

// The frames around each loop of the clip (where its picture goes back): from the frame before
// the one showing the last picture to the frame after the one showing the first.
std::vector<size_t> loopPoints(const std::vector<Drawn>& frames)
{
    std::vector<size_t> points;
    for (size_t i = 2; i + 1 < frames.size(); ++i)
        if (frames[i - 1].number >= 0 && frames[i].number >= 0 && frames[i].number < frames[i - 1].number)
            points.push_back(i);
    return points;
}

} // namespace

TEST_P(ClipRepeatLoops, EachLoopShowsTheLastPictureOnceThenTheFirstAndTheToneGoesOn)
{
    const Case c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startProgram(QString("repeat%1.tqprj").arg(c.sampleRate), kRate));
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(clipOnProgram(dir->path(), c.sampleRate, !c.repeatWhilePlaying));
    countWraps();
    ASSERT_TRUE(startRecording(dir->path()));
    // Each frame's program as the engine draws it, with the frame's periods.
    apptest::ProgramFrames<Drawn> drawn(
        engine,
        [this](const QImage& program) {
            return Drawn{looptest::pictureNumber(program), int(engine->frameStamp().framesPassed)};
        },
        QSize(160, 90));
    set(CommandType::MediaPlay, "1");
    if (c.repeatWhilePlaying) {
        ASSERT_TRUE(apptest::waitUntil([&] { return lastFrame >= 5; }, 20000)) << "the clip plays";
        set(CommandType::MediaRepeat, "1");
    }
    // Three times round, and half a pass more.
    const bool wentRound =
        apptest::waitUntil([&] { return wraps > kLoops || (wraps == kLoops && lastFrame >= kFrames / 2); }, 30000);
    drawn.stop();
    const QString file = stopRecording(dir->path());
    ASSERT_TRUE(wentRound) << "the clip went round " << wraps << " times";
    EXPECT_EQ(value(CommandType::MediaPlay), "1") << "a clip on repeat plays on";
    ASSERT_FALSE(file.isEmpty());

    // Through each loop every frame shows the picture after the one the frame before showed,
    // the last followed by the first, or the one the periods that passed ask for.
    const std::vector<Drawn> frames = drawn.frames();
    const std::vector<size_t> points = loopPoints(frames);
    std::printf("  %zu frames drawn, %zu loops\n", frames.size(), points.size());
    EXPECT_GE(points.size(), size_t(kLoops));
    for (size_t at : points) {
        std::string shown;
        for (size_t k = at - 2; k <= at + 1; ++k)
            shown += std::to_string(frames[k].number) + (frames[k].passed > 1 ? "(+" + std::to_string(frames[k].passed) + ")" : "") + " ";
        std::printf("  loop at frame %zu: %s\n", at, shown.c_str());
        SCOPED_TRACE("the loop at frame " + std::to_string(at) + ": " + shown);
        for (size_t k = at - 1; k <= at + 1; ++k)
            EXPECT_EQ(frames[k].number, (frames[k - 1].number + frames[k - 1].passed) % kFrames) << "frame " << k;
    }

    const std::vector<short> sound = faulttest::decodeAudioWithTool(file, dir->path());
    ASSERT_FALSE(sound.empty());
    const std::vector<double> quiet = looptest::quietBlocks(sound, 0.3);
    std::string at;
    for (double t : quiet)
        at += std::to_string(t) + " ";
    EXPECT_TRUE(quiet.empty()) << quiet.size() << " quiet blocks of 10 ms in the tone, at " << at;
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipRepeatLoops,
                         ::testing::Values(Case{48000, false}, Case{44100, false}, Case{48000, true}), caseName);

TEST_F(ClipRepeat, RepeatTurnedOffWhileItLoopsEndsTheClipAtTheEndOfThePass)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("repeatoff.tqprj", kRate));
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(clipOnProgram(dir->path(), 48000, true));
    countWraps();
    std::vector<int> positions;
    set(CommandType::MediaPlay, "1");
    ASSERT_TRUE(apptest::waitUntil([&] { return wraps == 1 && lastFrame >= 5; }, 20000)) << "the clip went round";
    QObject::connect(clipSlot(), &MediaGroup::positionChanged, clipSlot(),
                     [&](int frame) { positions.push_back(frame); });
    set(CommandType::MediaRepeat, "0");
    EXPECT_TRUE(apptest::waitUntil([&] { return value(CommandType::MediaPlay) == "0"; }, 20000))
        << "the clip ends its play";
    EXPECT_EQ(wraps, 1) << "it did not go round again";
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), kFrames) << "the slider shows the end";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

// A play list's items: how long each clip is, whether it has sound, and how many times the
// list moves on from one to the other.
struct ListCase {
    const char* name;
    int frames;
    bool sound;
    int moves;
};

void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.frames << " frames" << (c.sound ? " with sound" : " without sound") << ", " << c.moves << " moves";
}

class ClipRepeatPlayList : public ClipRepeat, public ::testing::WithParamInterface<ListCase> {
};

// Two clips in a play list on repeat: at each one's end the list moves on to the other and plays
// it, again and again. A clip of one picture and no sound ends as soon as its play starts, so the
// end comes while the slot is still starting the play: every end moves the list on.
TEST_P(ClipRepeatPlayList, APlayListOfTwoOnRepeatMovesOnToItsNextItemAndBackToItsFirst)
{
    const ListCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startProgram("repeatlist.tqprj", kRate));
    auto dir = tqtest::scratchDir();
    const QString first = dir->filePath("first.mp4");
    const QString second = dir->filePath("second.mp4");
    for (const QString& clip : {first, second}) {
        if (c.sound)
            ASSERT_TRUE(looptest::makeLoopClip(clip, c.frames, kRate, 48000));
        else
            ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", QString("color=white:s=320x180:r=%1").arg(kRate),
                                        "-frames:v", QString::number(c.frames), "-c:v", "libx264", "-pix_fmt",
                                        "yuv420p", clip}));
    }
    MediaListWidget* list = WindowManager::instance()->mediaListWidget(LayoutType::Clip, 0);
    ASSERT_NE(list, nullptr);
    list->loadMedia({first, second});
    ASSERT_TRUE(apptest::waitUntil([&] { return list->listWidget()->count() == 2; }, 20000));
    set(CommandType::MediaPlaylist, "1");
    set(CommandType::MediaRepeat, "1");
    list->currentRowChange(0);
    ASSERT_TRUE(apptest::waitUntil([] { return clipSlot()->media() != nullptr; }, 20000));
    engine->setProgram(0, clipSlot());
    std::vector<QString> selected;
    Variant* select = ModelManager::instance()->variant(CommandType::MediaSelect, LayoutType::Clip, 0);
    QObject::connect(select, qOverload<Model>(&Variant::valueChanged), select,
                     [&](const Model& row) { selected.push_back(row.strValue); });
    set(CommandType::MediaPlay, "1");
    EXPECT_TRUE(apptest::waitUntil([&] { return int(selected.size()) >= c.moves; }, 30000 + c.moves * 2000))
        << "the list moved on " << selected.size() << " times of " << c.moves << ", the slot's clip ends acted on "
        << clipSlot()->playEnds() << " times";
    ASSERT_GE(int(selected.size()), c.moves);
    for (int move = 0; move < c.moves; ++move)
        EXPECT_EQ(selected[size_t(move)], move % 2 == 0 ? "1" : "0")
            << "move " << move << (move % 2 == 0 ? ": its next item" : ": then its first again");
    EXPECT_EQ(value(CommandType::MediaPlay), "1");
}

INSTANTIATE_TEST_SUITE_P(Lists, ClipRepeatPlayList,
                         ::testing::Values(ListCase{"Clips", kFrames, true, 2}, ListCase{"OnePictureClips", 1, false, 20}),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });
