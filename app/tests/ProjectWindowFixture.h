#pragma once
// The running program with a small project (320 x 180 at 25 frames a second, the control
// values' defaults and the given "MEDIA" section) loaded into its main window, for tests of the
// browsers as the operator works them. A test that shows the window hides it again before the
// project goes. Also helpers that bring a browser's tab to the front and place a widget in its
// window.

#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/window/WindowManager.h"

#include <QJsonObject>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace apptest {

// Makes the browser's tab the current one, so the browser shows.
inline void showTab(QWidget* browser)
{
    for (QWidget* w = browser; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(browser))
                    tabs->setCurrentIndex(i);
}

// Where the widget lies in its window.
inline QRect rectInWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

class ProjectWindowTest : public ::testing::Test {
protected:
    static constexpr int kW = 320;
    static constexpr int kH = 180;

    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        ModelData defaults(nullptr);
        document = defaults.defaultJson();
        document.insert("APPLICATION",
                        QJsonObject{{"APPNAME", "TornquilTest"}, {"RESOLUTION", "320x180"}, {"FRAMERATE", "25"}});
        preset.videoOutput()->width = kW;
        preset.videoOutput()->height = kH;
        preset.videoOutput()->frameRate = 25;
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        if (media)
            media->clearItems();
        // The switcher view's display thread reads the slots while it composes a picture; with
        // the window hidden it composes none by the time the slots go with the project.
        if (window && window->isVisible()) {
            window->hide();
            QTest::qWait(250);
        }
        CredentialStore::setBackend(nullptr);
    }
    // The engine started and the project loaded with the "MEDIA" (and "MEDIA_EFFECT") sections.
    void start(const QJsonObject& mediaSection = QJsonObject(), const QJsonObject& effects = QJsonObject())
    {
        ASSERT_NO_FATAL_FAILURE(startEngine(mediaSection, effects));
        loadProject();
    }
    // start() in its two steps: the engine and the window made, then the project loaded (again).
    void startEngine(const QJsonObject& mediaSection = QJsonObject(), const QJsonObject& effects = QJsonObject())
    {
        if (!mediaSection.isEmpty())
            document.insert("MEDIA", mediaSection);
        if (!effects.isEmpty())
            document.insert("MEDIA_EFFECT", effects);
        manager.setJsonObject(document);
        ASSERT_TRUE(manager.initializeEngine(preset));
        media = MediaManager::instance();
        model = ModelManager::instance();
        window = WindowManager::instance();
        ASSERT_TRUE(media && model && window);
    }
    void loadProject() { manager.projectLoad(home.path() + "/browsers.tqprj", preset, true); }
    // The project's "MEDIA" list of a slot, as it is now.
    QJsonArray saved(const char* name) const
    {
        return manager.jsonObject().value("MEDIA").toObject().value(QLatin1String(name)).toArray();
    }
    QString file(const QString& name) const { return folder.path() + "/" + name; }

    TempHome home;
    ProjectManager manager;
    ProjectPreset preset;
    QJsonObject document;
    MediaManager* media = nullptr;
    ModelManager* model = nullptr;
    WindowManager* window = nullptr;
    QTemporaryDir folder;
};

} // namespace apptest
