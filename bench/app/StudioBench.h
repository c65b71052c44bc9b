#pragma once
// What the studio's benchmarks share: one studio window for the whole program, and documents of
// one 1920 x 1080 scene filled with rectangles made as the canvas makes them.

#include "app/studio/KinetStudio.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace studiobench {

inline std::unique_ptr<KinetStudio>& window()
{
    static std::unique_ptr<KinetStudio> made;
    return made;
}

// The window, made on first use and kept until release(); shown: laid out on screen.
inline KinetStudio* studio(bool shown = false)
{
    std::unique_ptr<KinetStudio>& made = window();
    if (!made) {
        made = std::make_unique<KinetStudio>(nullptr);
        made->initializeGui();
        made->initializeEngine(ProjectPreset(), nullptr);
        made->initializeProject(QString());
    }
    if (shown && !made->isVisible()) {
        made->resize(1600, 1000);
        made->show();
        QElapsedTimer waited;
        waited.start();
        while (!(made->windowHandle() && made->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return made.get();
}

// Ends the window while the application still runs.
inline void release()
{
    window().reset();
}

// The studio benchmarks' program: the application in the dark look runs the benchmarks asked
// for, and the window and its engine go before the application does.
inline int runBenchmarks(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    new DarkUX;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    release();
    delete DarkUX::instance();
    return 0;
}

using Document = std::unique_ptr<KStudio::SceneManager, void (*)(KStudio::SceneManager*)>;

// A document of one 1920 x 1080 scene, current; an edit-mode one as the studio opens it.
inline Document sceneDocument(bool editMode)
{
    Document document(KStudio::SceneManager::createSceneManager(editMode), KStudio::SceneManager::destorySceneManager);
    KStudio::SceneEditor* scene = document->createScene(false, editMode, QSizeF(1920, 1080));
    document->setCurrentScene(scene);
    if (editMode)
        document->afterLoadScene();
    return document;
}

using Properties = QMap<QString, KStudio::PropertyValue>;

// The properties of a new rectangle of size at position, with extra ones added.
inline Properties rectangle(const QRectF& size, const QPointF& position, const Properties& extra = {})
{
    using KStudio::PropertyValue;
    Properties map = extra;
    map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
    map.insert("displayType", PropertyValue{KStudio::PT_BOOL, true, QString()});
    map.insert("size", PropertyValue{KStudio::PT_RECT, size, QString()});
    map.insert("position", PropertyValue{KStudio::PT_POINT, position, QString()});
    return map;
}

// A keyframe manager under object, as the studio gives an object its keys.
inline KStudio::BaseEditor* addKeyframeManager(KStudio::SceneManager* document, KStudio::BaseEditor* object)
{
    Properties keys;
    keys.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
    return document->createEditorObject(object, "KeyframeManager", keys, false, true, true);
}

} // namespace studiobench
