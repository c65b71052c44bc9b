// Property costs of the studio's per-frame work and of saving: 10,000 unchanged writes (a still
// frame of 100 objects with 100 animated values each, which must stay under 1 ms and allocate
// nothing), a changed write heard by a listener, and the value text of a 200-character title and
// of a 1,000-point geometry in each direction (each under 1 ms).
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/model/Property.h"
#include "libkinetstudio/model/PropertySet.h"
#include "libkinetstudio/values/Utils.h"

#include <QGuiApplication>
#include <QVector2D>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
// Measures property writes and value-text conversions, and replaces the program's global operator
// new so that heap allocations can be counted. The count covers the whole process, so the
// still-frame benchmark reads it just before and after its writes and reports the difference. The
// two write benchmarks fill property sets that have a listener attached, while the title and
// geometry benchmarks hand a generated value to a shared write loop or read loop. The Qt
// application has to exist before they run, because the title's formats hold fonts.
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    // Relaxed order is enough: the count must be atomic, but no other memory depends on it. The
    // default array new forwards to this operator, so arrays are counted too.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here and throw. Asking for
    // one byte keeps a zero-size new valid.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The sized form is called where the compiler knows the object's size. It has to end in free like
// the plain form, since both receive memory from the malloc above.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace KStudio;

namespace {

// The definitions are passed by address to each Object's properties, so they sit at namespace
// scope and outlive them.
const PropertyDef positionDef("position", "Transforms::Position", "", PT_POINT);
const PropertyDef opacityDef("opacity", "Opacity", "", PT_INT);
const PropertyDef scaleDef("scale", "Transforms::Scale", "", PT_VECTOR2);
const PropertyDef rotateDef("rotate", "Transforms::Rotate", "", PT_VECTOR3);

struct Listener : PropertySetListener {
    long heard = 0;
    void onPropertyChanged(PropertySet*, PropertyBase*) override { ++heard; }
};

// One scene object with four animated values. The raw pointers keep typed access to the properties
// after they are handed to the set; nothing in this struct deletes them.
struct Object {
    PropertySet set;
    Property<QPointF>* position;
    Property<int>* opacity;
    Property<QVector2D>* scale;
    Property<QVector3D>* rotate;
    Object()
    {
        position = new Property<QPointF>(&positionDef, QPointF(960, 540));
        opacity = new Property<int>(&opacityDef, 100);
        scale = new Property<QVector2D>(&scaleDef, QVector2D(1, 1));
        rotate = new Property<QVector3D>(&rotateDef, QVector3D(0, 0, 45));
        // The list type is spelled out because the four pointers have different types, from which
        // a plain braced list could not deduce one.
        for (PropertyBase* p : std::initializer_list<PropertyBase*>{position, opacity, scale, rotate})
            set.addProperty(p);
    }
};

void BM_StillFrameUnchangedWrites(benchmark::State& state)
{
    std::vector<std::unique_ptr<Object>> objects;
    Listener listener;
    for (int i = 0; i < 100; ++i) {
        // Holding each Object through a pointer keeps its set at a fixed address while the vector
        // grows.
        objects.emplace_back(new Object);
        objects.back()->set.addListener(&listener);
    }
    // These must equal the values given in Object's constructor, as must the literal 100 for
    // opacity. Otherwise the first round would be a real change and no longer measure a still
    // frame.
    const QPointF position(960, 540);
    const QVector2D scale(1, 1);
    const QVector3D rotate(0, 0, 45);
    long allocations = 0;
    for (auto _ : state) {
        // Sampled inside the loop, so the set-up above and the benchmark library's own allocations
        // stay out of the difference.
        const long before = g_allocations.load();
        // 100 objects x 25 rounds x 4 values = 10,000 writes.
        for (auto& o : objects)
            for (int round = 0; round < 25; ++round) {
                o->position->setValue(position, false);
                o->opacity->setValue(100, false);
                o->scale->setValue(scale, false);
                o->rotate->setValue(rotate, false);
            }
        allocations += g_allocations.load() - before;
    }
    // Both counters are totals over all iterations, not averages: 2 allocations in each of 50
    // iterations would show as 100.
    state.counters["allocations"] = double(allocations);
    state.counters["heard"] = double(listener.heard);
}
BENCHMARK(BM_StillFrameUnchangedWrites)->Unit(benchmark::kMicrosecond);

void BM_ChangedWriteWithListener(benchmark::State& state)
{
    Object object;
    Listener listener;
    object.set.addListener(&listener);
    int value = 0;
    // The mask makes successive values differ: 255 is followed by 256 & 0xff = 0, then 1. The
    // first write, 1, also differs from the initial 100, so no write repeats the stored value.
    for (auto _ : state)
        object.opacity->setValue(++value & 0xff, false);
    benchmark::DoNotOptimize(listener.heard);
}
BENCHMARK(BM_ChangedWriteWithListener);

Text title()
{
    Text text;
    Text::Line line;
    for (int i = 0; i < 200; ++i) {
        // Each character gets a format of its own, so the title has 200 formats in one line rather
        // than one run of 200 characters.
        Text::CharFormat format;
        format.text = QString(QChar('a' + i % 26));
        format.font = QFont("Liberation Sans", 48);
        line.formats.append(format);
    }
    text.lines.append(line);
    return text;
}

QList<GeometryList> geometry()
{
    GeometryList points;
    for (int i = 0; i < 1000; ++i) {
        GeometryData d;
        // y starts again every 100 points: point 250 lies at (250, 50), with its control points at
        // (251, 50) and (249, 50).
        d.point = QPointF(i, i % 100);
        d.controlPoint1 = d.point + QPointF(1, 0);
        d.controlPoint2 = d.point - QPointF(1, 0);
        d.properties = i == 0 ? GeometryData::StartPoint : 0;
        points.append(d);
    }
    return {points};
}

void valueTextWrite(benchmark::State& state, PropertyType type, const QVariant& value)
{
    // The value is built before the loop, so only the conversion to text is timed.
    PropertyValue pv;
    pv.type = type;
    pv.value = value;
    for (auto _ : state)
        benchmark::DoNotOptimize(Utils::getValueString(pv));
}

void valueTextRead(benchmark::State& state, PropertyType type, const QVariant& value)
{
    PropertyValue pv;
    pv.type = type;
    pv.value = value;
    // The text comes from the writer itself, so the read loop parses exactly what the write
    // benchmark produces for the same value.
    const QString text = Utils::getValueString(pv);
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyValue::createFromString(type, text));
    state.counters["text_bytes"] = double(text.size());
}

void BM_TitleTextWrite(benchmark::State& state)
{
    valueTextWrite(state, PT_TEXT, QVariant::fromValue(title()));
}
void BM_TitleTextRead(benchmark::State& state)
{
    valueTextRead(state, PT_TEXT, QVariant::fromValue(title()));
}
void BM_GeometryTextWrite(benchmark::State& state)
{
    valueTextWrite(state, PT_GEOMETRY, QVariant::fromValue(geometry()));
}
void BM_GeometryTextRead(benchmark::State& state)
{
    valueTextRead(state, PT_GEOMETRY, QVariant::fromValue(geometry()));
}
BENCHMARK(BM_TitleTextWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TitleTextRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeometryTextWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeometryTextRead)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // This has to happen before the application is constructed, since Qt picks its platform there.
    // A platform already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv); // fonts need a GUI application
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
    // Runs after the application has taken Qt's own options out of argc and argv, leaving the
    // benchmark flags to parse.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
