#pragma once
// The standalone studio window on a document made by kstudio-tool, for the property panel's
// tests: objects found by alias, selected as the canvas selects them, fields typed into and
// dragged with the mouse, and the saved document read back.

#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/properties/PropertyView.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>

class PanelStudio : public ::testing::Test {
protected:
    // The kstudio-tool script that makes the document (without its "save").
    virtual QString documentScript() const = 0;

    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SceneFiles::setInstance(nullptr);
        path = home.path() + "/panel.ksprj";
        const studiotest::ToolResult made = studiotest::runTool(documentScript() + "save " + path + "\n");
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        start();
    }
    void TearDown() override { studio.reset(); }
    // The project the studio's engine runs and the devices the studio offers (none by default).
    virtual ProjectPreset project() const { return ProjectPreset(); }
    virtual DeviceManager* devices() { return nullptr; }
    void start()
    {
        studio = std::make_unique<KinetStudio>(nullptr);
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(project(), devices()));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
        panel = studio->propertyView();
        studio->form()->propertyTab->setCurrentWidget(panel);
        scene = studio->sceneManager()->currentScene();
        ASSERT_NE(scene, nullptr);
    }
    template <class T = KStudio::ShapeEditor>
    T* object(const char* alias)
    {
        auto* found = dynamic_cast<T*>(scene->findChildAlias(QString::fromLatin1(alias)));
        EXPECT_NE(found, nullptr) << alias;
        return found;
    }
    void select(const QList<KStudio::BaseEditor*>& objects)
    {
        scene->getSelection()->clearSelection();
        scene->getSelection()->setSelection(objects);
    }
    // Types a value into a field and presses Return, as the user does.
    static void type(SpinBox* box, int value) { studiotest::typeValue(box, value); }
    // Drags a field by pixels (right raises, left lowers) in the steps given, one gesture.
    static void drag(SpinBox* box, const QList<int>& steps)
    {
        ASSERT_TRUE(apptest::waitUntil([box] { return box->isVisible() && box->width() > 0; }));
        QTest::qWait(20);
        const QPoint start(box->width() / 2, box->height() / 2);
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, start);
        QPoint at = start;
        for (int step : steps) {
            at += QPoint(step, 0);
            QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(box, &move);
        }
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, at);
    }
    // The document saved and one object's property read back from the file, in the units of the
    // studio's 1920 x 1080 canvas.
    QJsonValue saved(const char* alias, const char* id)
    {
        const QString file = home.path() + "/saved.ksprj";
        EXPECT_TRUE(studio->sceneManager()->saveScene(file));
        return studiotest::savedValue(file, QStringLiteral("@") + alias, id, QStringLiteral("1920x1080"));
    }

    apptest::TempHome home;
    QString path;
    std::unique_ptr<KinetStudio> studio;
    PropertyView* panel = nullptr;
    KStudio::SceneEditor* scene = nullptr;
};
