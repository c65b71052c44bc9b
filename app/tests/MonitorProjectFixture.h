#pragma once
// The program with its main window and engine for the monitor windows' tests, on the two X
// screens of their program (1280x720 and 1920x1200, on an Xvfb the test main starts): a project
// of 320x180 at 25 frames a second whose outputs ("PLAYOUT") the test names, and the monitor
// windows the running outputs opened.
#include "app/control/ModelData.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/render/MonitorOutput.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ClipSlotSupport.h"
#include "app/window/WindowManager.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace monitortest {

constexpr int kW = 320;
constexpr int kH = 180;

inline QScreen* screenOf(const QSize& size)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->size() == size)
            return screen;
    return nullptr;
}

class MonitorProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wide = screenOf(QSize(1920, 1200));
        small = screenOf(QSize(1280, 720));
        ASSERT_TRUE(wide && small) << "needs two screens, 1280x720 and 1920x1200; on "
                                   << qgetenv("DISPLAY").constData() << " " << QGuiApplication::screens().size()
                                   << " screens";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        if (engine) {
            engine->stopRecording();
            engine->stopOutput();
            for (int bus = 0; bus < engine->transitions().size(); ++bus) {
                engine->setPreview(bus, nullptr, false);
                engine->setProgram(bus, nullptr);
            }
        }
        if (media)
            media->clearItems();
    }

    // Opens the project with its outputs and starts its engine, the main window shown.
    void open(const QJsonObject& playout)
    {
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        document.insert("APPLICATION",
                        QJsonObject{{"APPNAME", "TornquilTest"}, {"RESOLUTION", "320x180"}, {"FRAMERATE", "25"}});
        document.insert("PLAYOUT", playout);
        preset.videoOutput()->width = kW;
        preset.videoOutput()->height = kH;
        preset.videoOutput()->frameRate = 25;
        manager.setJsonObject(document);
        ASSERT_TRUE(manager.initializeEngine(preset));
        manager.projectLoad(home.path() + "/outputs.tqprj", preset, true);
        engine = KinetEngine::instance();
        media = MediaManager::instance();
        window = WindowManager::instance();
        ASSERT_TRUE(engine && media && window);
        window->resize(1200, 700);
        window->show();
    }

    MediaGroup* slot(int type, int index) const { return media->itemOfType(type, index); }

    // The clip file playing in CLIP index, once its texture holds a picture.
    bool clipInSlot(int index, const QString& file) { return apptest::clipInSlot(media, preset, index, file); }

    // The running outputs' monitor window of type T; null while there is none.
    template <typename T> T* output() const
    {
        DeviceOutputManager* outputs = engine->deviceOutputs();
        if (!outputs)
            return nullptr;
        for (IOutputDevice* device : outputs->devices())
            if (auto* found = dynamic_cast<T*>(device))
                return found;
        return nullptr;
    }

    apptest::TempHome home;
    ProjectManager manager;
    ProjectPreset preset;
    QTemporaryDir folder;
    QScreen* wide = nullptr;
    QScreen* small = nullptr;
    KinetEngine* engine = nullptr;
    MediaManager* media = nullptr;
    WindowManager* window = nullptr;
};

} // namespace monitortest
