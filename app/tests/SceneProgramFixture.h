#pragma once
// The program with its main window and engine on the engine's own pulse, for scenes played in
// M/E slots and on the buses: packages made by kstudio-tool's edit scripts, clips made by ffmpeg
// in the CLIP slots, slots taken to program through the control values, the program read back
// from the main view and the recording decoded by ffmpeg.

#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/Kinet.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/outputs/RecordingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalItem.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/media/GfxListWidget.h"
#include "app/studio/KinetStudio.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ClipSlotSupport.h"
#include "app/tests/ProgramPicture.h"
#include "app/window/WindowManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "app/tests/StudioTestSupport.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/StudioToolProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace scenetest {

constexpr int kW = 320;
constexpr int kH = 180;

// Runs kstudio-tool's edit script at the canvas (the test canvas unless told); its error output
// lands in *err.
inline bool editScript(const QString& script, QString* err = nullptr, const QSize& canvas = QSize(kW, kH))
{
    const studiotool::ToolRun run =
        studiotool::runTool({"edit", "--canvas", QString("%1x%2").arg(canvas.width()).arg(canvas.height())}, script);
    if (err)
        *err = run.err;
    return run.exitCode == 0;
}

// Script helpers: a flat fill without outline; a shape's rectangle around its centre.
inline QString flat(const char* colour)
{
    return QString("\"fill\": {\"type\": 1, \"color\": \"%1\"}, \"stroke\": {\"type\": 0}").arg(colour);
}
inline QString placed(int x, int y, int w, int h)
{
    return QString("\"size\": [%1, %2, %3, %4], \"position\": [%5, %6]")
        .arg(-w / 2)
        .arg(-h / 2)
        .arg(w)
        .arg(h)
        .arg(x + w / 2)
        .arg(y + h / 2);
}
inline QString onSlot(int layoutType, int index)
{
    return QString("\"virtualPreset\": {\"layoutType\": %1, \"layoutIndex\": %2, \"placement\": -1, \"name\": \"\"}")
        .arg(layoutType)
        .arg(index);
}

inline QColor average(const QImage& image, const QRect& rect)
{
    long r = 0, g = 0, b = 0, n = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

inline bool near(const QColor& c, int r, int g, int b, int tolerance = 40)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance;
}

inline QString text(const QColor& c)
{
    return QString("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

class SceneProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        if (engine) {
            engine->stopRecording();
            for (int bus = 0; bus < engine->transitions().size(); ++bus) {
                engine->setPreview(bus, nullptr, false);
                engine->setProgram(bus, nullptr);
            }
        }
        if (media)
            media->clearItems();
        if (window) {
            window->hide();
            QTest::qWait(250);
        }
    }

    // The browser of M/E index + 1, its tab chosen; null when it never shows.
    GfxListWidget* shownBrowser(int index = 0)
    {
        GfxListWidget* browser = window->gfxListWidget(index);
        if (!browser)
            return nullptr;
        for (QWidget* w = browser; w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(browser))
                        tabs->setCurrentIndex(i);
        return apptest::waitUntil([&] { return browser->isVisible(); }) ? browser : nullptr;
    }
    // The M/E 1 browser's edit of the scene playing in M/E 1: the studio shows it on its screen.
    void editInStudio(KinetStudio*& studio)
    {
        studio = manager.studio();
        GfxListWidget* me = window->gfxListWidget(0);
        ASSERT_TRUE(studio && me);
        me->edit(slot(LayoutType::Me, 0), true);
        ASSERT_TRUE(apptest::waitUntil([&] { return studio->isVisible() && studio->sceneManager(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio));
    }
    // "+" in the M/E 1 browser, shown in its tab, with the project named: the studio opens it.
    void openNewProject(const QString& name, GfxListWidget*& browser, KinetStudio*& studio)
    {
        browser = shownBrowser();
        ASSERT_NE(browser, nullptr);
        studio = manager.studio();
        ASSERT_NE(studio, nullptr);
        studiotest::answerName(name);
        QTest::mouseClick(browser->form()->addContents, Qt::LeftButton);
        ASSERT_TRUE(apptest::waitUntil([&] { return studio->isVisible() && studio->sceneManager(); }));
    }
    // Opens a blank project at the frame rate with the window shown; meContents lists the
    // packages of the M/E 1 browser. A project to be opened again from its file needs a canvas
    // the project dialog takes (at least 240 lines).
    void open(double rate = 25.0, const QStringList& meContents = {}, const QSize& canvas = QSize(kW, kH))
    {
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        if (!meContents.isEmpty()) {
            QJsonArray entries;
            for (const QString& path : meContents)
                entries.append(QJsonObject{{path, 0}});
            document.insert("MEDIA", QJsonObject{{"M/E 1", entries}});
        }
        document.insert("APPLICATION", QJsonObject{{"APPNAME", "TornquilTest"},
                                                   {"RESOLUTION", QString("%1x%2").arg(canvas.width()).arg(canvas.height())},
                                                   {"FRAMERATE", QString::number(rate)}});
        preset.videoOutput()->width = canvas.width();
        preset.videoOutput()->height = canvas.height();
        preset.videoOutput()->frameRate = rate;
        manager.setJsonObject(document);
        ASSERT_TRUE(manager.initializeEngine(preset));
        manager.projectLoad(home.path() + "/scenes.tqprj", preset, true);
        engine = KinetEngine::instance();
        media = MediaManager::instance();
        model = ModelManager::instance();
        window = WindowManager::instance();
        ASSERT_TRUE(engine && media && model && window);
        window->resize(1200, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // A package made by the script (after "new"), saved in the test folder.
    QString package(const QString& name, const QString& script)
    {
        const QString path = folder.filePath(name + ".ksprj");
        QString err;
        EXPECT_TRUE(editScript("new\n" + script + "\nsave " + path + "\n", &err)) << qPrintable(err);
        return path;
    }

    Variant* value(int command, int layoutType = LayoutType::Switcher, int index = 0) const
    {
        return model->variant(command, layoutType, index);
    }
    MediaGroup* slot(int type, int index) const { return media->itemOfType(type, index); }

    // The scene package playing in M/E index; null when it did not load.
    Kinet* sceneInSlot(int index, const QString& path)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaScene;
        SourcePath::set(p, path);
        if (!media->setMedia(LayoutType::Me, index, &p))
            return nullptr;
        return dynamic_cast<Kinet*>(slot(LayoutType::Me, index)->media());
    }

    // The clip playing in CLIP index, once it shows a picture.
    bool clipInSlot(int index, const QString& file) { return apptest::clipInSlot(media, preset, index, file); }

    void toProgram(const QString& slotName) { value(CommandType::SwitcherSelectPgm)->setValue(slotName); }
    void toPreview(const QString& slotName) { value(CommandType::SwitcherSelectPvw)->setValue(slotName); }

    // The program as the main view composed it; null when it gave none.
    QImage program()
    {
        RenderViewGL* view = window->renderer();
        auto* renderer = view ? dynamic_cast<NormalRenderer*>(view->currentRenderer()) : nullptr;
        if (!renderer)
            return QImage();
        return ImageOps::converted(apptest::composedProgram(view, renderer), QImage::Format_RGB32);
    }

    // The preview as the main view composed it; null when it gave none.
    QImage preview()
    {
        RenderViewGL* view = window->renderer();
        auto* renderer = view ? dynamic_cast<NormalRenderer*>(view->currentRenderer()) : nullptr;
        NormalItem* tile = renderer ? renderer->item(LayoutType::Preview, 0) : nullptr;
        if (!tile)
            return QImage();
        return ImageOps::converted(apptest::composedTile(view, tile->previewRect()), QImage::Format_RGB32);
    }

    // Waits until the composed program passes check; why tells what the last picture showed.
    bool programShows(const std::function<bool(const QImage&)>& check, int timeoutMs = 10000)
    {
        return apptest::waitUntil([&] {
            const QImage picture = program();
            return !picture.isNull() && check(picture);
        }, timeoutMs);
    }

    // Records the program while during runs; the recorded file, empty when none was written.
    QString record(const std::function<void()>& during, const QSize& size = QSize(kW, kH))
    {
        const QString out = folder.filePath("recording");
        QDir().mkpath(out);
        std::unique_ptr<CodecPreset> profile(enginetest::mp4Profile(out, size.width(), size.height(), "rec %C"));
        window->recordingSetupDialog()->setCodecPresets({*profile});
        value(CommandType::Recording, LayoutType::System)->setValue(true);
        during();
        value(CommandType::Recording, LayoutType::System)->setValue(false);
        EXPECT_TRUE(apptest::outputsFinished()) << "the recording's file is finished";
        const QStringList files = QDir(out).entryList(QDir::Files);
        return files.isEmpty() ? QString() : out + "/" + files.first();
    }

    // The recorded frame at seconds, decoded by ffmpeg; null when it cannot be.
    QImage recordedFrame(const QString& file, double seconds)
    {
        const QString png = folder.filePath(QString("frame-%1.png").arg(seconds));
        if (!tqtest::ffmpeg({"-ss", QString::number(seconds), "-i", file, "-frames:v", "1", png}))
            return QImage();
        return ImageOps::converted(QImage(png), QImage::Format_RGB32);
    }

    apptest::TempHome home;
    QTemporaryDir folder;
    ProjectManager manager;
    ProjectPreset preset;
    KinetEngine* engine = nullptr;
    MediaManager* media = nullptr;
    ModelManager* model = nullptr;
    WindowManager* window = nullptr;
};

} // namespace scenetest
