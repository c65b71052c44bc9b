// Costs of the property panel's transform, mask and stroke pages on the user-interface thread
// with 1,000 selected rectangles of differing positions, feathers and stroke widths: loading each
// page from the selection (the same-value checks over every member, "--" where they differ) and
// one relative drag step written to all of them, the page reloading from the selection after
// it. Each should stay within 50 ms. The window runs standalone on its own engine (Xvfb and Mesa
// are enough).

#include "app/studio/KinetStudio.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/MaskUi.h"
#include "app/studio/propertypages/StrokeUi.h"
#include "app/studio/propertypages/TransformUi.h"
#include "bench/app/StudioBench.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QApplication>
#include <QSignalBlocker>
#include <benchmark/benchmark.h>

namespace {

using studiobench::Document;
using studiobench::studio;

struct Selection {
    Document document{nullptr, KStudio::SceneManager::destorySceneManager};
    KStudio::MultiSelEditor* selection = nullptr;
};

Selection selectThousand(KinetStudio* window)
{
    Selection made;
    made.document.reset(KStudio::SceneManager::createSceneManager(true));
    KStudio::SceneEditor* scene = made.document->createScene(false, true, QSizeF(1920, 1080));
    made.document->setCurrentScene(scene);
    made.document->afterLoadScene();
    QList<KStudio::BaseEditor*> all;
    for (int i = 0; i < 1000; ++i) {
        studiobench::Properties map =
            studiobench::rectangle(QRectF(-30, -20, 60, 40), QPointF(40 + (i % 40) * 46, 30 + (i / 40) * 40));
        KStudio::BaseEditor* box = made.document->createEditorObject(scene, "RectangleShape", map, false, true, true);
        studiobench::addKeyframeManager(made.document.get(), box);
        if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(box)) {
            KStudio::StrokeStyle stroke(1);
            stroke.width = 2 + i % 7;
            shape->setStroke(stroke);
            shape->setFeather(i % 50);
        }
        all << box;
    }
    window->openScene(made.document.get(), QUrl());
    made.selection = scene->getSelection();
    made.selection->setSelection(all);
    return made;
}

// One step of a drag over a box in its "--" state, as the box reports it.
void dragStep(SpinBox* box, int step)
{
    {
        const QSignalBlocker quiet(box);
        box->setValue(step, true);
    }
    emit box->valueChanged(double(step), true);
}

template <class Page, void (Page::*Load)(KStudio::BaseEditor*)>
void loadPage(benchmark::State& state, Page* (PropertyView::*page)() const)
{
    KinetStudio* window = studio();
    Selection selected = selectThousand(window);
    PropertyView* panel = window->propertyView();
    Page* shown = (panel->*page)();
    for (auto _ : state) {
        (shown->*Load)(selected.selection);
        QCoreApplication::processEvents();
    }
    state.counters["objects"] = panel->lastObjects().size();
}

void BM_TransformLoadOf1000SelectedShapes(benchmark::State& state)
{
    loadPage<TransformUi, &TransformUi::updateTransform>(state, &PropertyView::transformPage);
}
BENCHMARK(BM_TransformLoadOf1000SelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MaskLoadOf1000SelectedShapes(benchmark::State& state)
{
    loadPage<MaskUi, &MaskUi::updateMask>(state, &PropertyView::maskPage);
}
BENCHMARK(BM_MaskLoadOf1000SelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StrokeLoadOf1000SelectedShapes(benchmark::State& state)
{
    loadPage<StrokeUi, &StrokeUi::updateStroke>(state, &PropertyView::strokePage);
}
BENCHMARK(BM_StrokeLoadOf1000SelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

// A relative step of each page's box on all 1,000: an undo step, a key asked for each object,
// and the page loaded again.
void stepBox(benchmark::State& state, const char* name, QWidget* (*pageOf)(PropertyView*))
{
    KinetStudio* window = studio();
    Selection selected = selectThousand(window);
    PropertyView* panel = window->propertyView();
    panel->presentView(selected.selection);
    auto* box = pageOf(panel)->findChild<SpinBox*>(name);
    int step = 1;
    for (auto _ : state) {
        step = -step;
        dragStep(box, step);
        QCoreApplication::processEvents();
    }
    state.counters["undo_steps"] = KStudio::UndoManager::instance()->size();
}

void BM_TransformXStepOn1000SelectedShapes(benchmark::State& state)
{
    stepBox(state, "transformX", [](PropertyView* p) -> QWidget* { return p->transformPage(); });
}
BENCHMARK(BM_TransformXStepOn1000SelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MaskFeatherStepOn1000SelectedShapes(benchmark::State& state)
{
    stepBox(state, "feather", [](PropertyView* p) -> QWidget* { return p->maskPage(); });
}
BENCHMARK(BM_MaskFeatherStepOn1000SelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StrokeWidthStepOn1000SelectedShapes(benchmark::State& state)
{
    stepBox(state, "strokeWidth", [](PropertyView* p) -> QWidget* { return p->strokePage(); });
}
BENCHMARK(BM_StrokeWidthStepOn1000SelectedShapes)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
