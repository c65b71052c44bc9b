// The readers of the program and of the clip's own picture while a lone clip on PROGRAM takes the
// direct road (its decoded picture goes to the recording as it is and its texture is drawn only
// for whoever shows it): the main window put away, so no view of it shows the clip, the program
// recorded, and a monitor window the operator opens with Playout (a projector of the program,
// of the clean program, of the preview, of CLIP 1, or the multiview), or CLIP 1's input settings
// with their live preview, must show the clip's every picture as it goes on program. The clip's grey is its picture number; what the window's screen
// shows, read from the X server, is judged against the recording at the same moment.
#include "app/config/ConfigDialog.h"
#include "app/config/preview/PreviewWidget.h"
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/outputs/RecordingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/Multiview.h"
#include "app/render/MultiviewRenderer.h"
#include "app/render/NormalItem.h"
#include "app/render/Projector.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/MonitorProjectFixture.h"
#include "app/window/WindowManager.h"
#include "libcommon/image/ImageOps.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using apptest::waitUntil;

namespace {

using monitortest::kH;
using monitortest::kW;
constexpr int kRate = 25;
// The clip's grey is 8 (n mod 32) for its picture n.
constexpr int kNumbers = 32;

// The picture number a grey shows.
int numberOf(double grey) { return int(std::lround(grey / 8.0)) % kNumbers; }

// How far picture a is behind picture b, numbers taken round (-15 .. 16).
int behind(int a, int b)
{
    const int d = ((b - a) % kNumbers + kNumbers) % kNumbers;
    return d > kNumbers / 2 ? d - kNumbers : d;
}

enum class Opening {
    Playout,      // the project's monitor output, opened by the Playout key
    ClipSettings, // CLIP 1's input settings, their live preview on the Input tab
};

// One window the operator opens over the lone clip on program, and the parts of its screen that
// show the clip: a projector's whole picture, the multiview's tiles named, the settings' preview.
struct Reader {
    const char* name;
    Opening opening;
    const char* source;     // the output's "TextureSource"
    bool onPreview;         // CLIP 1 is on the PREVIEW bus as well
    std::vector<int> tiles; // multiview tiles that show the clip (none: a projector)
};

std::ostream& operator<<(std::ostream& out, const Reader& reader) { return out << reader.name; }

// A look at the window: when (ms from the Record click), the picture number each part showed.
struct Look {
    qint64 atMs;
    std::vector<int> numbers;
};

class DirectRoadReaders : public monitortest::MonitorProjectTest, public ::testing::WithParamInterface<Reader> {
protected:
    void TearDown() override
    {
        if (settings)
            settings->hide();
        MonitorProjectTest::TearDown();
    }

    Variant* value(int command, int layoutType = LayoutType::Switcher) const
    {
        return model->variant(command, layoutType, 0);
    }
    MediaGroup* clip1() const { return slot(LayoutType::Clip, 0); }

    // An HD clip (the direct road takes no other) whose whole picture is a grey of 8 (n mod 32)
    // for its picture n, coded with the HD matrix the engine reads it with, playing in CLIP 1
    // (each grey is drawn small and scaled up: a busy machine makes it in a moment).
    bool numberedClip()
    {
        const QString clip = folder.filePath("numbered.mp4");
        return tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i",
                               "color=black:s=16x9:r=25:d=30,format=gray,geq=lum='8*mod(N,32)',"
                               "scale=1280:720:out_color_matrix=bt709:out_range=tv,format=yuv420p",
                               "-colorspace", "bt709", "-c:v", "libx264", "-preset", "veryfast", "-g", "25", clip})
               && clipInSlot(0, clip);
    }

    // The picture numbers of the parts of the screen, read from the X server.
    static std::vector<int> numbersOn(QScreen* screen, const std::vector<QRect>& parts)
    {
        std::vector<int> numbers;
        for (const QRect& part : parts) {
            const QImage shot = ImageOps::converted(
                screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage(), QImage::Format_RGB32);
            long sum = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    sum += qGreen(shot.pixel(x, y));
            const int n = shot.width() * shot.height();
            numbers.push_back(n ? numberOf(double(sum) / n) : -1);
        }
        return numbers;
    }

    // The picture number of each frame of the recorded file, decoded by ffmpeg.
    std::vector<int> recordedNumbers(const QString& file)
    {
        const QString raw = folder.filePath("recorded.gray");
        std::vector<int> numbers;
        if (!tqtest::ffmpeg({"-v", "error", "-i", file, "-vf", "scale=32:18", "-f", "rawvideo", "-pix_fmt", "gray", raw}))
            return numbers;
        QFile data(raw);
        if (!data.open(QIODevice::ReadOnly))
            return numbers;
        const QByteArray all = data.readAll();
        const int size = 32 * 18;
        for (int from = 0; from + size <= all.size(); from += size) {
            long sum = 0;
            for (int y = 7; y < 11; ++y)
                for (int x = 14; x < 18; ++x)
                    sum += quint8(all[from + y * 32 + x]);
            numbers.push_back(numberOf(sum / 16.0));
        }
        return numbers;
    }

    ModelManager* model = nullptr;
    ConfigDialog* settings = nullptr;
};

} // namespace

TEST_P(DirectRoadReaders, TheWindowOpenedOverTheLoneClipOnAirMovesWithTheRecording)
{
    const Reader reader = GetParam();
    const bool multiview = !reader.tiles.empty();
    QScreen* screen = multiview ? wide : small;
    QJsonObject playout;
    if (reader.opening == Opening::Playout)
        playout.insert("EXTERNAL 1", QJsonObject{{"DeviceName", MonitorOutput::screenText(screen)},
                                                 {"DisplayModeName", "180p25"},
                                                 {"TextureSource", reader.source},
                                                 {"DeviceIdx", 0}});
    open(playout);
    if (HasFatalFailure())
        return;
    model = ModelManager::instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    if (multiview)
        manager.write("MULTIVIEW", QJsonObject{{"MULTIVIEW 10", QJsonObject{{"Sources", QJsonObject{
                                                     {"0", "PREVIEW"}, {"1", "PROGRAM"}, {"2", "CLIP 1"}}}}}});
    ASSERT_TRUE(numberedClip());
    value(CommandType::SwitcherSelectPgm)->setValue(QString("CLIP 1"));
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == clip1(); }, 10000));
    if (reader.onPreview) {
        value(CommandType::SwitcherSelectPvw)->setValue(QString("CLIP 1"));
        ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->previewMedia() == clip1(); }, 10000))
            << "CLIP 1 on the PREVIEW bus as well";
    }
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    // No view shows the clip: the window is put away.
    window->hide();
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 10000));

    const QString out = folder.filePath("recording");
    QDir().mkpath(out);
    std::unique_ptr<CodecPreset> profile(enginetest::mp4Profile(out, kW, kH, "rec %C"));
    window->recordingSetupDialog()->setCodecPresets({*profile});
    QElapsedTimer sinceRecord;
    sinceRecord.start();
    value(CommandType::Recording, LayoutType::System)->setValue(true);
    const qint64 alone = engine->framesDirect();
    const bool direct = waitUntil([&] { return engine->framesDirect() > alone + 5; }, 20000);

    // The outputs, as the operator's Playout key turns them on; the settings of CLIP 1 as its
    // tile's menu opens them (the tile is in the window put away: opened by the call it makes).
    std::vector<Look> looks;
    std::set<int> seen;
    qint64 directWhileOpen = 0;
    bool shown = false;
    std::vector<QRect> parts;
    if (direct && reader.opening == Opening::ClipSettings) {
        settings = window->findChild<ConfigDialog*>();
        if (settings) {
            settings->setLayoutType(LayoutType::Clip, 0, 0);
            settings->show();
            PreviewWidget* preview = settings->form()->graphicsView;
            const int queued = preview->queuedDraws();
            shown = QTest::qWaitForWindowExposed(settings)
                    && waitUntil([&] { return preview->queuedDraws() > queued + 3; }, 10000);
            screen = settings->windowHandle()->screen();
            const QPoint centre = preview->viewport()->mapToGlobal(preview->viewport()->rect().center())
                                  - screen->geometry().topLeft();
            parts.push_back(QRect(centre - QPoint(8, 8), QSize(16, 16)));
        }
    } else if (direct) {
        value(CommandType::Playout, LayoutType::System)->setValue(true);
        shown = waitUntil([&] {
            auto* monitor = multiview ? static_cast<MonitorOutput*>(output<Multiview>())
                                      : static_cast<MonitorOutput*>(output<Projector>());
            return monitor && monitor->picturesShown() > 3;
        }, 10000);
    }
    if (shown && reader.opening == Opening::Playout) {
        if (multiview) {
            MultiviewRenderer* tiles = output<Multiview>()->renderer();
            for (int tile : reader.tiles) {
                const QRect rect = tiles->items().at(tile)->previewRect().translated(tiles->canvasOffset());
                parts.push_back(QRect(rect.center() - QPoint(8, 8), QSize(16, 16)));
            }
        } else {
            parts.push_back(QRect(QPoint(640 - 16, 360 - 16), QSize(32, 32)));
        }
    }
    if (shown) {
        const qint64 from = engine->framesDirect();
        const qint64 drawn = engine->framesRendered();
        // Looks until each part has shown eight pictures, odd and even numbers among them (a
        // picture that stopped never does, nor one that takes every other picture of the clip),
        // over two seconds of the engine's frames at least; one look for each frame drawn.
        qint64 looked = -1;
        const auto enough = [&] {
            if (engine->framesRendered() == looked)
                return false;
            looked = engine->framesRendered();
            const qint64 before = sinceRecord.elapsed();
            Look look{0, numbersOn(screen, parts)};
            look.atMs = (before + sinceRecord.elapsed()) / 2;
            looks.push_back(look);
            for (size_t i = 0; i < parts.size(); ++i)
                seen.insert(int(i) * 100 + look.numbers[i]);
            for (size_t i = 0; i < parts.size(); ++i) {
                const auto ofPart = [&](int s) { return s / 100 == int(i); };
                const auto odd = [&](int s) { return ofPart(s) && s % 2 == 1; };
                if (std::count_if(seen.begin(), seen.end(), ofPart) < 8 || std::none_of(seen.begin(), seen.end(), odd)
                    || std::count_if(seen.begin(), seen.end(), odd) == std::count_if(seen.begin(), seen.end(), ofPart))
                    return false;
            }
            return engine->framesRendered() - drawn >= 2 * kRate;
        };
        waitUntil(enough, 20000);
        directWhileOpen = engine->framesDirect() - from;
        if (qEnvironmentVariableIsSet("TQ_KEEP_SHOTS"))
            screen->grabWindow(0).save(qEnvironmentVariable("TQ_KEEP_SHOTS") + "/" + reader.name + ".png");
    }
    // The file's last picture is the last the engine drew before the stop: the file's pictures
    // are placed back from it, a period each.
    const qint64 stopMs = sinceRecord.elapsed();
    value(CommandType::Recording, LayoutType::System)->setValue(false);
    ASSERT_TRUE(apptest::outputsFinished()) << "the recording's file is finished";
    ASSERT_TRUE(direct) << "the lone clip on program takes the direct road while it is recorded";
    ASSERT_TRUE(shown) << "the window opens and shows pictures";
    const QStringList files = QDir(out).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    const std::vector<int> recorded = recordedNumbers(out + "/" + files.first());
    ASSERT_GE(recorded.size(), 25u);

    EXPECT_GT(directWhileOpen, 0) << "the road stays in use while the window shows the clip";
    // Each part showed the picture the recording has for that moment, or one a few frames from
    // it: never more than 3 ahead (the file's pictures are placed back from the stop by the
    // clock), and behind by what a busy machine may hold a window's painting back, up to half a
    // second (a window composed beside the engine's screen paints later still), for nine looks in
    // ten.
    for (size_t i = 0; i < parts.size(); ++i) {
        std::set<int> numbers;
        int off = 0;
        int judged = 0;
        QString shownText;
        for (const Look& look : looks) {
            const qint64 back = (stopMs - look.atMs) * kRate / 1000;
            if (back < 0 || back >= qint64(recorded.size()))
                continue;
            const int onAir = recorded[recorded.size() - 1 - size_t(back)];
            numbers.insert(look.numbers[i]);
            const int lag = behind(look.numbers[i], onAir);
            off += lag < -3 || lag > kRate / 2 ? 1 : 0;
            ++judged;
            const QString pair = QString(" %1/%2").arg(look.numbers[i]).arg(onAir);
            if (!shownText.endsWith(pair))
                shownText += pair;
        }
        const auto odd = [](int n) { return n % 2 == 1; };
        const bool moving = numbers.size() >= 8;
        const bool everyPicture =
            std::any_of(numbers.begin(), numbers.end(), odd) && !std::all_of(numbers.begin(), numbers.end(), odd);
        const bool onTime = judged > 8 && off * 10 <= judged;
        EXPECT_TRUE(moving && everyPicture && onTime)
            << "part " << i << ": " << numbers.size() << " pictures (8 at least), odd and even: " << everyPicture
            << ", " << off << " of " << judged << " looks more than a few frames off the recording; shown/recorded:"
            << qPrintable(shownText);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, DirectRoadReaders,
                         ::testing::Values(Reader{"ProgramProjector", Opening::Playout, "PROGRAM", false, {}},
                                           Reader{"CleanProgramProjector", Opening::Playout, "PROGRAM(CLEAN)", false, {}},
                                           Reader{"PreviewProjectorOfTheClipOnAir", Opening::Playout, "PREVIEW", true, {}},
                                           Reader{"Clip1Projector", Opening::Playout, "CLIP 1", false, {}},
                                           Reader{"Multiview", Opening::Playout, "MULTIVIEW 11", true, {0, 1, 2}},
                                           Reader{"Clip1Settings", Opening::ClipSettings, "", false, {}}),
                         [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.name); });
