// The studio's clip and image export: a scene made by kstudio-tool, opened in the standalone
// studio, recorded frame by frame through the export dialog into files read back with ffprobe
// and ffmpeg, and the still images of the engine's frame and of the dialog.
#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/dialogs/ExportDialog.h"
#include "app/studio/dialogs/SaveDialog.h"
#include "app/studio/render/PreviewFolder.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libcommon/image/ImageOps.h"
#include "libcommon/presets/CodecPreset.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using apptest::TempHome;
using apptest::waitUntil;

namespace {

// Runs clips, still images and previews through the real dialogs of a KinetStudio window and
// checks the files they leave. A scene is scripted through kstudio-tool, start() opens it in the
// fixture's studio, and a dialog is first told its job and then run with exec(), whose result says
// how the job ended. probe() and decode() read the written clips with separate programs, and
// centreOf() reduces a picture to one point to hold against referenceFrames(). The clip presets,
// the engine output and decode() share kWidth and kHeight, so these must change together.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// A 30-frame scene: a red square moving from the top left to the bottom right and a blue one
// standing at the bottom left (which shows which way up a picture is).
QString movingScene(const QString& path, int duration = 30)
{
    // The square has position keys at frame 0 (30, 30) and frame 29 (280, 110), so it covers 250
    // pixels across and 80 down. Only the scene's duration varies with the argument; the shapes
    // end at frame 29 regardless, and a duration of 0 gives a scene with shapes but no frames.
    const studiotest::ToolResult run = studiotest::runTool(
        QStringLiteral("new\nset @Scene duration %1\n"
                       "create RectangleShape @Scene Box {\"position\": [30, 30], \"size\": [0, 0, 40, 40], "
                       "\"fill\": {\"type\": 1, \"color\": \"#ffff0000\"}, \"endFrame\": 29}\n"
                       "create RectangleShape @Scene Foot {\"position\": [30, 150], \"size\": [0, 0, 30, 30], "
                       "\"fill\": {\"type\": 1, \"color\": \"#ff0000ff\"}, \"endFrame\": 29}\n"
                       "frame 0\nkey @Box Position\nframe 29\nset @Box position [280, 110]\nkey @Box Position\n"
                       "save %2\n")
            .arg(duration)
            .arg(path));
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so need a void
    // function. The path is returned even when the tool failed.
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    return path;
}

// Each frame of the scene file painted by kstudio-tool, as the scene player shows it.
std::vector<QImage> referenceFrames(const QString& scene, const QString& folder, int frames)
{
    QString script = QStringLiteral("load %1\n").arg(scene);
    // arg() replaces both %1 markers with the frame number before %2 takes the folder: frame 3
    // gives "render 3" and "paint <folder>/ref3.png". The reading loop below has to build the same
    // names.
    for (int f = 0; f < frames; ++f)
        script += QStringLiteral("render %1\npaint %2/ref%1.png\n").arg(f).arg(folder);
    const studiotest::ToolResult run = studiotest::runTool(script);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    std::vector<QImage> images;
    for (int f = 0; f < frames; ++f)
        images.push_back(ImageOps::converted(QImage(QStringLiteral("%1/ref%2.png").arg(folder).arg(f)), QImage::Format_RGBA8888));
    return images;
}

// The centre of the pixels of one colour (red or blue dominant and opaque); (-1, -1) for none.
QPointF centreOf(const QImage& image, bool red)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar* p = row + x * 4;
            // The bytes are red, green, blue, alpha. The wide gap between 150 and 90 lets slightly
            // altered colours and soft edges pass or drop out without a mixed colour counting as
            // red or blue.
            const bool hit = p[3] > 128 && (red ? (p[0] > 150 && p[1] < 90 && p[2] < 90) : (p[2] > 150 && p[0] < 90 && p[1] < 90));
            if (hit) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

struct Probe {
    // Stays -1 if ffprobe does not start or finish, so a failed probe cannot pass for a clip with
    // 0 frames.
    int frames = -1;
    QSize size;
    QString codec;
    QString rate;
};

Probe probe(const QString& file)
{
    QProcess ffprobe;
    // With -count_frames ffprobe decodes the stream and counts what it gets, so nb_read_frames
    // does not rest on a number written in the container's header. The output is plain key=value
    // lines.
    ffprobe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames,width,height,codec_name,r_frame_rate", "-of", "default=nw=1", file});
    Probe p;
    if (!ffprobe.waitForFinished(60000))
        return p;
    for (const QString& line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split('\n')) {
        // The value is everything after the first equals sign: "r_frame_rate=30/1" gives the key
        // r_frame_rate and the value 30/1. The rate stays text, so tests compare the exact
        // fraction.
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        if (key == "nb_read_frames")
            p.frames = value.toInt();
        else if (key == "width")
            p.size.setWidth(value.toInt());
        else if (key == "height")
            p.size.setHeight(value.toInt());
        else if (key == "codec_name")
            p.codec = value;
        else if (key == "r_frame_rate")
            p.rate = value;
    }
    return p;
}

// Every frame of the file decoded to RGBA at the export size.
std::vector<QImage> decode(const QString& file)
{
    QProcess ffmpeg;
    // No scaling is asked for, so the clip itself must be kWidth by kHeight; another size would
    // shift the cuts made below. An empty list comes back when ffmpeg does not start or finish
    // within a minute.
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    std::vector<QImage> frames;
    if (!ffmpeg.waitForFinished(60000))
        return frames;
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    const int frameBytes = kWidth * kHeight * 4;
    // One frame is 320 * 180 * 4 = 230400 bytes. The condition takes whole frames only, so an
    // incomplete tail is dropped and shows up as a smaller frame count. A QImage built on foreign
    // memory does not own it, hence the copy(): bytes is gone once this function returns.
    for (int at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
        frames.push_back(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), kWidth, kHeight, kWidth * 4,
                                QImage::Format_RGBA8888)
                             .copy());
    return frames;
}

std::unique_ptr<CodecPreset> filePreset(const ProjectPreset& project, const QString& container, const QString& codec,
                                        bool audio, const QString& file)
{
    // Starts from the project's preset and overrides what the tests depend on. The caller owns the
    // result while the dialog is handed a bare pointer, so the preset has to live until exec() has
    // returned.
    auto preset = std::make_unique<CodecPreset>(project);
    *preset->container() = container;
    preset->videoCodec()->codec = codec;
    preset->videoCodec()->width = kWidth;
    preset->videoCodec()->height = kHeight;
    preset->videoCodec()->frameRate = 30;
    preset->videoCodec()->bitRate = 4000;
    preset->audioCodec()->enabled = audio;
    // The output rate is separate from the codec rate set above. Here both are 30; the test with a
    // faster project changes this one alone.
    preset->videoOutput()->frameRate = 30;
    preset->videoOutput()->width = kWidth;
    preset->videoOutput()->height = kHeight;
    preset->videoOutput()->pixelFormat = EnumType::RGBA;
    preset->audioOutput()->samplesPerBuffer = 6400;
    preset->local()->enabled = true;
    preset->local()->outputFile = file;
    *preset->transcoding() = true;
    preset->presetName = QFileInfo(file).baseName();
    return preset;
}

// Owns the studio window shared by the tests of this fixture. A test calls start() itself, since
// each needs its own scene file, and its local dialogs and presets are destroyed before TearDown()
// takes the studio away.
class StudioExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a studio exists, so that SDL picks its dummy audio driver and the tests need
        // no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SceneFiles::setInstance(nullptr);
    }
    void TearDown() override { studio.reset(); }
    // Builds the window, then the engine, then loads the project, and returns once the window is
    // exposed. The preset fixes the engine's output at 320 by 180, the size that the image test
    // expects of an engine frame. It returns void because the ASSERT macros require that.
    void start(const QString& path)
    {
        ProjectPreset preset;
        preset.videoOutput()->width = kWidth;
        preset.videoOutput()->height = kHeight;
        studio = std::make_unique<KinetStudio>(nullptr);
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(preset, nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    }
    QStringList sceneCopies() const
    {
        // tempPath() follows TMPDIR at the moment of the call, so two lists can be compared only
        // if both were taken under the same setting. Hidden is included to catch names with a
        // leading dot.
        return QDir(QDir::tempPath()).entryList({"tempScene*"}, QDir::Files | QDir::Hidden | QDir::System);
    }

    TempHome home;
    std::unique_ptr<KinetStudio> studio;
};

} // namespace

TEST_F(StudioExport, ThirtyFramesOfAMovingSquareReachEveryPresetsFileAsRendered)
{
    const QString scene = movingScene(home.path() + "/moving.ksprj");
    start(scene);
    // The dialog's private scene copy goes to a temporary folder of this test's own: other
    // tests' exports write theirs beside it in the shared one.
    const QString temp = home.path() + "/tmp";
    QDir().mkpath(temp);
    const QByteArray sharedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.toLocal8Bit());
    // Taken after TMPDIR was switched; the list it is compared with is taken before TMPDIR is put
    // back.
    const QStringList copiesBefore = sceneCopies();
    const QString animation = home.path() + "/clip.mov";
    const QString h264 = home.path() + "/clip.mp4";
    auto first = filePreset(studio->projectPreset(), "mov", "QuickTime Animation (RLE)", false, animation);
    auto second = filePreset(studio->projectPreset(), "mp4", "H264", true, h264);
    // A shallow read-back ring: every buffer is reused soon, while the encoder may still hold it.
    first->processing()->outputVideoQueueSize = 3;

    ExportDialog dialog(studio.get());
    dialog.addCodecProfile(first.get());
    dialog.addCodecProfile(second.get());
    EXPECT_EQ(dialog.windowTitle(), "Export");
    EXPECT_EQ(dialog.form()->elapsedTime->text(), "00 : 00 : 00");
    // exportClip() comes before exec() in each of these tests: it sets the job, and exec() runs
    // the dialog until it is accepted or rejected.
    dialog.exportClip();
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.form()->frameCount->text(), "30");
    // Frames are numbered from 0, so 30 of them end at 29, while the frame label shows the count
    // itself.
    EXPECT_EQ(dialog.form()->progressBar->maximum(), 29);
    EXPECT_EQ(dialog.form()->progressBar->value(), 29) << "past the maximum the bar stays where it is";
    EXPECT_EQ(sceneCopies(), copiesBefore) << "the private scene copy is gone";
    qputenv("TMPDIR", sharedTemp);

    const Probe rle = probe(animation);
    EXPECT_EQ(rle.frames, 30);
    EXPECT_EQ(rle.size, QSize(kWidth, kHeight));
    EXPECT_EQ(rle.codec, "qtrle");
    EXPECT_EQ(rle.rate, "30/1");
    const Probe avc = probe(h264);
    EXPECT_EQ(avc.frames, 30);
    EXPECT_EQ(avc.codec, "h264");

    // Each decoded frame shows the square where the scene has it at that frame, the right way up.
    const std::vector<QImage> decoded = decode(animation);
    const std::vector<QImage> expected = referenceFrames(scene, home.path(), 30);
    ASSERT_EQ(decoded.size(), 30u);
    for (int f = 0; f < 30; ++f) {
        const QPointF got = centreOf(decoded[f], true), want = centreOf(expected[f], true);
        ASSERT_GE(want.x(), 0) << "the reference shows the square at " << f;
        // The square moves 250 / 29, about 8.6 pixels a frame across on average, so at that pace a
        // picture one frame early or late misses the 1.5 limit. A decoded frame without the square
        // gives (-1, -1) and fails here too.
        EXPECT_LT(std::hypot(got.x() - want.x(), got.y() - want.y()), 1.5)
            << "frame " << f << ": square at " << got.x() << "," << got.y() << ", rendered at " << want.x() << ","
            << want.y();
        const QPointF foot = centreOf(decoded[f], false);
        // The foot is placed at y 150 in a picture 180 high, so it belongs below 90. A flipped
        // picture would put it in the upper half, and a missing foot gives -1, which also fails.
        EXPECT_GT(foot.y(), kHeight / 2) << "frame " << f << " upright";
    }
    // Guards against a clip and a reference that agree but stand still: well over half of the 250
    // pixel run has to be seen between the first and last frame.
    EXPECT_GT(centreOf(decoded[29], true).x() - centreOf(decoded[0], true).x(), 150) << "the square moved";
}

// The program's presets carry the project's own rate (59.94 or 50 frames a second) beside the
// clip's 30: the export still writes every scene frame once, each the scene as rendered there.
TEST_F(StudioExport, AProjectFasterThanTheClipStillGetsEveryFrameOfTheSceneOnce)
{
    const QString scene = movingScene(home.path() + "/moving.ksprj");
    start(scene);
    struct Case {
        const char* container;
        const char* codec;
        double projectRate;
        QString file;
    };
    const Case cases[] = {{"mov", "QuickTime Animation (RLE)", 59.94, home.path() + "/fast.mov"},
                          {"mp4", "H264", 50.0, home.path() + "/fast.mp4"}};
    // Declared before the dialog so that the presets outlive it. The vector may move its
    // unique_ptrs as it grows, but the presets they point to stay put, so the pointers given to
    // the dialog remain valid.
    std::vector<std::unique_ptr<CodecPreset>> presets;
    ExportDialog dialog(studio.get());
    for (const Case& c : cases) {
        presets.push_back(filePreset(studio->projectPreset(), c.container, c.codec, QString(c.container) == "mp4", c.file));
        // Only the output rate is changed; the codec rate stays 30. If the clip followed the
        // output rate, its one second would need about 60 pictures at 59.94, so the 30 frames and
        // the rate of 30/1 below rule that out.
        presets.back()->videoOutput()->frameRate = c.projectRate;
        dialog.addCodecProfile(presets.back().get());
    }
    dialog.exportClip();
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // An exact comparison of doubles works here because the same literal was stored and no
    // arithmetic is expected on it.
    EXPECT_EQ(presets.front()->videoOutput()->frameRate, 59.94) << "the dialog's presets stay as they were";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        const Probe clip = probe(c.file);
        EXPECT_EQ(clip.frames, 30);
        EXPECT_EQ(clip.rate, "30/1");
    }
    const std::vector<QImage> decoded = decode(cases[0].file);
    const std::vector<QImage> expected = referenceFrames(scene, home.path(), 30);
    ASSERT_EQ(decoded.size(), 30u);
    for (int f = 0; f < 30; ++f) {
        const QPointF got = centreOf(decoded[f], true), want = centreOf(expected[f], true);
        EXPECT_LT(std::hypot(got.x() - want.x(), got.y() - want.y()), 1.5)
            << "frame " << f << ": square at " << got.x() << "," << got.y() << ", rendered at " << want.x() << ","
            << want.y();
    }
}

TEST_F(StudioExport, AnEmptySceneIsAcceptedAndCancelInTheFirstFrameKeepsThatFrameAndRejects)
{
    // A duration of 0 leaves nothing to record, yet that counts as success with a frame count of
    // 0. A dialog without a preset is rejected instead.
    const QString empty = movingScene(home.path() + "/empty.ksprj", 0);
    start(empty);
    {
        auto preset = filePreset(studio->projectPreset(), "mov", "QuickTime Animation (RLE)", false,
                                 home.path() + "/empty.mov");
        ExportDialog dialog(studio.get());
        dialog.addCodecProfile(preset.get());
        dialog.exportClip();
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.form()->frameCount->text(), "0");
    }
    {
        ExportDialog none(studio.get());
        none.exportClip();
        EXPECT_EQ(none.exec(), QDialog::Rejected) << "no preset";
    }
    // The old studio must go before the next start(): assigning a new one to the pointer would
    // construct the second window while the first still exists. The dialogs above sit in their own
    // blocks so that they are gone by now.
    studio.reset();

    start(movingScene(home.path() + "/moving.ksprj"));
    const QString file = home.path() + "/cancelled.mov";
    auto preset = filePreset(studio->projectPreset(), "mov", "QuickTime Animation (RLE)", false, file);
    ExportDialog dialog(studio.get());
    dialog.addCodecProfile(preset.get());
    // frameQueued counts from 1. The click happens inside the signal, while exec() is still
    // running, so the cancel arrives with exactly one frame queued.
    QObject::connect(&dialog, &ExportDialog::frameQueued, [&](int frame) {
        if (frame == 1)
            QTest::mouseClick(dialog.form()->cancelButton, Qt::LeftButton);
    });
    dialog.exportClip();
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.form()->frameCount->text(), "1");
    // Being readable by ffprobe shows that the cancelled clip was still finished properly and not
    // just abandoned.
    EXPECT_EQ(probe(file).frames, 1);
}

TEST_F(StudioExport, AnEncoderThatCannotOpenItsOutputRejectsBeforeAnyFrame)
{
    start(movingScene(home.path() + "/moving.ksprj"));
    auto preset = filePreset(studio->projectPreset(), "mov", "QuickTime Animation (RLE)", false,
                             home.path() + "/no/such/folder/clip.mov");
    ExportDialog dialog(studio.get());
    dialog.addCodecProfile(preset.get());
    int queued = 0;
    // Counts frames to show that the refusal comes before recording starts, not after a first
    // frame failed to be written.
    QObject::connect(&dialog, &ExportDialog::frameQueued, [&](int) { ++queued; });
    dialog.exportClip();
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(queued, 0);
}

TEST(StudioExportLabels, ElapsedTimeShowsHoursMinutesSecondsAndHoursPastNinetyNine)
{
    struct Case {
        qint64 ms;
        const char* text;
    };
    // 3725000 ms is 3725 s: one hour leaves 125 s, which is 2 minutes and 5 seconds. 59999 ms
    // stays at 59 because parts of a second are cut off, not rounded. Two digits are a minimum for
    // the hours, so 100 is shown whole.
    const Case cases[] = {
        {0, "00 : 00 : 00"},
        {3725000, "01 : 02 : 05"},
        {59999, "00 : 00 : 59"},
        {qint64(100) * 3600000 + 61000, "100 : 01 : 01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportDialog::elapsedText(c.ms), c.text) << c.ms;
}

TEST_F(StudioExport, ImagesShowTheEngineFrameUprightAndNeverOverwriteAUsersFile)
{
    start(movingScene(home.path() + "/moving.ksprj"));
    // The engine's frame of the studio scene (frame 0: the square at the top left).
    const QString png = home.path() + "/frame.png";
    // Filled by the lambda through its reference, so the checks after the wait look at the very
    // picture that ended it.
    QImage frame;
    // The engine's first frames of the scene may still be on their way.
    ASSERT_TRUE(waitUntil([&] {
        // Each try exports the file anew. A failed export gives a null image and another try, and
        // the blue foot, which stands still in the scene, is the sign that the engine shows the
        // scene and not an earlier empty frame.
        frame = ExportDialog::exportImage(png) ? ImageOps::converted(QImage(png), QImage::Format_RGBA8888) : QImage();
        return !frame.isNull() && centreOf(frame, false).x() >= 0;
    }, 10000));
    EXPECT_EQ(frame.size(), QSize(kWidth, kHeight));
    const QPointF square = centreOf(frame, true), foot = centreOf(frame, false);
    EXPECT_GE(square.x(), 0);
    EXPECT_LT(square.y(), foot.y()) << "upright: the square above the foot";
    EXPECT_FALSE(ExportDialog::exportImage(home.path() + "/no/such/folder/frame.png"));

    // The dialog's image: "scene.png" on the desktop stays, "scene-2.png" is written.
    const QString desktop = home.path() + "/Desktop";
    QDir().mkpath(desktop);
    QFile user(desktop + "/scene.png");
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    // Closing writes the text to disk before the dialog looks for a free name.
    user.close();
    {
        ExportDialog dialog(studio.get());
        dialog.exportImage();
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    }
    QFile kept(desktop + "/scene.png");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
    const QImage written = ImageOps::converted(QImage(desktop + "/scene-2.png"), QImage::Format_RGBA8888);
    ASSERT_FALSE(written.isNull());
    EXPECT_LT(centreOf(written, true).y(), centreOf(written, false).y()) << "upright";
    // scene.png and scene-2.png are both taken by now, so the next free number is 3.
    EXPECT_EQ(ExportDialog::freeImagePath(desktop), desktop + "/scene-3.png");

    // Without a desktop folder the image goes to the home folder.
    QDir(desktop).removeRecursively();
    EXPECT_EQ(ExportDialog::imageFolder(), QDir::homePath());
    EXPECT_EQ(ExportDialog::freeImagePath(ExportDialog::imageFolder()), QDir::homePath() + "/scene.png");
}

namespace {

// The scene's stored thumbnail clip of a saved file, written out to clip (false without one).
bool storedClip(const QString& scene, const QString& clip)
{
    // Opens the file in a scene manager of its own, so the clip found is the one on disk and not
    // something held by the studio. The deleter pairs the factory function with its matching
    // destroy function.
    std::unique_ptr<KStudio::SceneManager, void (*)(KStudio::SceneManager*)> document(
        KStudio::SceneManager::createSceneManager(false), KStudio::SceneManager::destorySceneManager);
    if (document->loadScene(scene) != 1 || document->sceneList().isEmpty())
        return false;
    const QByteArray bytes = document->sceneList().first()->thumbnailClip();
    QFile out(clip);
    // The checks run left to right: with no bytes stored the output file is not even created, and
    // a short write counts as failure.
    return !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

TEST_F(StudioExport, ATransitionsPreviewFollowsTheStudioScenesLengthAndIsStoredInItsFile)
{
    const QString scene = movingScene(home.path() + "/wipe.ksprj");
    start(scene);
    struct Case {
        int studioLength;
        int frames;
    };
    // The saved scene has 30 frames itself, so these counts can only come from the studio scene's
    // length: 100 gives all 100, 180 gives half and 300 a third, each at 30 frames a second.
    const Case cases[] = {{100, 100}, {180, 90}, {300, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.studioLength);
        // Changes the scene open in the studio, not the file being saved. Each pass saves the same
        // file again, so the stored clip must be replaced for the next count to hold.
        studio->sceneManager()->currentScene()->setDuration(c.studioLength);
        SaveDialog dialog(studio.get());
        EXPECT_EQ(dialog.windowTitle(), "Save");
        dialog.saveScene(scene);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(dialog.madeMovie());
        const QString clip = home.path() + QStringLiteral("/stored%1.mov").arg(c.studioLength);
        ASSERT_TRUE(storedClip(scene, clip));
        const Probe movie = probe(clip);
        EXPECT_EQ(movie.frames, c.frames);
        EXPECT_EQ(movie.codec, "qtrle");
        EXPECT_EQ(movie.rate, "30/1");
        EXPECT_EQ(movie.size, QSize(384, 216));
    }
    EXPECT_TRUE(QDir(previewFolder()).entryList(QDir::Files).isEmpty()) << "the scene's movie left the folder";
    // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so a zero result
    // means that neither may read, write or enter the folder.
    EXPECT_EQ(QFileInfo(previewFolder()).permissions() & 0x0077, 0) << "the folder is the user's alone";

    // A 45-frame studio scene: the bar (maximum 30) stops at 30.
    studio->sceneManager()->currentScene()->setDuration(45);
    SaveDialog dialog(studio.get());
    dialog.saveScene(scene);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.form()->progressBar->maximum(), 30);
    EXPECT_EQ(dialog.form()->progressBar->value(), 30);

    // A file that does not load makes no movie; the dialog is accepted all the same.
    const QString broken = home.path() + "/broken.ksprj";
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a scene");
    junk.close();
    SaveDialog failed(studio.get());
    failed.saveScene(broken);
    EXPECT_EQ(failed.exec(), QDialog::Accepted);
    EXPECT_FALSE(failed.madeMovie());
}

TEST_F(StudioExport, ATemplatesPreviewIsNamedAfterItsFileAndAnEmptyTemplateMakesNone)
{
    start(movingScene(home.path() + "/moving.ksprj"));
    studio->sceneManager()->currentScene()->setDuration(60);
    using KStudio::PropertyValue;
    KStudio::ObjectTemplateData box;
    box.typeName = "RectangleShape";
    box.properties.insert("name", PropertyValue{KStudio::PT_STRING, QString("old-box"), QString()});
    box.properties.insert("size", PropertyValue{KStudio::PT_RECT, QRectF(0, 0, 40, 40), QString()});
    box.properties.insert("position", PropertyValue{KStudio::PT_POINT, QPointF(60, 60), QString()});
    box.properties.insert("displayType", PropertyValue{KStudio::PT_BOOL, true, QString()});
    const QString file = home.path() + "/Templates/Lower Third.kstpl";
    box.filePath = file;
    // Copies box, so its properties and filePath have to be set before this line. The dialogs get
    // the address of the vector, which therefore stands outside their blocks.
    const std::vector<KStudio::ObjectTemplateData> entries{box};
    {
        SaveDialog dialog(studio.get());
        dialog.saveTemplate(file, &entries);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.form()->progressBar->maximum(), 90);
    }
    // Only the file's name is used, with its extension exchanged: "Lower Third.kstpl" becomes
    // "Lower Third.mov" in the preview folder.
    const QString movie = previewFolder() + "/Lower Third.mov";
    const Probe preview = probe(movie);
    EXPECT_EQ(preview.frames, 60);
    EXPECT_EQ(preview.codec, "qtrle");
    EXPECT_EQ(preview.size, QSize(192, 108));

    // Through the window as the library calls it: the clip goes where the library asks.
    const QString clip = home.path() + "/asked.mov";
    EXPECT_TRUE(studio->saveTemplate(file, &entries, clip));
    EXPECT_EQ(probe(clip).frames, 60);

    const std::vector<KStudio::ObjectTemplateData> none;
    // The first dialog's movie has the same name, so it is removed here; left in place, it would
    // make the last check fail although the empty template wrote nothing.
    QFile::remove(movie);
    SaveDialog empty(studio.get());
    empty.saveTemplate(file, &none);
    EXPECT_EQ(empty.exec(), QDialog::Accepted);
    EXPECT_FALSE(empty.madeMovie());
    EXPECT_FALSE(QFileInfo::exists(movie));
}
