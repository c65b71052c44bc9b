// The program with its engine: the main window's switcher view shows the engine's program
// (colour bars in their order, as the X server has them on screen), the statistics overlay
// switches on and off, and remote commands arriving while a project loads or saves (the
// save's local event loop) leave a sane state.
#include "app/control/CommandManager.h"
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PulsedProgramFixture.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libkinetengine/mix/GfxTransition.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QScreen>
#include <gtest/gtest.h>

using apptest::TempHome;

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return apptest::waitUntil(done, timeoutMs);
}
} // namespace

class SwitcherViewTest : public apptest::PulsedProgramTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startProgram("view.tqprj", 25)); }
};

TEST_F(SwitcherViewTest, TheViewShowsTheEngineProgramBarsInOrder)
{
    WindowManager* window = WindowManager::instance();
    ASSERT_TRUE(window->isVisible());
    RenderViewGL* view = window->renderer();
    ASSERT_NE(barsOnProgram(), nullptr);
    const qint64 start = view->composedPictures();
    ASSERT_TRUE(waitFor([&] { return view->composedPictures() > start + 10; })) << "the display loop runs";

    ASSERT_TRUE(waitFor([&] { return engine->programOpacity() >= 1.0; })) << "the fade from black ends";
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    const QRectF program = QRectF(renderer->programRect());
    ASSERT_GT(program.width(), 80);
    bool matched = false;
    QString seen;
    // The bars arrive within a few frames; read what the view composed (the display is shared
    // with other tests' windows, so the screen itself may be covered).
    for (int attempt = 0; attempt < 50 && !matched; ++attempt) {
        const QImage shot = view->grabPicture(2000);
        ASSERT_FALSE(shot.isNull());
        const double ratio = double(shot.width()) / view->width();
        matched = true;
        seen.clear();
        for (int bar = 0; bar < 8; ++bar) {
            const int x = int((program.x() + program.width() * (bar + 0.5) / 8) * ratio);
            const QColor c = shot.pixelColor(x, int(program.center().y() * ratio));
            unsigned char bgra[4];
            tqtest::GeneratedSource::barColor(bar * 40 + 20, 320, bgra);
            seen += QString("(%1,%2,%3) ").arg(c.red()).arg(c.green()).arg(c.blue());
            if (std::abs(c.red() - bgra[2]) > 40 || std::abs(c.green() - bgra[1]) > 40 || std::abs(c.blue() - bgra[0]) > 40)
                matched = false;
        }
        if (matched) {
            // Upright: the label is at the top.
            const auto whiteIn = [&](double top, double bottom) {
                for (double y = top; y < bottom; y += 1)
                    for (double x = program.x(); x < program.x() + 70; x += 1) {
                        const QColor c = shot.pixelColor(int(x * ratio), int(y * ratio));
                        if (c.red() > 150 && c.green() > 150 && c.blue() > 150)
                            return true;
                    }
                return false;
            };
            // The "PROGRAM" label sits on the picture's top: its light text on the program
            // colour there, the first bar itself at the bottom.
            EXPECT_TRUE(whiteIn(program.y() + 2, program.y() + 18));
            const QColor label = shot.pixelColor(int((program.x() + 2) * ratio), int((program.y() + 2) * ratio));
            const QColor bottom = shot.pixelColor(int((program.x() + 2) * ratio), int((program.bottom() - 2) * ratio));
            EXPECT_GT(label.red(), label.green() + 30) << "the label's program colour";
            EXPECT_GT(bottom.green(), 150) << "no label at the bottom";
        }
    }
    EXPECT_TRUE(matched) << qPrintable(seen);

    // The statistics overlay is drawn while shown.
    view->showInfo();
    EXPECT_TRUE(view->isInfoShown());
    const qint64 before = view->composedPictures();
    EXPECT_TRUE(waitFor([&] { return view->composedPictures() > before + 3; }));
    view->showInfo();
    EXPECT_FALSE(view->isInfoShown());
}

TEST_F(SwitcherViewTest, RemoteCommandsDuringSaveAndLoadLeaveASaneState)
{
    WindowManager* window = WindowManager::instance();
    ModelManager* model = ModelManager::instance();
    CommandManager* dispatcher = CommandManager::instance();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(dispatcher, nullptr);
    ASSERT_NE(barsOnProgram(), nullptr);
    const QString path = home.path() + "/busy.tqprj";

    // Remote fader moves queued to arrive inside the save's wait for its snapshot.
    for (int i = 0; i < 20; ++i)
        QMetaObject::invokeMethod(dispatcher, [dispatcher, i] {
            dispatcher->command(Model(CommandType::AudioVolume, LayoutType::Cam, 0, ValueType::Integer, QString::number(5000 + i)));
        }, Qt::QueuedConnection);
    ASSERT_TRUE(window->saveProject(path));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->variant(CommandType::AudioVolume, LayoutType::Cam, 0)->strValue, "5019");
    const QJsonObject saved = QJsonDocument::fromJson([&] {
                                  QFile f(path);
                                  f.open(QIODevice::ReadOnly);
                                  return f.readAll();
                              }()).object();
    ASSERT_FALSE(saved.isEmpty()) << "the file is whole JSON";
    EXPECT_FALSE(saved.value("APPLICATION").toObject().value("SNAPSHOT").toString().isEmpty());

    // Commands queued while another project loads into the running engine.
    for (int i = 0; i < 20; ++i)
        QMetaObject::invokeMethod(dispatcher, [dispatcher, i] {
            dispatcher->command(Model(CommandType::AudioVolume, LayoutType::Cam, 1, ValueType::Integer, QString::number(3000 + i)));
        }, Qt::QueuedConnection);
    ProjectPreset other = preset;
    other.videoOutput()->width = 256;
    other.videoOutput()->height = 144;
    manager.setJsonObject(saved);
    manager.projectLoad(path, other, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(manager.isLoadingItems());
    EXPECT_EQ(engine->isInitialize(), 1) << "the engine runs again";
    EXPECT_EQ(engine->projectPreset()->videoOutput()->width, 256);
    EXPECT_EQ(model->variant(CommandType::AudioVolume, LayoutType::Cam, 1)->strValue, "3019");
    EXPECT_EQ(model->variant(CommandType::AudioVolume, LayoutType::Cam, 0)->strValue, "5019") << "loaded from the saved file";
    EXPECT_EQ(window->windowTitle(), "Tornquil - busy");
    const qint64 pictures = window->renderer()->picturesShown();
    EXPECT_TRUE(waitFor([&] { return window->renderer()->picturesShown() > pictures + 3; })) << "the view goes on";
}
