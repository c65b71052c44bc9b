// Costs of the Property group's text page on the user-interface thread over a 10,000-character
// text that is not being edited: one size change written to every character as one undo step,
// and one family highlighted in the font list, shown on every character without a step. Each
// should stay within 50 ms. The window runs standalone on its own engine (Xvfb and Mesa are
// enough).

#include "app/studio/KinetStudio.h"
#include "app/studio/itempages/FontProperty.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/PropertyUi.h"
#include "bench/app/StudioBench.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/Text.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QApplication>
#include <QSignalBlocker>
#include <benchmark/benchmark.h>

namespace {

using studiobench::Document;
using studiobench::studio;

constexpr int kLines = 100;
constexpr int kCharacters = 100; // per line

struct LongText {
    Document document{nullptr, KStudio::SceneManager::destorySceneManager};
    KStudio::TextEditor* text = nullptr;
};

// An edit-mode document of one text of 10,000 characters, opened in the window and presented.
LongText openLongText(KinetStudio* window)
{
    using KStudio::PropertyValue;
    LongText made;
    made.document.reset(KStudio::SceneManager::createSceneManager(true));
    KStudio::SceneEditor* scene = made.document->createScene(false, true, QSizeF(1920, 1080));
    made.document->setCurrentScene(scene);
    made.document->afterLoadScene();
    studiobench::Properties map;
    map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
    map.insert("displayType", PropertyValue{KStudio::PT_BOOL, true, QString()});
    map.insert("position", PropertyValue{KStudio::PT_POINT, QPointF(200, 200), QString()});
    made.text = dynamic_cast<KStudio::TextEditor*>(
        made.document->createEditorObject(scene, "Text", map, false, true, true));
    KStudio::Text text;
    for (int l = 0; l < kLines; ++l) {
        KStudio::Text::Line line;
        line.alignment = 1;
        for (int c = 0; c < kCharacters; ++c) {
            KStudio::Text::CharFormat format;
            format.text = QString(QChar('a' + (l + c) % 26));
            format.font = QFont(QStringLiteral("Liberation Sans"), 12);
            line.formats << format;
        }
        text.lines << line;
    }
    made.text->setText(text);
    window->openScene(made.document.get(), QUrl());
    scene->getSelection()->setSelection({made.text});
    window->propertyView()->presentView(made.text);
    return made;
}

void BM_TextSizeChangeOver10000Characters(benchmark::State& state)
{
    KinetStudio* window = studio(true);
    LongText opened = openLongText(window);
    FontProperty* page = window->propertyView()->propertyPage()->fontGroup;
    int size = 20;
    for (auto _ : state) {
        size = size == 20 ? 21 : 20;
        {
            const QSignalBlocker quiet(page->fontSize);
            page->fontSize->setValue(double(size), false);
        }
        emit page->fontSize->valueChanged(double(size), true);
        QCoreApplication::processEvents();
    }
    state.counters["characters"] = kLines * kCharacters;
    state.counters["undo_steps"] = KStudio::UndoManager::instance()->size();
}
BENCHMARK(BM_TextSizeChangeOver10000Characters)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FontHighlightOver10000Characters(benchmark::State& state)
{
    KinetStudio* window = studio(true);
    LongText opened = openLongText(window);
    FontProperty* page = window->propertyView()->propertyPage()->fontGroup;
    const QFont fonts[] = {QFont(QStringLiteral("Liberation Serif")), QFont(QStringLiteral("Liberation Mono"))};
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        emit page->fontFamily->highlightFontChanged(fonts[which]);
        QCoreApplication::processEvents();
    }
    state.counters["characters"] = kLines * kCharacters;
}
BENCHMARK(BM_FontHighlightOver10000Characters)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return studiobench::runBenchmarks(argc, argv);
}
