// The facade: registry and lookups, frame-buffer pools, the deinterlace model, the widget size
// hint, rendering by name (unknown names, broken shaders, short stored models) and the
// library lock.

#include "libcommon/module/BuildVersion.h"
#include "libeffect/core/EffectRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/passes/FillColor.h"
#include "libeffect/shader/BaseShader.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using namespace effecttest;

namespace {

// Tests that create frame-buffers or initialise a library use this fixture for its OpenGL context.
// The plain TEST cases in this file touch only static tables, models and matrices.
class LibEffectTest : public tqtest::GLTest {};

// An effect whose fragment shader does not compile.
class BrokenEffect : public BaseShader, public BaseEffect {
public:
    // Takes its place in the Stylize category under the name Broken, which the lookup and the log
    // messages are later matched against.
    BrokenEffect(LibEffect* lib) : BaseEffect(lib, "Stylize", "Broken") {}
    bool initialize() override
    {
        // The identifier is undeclared, so compilation fails and initialized becomes false. The
        // parameter is still appended, which leaves the effect with a proper model although it
        // cannot draw.
        initialized = setFragmentShader("void main() { gl_FragColor = nothingHere; }\n");
        appendValue(EffectValue("Amount", "Amount", 0, 100, 50));
        return initialized;
    }
    bool render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject*, const QRect& rect,
                const QMatrix4x4& matrix, const EffectModel&, float, float) override
    {
        // Counted before any drawing, so even a call that would leave no visible trace is noticed.
        ++renders;
        renderEffect(source, nullptr, drawRect(rect), matrix);
        return true;
    }
    // Must stay 0 as long as the library refuses to call render on an effect that failed to
    // initialise.
    int renders = 0;
};

} // namespace

TEST(EffectRegistryTable, ListsEveryRegisteredEffectInDisplayOrder)
{
    EXPECT_EQ(EffectRegistry::categories(),
              (QStringList{"Audio", "Blur", "ColorCorrection", "Distort", "Generator", "Keying", "Noise", "Sharpen",
                           "Stylize", "Tracking", "Transition", "Video", "VR"}));
    // The expected counts below add up to the 67 entries asserted here, so adding an effect means
    // changing this total, its category's count, the unique-name total and perhaps the fixed
    // positions at the end.
    const QVector<EffectRegistration>& all = EffectRegistry::effects();
    ASSERT_EQ(all.size(), 67);
    struct Count {
        const char* category;
        int count;
        const char* first;
        const char* last;
    } counts[] = {
        {"Audio", 0, nullptr, nullptr},          {"Blur", 4, "GaussianBlur", "ZoomBlur"},
        {"ColorCorrection", 11, "BrightnessContrast", "FillColor"},
        {"Distort", 6, "Ripple", "Mirror"},      {"Generator", 6, "Wave", "Background"},
        {"Keying", 2, "Chromakey", "Colorkey"},  {"Noise", 1, "Noise", "Noise"},
        {"Sharpen", 1, "HighpassSharpen", "HighpassSharpen"},
        {"Stylize", 7, "Pixelate", "SkinSmoothing"},
        {"Tracking", 0, nullptr, nullptr},       {"Transition", 26, "CrossZoom", "Cube"},
        {"Video", 2, "Deinterlace", "DeNoise"},  {"VR", 1, "PlaneToSphere", "PlaneToSphere"},
    };
    // Position in the flat table where the category being checked must begin.
    int index = 0;
    QSet<QString> names;
    for (const Count& c : counts) {
        QStringList inCategory;
        for (const EffectRegistration& r : all)
            if (QLatin1String(r.category) == QLatin1String(c.category))
                inCategory << r.name;
        ASSERT_EQ(inCategory.size(), c.count) << c.category;
        // Empty categories have null names in the table and an empty list, on which first() and
        // last() must not be called.
        if (c.count) {
            EXPECT_EQ(inCategory.first(), c.first);
            EXPECT_EQ(inCategory.last(), c.last);
            // Categories are contiguous and in menu order.
            EXPECT_EQ(QLatin1String(all[index].name), QLatin1String(c.first)) << c.category;
        }
        // Empty categories add 0, so they do not disturb the walk: Blur starts at 0,
        // ColorCorrection at 4, Distort at 15 and Generator at 21.
        index += c.count;
        for (const QString& n : inCategory)
            names.insert(n);
    }
    // A set drops duplicates, so it reaches 67 only if no two effects share a name, even across
    // categories. Lookups take nothing but the name and depend on this.
    EXPECT_EQ(names.size(), 67) << "registered names are unique";
    // The registered name and the class name may differ: this entry is listed as GaussianBlur.
    // Position 37 closes Stylize (31 to 37), and position 51 is the fourteenth transition, as
    // Transition starts at 38.
    EXPECT_STREQ(all[0].className, "FastBlur");
    EXPECT_STREQ(all[37].name, "SkinSmoothing");
    EXPECT_STREQ(all[37].className, "HighPassSkinSmoothing");
    EXPECT_STREQ(all[51].name, "FadeGrayscale");
}

TEST_F(LibEffectTest, LookupsByCategoryAndName)
{
    auto lib = makeLibrary();
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->categories(), EffectRegistry::categories());
    EXPECT_EQ(lib->findEffect("Blend"), nullptr) << "system passes are not registered";
    EXPECT_EQ(lib->findEffect("fillcolor"), nullptr) << "lookups are case-sensitive";
    BaseEffect* fill = lib->findEffect("FillColor");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->categoryName(), "ColorCorrection");
    EXPECT_TRUE(fill->initialized);
    // Two of these are real categories without effects, while the other two are not in the
    // category list. Callers get an empty list in both situations and cannot tell them apart from
    // it.
    for (const char* empty : {"Audio", "Tracking", "System", "NoSuchCategory"}) {
        EXPECT_TRUE(lib->effectList(empty).isEmpty()) << empty;
        EXPECT_TRUE(lib->findEffects(empty).isEmpty()) << empty;
    }
    EXPECT_TRUE(lib->effectList("ColorCorrection").contains("FillColor"));
    // The two calls are two views of one category and must agree in length.
    EXPECT_EQ(lib->findEffects("ColorCorrection").size(), lib->effectList("ColorCorrection").size());

    // The registered effect's model, through a QVariant, equals its own definition.
    const EffectModel model = fill->effectModel().value<EffectModel>();
    EXPECT_EQ(model.categoryName(), "ColorCorrection");
    EXPECT_EQ(model.effectName(), "FillColor");
    EXPECT_FALSE(const_cast<EffectModel&>(model).isEnabled());
    // A colour followed by an opacity. The short model test further down relies on these defaults,
    // opaque black at 100.
    ASSERT_EQ(model.values().size(), 2);
    EXPECT_EQ(model.values()[0].color, QColor(0, 0, 0, 255));
    EXPECT_EQ(model.values()[1].value, 100.0);
}

TEST_F(LibEffectTest, InitializeLeavesNoProgramBound)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    // Starts at -1 so that a query which writes nothing cannot pass for 0, the value OpenGL
    // reports when no program is in use.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

TEST_F(LibEffectTest, IdentityAndDefaults)
{
    LibEffect lib;
    EXPECT_EQ(lib.moduleVersion(), "libeffect " TQ_VERSION " " TQ_BUILD_ID);
    EXPECT_EQ(lib.projectSize(), QSize(-1, -1));
    EXPECT_EQ(lib.pading(), 100);
    EXPECT_TRUE(lib.widgetSize() == (WidgetSize{40, 80, 120, 120}));
    // The registered effects come into being during initialize, so a lookup before it finds
    // nothing. The size and padding read above are placeholders that initialize replaces.
    EXPECT_EQ(lib.findEffect("FillColor"), nullptr);
    ASSERT_TRUE(lib.initialize(QSize(64, 36), 10));
    EXPECT_EQ(lib.projectSize(), QSize(64, 36));
    EXPECT_EQ(lib.pading(), 10);
}

TEST_F(LibEffectTest, PoolSizes)
{
    // Padding is added on both sides: 1920 + 2 * 100 = 2120 and 1080 + 2 * 100 = 1280. Each blur
    // level halves the one before and drops fractions, so 265 becomes 132. No side goes below 2:
    // from 5 x 9 the levels are 2 x 4 and then 2 x 2, where plain halving would give a width of 1.
    struct Case {
        QSize project;
        int padding;
        QVector<QSize> blur;
        QSize temp;
    } cases[] = {
        {QSize(1920, 1080), 100,
         {QSize(2120, 1280), QSize(1060, 640), QSize(530, 320), QSize(265, 160), QSize(132, 80), QSize(66, 40)},
         QSize(2120, 1280)},
        {QSize(5, 9), 0, {QSize(5, 9), QSize(2, 4), QSize(2, 2), QSize(2, 2), QSize(2, 2), QSize(2, 2)}, QSize(5, 9)},
    };
    for (const Case& c : cases) {
        LibEffect lib;
        ASSERT_TRUE(lib.initialize(c.project, c.padding));
        QList<GLFramebufferObject*>& blur = lib.blurFbos();
        ASSERT_EQ(blur.size(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(blur[i]->size(), c.blur[i]) << i;
        QList<GLFramebufferObject*>& temp = lib.tempFbos();
        ASSERT_EQ(temp.size(), 4);
        for (GLFramebufferObject* f : temp) {
            EXPECT_EQ(f->size(), c.temp);
            // The scratch buffers carry colour only, so a pass that needs depth or stencil cannot
            // use them.
            EXPECT_EQ(f->attachment(), QGLFramebufferObject::NoAttachment);
        }
        // Pools are made once and handed out again.
        EXPECT_EQ(&lib.blurFbos(), &blur);
        EXPECT_EQ(lib.blurFbos().first(), blur.first());
    }
    LibEffect lib;
    ASSERT_TRUE(lib.initialize(QSize(64, 36), 0));
    // An explicit size sets the first level directly, without padding, and blurFbos then hands out
    // this chain rather than one built from the project size.
    lib.createBlurFbos(5, 5);
    QVector<int> widths;
    for (GLFramebufferObject* f : lib.blurFbos())
        widths << f->width();
    EXPECT_EQ(widths, (QVector<int>{5, 2, 2, 2, 2, 2}));
    // Scratch frame-buffers start transparent.
    const QImage first = tqtest::readFramebuffer(lib.tempFbos().first());
    EXPECT_TRUE(tqtest::imagesClose(first, tqtest::solidImage(64, 36, 0, 0, 0, 0), 0));
}

TEST_F(LibEffectTest, ReInitializeRebuildsPoolsAtTheNewSize)
{
    auto lib = makeLibrary(64, 36, 4);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->tempFbos().first()->size(), QSize(72, 44));
    // Taken before the size change, to show that reInitialize neither loses the effects nor
    // registers them a second time.
    const int registered = lib->effectList("ColorCorrection").size();
    // Only the size is passed; the padding of 4 carries over, so the pools go from 72 x 44 to 32 +
    // 8 = 40 by 18 + 8 = 26. The lists are fetched again afterwards, since the earlier buffers had
    // the old size.
    lib->reInitialize(QSize(32, 18));
    EXPECT_EQ(lib->projectSize(), QSize(32, 18));
    ASSERT_EQ(lib->tempFbos().size(), 4);
    EXPECT_EQ(lib->tempFbos().first()->size(), QSize(40, 26));
    EXPECT_EQ(lib->blurFbos().first()->size(), QSize(40, 26));
    EXPECT_EQ(lib->effectList("ColorCorrection").size(), registered);
    EXPECT_EQ(lib->pading(), 4);
}

TEST(LibEffectModels, DeinterlaceModelCarriesTheFieldOrder)
{
    struct Case {
        int fieldOrder;
        // Just field order 2 turns the top field off. Unknown codes such as 7 fall in with 0 and 1
        // and give 1.0.
        double topField;
    } cases[] = {{0, 1.0}, {1, 1.0}, {2, 0.0}, {7, 1.0}};
    for (const Case& c : cases) {
        const EffectModel m = LibEffect::deinterlaceModel(true, 3, c.fieldOrder, false);
        ASSERT_EQ(m.values().size(), 4);
        EXPECT_TRUE(m.categoryName().isEmpty());
        EXPECT_EQ(m.values()[0].name, "doubleFrame");
        EXPECT_TRUE(m.values()[0].checked);
        EXPECT_EQ(m.values()[1].name, "mode");
        EXPECT_EQ(m.values()[1].value, 3.0) << "the engine's code passes unchanged";
        // The declared maximum is 1 while the value is 3, so the model must not clamp the value to
        // its range.
        EXPECT_EQ(m.values()[1].maximum, 1.0);
        EXPECT_EQ(m.values()[2].name, "topField");
        EXPECT_EQ(m.values()[2].value, c.topField) << c.fieldOrder;
        EXPECT_EQ(m.values()[3].name, "nextFrame");
        EXPECT_FALSE(m.values()[3].checked);
    }
}

TEST(LibEffectModels, PixelMatrixMapsCornersToClipSpace)
{
    // Pixel rows count downwards and clip space upwards, so y is flipped. For 200 x 100, pixel
    // (50, 0) maps to x = 50 / 200 * 2 - 1 = -0.5 and y = 1, the top edge.
    const QMatrix4x4 m = LibEffect::pixelMatrix(200, 100);
    struct Case {
        QPointF pixel, clip;
    } cases[] = {{{0, 0}, {-1, 1}}, {{200, 100}, {1, -1}}, {{100, 50}, {0, 0}}, {{50, 0}, {-0.5, 1}}};
    for (const Case& c : cases) {
        const QPointF p = m.map(c.pixel);
        EXPECT_NEAR(p.x(), c.clip.x(), 1e-6);
        EXPECT_NEAR(p.y(), c.clip.y(), 1e-6);
    }
}

TEST_F(LibEffectTest, WidgetSizeFollowsTheWidestNumberLabel)
{
    auto lib = makeLibrary();
    ASSERT_TRUE(lib);
    QFont small("DejaVu Sans");
    small.setPixelSize(8);
    // At 8 pixels no label needs more than the starting width of 80, so that width acts as a lower
    // bound.
    EXPECT_TRUE(lib->adjustWidgetSize(small) == (WidgetSize{40, 80, 120, 120}));

    class Wide : public FillColor {
    public:
        // Reuses a working shader under a new name, so the registration succeeds and only the two
        // added parameters matter for the width.
        Wide(LibEffect* l) : FillColor(l, "Stylize", "Wide") {}
        bool initialize() override
        {
            FillColor::initialize();
            // This number's label is the one to be measured. The switch below has a longer name,
            // so counting it as well would give a larger width and fail the test.
            appendValue(EffectValue("A very long parameter name indeed", "x", 0, 1, 0));
            appendValue(EffectValue("An even longer switch name that does not count at all", "x", true));
            return true;
        }
    };
    // Must happen before the next adjustWidgetSize, which measures the effects the library holds
    // at that moment.
    ASSERT_TRUE(lib->registerEffect(new Wide(lib.get())));
    QFont big("DejaVu Sans");
    big.setPixelSize(30);
    // The label is measured with its trailing colon. If the text were not wider than 80, the lower
    // bound would hide whether anything was measured, so the assertion after this checks it first.
    const int expected = QFontMetrics(big).horizontalAdvance("A very long parameter name indeed:");
    ASSERT_GT(expected, 80);
    EXPECT_TRUE(lib->adjustWidgetSize(big) == (WidgetSize{40, expected, 120, 120}));
    EXPECT_TRUE(lib->widgetSize() == (WidgetSize{40, expected, 120, 120}));
}

// An unknown effect name draws nothing and is reported once, not once per frame.
TEST_F(LibEffectTest, UnknownEffectRendersNothingAndLogsOnce)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    auto source = makeFbo(32, 18);
    auto target = makeFbo(32, 18);
    // A white source on a transparent target makes any drawing visible in the final comparison.
    clearFbo(source.get(), 255, 255, 255, 255);
    clearFbo(target.get(), 0, 0, 0, 0);
    // Created after the library, so messages from its start-up are not counted.
    tqtest::LogCapture capture;
    const EffectModel model("Stylize", "NoSuchEffect");
    for (int frame = 0; frame < 3; ++frame) {
        bindForDraw(target.get());
        lib->effect(target.get(), source.get(), nullptr, QRect(0, 0, 32, 18), QRect(), LibEffect::pixelMatrix(32, 18),
                    model, 0, 0);
        target->release();
    }
    // Three frames ask for the same missing name, so the library has to remember what it has
    // already reported.
    EXPECT_EQ(capture.count(QtCriticalMsg, "NoSuchEffect"), 1);
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(target.get()), tqtest::solidImage(32, 18, 0, 0, 0, 0), 0));
}

// An effect whose shader fails is reported (critical, so the program's log keeps it), stays
// listed, and is never drawn.
TEST_F(LibEffectTest, BrokenShaderEffectIsSkipped)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    tqtest::LogCapture capture;
    auto* broken = new BrokenEffect(lib.get());
    // A false result does not remove the effect: the library still returns the same pointer by
    // name, so the test goes on using it and must not delete it.
    EXPECT_FALSE(lib->registerEffect(broken));
    EXPECT_GE(capture.count(QtCriticalMsg, "initialize failed"), 1);
    EXPECT_GE(capture.count(QtCriticalMsg, "BaseShader: Shader compilation failed:"), 1);
    EXPECT_EQ(lib->findEffect("Broken"), broken);
    EXPECT_FALSE(broken->initialized);
    // The flag and the program state must agree, as both are false after a failed compilation.
    EXPECT_FALSE(broken->isLinked());

    auto source = makeFbo(32, 18);
    auto target = makeFbo(32, 18);
    clearFbo(source.get(), 255, 255, 255, 255);
    clearFbo(target.get(), 0, 0, 0, 0);
    // The effect is passed as its own model, so the name is found and the refusal rests on the
    // failed initialisation alone. Two frames show that this message, too, is logged once.
    for (int frame = 0; frame < 2; ++frame) {
        bindForDraw(target.get());
        lib->effect(target.get(), source.get(), nullptr, QRect(0, 0, 32, 18), QRect(), LibEffect::pixelMatrix(32, 18),
                    *broken, 0, 0);
        target->release();
    }
    EXPECT_EQ(broken->renders, 0);
    EXPECT_EQ(capture.count(QtCriticalMsg, "\"Broken\" failed to initialise"), 1);
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(target.get()), tqtest::solidImage(32, 18, 0, 0, 0, 0), 0));
}

// Stored models shorter than the definition, or with values of another kind, render with the
// defaults for what is missing instead of reading past the list.
TEST_F(LibEffectTest, ShortStoredModelsRenderWithDefaults)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    auto source = makeFbo(32, 18);
    auto target = makeFbo(32, 18);
    clearFbo(source.get(), 255, 255, 255, 255);
    // Each case leaves the definition in a different way: missing entries, a switch where a colour
    // belongs and a colour where a number belongs, or surplus entries at the end. The first three
    // kinds fall back to the defaults, and surplus entries are ignored.
    struct Case {
        const char* what;
        QList<EffectValue> values;
        int expected[4];
    } cases[] = {
        {"no values: black at full opacity", {}, {0, 0, 0, 255}},
        {"colour only", {EffectValue("Color", "Color", QColor(0, 255, 0))}, {0, 255, 0, 255}},
        {"wrong kinds", {EffectValue("Color", "Color", true), EffectValue("Opacity", "Opacity", QColor(Qt::red))},
         {0, 0, 0, 255}},
        {"extra values", {EffectValue("Color", "Color", QColor(0, 0, 255)), EffectValue("Opacity", "Opacity", 0, 100, 100),
                          EffectValue(), EffectValue()}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        EffectModel model("ColorCorrection", "FillColor");
        model.setValues(c.values);
        // Cleared for each case, so a draw that fails shows up as transparent instead of passing
        // on the previous case's colour.
        clearFbo(target.get(), 0, 0, 0, 0);
        bindForDraw(target.get());
        lib->effect(target.get(), source.get(), nullptr, QRect(0, 0, 32, 18), QRect(), LibEffect::pixelMatrix(32, 18),
                    model, 0, 0);
        target->release();
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(target.get()), 10, 10, c.expected[0], c.expected[1],
                                       c.expected[2], c.expected[3], 1, &why))
            << c.what << ": " << qPrintable(why);
    }
}

// The library is shared by two render threads: every entry point takes the library mutex, so
// a thread holding it keeps every other caller out until it lets go.
TEST_F(LibEffectTest, EntryPointsWaitForTheLibraryLock)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    // Progress of the other thread: 1 once its first lookup returns, 2 when all its calls are
    // done. It is atomic because this thread reads it while the other may be writing.
    std::atomic<int> finished{0};
    lib->mutex()->lock();
    lib->mutex()->lock(); // recursive for its holder
    // The lambda captures the locals by reference, so the thread must be finished before this test
    // returns. It makes no OpenGL context current, so calls that draw do not belong in it.
    QThread* other = QThread::create([&] {
        lib->findEffect("FillColor");
        finished.fetch_add(1);
        lib->effectList("Blur");
        lib->projectSize();
        lib->reInitialize(QSize(16, 9));
        finished.fetch_add(1);
    });
    other->start();
    // However long we hold it, the other thread cannot get past its first call.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds of 5 ms give the other thread about 100 ms to get through if the lock did
        // not hold it.
        QThread::msleep(5);
        EXPECT_EQ(finished.load(), 0);
    }
    // The mutex was locked twice, so after one unlock this thread still owns it and the counter
    // must remain 0. The second unlock lets the other thread run.
    lib->mutex()->unlock();
    EXPECT_EQ(finished.load(), 0);
    lib->mutex()->unlock();
    // The time limit turns a deadlock into a test failure instead of a hang. The counter and the
    // new size are read only after this, when the thread has ended.
    ASSERT_TRUE(other->wait(10000));
    delete other;
    EXPECT_EQ(finished.load(), 2);
    EXPECT_EQ(lib->projectSize(), QSize(16, 9));
}

TEST_F(LibEffectTest, SystemPassesReachTheirShaders)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    auto source = makeFbo(32, 18);
    auto target = makeFbo(32, 18);
    clearFbo(source.get(), 0, 0, 0, 255);
    // Copies the model part of the registered effect. The new colour is set in a copied list and
    // written back with setValues, so the library's own effect keeps its black default.
    EffectModel fill = *lib->findEffect("FillColor");
    QList<EffectValue> v = fill.values();
    v[0].color = QColor(255, 0, 0);
    fill.setValues(v);
    clearFbo(target.get(), 0, 0, 0, 0);
    bindForDraw(target.get());
    const QRect all(0, 0, 32, 18);
    // Calls the pass directly instead of going through a lookup by name.
    lib->fillColor(target.get(), source.get(), nullptr, all, all, LibEffect::pixelMatrix(32, 18), fill);
    target->release();
    QString why;
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(target.get()), 5, 5, 255, 0, 0, 255, 1, &why)) << qPrintable(why);
}

// Each compositing entry point of the facade reaches its pass.
TEST_F(LibEffectTest, CompositingEntryPointsForwardToTheirPasses)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    auto source = makeFbo(32, 18);
    auto second = makeFbo(32, 18);
    auto target = makeFbo(32, 18);
    // The left half is opaque blue and the right half transparent, so the probes at x = 4 and x =
    // 28 tell an unchanged picture from a mirrored or filled one.
    QImage left(32, 18, QImage::Format_RGBA8888);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x)
            left.setPixel(x, y, x < 16 ? qRgba(0, 0, 255, 255) : qRgba(0, 0, 0, 0));
    fillFbo(source.get(), left);
    clearFbo(second.get(), 255, 255, 255, 255);
    const QRect all(0, 0, 32, 18);
    const QMatrix4x4 matrix = LibEffect::pixelMatrix(32, 18);
    // Builds a model from just the given values, so a case can also hand a pass too few of them.
    auto model = [](const QString& name, QList<EffectValue> values) {
        EffectModel m("System", name);
        m.setValues(values);
        return m;
    };
    // The draw functions capture the buffers, matrix and library by reference and run in the loop
    // below, within the lifetime of those locals. When mirrored, x = 28 takes its colour from 32 -
    // 1 - 28 = 3, which is blue.
    struct Case {
        const char* what;
        std::function<void()> draw;
        QPoint at;
        int expected[4];
    } cases[] = {
        {"mask keeps where the mask is opaque",
         [&] {
             lib->mask(target.get(), source.get(), second.get(), all, all, matrix,
                       model("Mask", {EffectValue("alpha", "alpha", true), EffectValue("invert", "invert", false),
                                      EffectValue("clearColor", "clearColor", true), EffectValue("flipY", "flipY", false),
                                      EffectValue("opacity", "opacity", 0, 100, 100)}));
         },
         QPoint(4, 4), {0, 0, 255, 255}},
        {"flip mirrors left to right",
         [&] {
             lib->flip(target.get(), source.get(), nullptr, all, all, matrix,
                       model("Flip", {EffectValue("flipX", "flipX", true), EffectValue("flipY", "flipY", false)}));
         },
         QPoint(28, 4), {0, 0, 255, 255}},
        {"offset colours outside the shape",
         [&] {
             lib->offset(target.get(), source.get(), nullptr, all, matrix,
                         model("Offset", {EffectValue("Color", "Color", QColor(255, 0, 0)),
                                          EffectValue("horizontalOffset", "horizontalOffset", -1000, 1000, 0),
                                          EffectValue("verticalOffset", "verticalOffset", -1000, 1000, 0),
                                          EffectValue("opacity", "opacity", 0, 100, 100)}));
         },
         QPoint(28, 4), {255, 0, 0, 255}},
        {"transform copies with a flip",
         [&] {
             lib->transform(nullptr, source.get(), nullptr, all, all, matrix, true, false);
             // The transform pass is given no target and draws into the buffer bound by the loop.
             // The program is unbound here by hand so that it does not stay active for the next
             // case.
             QOpenGLContext::currentContext()->functions()->glUseProgram(0);
         },
         QPoint(28, 4), {0, 0, 255, 255}},
        {"a model too short for the pass still draws with its defaults",
         [&] { lib->flip(target.get(), source.get(), nullptr, all, all, matrix, model("Flip", {})); },
         QPoint(4, 4), {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        clearFbo(target.get(), 0, 0, 0, 0);
        bindForDraw(target.get());
        c.draw();
        target->release();
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(target.get()), c.at.x(), c.at.y(), c.expected[0],
                                       c.expected[1], c.expected[2], c.expected[3], 1, &why))
            << c.what << ": " << qPrintable(why);
    }
}

// Without a current context there is nothing to build on: a clear failure, not a crash.
TEST_F(LibEffectTest, InitializeWithoutAContextFailsAndCreatesNothing)
{
    LibEffect lib;
    // Qt returns the current context as a const pointer, while doneCurrent is not const, hence the
    // cast.
    QGLContext* current = const_cast<QGLContext*>(QGLContext::currentContext());
    current->doneCurrent();
    tqtest::LogCapture capture;
    const bool ok = lib.initialize(QSize(64, 36), 0);
    // Restored before the checks, because the other tests share this context and the library's
    // destructor should also run with it current.
    tqtest::GLTestContext::shared()->makeCurrent();
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture.count(QtCriticalMsg, "no current OpenGL context"), 1);
    EXPECT_EQ(lib.findEffect("FillColor"), nullptr);
    EXPECT_EQ(lib.colorSpace(), nullptr);
}

// The facade's blend takes its backdrop from the target itself; it must read a copy, so the
// result is the mode's formula over the picture the target held, at every pixel.
TEST_F(LibEffectTest, BlendReadsItsBackdropFromACopyOfTheTarget)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    auto target = makeFbo(32, 18);
    auto layer = makeFbo(32, 18);
    QImage backdrop(32, 18, QImage::Format_RGBA8888);
    // Red varies with x and green with y, so a backdrop that is shifted or flipped gives wrong
    // values at the probes. Both stay within 0 to 255: red ends at 31 * 8 = 248 and green at 255 -
    // 17 * 12 = 51.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x)
            backdrop.setPixel(x, y, qRgba(x * 8, 255 - y * 12, 128, 255));
    fillFbo(target.get(), backdrop);
    clearFbo(layer.get(), 128, 255, 64, 255);

    bindForDraw(target.get());
    glDisable(GL_BLEND);
    lib->blend(target.get(), layer.get(), QRect(0, 0, 32, 18), LibEffect::pixelMatrix(32, 18), 2 /* multiply */, 100);
    // No texture unit may still hold the target's own texture (a software rasteriser would
    // hide the feedback loop in the pixels).
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    auto* gl = QOpenGLContext::currentContext()->functions();
    // The binding query answers for the active unit only, so the units have to be selected one by
    // one, up to eight. Reading from a texture that is also being drawn to is undefined in OpenGL,
    // even when the pixels happen to look right.
    for (int unit = 0; unit < qMin(units, 8); ++unit) {
        gl->glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_NE(GLuint(bound), target->texture()) << "texture unit " << unit;
    }
    // The active unit is global state; leaving another one selected would send later texture
    // bindings to the wrong place.
    gl->glActiveTexture(GL_TEXTURE0);
    target->release();

    const QImage result = tqtest::readFramebuffer(target.get());
    for (const QPoint p : {QPoint(0, 0), QPoint(5, 3), QPoint(17, 9), QPoint(31, 17)}) {
        const QColor b = backdrop.pixelColor(p);
        // Multiply is backdrop * layer / 255 per channel. At (17, 9) the backdrop is (136, 147,
        // 128) and the layer (128, 255, 64), which gives 68, 147 and 32; green is unchanged
        // because the layer's green is 255.
        const int r = b.red() * 128 / 255, g = b.green(), bl = b.blue() * 64 / 255;
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(result, p.x(), p.y(), r, g, bl, 255, 2, &why)) << qPrintable(why);
    }
}

// With a backdrop of its own, the blend draws into a third frame-buffer and leaves the backdrop
// as it was; the layer lands over what that frame-buffer held (premultiplied "over").
TEST_F(LibEffectTest, BlendWithASeparateBackdropDrawsIntoItsOwnTarget)
{
    auto lib = makeLibrary(32, 18);
    ASSERT_TRUE(lib);
    auto into = makeFbo(32, 18);
    auto backdropFbo = makeFbo(32, 18);
    auto layer = makeFbo(32, 18);
    QImage backdrop(32, 18, QImage::Format_RGBA8888);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x)
            backdrop.setPixel(x, y, qRgba(x * 8, 255 - y * 12, 128, 255));
    fillFbo(backdropFbo.get(), backdrop);
    clearFbo(layer.get(), 128, 255, 64, 255);
    // Starts transparent, so inside the drawn area the result is the blended colour alone, and
    // outside it the zeros must survive.
    clearFbo(into.get(), 0, 0, 0, 0);

    // Only the top left quarter is drawn.
    lib->blend(into.get(), backdropFbo.get(), layer.get(), QRect(0, 0, 16, 9), LibEffect::pixelMatrix(32, 18),
               2 /* multiply */, 100);
    into->release();
    const QImage result = tqtest::readFramebuffer(into.get());
    // All three points lie inside the drawn 16 x 9 rectangle, and (15, 8) is its last pixel.
    for (const QPoint p : {QPoint(0, 0), QPoint(5, 3), QPoint(15, 8)}) {
        const QColor b = backdrop.pixelColor(p);
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(result, p.x(), p.y(), b.red() * 128 / 255, b.green(), b.blue() * 64 / 255, 255,
                                       2, &why))
            << qPrintable(why);
    }
    QString why;
    // Outside the rectangle nothing may be written, so the tolerance is 0.
    EXPECT_TRUE(tqtest::pixelClose(result, 20, 12, 0, 0, 0, 0, 0, &why)) << qPrintable(why);
    // The backdrop is only read by the blend, so it must hold the exact values it was filled with:
    // at (5, 3) red 40, green 219 and blue 128.
    const QImage kept = tqtest::readFramebuffer(backdropFbo.get());
    EXPECT_TRUE(tqtest::pixelClose(kept, 5, 3, backdrop.pixelColor(5, 3).red(), backdrop.pixelColor(5, 3).green(), 128,
                                   255, 0, &why))
        << qPrintable(why);
}
