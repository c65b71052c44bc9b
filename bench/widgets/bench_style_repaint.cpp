// Repaint cost of a panel of 50 sliders and 50 level meters in the dark style against Qt's stock
// Fusion style on the same panel, with the dark style's pixmap-cache hit ratio. "Static" repaints
// an unchanged panel; "Moving" changes every meter and a fifth of the sliders each frame, as the
// audio mixer does while a show runs. Needs a display (xvfb-run) or QT_QPA_PLATFORM=offscreen.
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/style/StyleHelper.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QProgressBar>
#include <QSlider>
#include <QStyleFactory>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

QPalette g_palette;

// An off-screen panel that is painted into an image and never shown. It does not own the style,
// which must outlive it.
struct Panel {
    explicit Panel(QStyle* style)
    {
        auto* grid = new QGridLayout(&widget);
        for (int i = 0; i < 50; ++i) {
            auto* slider = new QSlider(Qt::Vertical, &widget);
            // The range comes first: QSlider would clamp the value to its default maximum of 99,
            // and QProgressBar ignores a value outside its range.
            slider->setRange(0, 1000);
            slider->setValue(i * 20);
            auto* meter = new QProgressBar(&widget);
            meter->setOrientation(Qt::Vertical);
            meter->setRange(0, 1000);
            meter->setTextVisible(false);
            meter->setValue(i * 17 % 1000);
            // Sliders and meters alternate by row, 25 to a row: number 30 has its slider in row 2,
            // column 5 and its meter in row 3 below.
            grid->addWidget(slider, (i / 25) * 2, i % 25);
            grid->addWidget(meter, (i / 25) * 2 + 1, i % 25);
            sliders.push_back(slider);
            meters.push_back(meter);
        }
        widget.setPalette(g_palette);
        widget.setStyle(style);
        // QWidget::setStyle does not reach child widgets, so each one is set by itself. The
        // palette above does pass down.
        for (QWidget* child : widget.findChildren<QWidget*>())
            child->setStyle(style);
        widget.resize(1200, 400);
        widget.ensurePolished();
        // An unshown widget has not been laid out yet; this places the children before the first
        // paint.
        widget.layout()->activate();
        image = QImage(widget.size(), QImage::Format_ARGB32_Premultiplied);
    }
    void move(int frame)
    {
        for (size_t i = 0; i < meters.size(); ++i)
            meters[i]->setValue(int((frame * 37 + i * 113) % 1000));
        // Frame 3 moves sliders 3, 8 and so on up to 48, so each slider changes every fifth frame.
        for (size_t i = frame % 5; i < sliders.size(); i += 5)
            sliders[i]->setValue(int((frame * 7 + i * 20) % 1000));
    }
    void repaint()
    {
        QPainter painter(&image);
        widget.render(&painter);
    }

    QWidget widget;
    std::vector<QSlider*> sliders;
    std::vector<QProgressBar*> meters;
    QImage image;
};

void run(benchmark::State& state, QStyle* style, bool moving, bool countCache)
{
    // The pixmap cache is shared by the whole process, so pixmaps from an earlier run are dropped
    // first.
    QPixmapCache::clear();
    Panel panel(style);
    panel.repaint(); // first paint fills the cache
    // Forgets the misses of the first paint, so 90 hits and 10 misses in the loop give a ratio of
    // 0.9.
    StyleHelper::resetCacheCounters();
    int frame = 0;
    for (auto _ : state) {
        if (moving)
            panel.move(++frame);
        panel.repaint();
    }
    if (countCache) {
        const StyleHelper::CacheCounters counters = StyleHelper::cacheCounters();
        const double total = double(counters.hits + counters.misses);
        state.counters["cache_hit_ratio"] = total > 0 ? double(counters.hits) / total : 0.0;
        state.counters["cache_lookups_per_frame"] = total / double(state.iterations());
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

std::unique_ptr<QStyle> g_dark;
std::unique_ptr<QStyle> g_fusion;

void BM_DarkStatic(benchmark::State& state) { run(state, g_dark.get(), false, true); }
void BM_FusionStatic(benchmark::State& state) { run(state, g_fusion.get(), false, false); }
void BM_DarkMoving(benchmark::State& state) { run(state, g_dark.get(), true, true); }
void BM_FusionMoving(benchmark::State& state) { run(state, g_fusion.get(), true, false); }

// Registration happens before main; the bodies run later, once main has set the styles and the
// palette.
BENCHMARK(BM_DarkStatic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusionStatic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DarkMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusionMoving)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // QApplication takes out the arguments it knows, such as -platform, before the benchmark
    // library reads the rest.
    QApplication app(argc, argv);
    DarkUX ux;
    g_dark.reset(ux.style());
    g_fusion.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    g_palette = ux.palette();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The styles are deleted while the application object still exists; left to the globals, that
    // would happen after main returns.
    g_dark.reset();
    g_fusion.reset();
    return 0;
}
