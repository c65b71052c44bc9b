// The operator's panels in the running program (project loaded, engine running in real time,
// Xvfb): CAM 1 plays a clip of four coloured quadrants, CAM 2 one of two coloured halves. Clicks
// on TAKE, FTB and a keyer's TAKE and a drag of the T-bar are read back from the program picture
// the engine hands out.
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/switcher/DskWidget.h"
#include "app/switcher/PTZWidget.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/TransitionWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PanelTestSupport.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libingest/ndi/NdiManager.h"
#include "runtimes/ndi/NdiLib.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "testsupport/MediaFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QDialogButtonBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using apptest::TempHome;
using apptest::waitUntil;

namespace {

// The clips are built to this size and the preset's output is set from it, so a clip pixel meets a
// program pixel without scaling. The RESOLUTION text in SetUp repeats the same 320x180 by hand and
// has to follow any change here.
constexpr int kW = 320;
constexpr int kH = 180;

// Four synthetic colour inputs of 160x90 are tiled into one 320x180 picture. The order of the
// colour list fixes the places: inputs 0 and 1 (red, green) form the top row, 2 and 3 (blue,
// white) the bottom one. Since the four corners differ, a picture that is flipped or mirrored
// cannot pass as upright.
bool makeQuadrantClip(const QString& path, double seconds)
{
    QStringList args;
    for (const char* colour : {"0xFF0000", "0x00FF00", "0x0000FF", "0xFFFFFF"})
        args << "-f" << "lavfi" << "-i"
             << QString("color=c=%1:s=%2x%3:r=25:d=%4").arg(colour).arg(kW / 2).arg(kH / 2).arg(seconds);
    args << "-filter_complex" << "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format=yuv420p[v]" << "-map" << "[v]"
         << "-c:v" << "libx264" << "-bf" << "2" << "-g" << "25" << path;
    return tqtest::ffmpeg(args);
}

// Cyan on the left half, magenta on the right.
bool makeHalvesClip(const QString& path, double seconds)
{
    QStringList args;
    for (const char* colour : {"0x00FFFF", "0xFF00FF"})
        args << "-f" << "lavfi" << "-i" << QString("color=c=%1:s=%2x%3:r=25:d=%4").arg(colour).arg(kW / 2).arg(kH).arg(seconds);
    args << "-filter_complex" << "[0][1]hstack,format=yuv420p[v]" << "-map" << "[v]" << "-c:v" << "libx264" << path;
    return tqtest::ffmpeg(args);
}

// The tolerance applies to each channel by itself and leaves room for the YUV conversion and lossy
// coding. With 60, an expected 255 accepts 195 and up and an expected 0 accepts up to 60, so cyan
// and magenta can't be mistaken for one another.
bool near(const QColor& c, int r, int g, int b, int tolerance = 60)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

// Samples the middle of each half, (80, 90) and (240, 90) in a 320x180 picture, well away from the
// seam where the subsampled chroma of the two colours mixes. The text in why is written on success
// too, so after a failed wait it holds the colours of the last picture checked. The image must not
// be null.
bool halves(const QImage& image, QString* why)
{
    const QColor left = image.pixelColor(image.width() / 4, image.height() / 2);
    const QColor right = image.pixelColor(3 * image.width() / 4, image.height() / 2);
    *why = QString("left %1 right %2").arg(left.name(), right.name());
    return near(left, 0, 255, 255) && near(right, 255, 0, 255);
}

// One pixel in the centre is enough: at 320x180 that is (160, 90), which falls in the magenta half
// of CAM 2's clip, so its red channel stays far above 30 until the fade has really darkened the
// program.
bool black(const QImage& image, QString* why)
{
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    *why = c.name();
    return c.red() < 30 && c.green() < 30 && c.blue() < 30;
}

class OperatorPanelsTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends the set-up and skips the test body, but TearDown still runs, which
    // is why the pointers start as null and are tested there. The environment has to be in place
    // before initializeEngine, because the engine and its runtimes start from that call.
    void SetUp() override
    {
        // SDL's dummy driver lets audio open on a machine without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(folder.isValid());
        // Our NDI runtime's senders announce themselves in a folder of this test's own, and
        // its call log shows what reaches them.
        QDir().mkpath(folder.filePath("ndi"));
        // setenv copies the text, so the temporary behind qPrintable may end with the statement.
        // The final 1 replaces a value inherited from the shell or an earlier test.
        setenv("TQ_NDI_DIRECTORY", qPrintable(folder.filePath("ndi")), 1);
        setenv("TQ_NDI_LOG", qPrintable(folder.filePath("ndi.log")), 1);
        // This becomes the first part of the source name that the PTZ test searches for, "STUDIO
        // (PTZ Cam)".
        setenv("TQ_NDI_MACHINE", "STUDIO", 1);
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        document.insert("APPLICATION",
                        QJsonObject{{"APPNAME", "TornquilTest"}, {"RESOLUTION", "320x180"}, {"FRAMERATE", "25"}});
        // The preset carries the same size and rate as the APPLICATION entry above; both the
        // engine and the project load receive it, and clipInCamera copies it for its inputs.
        preset.videoOutput()->width = kW;
        preset.videoOutput()->height = kH;
        preset.videoOutput()->frameRate = 25;
        manager.setJsonObject(document);
        ASSERT_TRUE(manager.initializeEngine(preset));
        manager.projectLoad(home.path() + "/panels.tqprj", preset, true);
        // The instances are fetched once the engine is up and the project is loaded, and checked
        // before anything below uses them.
        engine = KinetEngine::instance();
        media = MediaManager::instance();
        window = WindowManager::instance();
        ASSERT_NE(engine, nullptr);
        ASSERT_NE(media, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(folder.isValid());
        panel = window->videoMixerWidget();
        ASSERT_NE(panel, nullptr);
        strip = panel->switcherMixerWidget();

        const QString quadrants = folder.filePath("quadrants.mp4");
        const QString split = folder.filePath("halves.mp4");
        ASSERT_TRUE(makeQuadrantClip(quadrants, 30));
        ASSERT_TRUE(makeHalvesClip(split, 30));
        // Camera indexes count from zero: slot 0 is "CAM 1" and slot 1 is "CAM 2" in the control
        // values.
        ASSERT_TRUE(clipInCamera(0, quadrants));
        ASSERT_TRUE(clipInCamera(1, split));
        window->resize(1900, 1060);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // The order matters: on each bus the engine first lets go of its transition, seek, preview and
    // program, and the inputs are cleared after that, so no bus still points at an input that is
    // being removed.
    void TearDown() override
    {
        if (engine)
            for (int bus = 0; bus < engine->transitions().size(); ++bus) {
                engine->transition(bus)->setTransition(nullptr);
                engine->seekingTransitionClear(bus);
                engine->setPreview(bus, nullptr, false);
                engine->setProgram(bus, nullptr);
            }
        if (media)
            media->clearItems();
    }

    MediaGroup* cam(int index) const { return media->itemOfType(LayoutType::Cam, index); }
    // The defaults address the switcher's own controls; the keyer's control value is reached by
    // passing LayoutType::Dsk and the keyer's index.
    Variant* v(int command, int layout = LayoutType::Switcher, int index = 0) const
    {
        return ModelManager::instance()->variant(command, layout, index);
    }

    // Returns false if the input is refused or shows no frame within 20 seconds, so the caller's
    // ASSERT stops the set-up. Working on a copy keeps the fixture's preset free of the clip's
    // path and kind.
    bool clipInCamera(int index, const QString& path)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        SourcePath::set(p, path);
        if (!media->setMedia(LayoutType::Cam, index, &p))
            return false;
        // A framebuffer behind the texture is taken as the sign that the input can be drawn. The
        // terms go from media to texture to framebuffer so that none is asked of a null pointer
        // while the clip is still opening.
        if (!waitUntil([&] { return cam(index)->media() && cam(index)->texture() && cam(index)->texture()->textureFbo(); },
                       20000))
            return false;
        cam(index)->play(false);
        return true;
    }

    // The program picture as the engine grabs it.
    QImage programPicture()
    {
        // The spy is connected before the request goes out, so a quick answer is not missed.
        QSignalSpy grabbed(engine, &KinetEngine::grabChanged);
        Snapshot request;
        request.type = Snapshot::Program;
        engine->snapshots({request});
        // The wait runs the event loop for up to 3 seconds. On a timeout the caller gets a null
        // image, which programShows counts as one failed attempt.
        if (!grabbed.wait(3000) || grabbed.isEmpty())
            return QImage();
        // The picture is the signal's second argument. Converting it to RGB32 gives the colour
        // checks one known pixel format.
        return ImageOps::converted(grabbed.takeFirst().at(1).value<QImage>(), QImage::Format_RGB32);
    }

    // Waits for a program picture that passes check.
    bool programShows(const std::function<bool(const QImage&, QString*)>& check, QString* why, int attempts = 40)
    {
        // A control or media pointer can change before the new picture has been rendered, so a
        // wrong picture is a reason to try again, not a failure. With the default 40 attempts a
        // steady wrong picture costs about 2 seconds of pauses plus the grabs; if no grab is
        // answered at all, it takes about two minutes (40 times 3.05 s). In that case why keeps
        // its earlier text.
        for (int i = 0; i < attempts; ++i) {
            const QImage picture = programPicture();
            if (!picture.isNull() && check(picture, why))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // Sends a real press and release to the button's centre, so the test goes the operator's way
    // through the widget. The ASSERT leaves this helper alone: after a null button the calling
    // test carries on.
    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }

    // Searches the whole widget tree under the panel by object name and gives null when nothing
    // matches, so renaming a widget in the form breaks the tests at run time, not at compile time.
    template <typename T> T* named(const char* name) const { return panel->findChild<T*>(QLatin1String(name)); }

    // Members are destroyed in reverse order, so the home folder, where the project file lies,
    // outlives the project manager.
    TempHome home;
    ProjectManager manager;
    ProjectPreset preset;
    KinetEngine* engine = nullptr;
    MediaManager* media = nullptr;
    WindowManager* window = nullptr;
    VideoMixerWidget* panel = nullptr;
    SwitcherMixerWidget* strip = nullptr;
    QTemporaryDir folder;
};

// Fits the three-argument helper to the shape programShows expects, with the same tolerance as
// near.
const auto quadrants = [](const QImage& image, QString* why) { return enginetest::quadrantsUpright(image, why, 60); };

} // namespace

// Each step waits first for the engine's state and then for the picture. The first wait shows that
// the command arrived, the second that it is visible, so a failure tells which half broke.
TEST_F(OperatorPanelsTest, TakeFadeToBlackAndAKeyerReachTheProgram)
{
    v(CommandType::SwitcherSelectPgm)->setValue(QString("CAM 1"));
    v(CommandType::SwitcherSelectPvw)->setValue(QString("CAM 2"));
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == cam(0); }, 5000));
    QString why;
    // The colour check needs full opacity; a program still fading in would be too dark to pass.
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    EXPECT_TRUE(programShows(quadrants, &why)) << "CAM 1 on program, upright: " << qPrintable(why);

    // TAKE: CAM 2's halves on program.
    click(named<QPushButton>("switcher_take_btn"));
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == cam(1); }, 5000));
    EXPECT_TRUE(programShows(halves, &why)) << qPrintable(why);
    EXPECT_EQ(v(CommandType::SwitcherSelectPgm)->strValue, "CAM 2");

    // FTB fades the program to black and back.
    QPushButton* ftb = named<QPushButton>("switcher_ftb_btn");
    click(ftb);
    EXPECT_TRUE(ftb->isChecked());
    EXPECT_EQ(v(CommandType::SwitcherFtb)->strValue, "1");
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() <= 0.0; }, 5000));
    EXPECT_TRUE(programShows(black, &why)) << qPrintable(why);
    click(ftb);
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 5000));
    EXPECT_TRUE(programShows(halves, &why)) << qPrintable(why);

    // DSK 1 keys CAM 1 over the program with its TAKE, and lets it go.
    DskWidget* dsk = panel->dskWidgets()[0];
    // Entry 0 may already be the current one, and setting the same index again is no change and
    // would select nothing. Going through entry 1 makes the choice of CAM 1 a real change.
    dsk->ui.dskMediaList->setCurrentIndex(1);
    dsk->ui.dskMediaList->setCurrentIndex(0);
    EXPECT_EQ(v(CommandType::DskSelectMedia, LayoutType::Dsk, 0)->strValue, "CAM 1");
    click(dsk->ui.dskTake);
    EXPECT_TRUE(dsk->ui.dskTake->isChecked());
    // Bus 1 belongs to this first keyer, while bus 0 carries the background. CAM 1's clip fills
    // the whole frame, so the quadrants show only if the key lies above CAM 2.
    ASSERT_TRUE(waitUntil([&] { return engine->transition(1)->programMedia() == cam(0); }, 5000));
    EXPECT_TRUE(programShows(quadrants, &why)) << "keyed over the program: " << qPrintable(why);
    click(dsk->ui.dskTake);
    ASSERT_TRUE(waitUntil([&] { return engine->transition(1)->programMedia() == nullptr; }, 5000));
    EXPECT_TRUE(programShows(halves, &why)) << qPrintable(why);
}

TEST_F(OperatorPanelsTest, DraggingTheTBarRunsTheTransitionByHandAndTakesAtItsEnd)
{
    v(CommandType::SwitcherSelectPgm)->setValue(QString("CAM 1"));
    v(CommandType::SwitcherSelectPvw)->setValue(QString("CAM 2"));
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == cam(0); }, 5000));

    // The background panel holds a transition of the tests' own, chosen by the operator.
    TransitionWidget* background = strip->transitionWidget();
    // The effect stores the last percentage and the two media it was given, which the checks at
    // half way read back.
    auto* effect = new paneltest::TestTransition(25);
    background->appendItem(paneltest::itemWith("Test", effect));
    // The row just appended is the last one. The ASSERT below makes sure the engine holds this
    // very object, or the later readings of effect would mean nothing.
    background->currentRowChange(background->form()->listWidget->count() - 1);
    ASSERT_EQ(engine->transition(0)->transition(), effect);

    SwitcherSlider* tbar = strip->switcherSlider();
    // The operator gives the switcher all the height the window has and scrolls to the T-bar.
    window->form()->mainSplitter->setSizes({10000, 0});
    // The new splitter sizes have to be laid out before the scroll area can work out where the
    // T-bar is.
    QCoreApplication::processEvents();
    panel->findChild<QScrollArea*>("scrollArea")->ensureWidgetVisible(tbar, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return tbar->isVisible() && tbar->height() > 80; }, 5000)) << tbar->height();
    const int start = tbar->value();
    ASSERT_TRUE(start == 0 || start == 100) << start;
    const QPoint grip = tbar->handleRect().center();
    // The handle can move by the groove's height less its own, and that distance stands for the
    // full 0 to 100. With a groove of 200 pixels and a handle of 20, travel is 180 and half way is
    // 90 pixels.
    const int travel = tbar->grooveRect().height() - tbar->handleRect().height();
    const int sign = start == 100 ? 1 : -1; // 100 is at the top: draw it down, 0 up
    QTest::mousePress(tbar, Qt::LeftButton, Qt::NoModifier, grip);
    auto moveTo = [&](int pixels) {
        const QPoint at(grip.x(), grip.y() + sign * pixels);
        // In a drag's move event no button is the cause (NoButton) while the left one is held.
        // sendEvent delivers at once, so the slider handles the steps one by one and in order.
        QMouseEvent move(QEvent::MouseMove, at, tbar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tbar, &move);
    };
    // Steps of a tenth up to 5 end at half the travel. Multiplying before dividing keeps the
    // rounding under one pixel: a travel of 183 gives 91 at step 5.
    for (int step = 1; step <= 5; ++step)
        moveTo(travel * step / 10);
    QCoreApplication::processEvents();

    // Half way: the control value, the direction picked at the grab, the effect positioned by
    // hand with the outgoing and incoming cameras, the program not yet taken.
    const int half = v(CommandType::SwitcherSlider)->strValue.toInt();
    // The margin of 8 absorbs the pixel rounding, which weighs more the shorter the groove is.
    EXPECT_NEAR(half, 50, 8);
    EXPECT_EQ(v(CommandType::SwitcherDirection)->strValue, start == 100 ? "1" : "0");
    EXPECT_NEAR(effect->lastPercent, 50, 8);
    EXPECT_TRUE(engine->transition(0)->isSeekingActive());
    EXPECT_EQ(effect->slot[0], cam(0));
    EXPECT_EQ(effect->slot[1], cam(1));
    EXPECT_EQ(engine->transition(0)->programMedia(), cam(0));

    // On to the far end: CAM 2 is on program.
    for (int step = 6; step <= 12; ++step)
        moveTo(travel * step / 10);
    // The drag goes on to 12 tenths, 216 pixels for a travel of 180, so rounding can't leave it
    // short of the end. The slider has to stop at its limit: 100 from a start at 0, 0 from a start
    // at 100.
    QTest::mouseRelease(tbar, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), grip.y() + sign * travel * 12 / 10));
    EXPECT_EQ(tbar->value(), 100 - start);
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == cam(1); }, 5000));
    // Reaching the end has to hand the bus back from manual seeking as well as take the program.
    EXPECT_FALSE(engine->transition(0)->isSeekingActive());
    QString why;
    EXPECT_TRUE(programShows(halves, &why)) << qPrintable(why);
    engine->transition(0)->setTransition(nullptr);
}

TEST_F(OperatorPanelsTest, TheGearOpensTheBrowserWhoseChoiceTheBackgroundTakesThrough)
{
    v(CommandType::SwitcherSelectPgm)->setValue(QString("CAM 1"));
    v(CommandType::SwitcherSelectPvw)->setValue(QString("CAM 2"));
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == cam(0); }, 5000));
    TransitionWidget* background = strip->transitionWidget();
    ASSERT_EQ(background->form()->listWidget->count(), 6);
    ASSERT_NE(background->currentItem(), nullptr) << "the row of the control value is chosen at load";
    EXPECT_EQ(background->currentItem()->text(), "Fade");
    // Compares pointers: the engine must run the object of the chosen row, not merely one of the
    // same kind.
    EXPECT_EQ(engine->transition(0)->transition(), TransitionItems::transitionOf(background->currentItem()));

    // The gear shows the browser in place of the switcher panel.
    auto* stack = window->form()->switcherContainer;
    click(background->form()->transitionSelect);
    // Page 0 of the stack is the switcher panel and page 1 the browser.
    ASSERT_EQ(stack->currentIndex(), 1);
    TransitionListWidget* browser = window->form()->transitionList;
    auto* ui = browser->form();
    EXPECT_EQ(ui->name->text(), "BKGD");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    QListWidgetItem* cube = nullptr;
    for (int row = 0; row < ui->listWidget->count(); ++row)
        if (ui->listWidget->item(row)->text() == "CubeLeft")
            cube = ui->listWidget->item(row);
    ASSERT_NE(cube, nullptr);
    // An item scrolled out of sight has a rectangle outside the viewport, where the click would
    // miss it.
    ui->listWidget->scrollToItem(cube);
    QTest::mouseClick(ui->listWidget->viewport(), Qt::LeftButton, Qt::NoModifier,
                      ui->listWidget->visualItemRect(cube).center());
    ASSERT_EQ(ui->listWidget->currentItem(), cube);
    click(ui->okCancel->button(QDialogButtonBox::Ok));
    EXPECT_EQ(stack->currentIndex(), 0);
    // The chosen file is read on a worker, then put into the panel.
    ASSERT_TRUE(waitUntil([&] { return background->currentItem() && background->currentItem()->text() == "CubeLeft"; }));
    EXPECT_EQ(background->form()->listWidget->currentRow(), 0);
    // Fetched after the wait, because the row's transition is replaced when the file has been
    // read.
    ITransition* chosen = TransitionItems::transitionOf(background->currentItem());
    EXPECT_EQ(engine->transition(0)->transition(), chosen);
    EXPECT_EQ(background->contentsFiles().value(0), ":/resources/contents/transitions/CubeLeft.ksprj");

    // AUTO through the scene transition takes CAM 2 to program.
    click(named<QPushButton>("switcher_auto_btn"));
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == cam(1); }, 5000));
    QString why;
    EXPECT_TRUE(programShows(halves, &why)) << qPrintable(why);
    // The switcher is locked while AUTO runs, so the test also waits until the operator can use it
    // again.
    EXPECT_TRUE(waitUntil([&] { return strip->switcherContainer()->isEnabled(); }, 5000)) << "enabled again";
}

TEST_F(OperatorPanelsTest, APresetDoubleClickedInThePtzTabReachesTheNdiCamera)
{
    NdiManager* ndi = NdiManager::instance();
    ASSERT_NE(ndi, nullptr);
    NDIlib_v4* lib = ndi->ndiLib();
    ASSERT_NE(lib, nullptr) << "the engine loaded no NDI runtime";
    // A camera on the network that can be steered: it says so in its connection metadata and
    // sends a small picture every 40 ms.
    NDIlib_send_create_t settings{"PTZ Cam", nullptr, false, false};
    // Both clock flags are false, so the sender does not pace the frames itself; the timer below
    // does.
    NdiSendHandle camera = lib->send_create(&settings);
    ASSERT_NE(camera, nullptr);
    QByteArray capabilities("<ndi_capabilities ntk_ptz=\"true\"/>");
    NDIlib_metadata_frame_t metadata{int(capabilities.size()), 0, capabilities.data()};
    // Connection metadata goes to a receiver when it connects, so it has to be added before CAM 3
    // opens the source.
    lib->send_add_connection_metadata(camera, &metadata);
    // UYVY takes two bytes a pixel, 4608 in all: even bytes are chroma, neutral at 128, and odd
    // bytes are luma. An asynchronous send goes on reading the buffer after the call returns, so
    // it lives outside the timer's function and stays until the sender is destroyed.
    std::vector<uint8_t> picture(64 * 36 * 2);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = i % 2 ? 120 : 128; // grey: the picture does not matter here
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        NDIlib_video_frame_v2_t video{};
        video.width = 64;
        video.height = 36;
        video.fourcc = NdiFourCC_UYVY;
        video.frame_rate_n = 25;
        video.frame_rate_d = 1;
        video.aspect = 16.f / 9.f;
        video.frame_format = NdiFormatProgressive;
        video.timecode = NDI_SEND_TIMECODE_SYNTHESIZE;
        video.data = picture.data();
        video.line_stride = 64 * 2;
        lib->send_send_video_async_v2(camera, &video);
    });
    // 40 ms matches the 25 frames a second declared in the frame. The timer fires only while
    // events are processed, so the camera sends during the waits.
    frames.start(40);

    NdiSource found;
    // Discovery takes time, so the list is searched anew on each poll. In addresses the key is the
    // URL and the value the source name; both are copied into the input's preset below.
    ASSERT_TRUE(waitUntil([&] {
        for (const NdiInfo& info : ndi->ndiInfos())
            for (const NdiSource& s : info.sources)
                if (s.addresses.first() == "STUDIO (PTZ Cam)") {
                    found = s;
                    return true;
                }
        return false;
    }, 15000));
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaNdi;
    p.mediaInfo()->source = found.addresses.first();
    p.mediaInfo()->ndiUrl = found.addresses.firstKey();
    ASSERT_TRUE(media->setMedia(LayoutType::Cam, 2, &p));
    // The link type follows from the camera's metadata, so it is known only some time after the
    // input has connected.
    ASSERT_TRUE(waitUntil([&] { return cam(2)->media() && cam(2)->ptzSetting().type == PtzSettings::LINK_NDI; }, 20000))
        << "CAM 3 steers its camera through the NDI source";

    // The operator opens the PTZ tab, picks Camera 3 and double-clicks the preset captioned 4.
    PTZWidget* ptz = window->ptzWidget();
    ASSERT_NE(ptz, nullptr);
    auto* tabs = window->form()->media1Tab;
    // Finds the page that contains the PTZ widget, so the order of the tabs may change.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(ptz))
            tabs->setCurrentIndex(i);
    ASSERT_TRUE(waitUntil([&] { return ptz->isVisible(); }, 5000));
    QListWidget* cameras = ptz->cameraList();
    QTest::mouseClick(cameras->viewport(), Qt::LeftButton, Qt::NoModifier, cameras->visualItemRect(cameras->item(2)).center());
    ASSERT_EQ(ptz->camera(), 2);
    QListWidget* presets = ptz->presetList();
    // Presets count from zero: the fourth item, captioned 4, is number 3 in the log and in
    // currentPreset.
    const QPoint at = presets->visualItemRect(presets->item(3)).center();
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    QString log;
    // The log is read again from its start on each poll, and the last reading stays in log for the
    // failure message.
    EXPECT_TRUE(waitUntil([&] {
        QFile file(folder.filePath("ndi.log"));
        if (file.open(QIODevice::ReadOnly))
            log = QString::fromUtf8(file.readAll());
        return log.contains("ptz STUDIO (PTZ Cam)") && log.contains("preset=3");
    }, 10000)) << qPrintable(log);
    EXPECT_EQ(cam(2)->ptzSetting().currentPreset, 3);
    // The order is needed: the timer stops first so that no frame goes to a destroyed sender, then
    // the input that receives from it is cleared, and the sender goes last.
    frames.stop();
    media->clearItems();
    lib->send_destroy(camera);
}
