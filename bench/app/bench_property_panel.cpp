// Costs of the studio's property panel on the user-interface thread with 1,000 selected
// rectangles: presenting the selection (the groups chosen, every page loaded from it, the
// same-value checks over all members) and one fill change written to all of them as one undo
// step, the page reloading from the selection afterwards. Each should stay within 50 ms.
// The window runs standalone on its own engine (Xvfb and Mesa are enough).

#include "app/studio/KinetStudio.h"
#include "bench/app/StudioBench.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/pages/FillUi.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QApplication>
#include <QSignalBlocker>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using studiobench::Document;
using studiobench::studio;

// An edit-mode document of 1,000 rectangles, half of them at another opacity (so the opacity
// field is in its mixed state), opened in the window and all selected.
struct Selection {
    Document document{nullptr, KStudio::SceneManager::destorySceneManager};
    KStudio::MultiSelEditor* selection = nullptr;
};

Selection selectThousand(KinetStudio* window)
{
    using KStudio::PropertyValue;
    Selection made;
    made.document.reset(KStudio::SceneManager::createSceneManager(true));
    KStudio::SceneEditor* scene = made.document->createScene(false, true, QSizeF(1920, 1080));
    made.document->setCurrentScene(scene);
    made.document->afterLoadScene();
    QList<KStudio::BaseEditor*> all;
    for (int i = 0; i < 1000; ++i) {
        KStudio::FillStyle fill(KStudio::FillStyle::Solid, QColor(20, 120, 220));
        fill.alpha = i % 2 ? 100 : 200;
        studiobench::Properties map =
            studiobench::rectangle(QRectF(-30, -20, 60, 40), QPointF(40 + (i % 40) * 46, 30 + (i / 40) * 40),
                                   {{"fill", PropertyValue{KStudio::PT_FILL, QVariant::fromValue(fill), QString()}}});
        KStudio::BaseEditor* box = made.document->createEditorObject(scene, "RectangleShape", map, false, true, true);
        studiobench::addKeyframeManager(made.document.get(), box);
        all << box;
    }
    window->openScene(made.document.get(), QUrl());
    made.selection = scene->getSelection();
    made.selection->setSelection(all);
    return made;
}

void BM_PresentViewOf1000SelectedShapes(benchmark::State& state)
{
    KinetStudio* window = studio();
    Selection selected = selectThousand(window);
    PropertyView* panel = window->propertyView();
    for (auto _ : state) {
        panel->presentView(selected.selection);
        QCoreApplication::processEvents();
    }
    state.counters["objects"] = panel->lastObjects().size();
}
BENCHMARK(BM_PresentViewOf1000SelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

// The solid opacity field's mixed state: one typed-in step adds to every alpha.
void BM_OneFillChangeOn1000SelectedShapes(benchmark::State& state)
{
    KinetStudio* window = studio();
    Selection selected = selectThousand(window);
    PropertyView* panel = window->propertyView();
    panel->presentView(selected.selection);
    auto* opacity = panel->fillPage()->findChild<SpinBox*>("solidOpacity");
    int step = 1;
    for (auto _ : state) {
        step = -step;
        // As a drag step of the mixed field reports it: the offset in the field, then the signal.
        {
            const QSignalBlocker quiet(opacity);
            opacity->setValue(step, true);
        }
        emit opacity->valueChanged(double(step), true);
        QCoreApplication::processEvents();
    }
    state.counters["undo_steps"] = KStudio::UndoManager::instance()->size();
}
BENCHMARK(BM_OneFillChangeOn1000SelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
