// Text and clipboard costs:
// - one key typed into a 200-character text being edited, up to its repaint (the shape's new
//   layout, the text property written back, the object's size, the glyphs painted; target:
//   under one 60 Hz frame, 16 ms);
// - saving a 100-object template to its file, and making the template again;
// - pasting 100 copied objects into the scene in one undo step.
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/clipboard/ClipboardManager.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/TextShape.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/tools/text/TextTool.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "StudioBench.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace KStudio;

namespace {

// The shared studio with the font new text takes.
struct Studio : studiobench::Studio {
    Studio() : studiobench::Studio(false, QFont(QStringLiteral("Liberation Sans"), 48)) {}
    // Creates an object under the given parent, or under the scene when parent is null. The two
    // fixed entries are inserted after extra is copied, so they replace entries of the same name
    // in it.
    BaseEditor* make(const QString& kind, BaseEditor* parent, const QMap<QString, PropertyValue>& extra = {})
    {
        QMap<QString, PropertyValue> map = extra;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("displayType", PropertyValue{PT_BOOL, true, QString()});
        return doc->createEditorObject(parent ? parent : scene, kind, map, false, true, true);
    }
    // A group of 99 shapes: 100 objects.
    BaseEditor* hundred()
    {
        BaseEditor* group = make("Group", nullptr);
        for (int i = 0; i < 99; ++i)
            make("Shape", group);
        return group;
    }
};

void BM_TypeIntoLongText(benchmark::State& state)
{
    Studio studio;
    QMap<QString, PropertyValue> map;
    map.insert("planeText", PropertyValue{PT_STRING, QString(200, QLatin1Char('m')), QString()});
    // The cast is unchecked: it relies on the kind "Text" producing a TextEditor.
    auto* text = static_cast<TextEditor*>(studio.make("Text", nullptr, map));
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    // The cursor starts in the middle of the 200 characters, so each key changes the text between
    // two halves and not at its end. The letter moves it to 101 and the backspace returns it to
    // 100.
    text->textTool()->setTextCursor(text->textShape(), 100);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QGraphicsScene* scene = studio.scene->graphicsScene();
    int typed = 0;
    for (auto _ : state) {
        // Type one character, then take it out again, so the text stays at 200 characters.
        const bool add = typed++ % 2 == 0;
        QKeyEvent press(QEvent::KeyPress, add ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        add ? QStringLiteral("a") : QString());
        // sendEvent handles the key before it returns, so the paint below already draws the
        // changed text and both costs fall in the same iteration.
        scene->sendEvent(text, &press);
        QPainter painter(&image);
        // Painted straight into the image, without a view or an event loop that could delay or
        // merge repaints.
        text->paint(&painter, nullptr, nullptr);
    }
    // Gives 200 after an even number of iterations and 201 after an odd one, whose last key was
    // the letter.
    state.counters["characters"] = text->toPlainText().size();
}
BENCHMARK(BM_TypeIntoLongText)->Unit(benchmark::kMillisecond);

void BM_SaveTemplateOf100Objects(benchmark::State& state)
{
    Studio studio;
    BaseEditor* group = studio.hundred();
    ClipboardManager* clipboard = ClipboardManager::instance();
    for (auto _ : state) {
        // The clipboard manager is shared by the whole process, so the name is freed before each
        // save. The removal is part of the measured time.
        clipboard->removeTemplate("Bench");
        benchmark::DoNotOptimize(clipboard->copyToTemplateWithChildren(group, "Bench"));
    }
}
BENCHMARK(BM_SaveTemplateOf100Objects)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplateOf100Objects(benchmark::State& state)
{
    Studio studio;
    BaseEditor* group = studio.hundred();
    ClipboardManager* clipboard = ClipboardManager::instance();
    // Saved once before the loop; only making the objects from the template is timed.
    clipboard->copyToTemplateWithChildren(group, "Bench");
    for (auto _ : state) {
        BaseEditor* made = clipboard->instantiateTemplate("Bench", studio.scene);
        // The new objects are destroyed with the clock stopped, so the scene does not grow from
        // one iteration to the next and slow the later ones.
        state.PauseTiming();
        studio.doc->destroyEditorObject(made, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateTemplateOf100Objects)->Unit(benchmark::kMillisecond);

void BM_Paste100Objects(benchmark::State& state)
{
    Studio studio;
    QList<BaseEditor*> shapes;
    for (int i = 0; i < 100; ++i)
        shapes.append(studio.make("Shape", nullptr));
    // The selection has to be set first, since it is what copy is given. The copy is made once and
    // pasted in every iteration.
    studio.doc->getSelection()->setSelection(shapes);
    ClipboardManager* clipboard = ClipboardManager::instance();
    clipboard->copy(studio.doc->getSelection());
    for (auto _ : state) {
        clipboard->paste(nullptr, studio.scene);
        state.PauseTiming();
        QList<BaseEditor*> pasted;
        // The pasted objects are found through the selection, so it must be read before it is
        // cleared.
        studio.doc->getSelection()->getSelection(pasted, true, false);
        // Cleared before the objects are destroyed, so the selection holds no pointers to dead
        // editors.
        studio.doc->getSelection()->setSelection(QList<BaseEditor*>());
        for (BaseEditor* e : pasted)
            studio.doc->destroyEditorObject(e, false);
        // Drops the paste's undo step, which belongs to objects that are now gone, and keeps the
        // history from growing with the iterations.
        UndoManager::instance()->clear();
        state.ResumeTiming();
    }
    // A fixed label for the report, not a count taken from the paste.
    state.counters["objects"] = 100;
}
BENCHMARK(BM_Paste100Objects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the application, which chooses its platform when constructed; a platform set
    // by the caller stays.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Created before any benchmark runs, since each Studio is built with a font and its scenes
    // need the application.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
