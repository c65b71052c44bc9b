#pragma once
// What the canvas tests share: the standalone studio opened on a scene file written by
// kstudio-tool, shown, with the engine rendering its scene, and the canvas read back from its
// GL viewport.

#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/canvas/ViewManager.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libcommon/image/ImageOps.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetstudio/document/SceneManager.h"

#include <QGLWidget>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace canvastest {

// Keeps a GL widget's picture in its back buffer after painting, where the tests read it.
struct KeepBackBuffer : QGLWidget {
    static void on(QGLWidget* widget)
    {
        void (QGLWidget::*keep)(bool) = &KeepBackBuffer::setAutoBufferSwap;
        (widget->*keep)(false);
    }
};

// A scene file of the canvas size given holding what the edit script's lines make (after "new").
inline QString writeScene(const QString& path, const QString& lines, const QSize& canvas = QSize(1920, 1080))
{
    const studiotest::ToolResult run = studiotest::runTool(
        QStringLiteral("new\n") + lines + QStringLiteral("save ") + path + QStringLiteral("\n"),
        QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height()));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return path;
}

// A red rectangle shape of 200 x 100 with its corner at (300, 200) on a transparent scene. The
// shape is kept around its centre: its position is (400, 250) and the engine's scene player
// draws it over (300, 200)-(500, 300).
inline QString redRectangle()
{
    return QStringLiteral("create RectangleShape - Box {\"size\": [0, 0, 200, 100], \"position\": [300, 200], "
                          "\"fill\": {\"type\": 1, \"color\": \"#ffff0000\"}}\n");
}

class StudioCanvas : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { studio.reset(); }

    // The standalone studio on the file at path, shown at the size given, after the engine has
    // rendered the scene into the canvas at least once.
    void open(const QString& path, const QSize& canvas = QSize(1920, 1080), const QSize& window = QSize(1600, 900))
    {
        ProjectPreset preset;
        preset.videoOutput()->width = canvas.width();
        preset.videoOutput()->height = canvas.height();
        studio = std::make_unique<KinetStudio>(nullptr);
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(preset, nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->resize(window);
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
        KeepBackBuffer::on(view()->viewportWidget());
        const int before = view()->frameRepaints();
        ASSERT_TRUE(apptest::waitUntil(
            [&] { return studio->sceneManager()->sceneFrameBuffer && view()->frameRepaints() > before + 1; }, 20000))
            << "the engine renders the scene and the canvas follows";
    }
    GraphicsView* view() const { return studio->graphicsView(); }
    ViewManager* viewManager() const { return ViewManager::instance(); }
    // The canvas as it paints now (read from its GL back buffer, so no window can cover it).
    QImage shot()
    {
        view()->viewport()->repaint();
        return ImageOps::converted(view()->viewportWidget()->grabFrameBuffer(), QImage::Format_RGB32);
    }
    QColor at(const QImage& image, const QPointF& scenePoint) const
    {
        return image.pixelColor(view()->mapFromScene(scenePoint));
    }

    apptest::TempHome home;
    std::unique_ptr<KinetStudio> studio;
};

inline bool isRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

} // namespace canvastest
