// The multiview's canvas and tiles for the layouts, positions and borders, its sources from
// the project's "MULTIVIEW" object and back, which mouse and drag events reach which tile, and
// a window whose display thread is never woken still ending at once when deleted.
#include "app/control/Model.h"
#include "app/render/Multiview.h"
#include "app/render/MultiviewRenderer.h"
#include "app/render/MultiviewSetting.h"
#include "app/render/NormalItem.h"
#include "app/render/Projector.h"
#include "app/render/RenderViewGL.h"
#include "app/tests/AppTestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Tiles {
    RenderViewGL view;
    MultiviewRenderer renderer{&view};

    Tiles(const QSize& frame, const QSize& viewSize, const MultiviewSetting& setting)
    {
        view.resize(viewSize);
        renderer.setFrameSize(frame);
        renderer.initialize(viewSize, &setting);
    }
    QRect rect(int i) const { return renderer.items().at(i)->previewRect(); }
    QString name(int i) const
    {
        const NormalItem* tile = renderer.items().at(i);
        return QString("%1/%2").arg(tile->layoutType()).arg(tile->layoutIndex());
    }
};

MultiviewSetting layoutOf(int layout, int position = 0, int border = 4)
{
    MultiviewSetting setting = MultiviewSetting::defaults(layout);
    setting.layoutPosition = position;
    setting.borderStyle = border;
    return setting;
}

QMap<int, int> source(int type, int index)
{
    QMap<int, int> map;
    map.insert(type, index);
    return map;
}

} // namespace

TEST(MultiviewLayout, CanvasAndTileRectanglesOfTheLayouts)
{
    {
        Tiles tiles(QSize(1920, 1080), QSize(1920, 1200), layoutOf(10));
        EXPECT_EQ(tiles.renderer.canvasSize(), QSize(1920, 1080));
        EXPECT_EQ(tiles.renderer.canvasOffset(), QPoint(0, 60));
        ASSERT_EQ(tiles.renderer.items().size(), 10);
        EXPECT_EQ(tiles.rect(0), QRect(QPoint(4, 4), QPoint(955, 535)));
        EXPECT_EQ(tiles.rect(1), QRect(QPoint(964, 4), QPoint(1915, 535)));
        EXPECT_EQ(tiles.rect(2), QRect(QPoint(4, 544), QPoint(475, 805)));
        EXPECT_EQ(tiles.rect(9), QRect(QPoint(1444, 814), QPoint(1915, 1075)));
        EXPECT_EQ(tiles.name(0), QString("%1/0").arg(LayoutType::Preview));
        EXPECT_EQ(tiles.name(1), QString("%1/0").arg(LayoutType::Program));
        EXPECT_EQ(tiles.name(2), QString("%1/0").arg(LayoutType::Cam));
        // A hit at the view's position lands on the tile under it, minus the canvas offset.
        EXPECT_EQ(tiles.renderer.containItem(QPoint(10, 70)), tiles.renderer.items().at(0));
        EXPECT_EQ(tiles.renderer.containItem(QPoint(10, 10)), nullptr) << "in the black band above";
    }
    {
        Tiles tiles(QSize(1920, 1080), QSize(2560, 1440), layoutOf(10));
        EXPECT_EQ(tiles.renderer.canvasSize(), QSize(2560, 1440));
        EXPECT_EQ(tiles.renderer.canvasOffset(), QPoint(0, 0));
    }
    {
        // Cells 333 wide: the last column ends at 998 before the inset.
        Tiles tiles(QSize(1000, 1000), QSize(1000, 1000), layoutOf(9, 0, 1));
        ASSERT_EQ(tiles.renderer.items().size(), 9);
        EXPECT_EQ(tiles.rect(2), QRect(QPoint(667, 1), QPoint(997, 331)));
        EXPECT_EQ(tiles.rect(8).right(), 997);
    }
    {
        // Layout 13 "RightBottom": the large tile at the bottom right, small ones row by row.
        Tiles tiles(QSize(1920, 1080), QSize(1920, 1080), layoutOf(13, 3));
        EXPECT_EQ(tiles.rect(0), QRect(QPoint(964, 544), QPoint(1915, 1075)));
        EXPECT_EQ(tiles.rect(1), QRect(QPoint(4, 4), QPoint(475, 265)));
        EXPECT_EQ(tiles.rect(12), QRect(QPoint(484, 814), QPoint(955, 1075)));
    }
}

TEST(MultiviewLayout, PositionsCountsAndSources)
{
    struct Case {
        MultiviewSetting setting;
        int tiles;
        int position;
        bool laidOut;
    };
    const Case cases[] = {
        {layoutOf(10, 7), 10, 3, true},  {layoutOf(10, -2), 10, 0, true}, {layoutOf(-1), 10, 0, true},
        {layoutOf(25), 20, 0, false},    {layoutOf(0), 2, 0, false},      {layoutOf(16), 16, 0, true},
    };
    for (const Case& c : cases) {
        Tiles tiles(QSize(1920, 1080), QSize(1920, 1080), c.setting);
        const int layout = c.setting.layout;
        ASSERT_EQ(tiles.renderer.items().size(), c.tiles) << layout;
        EXPECT_EQ(tiles.renderer.setting().layoutPosition, c.position) << layout;
        EXPECT_EQ(!tiles.rect(0).isEmpty(), c.laidOut) << layout;
    }
    {
        // Layout 4: PREVIEW, PROGRAM, CAM 1, CAM 2. A layout of 16 ends with NONE tiles.
        Tiles four(QSize(1920, 1080), QSize(1920, 1080), layoutOf(4));
        EXPECT_EQ(four.name(3), QString("%1/1").arg(LayoutType::Cam));
    }
    {
        // A source naming a CAM slot that does not exist is skipped: CLIP 1 takes tile 0; then
        // PROGRAM, a name that is no slot (skipped) and NONE.
        MultiviewSetting setting = layoutOf(4);
        setting.sources = {source(LayoutType::Cam, SlotCount::Cam + 5), source(LayoutType::Clip, 0),
                           source(LayoutType::Program, -2), source(-1, 3), source(LayoutType::None, -2)};
        Tiles tiles(QSize(1920, 1080), QSize(1920, 1080), setting);
        EXPECT_EQ(tiles.name(0), QString("%1/0").arg(LayoutType::Clip));
        EXPECT_EQ(tiles.name(1), QString("%1/0").arg(LayoutType::Program));
        EXPECT_EQ(tiles.name(2), QString("%1/0").arg(LayoutType::None));
        EXPECT_EQ(tiles.name(3), QString("%1/1").arg(LayoutType::Cam)) << "the default stays";
        EXPECT_EQ(tiles.renderer.itemNames(), QStringList({"CLIP 1", "PROGRAM", "NONE", "CAM 2"}));
    }
}

TEST(MultiviewLayout, TheProjectObjectReadAndWritten)
{
    // Tiles 0, 1, 2 name CAM 2, nothing and PROGRAM: the empty entry takes no place.
    QJsonObject multiview{{"MULTIVIEW 4", QJsonObject{{"BorderStyle", 1},
                                                      {"TextPosition", 2},
                                                      {"EnableMouse", true},
                                                      {"Sources", QJsonObject{{"0", "CAM 2"}, {"1", ""}, {"2", "PROGRAM"}}},
                                                      {"Kept", 7}}},
                          {"MULTIVIEW 9", QJsonObject{{"BorderStyle", 1}}}};
    MultiviewSetting setting = MultiviewSetting::defaults(4);
    MultiviewSetting::read(multiview, &setting);
    EXPECT_EQ(setting.borderStyle, 1);
    EXPECT_EQ(setting.textPosition, 2);
    EXPECT_TRUE(setting.enableMouse);
    EXPECT_TRUE(setting.enableVolumeMeter) << "missing keys take their defaults";
    ASSERT_EQ(setting.sources.size(), 2);
    EXPECT_EQ(setting.sources.at(0), source(LayoutType::Cam, 1));
    EXPECT_EQ(setting.sources.at(1).firstKey(), int(LayoutType::Program));

    MultiviewSetting missing = MultiviewSetting::defaults(16);
    MultiviewSetting::read(multiview, &missing);
    EXPECT_EQ(missing.borderStyle, 4);
    EXPECT_TRUE(missing.sources.isEmpty());

    const QJsonObject written = MultiviewSetting::write(multiview, setting, {"CAM 2", "PROGRAM", "CAM 1", "NONE"});
    const QJsonObject entry = written.value("MULTIVIEW 4").toObject();
    for (const char* key : {"LayoutPosition", "BorderStyle", "TextPosition", "EnableMouse", "EnableVolumeMeter", "EnableText", "Sources"})
        EXPECT_TRUE(entry.contains(key)) << key;
    EXPECT_EQ(entry.value("Kept").toInt(), 7) << "other keys stay";
    EXPECT_EQ(entry.value("Sources").toObject().value("3").toString(), "NONE");
    EXPECT_EQ(written.value("MULTIVIEW 9"), multiview.value("MULTIVIEW 9")) << "other layouts stay";
}

TEST(MultiviewLayout, MouseReachesTilesOnlyWhenEnabledAndLeaveAlways)
{
    Tiles tiles(QSize(1920, 1080), QSize(1920, 1200), layoutOf(10));
    NormalItem* cam = tiles.renderer.items().at(2);
    // Over the gear square of the CAM 1 tile, at its view position (canvas offset added).
    const QPoint gear = cam->gearRect().center() + tiles.renderer.canvasOffset();
    const auto move = [&](const QPoint& at) {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        tiles.renderer.mouseMoveEvent(&event);
    };
    move(gear);
    EXPECT_FALSE(cam->isHorver()) << "mouse off: nothing reaches a tile";
    tiles.renderer.setEnableMouse(true);
    move(gear - tiles.renderer.canvasOffset());
    EXPECT_FALSE(cam->isHorver()) << "positions are taken minus the canvas offset";
    move(gear);
    EXPECT_TRUE(cam->isHorver());
    tiles.renderer.setEnableMouse(false);
    QEvent leave(QEvent::Leave);
    tiles.renderer.leaveEvent(&leave);
    EXPECT_FALSE(cam->isHorver()) << "leave reaches the tiles with the mouse off";
}

TEST(MultiviewWindow, AWindowNeverWokenEndsAtOnceWhenDeleted)
{
    // No engine: the window's own display thread waits for frames that never come.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    OutputInfo info;
    info.deviceType = 1;
    info.usage = LayoutType::Multiview;
    info.index = 4;
    info.deviceName = MonitorOutput::screenText(screen);
    ProjectPreset preset;
    preset.videoOutput()->width = 320;
    preset.videoOutput()->height = 180;
    {
        Multiview unmatched(nullptr);
        OutputInfo gone = info;
        gone.deviceName = "Gone (1920x1080)";
        EXPECT_FALSE(unmatched.initialize(&preset, gone));
        EXPECT_EQ(unmatched.renderer(), nullptr) << "nothing made without its screen";
    }
    for (int round = 0; round < 3; ++round) {
        auto* window = new Multiview(nullptr);
        ASSERT_TRUE(window->initialize(&preset, info));
        EXPECT_EQ(window->targetScreen(), screen);
        ASSERT_TRUE(window->start());
        QTest::qWait(30 * round);
        QElapsedTimer clock;
        clock.start();
        delete window;
        EXPECT_LT(clock.elapsed(), 1000) << "round " << round;
    }
    // A screen matches by its name and its size; another size is another screen.
    EXPECT_EQ(MonitorOutput::matchScreen(info.deviceName), screen);
    EXPECT_EQ(MonitorOutput::matchScreen(screen->name() + " (1x1)"), nullptr);
    {
        // A projector on a name of no screen keeps its place and its title names its source;
        // Escape closes it only while it is full screen.
        Projector projector(nullptr);
        OutputInfo program = info;
        program.usage = LayoutType::Program;
        program.index = -1;
        program.deviceName = "Gone (1920x1080)";
        const QPoint place = projector.pos();
        EXPECT_TRUE(projector.initialize(&preset, program));
        EXPECT_EQ(projector.windowTitle(), "Projector - PROGRAM");
        EXPECT_EQ(projector.targetScreen(), nullptr);
        EXPECT_EQ(projector.pos(), place);
        projector.setAttribute(Qt::WA_DeleteOnClose, false);
        projector.show();
        QTest::keyClick(&projector, Qt::Key_Escape);
        EXPECT_TRUE(projector.isVisible()) << "not full screen: Escape does nothing";
        projector.showFullScreen();
        QTest::keyClick(&projector, Qt::Key_Escape);
        EXPECT_FALSE(projector.isVisible());
    }
}
