#pragma once
// The studio window embedded in the running program: the program on a 320 x 180 project with an
// M/E browser, its studio window, and a scene opened in it as the program opens a slot's scene.

#include "app/control/ModelData.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SceneFiles.h"
#include "app/media/GfxListWidget.h"
#include "app/project/ProjectManager.h"
#include "app/studio/KinetStudio.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "app/window/WindowManager.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetstudio/document/SceneManager.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace embeddedtest {

using apptest::TempHome;
using apptest::waitUntil;
using KStudio::SceneManager;

// The running program with an M/E browser whose projects are the studio library's own packages.
class StudioEmbedded : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        SceneFiles::setInstance(nullptr);
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        document.insert("APPLICATION",
                        QJsonObject{{"APPNAME", "TornquilTest"}, {"RESOLUTION", "320x180"}, {"FRAMERATE", "25"}});
        document.insert("MEDIA", QJsonObject{{"M/E 1", QJsonArray()}});
        preset.videoOutput()->width = 320;
        preset.videoOutput()->height = 180;
        preset.videoOutput()->frameRate = 25;
        manager.setJsonObject(document);
        ASSERT_TRUE(manager.initializeEngine(preset));
        window = WindowManager::instance();
        ASSERT_NE(window, nullptr);
        manager.projectLoad(home.path() + "/studio.tqprj", preset, true);
        me = window->gfxListWidget(0);
        ASSERT_NE(me, nullptr);
        for (QWidget* w = me; w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(me))
                        tabs->setCurrentIndex(i);
        ASSERT_TRUE(waitUntil([&] { return me->isVisible(); }));
        studio = manager.studio();
        ASSERT_NE(studio, nullptr);
    }
    void TearDown() override
    {
        if (studio)
            studio->hide();
        if (MediaManager* media = MediaManager::instance())
            media->clearItems();
        if (window) {
            window->hide();
            QTest::qWait(250);
        }
        CredentialStore::setBackend(nullptr);
    }
    // "+" in the M/E browser: a new project of that name, opened in the studio.
    QString addProject(const QString& name)
    {
        studiotest::answerName(name);
        QTest::mouseClick(me->form()->addContents, Qt::LeftButton);
        const QString path = QFileInfo(manager.contentsSettings()->titlesPath + "/" + name + ".ksprj").filePath();
        EXPECT_TRUE(waitUntil([&] { return studio->isVisible(); })) << "the studio opens";
        return path;
    }
    // An edit-mode document opened in the shown studio, as the program opens a slot's scene.
    SceneManager* openEditDocument()
    {
        edited.reset(studiotest::editDocument());
        studio->openScene(edited.get(), QUrl::fromLocalFile(home.path() + "/edited.ksprj"));
        studio->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(studio));
        return edited.get();
    }
    // A project of the name in the program's list, its edit document open in the shown studio
    // with a rectangle of 40 x 20 at (50, 50) named alias on the scene; null when none was made.
    KStudio::BaseEditor* boxInProject(const QString& project, const QString& alias)
    {
        addProject(project);
        SceneManager* document = openEditDocument();
        KStudio::BaseEditor* box =
            studiotest::addRectangle(document, document->currentScene(), QRectF(0, 0, 40, 20), QPointF(50, 50));
        if (box)
            box->setAliasName(alias);
        return box;
    }
    // Other tests' windows on the display may take the focus back at any moment: asked again.
    bool activate()
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            studio->activateWindow();
            studio->raise();
            if (QTest::qWaitForWindowActive(studio, 3000))
                return true;
        }
        return false;
    }
    // A key pressed in the studio, made its active window first (other tests share the display).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(activate());
        QTest::keyClick(studio, key, modifiers);
    }

    TempHome home;
    ProjectManager manager;
    ProjectPreset preset;
    WindowManager* window = nullptr;
    GfxListWidget* me = nullptr;
    KinetStudio* studio = nullptr;
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> edited{nullptr, SceneManager::destorySceneManager};
};

} // namespace embeddedtest
