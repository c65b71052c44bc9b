#pragma once
// The program over its real engine with a 320 x 180, 25 fps project, the input configuration
// dialog the window made, and quadrant clips (red, green / blue, white) made by ffmpeg for the
// clip slots. Pictures are read back from the composed switcher view.

#include "app/config/ConfigDialog.h"
#include "app/control/ModelData.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalItem.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/switcher/PTZWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "testsupport/MediaFixtures.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace configtest {

constexpr int kW = 320;
constexpr int kH = 180;

inline bool makeQuadrantClip(const QString& path, double seconds)
{
    QStringList args;
    for (const char* colour : {"0xFF0000", "0x00FF00", "0x0000FF", "0xFFFFFF"})
        args << "-f" << "lavfi" << "-i"
             << QString("color=c=%1:s=%2x%3:r=25:d=%4").arg(colour).arg(kW / 2).arg(kH / 2).arg(seconds);
    args << "-filter_complex" << "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format=yuv420p[v]" << "-map" << "[v]"
         << "-c:v" << "libx264" << "-g" << "25" << path;
    return tqtest::ffmpeg(args);
}

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ModelData defaults(nullptr);
        document = defaults.defaultJson();
        document.insert("APPLICATION",
                        QJsonObject{{"APPNAME", "TornquilTest"}, {"RESOLUTION", "320x180"}, {"FRAMERATE", "25"}});
        preset.videoOutput()->width = kW;
        preset.videoOutput()->height = kH;
        preset.videoOutput()->frameRate = 25;
        manager.setJsonObject(document);
        ASSERT_TRUE(manager.initializeEngine(preset));
        manager.projectLoad(home.path() + "/config.tqprj", preset, true);
        engine = KinetEngine::instance();
        media = MediaManager::instance();
        window = WindowManager::instance();
        ASSERT_TRUE(engine && media && window);
        dialog = window->findChild<ConfigDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        if (dialog)
            dialog->hide();
        if (engine)
            for (int bus = 0; bus < engine->transitions().size(); ++bus) {
                engine->setPreview(bus, nullptr, false);
                engine->setProgram(bus, nullptr);
            }
        if (media)
            media->clearItems();
    }

    MediaGroup* slot(int type, int index) const { return media->itemOfType(type, index); }

    // Waits until the switcher's PTZ panel has made its first recall after the project loaded
    // (a second after it, to the first camera with a link): a test that gives a camera a link
    // waits for it first, so that the panel's recall goes to no camera of the test's.
    bool firstRecallMade() const
    {
        PTZWidget* panel = window->ptzWidget();
        return !panel || apptest::waitUntil([panel] { return !panel->firstRecallDue(); }, 20000);
    }

    // A quadrant clip of the given length in CLIP index, with its first pictures.
    bool clipInSlot(int index, double seconds)
    {
        const QString path = folder.path() + QString("/clip%1.mp4").arg(index);
        if (!QFile::exists(path) && !makeQuadrantClip(path, seconds))
            return false;
        return clipInSlot(index, path);
    }

    // The clip at path in CLIP index, with its first pictures.
    bool clipInSlot(int index, const QString& path)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        SourcePath::set(p, path);
        if (!media->setMedia(LayoutType::Clip, index, &p))
            return false;
        return apptest::waitUntil([&] {
            GLTexture* texture = slot(LayoutType::Clip, index)->texture();
            return slot(LayoutType::Clip, index)->media() && texture && texture->textureFbo();
        }, 20000);
    }

    QJsonObject savedEffects(const QString& slotName) const
    {
        return manager.jsonObject().value("MEDIA_EFFECT").toObject().value(slotName).toObject();
    }

    apptest::TempHome home;
    ProjectManager manager;
    ProjectPreset preset;
    QJsonObject document;
    KinetEngine* engine = nullptr;
    MediaManager* media = nullptr;
    WindowManager* window = nullptr;
    ConfigDialog* dialog = nullptr;
    QTemporaryDir folder;
};

} // namespace configtest
