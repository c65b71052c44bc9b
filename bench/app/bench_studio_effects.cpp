// Costs of the studio's effect and style libraries on the user-interface thread: one keystroke in
// the effect filter over the whole effect tree and one hover move of the style preview over two
// selected shapes (each within 50 ms of user-interface time), and loading 200 style files.
// The window runs standalone on its own engine (Xvfb and Mesa are enough); HOME is a folder of
// the benchmark's own, so the style files never reach the user's documents.

#include "app/studio/KinetStudio.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/library/StylesView.h"
#include "bench/app/StudioBench.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/small/TreeWidget.h"

#include <QApplication>
#include <QDir>
#include <QHoverEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using studiobench::studio;

// Makes the side panel's page holding panel current, so it is laid out on screen.
void showPage(QWidget* panel)
{
    // Climbs from the panel through all its parents and turns every tab widget on the way to the
    // page that contains it, so nested tabs are handled too.
    for (QWidget* w = panel; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(panel))
                    tabs->setCurrentIndex(i);
    // Layout and paint events can post further events, so the queue is run in 20 rounds of up to
    // about 10 ms; a round returns early once nothing is pending.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Places two 200 by 100 rectangles at x 400 and 800 on the same height, gives each a keyframe
// manager and returns them in that order; the document passed in is the one they are created in.
QList<KStudio::BaseEditor*> twoShapes(KStudio::SceneManager* document)
{
    QList<KStudio::BaseEditor*> shapes;
    for (int i = 0; i < 2; ++i) {
        studiobench::Properties map = studiobench::rectangle(QRectF(-100, -50, 200, 100), QPointF(400 + i * 400, 400));
        KStudio::BaseEditor* box =
            document->createEditorObject(document->currentScene(), "RectangleShape", map, false, true, true);
        studiobench::addKeyframeManager(document, box);
        shapes << box;
    }
    return shapes;
}

void BM_EffectFilterKeystroke(benchmark::State& state)
{
    KinetStudio* window = studio(true);
    EffectView* panel = window->effectView();
    showPage(panel);
    // The filter narrows letter by letter and widens again. No two neighbours are equal, even
    // where the list wraps, so every pass really changes the text. The 200 iterations make 25 full
    // rounds of these eight steps.
    const QStringList typed = {"b", "bl", "blu", "blur", "blu", "bl", "b", ""};
    int next = 0;
    for (auto _ : state) {
        panel->lineEdit->setText(typed.at(next));
        // The repaint and relayout the keystroke causes are part of its cost.
        QCoreApplication::processEvents();
        next = (next + 1) % typed.size();
    }
    int entries = 0;
    // Counts each top-level row and its direct children, whether or not the filter hides them;
    // deeper levels would not be included.
    for (int i = 0; i < panel->treeWidget->topLevelItemCount(); ++i)
        entries += 1 + panel->treeWidget->topLevelItem(i)->childCount();
    state.counters["entries"] = entries;
}
BENCHMARK(BM_EffectFilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_StyleHoverMove(benchmark::State& state)
{
    KinetStudio* window = studio(true);
    StylesView* styles = window->stylesView();
    KStudio::SceneManager* document = window->sceneManager();
    const QList<KStudio::BaseEditor*> shapes = twoShapes(document);
    // Shape 0 turns blue and is added as Hover 0, shape 1 turns red and is added as Hover 1, so
    // the two styles differ and moving between them changes what has to be previewed.
    for (int i = 0; i < 2; ++i) {
        auto* shape = dynamic_cast<KStudio::ShapeEditor*>(shapes.at(i));
        shape->setFill(KStudio::FillStyle(KStudio::FillStyle::Solid, i ? Qt::red : Qt::blue));
        styles->addStyle(shape, QStringLiteral("Hover %1").arg(i));
    }
    // The selection is set before the first hover, since the preview is applied to the selected
    // shapes.
    document->getSelection()->setSelection(shapes);
    showPage(styles);
    QListWidget* list = styles->list();
    // The rows are looked up by name because the list may hold other styles as well. Both must
    // exist before first() is called on the results below.
    const QList<QListWidgetItem*> a = list->findItems("Hover 0", Qt::MatchExactly);
    const QList<QListWidgetItem*> b = list->findItems("Hover 1", Qt::MatchExactly);
    if (a.isEmpty() || b.isEmpty()) {
        state.SkipWithError("the styles were not listed");
        return;
    }
    // visualItemRect gives viewport coordinates, but the events are sent to the list itself, so
    // each row's centre is mapped to the list. This comes after showPage, when the rows have been
    // laid out.
    const QPoint at[2] = {list->viewport()->mapTo(list, list->visualItemRect(a.first()).center()),
                          list->viewport()->mapTo(list, list->visualItemRect(b.first()).center())};
    int next = 0;
    int previewed = 0;
    for (auto _ : state) {
        // The event takes the new position first and the old one second. Pass one moves from row b
        // to row a, pass two from a to b, so the row under the pointer changes every time.
        QHoverEvent move(QEvent::HoverMove, at[next], at[1 - next]);
        QApplication::sendEvent(list, &move);
        // Runs what the hover left pending, such as repaints, inside the timed pass.
        QCoreApplication::processEvents();
        next = 1 - next;
        previewed = styles->previewRecords();
    }
    state.counters["previewed"] = previewed;
    // Ends the hover begun by the moves; it is sent after the loop and so is not timed.
    QHoverEvent leave(QEvent::HoverLeave, QPoint(-1, -1), at[0]);
    QApplication::sendEvent(list, &leave);
}
BENCHMARK(BM_StyleHoverMove)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Load200Styles(benchmark::State& state)
{
    KinetStudio* window = studio();
    StylesView* saved = window->stylesView();
    studiobench::Document document = studiobench::sceneDocument(true);
    studiobench::Properties map = studiobench::rectangle(QRectF(-100, -50, 200, 100), QPointF(400, 400));
    auto* shape = dynamic_cast<KStudio::ShapeEditor*>(
        document->createEditorObject(document->currentScene(), "RectangleShape", map, false, true, true));
    // Tops the list up to 200 instead of adding 200: with 2 styles already listed, i runs from 2
    // to 199 and saves Style 002 to Style 199. With 200 or more, nothing is saved.
    for (int i = saved->list()->count(); i < 200; ++i) {
        shape->setFill(KStudio::FillStyle(KStudio::FillStyle::Solid, QColor::fromHsv(i % 360, 200, 200)));
        saved->saveStyle(shape, QStringLiteral("Style %1").arg(i, 3, 10, QLatin1Char('0')));
    }
    int listed = 0;
    for (auto _ : state) {
        // A new view is built each pass, apart from the window's own, so initialize() loads the
        // styles afresh; constructing and destroying the view is timed too.
        StylesView library;
        library.initialize();
        listed = library.list()->count();
    }
    state.counters["styles"] = listed;
}
BENCHMARK(BM_Load200Styles)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // HOME has to change before runBenchmarks starts anything that looks up the home folder. The
    // temporary folder lives until main returns, so it outlasts the whole run.
    qputenv("HOME", home.path().toUtf8());
    QDir(home.path()).mkpath("Documents");
    return studiobench::runBenchmarks(argc, argv);
}
