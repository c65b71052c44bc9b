#pragma once
// The program on the engine's own pulse: a blank project (320 x 180 unless told) with the main
// window, whose generated colour bars (of kind kKind, decoded every frame as a camera is) go into the first
// camera slot and to program. TearDown() takes the bars off program and the slot.

#include "app/control/ModelData.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/tests/AppTestSupport.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/GeneratedSource.h"

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>

namespace apptest {

class PulsedProgramTest : public ::testing::Test {
protected:
    static constexpr int kKind = 128;

    // Loads the blank project (saved as fileName in the home folder) at frameRate and size and
    // lets the registry make the bars at that size.
    void startProgram(const QString& fileName, int frameRate, const QSize& size = QSize(320, 180))
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        document.insert("APPLICATION", QJsonObject{{"APPNAME", "TornquilTest"},
                                                   {"RESOLUTION", QString("%1x%2").arg(size.width()).arg(size.height())},
                                                   {"FRAMERATE", QString::number(frameRate)}});
        preset.videoOutput()->width = size.width();
        preset.videoOutput()->height = size.height();
        preset.videoOutput()->frameRate = frameRate;
        manager.setJsonObject(document);
        ASSERT_TRUE(manager.initializeEngine(preset));
        manager.projectLoad(home.path() + "/" + fileName, preset, true);
        engine = KinetEngine::instance();
        ASSERT_NE(engine, nullptr);
        engine->registry()->setCreator(kKind, [size](MediaPreset& p) -> Media* {
            auto* source = new tqtest::GeneratedSource(p);
            source->setSize(size.width(), size.height());
            return source;
        });
    }

    void TearDown() override
    {
        if (engine && bars) {
            engine->setProgram(0, nullptr);
            cameraSlot()->setMedia(nullptr);
            engine->deleteMedia(&owner, bars);
        }
    }

    static MediaGroup* cameraSlot() { return MediaManager::instance()->itemOfType(LayoutType::Cam, 0); }

    // The bars made and put into the first camera slot, not yet on program; null when not made.
    Media* barsInSlot()
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = "bars";
        p.mediaInfo()->live = true; // decoded every frame, as a camera is
        bars = engine->createMedia(&owner, p, false);
        if (bars)
            cameraSlot()->setMedia(bars);
        return bars;
    }

    // The bars in the first camera slot and that slot on program; null when not made.
    Media* barsOnProgram()
    {
        if (!barsInSlot())
            return nullptr;
        engine->setProgram(0, cameraSlot());
        return bars;
    }

    TempHome home;
    ProjectManager manager;
    ProjectPreset preset;
    KinetEngine* engine = nullptr;
    enginetest::NullOwner owner;
    Media* bars = nullptr;
};

} // namespace apptest
