// The keying, video, colour, distortion, generator and projection families as a whole: the
// registry creates each under its category and name with its parameter list, every class
// renders on a small frame without a GL error, and a stored model that is short or of other
// kinds renders as the defaults do instead of reading past its values.

#include "libeffect/effects/single/SinglePassEffect.h"
#include "libeffect/tests/FamilyTestSupport.h"
#include "testsupport/LogCapture.h"

using namespace familytest;

namespace {

class FamilyCatalogueTest : public tqtest::GLTest {};

// Category and name are what the registry is asked for, while className goes to the test factory
// create(). They can differ: Sepia Tone is made by the class Sepia, and Colorkey by ColorKeyer.
struct Registered {
    const char* category;
    const char* name;
    const char* className;
};

// Feeds the registry test directly and the two rendering tests through allClasses(), so a row
// added here gives an effect coverage in all three.
const Registered kRegistered[] = {
    {"ColorCorrection", "BrightnessContrast", "BrightnessContrast"},
    {"ColorCorrection", "Colorize", "Colorize"},
    {"ColorCorrection", "Levels", "Levels"},
    {"ColorCorrection", "HueSaturation", "HueSaturation"},
    {"ColorCorrection", "Exposure", "Exposure"},
    {"ColorCorrection", "Sepia Tone", "Sepia"},
    {"ColorCorrection", "White Balance", "WhiteBalance"},
    {"ColorCorrection", "Isolate", "Isolate"},
    {"ColorCorrection", "Desaturation", "Desaturation"},
    {"ColorCorrection", "Invert", "Invert"},
    {"Distort", "Ripple", "Ripple"},
    {"Distort", "PageCurl", "PageCurl"},
    {"Distort", "Shockwave", "Shockwave"},
    {"Distort", "Wobble", "Wobble"},
    {"Distort", "Swirl", "Swirl"},
    {"Distort", "Mirror", "Mirror"},
    {"Generator", "Wave", "Wave"},
    {"Generator", "Wave2", "Wave2"},
    {"Generator", "Space", "Space"},
    {"Generator", "WaterTurbulence", "WaterTurbulence"},
    {"Generator", "Lazer", "Lazer"},
    {"Generator", "Background", "Background"},
    {"Keying", "Chromakey", "Chromakey"},
    {"Keying", "Colorkey", "ColorKeyer"},
    {"Video", "Deinterlace", "Deinterlace"},
    {"Video", "DeNoise", "DeNoise"},
    {"VR", "PlaneToSphere", "PlaneToSphere"},
};

// Class names the factory can build but the registry must not offer. They still have to render
// without a GL error and cope with unsuitable stored models.
const char* const kUnregistered[] = {"Gamma",     "KinetAdaptiveDeinterlace", "Billboard",     "StarNest",
                                     "LinearGreadient", "PlaneToSphere_old", "FlatToFisheye", "FlatToSphere"};

// Joins both tables, so the rendering tests cover registered and unregistered classes alike.
QStringList allClasses()
{
    QStringList names;
    for (const Registered& r : kRegistered)
        names << QString::fromLatin1(r.className);
    for (const char* n : kUnregistered)
        names << QString::fromLatin1(n);
    return names;
}

// Compares in order, with the sizes first so the loop cannot run past the shorter list.
// sameSetting ignores display texts, so a translated label does not count as a difference.
bool sameDefinitions(const QList<EffectValue>& a, const QList<EffectValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!a[i].sameSetting(b[i]))
            return false;
    return true;
}

} // namespace

TEST_F(FamilyCatalogueTest, RegistryCreatesEachEffectUnderItsCategoryAndName)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    for (const Registered& r : kRegistered) {
        SCOPED_TRACE(r.name);
        // The lookup uses the name alone. The category is compared afterwards, so an effect filed
        // under the wrong category is reported as that and not as missing.
        BaseEffect* registered = library->findEffect(QString::fromLatin1(r.name));
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(registered->categoryName(), QString::fromLatin1(r.category));
        EXPECT_TRUE(registered->initialized);
        // A second instance, built outside the registry with the same category and name. The
        // registered one must have the same parameter list and extent factor.
        auto fresh = create(r.className, library.get(), r.category, r.name);
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(sameDefinitions(registered->values(), fresh->values()));
        EXPECT_DOUBLE_EQ(registered->extentFactor(), fresh->extentFactor());
    }
    for (const char* n : kUnregistered)
        EXPECT_EQ(library->findEffect(QString::fromLatin1(n)), nullptr) << n;
    // Compares whole lists including their order, so an extra, duplicate or reordered entry fails
    // too.
    EXPECT_EQ(library->effectList("Video"), (QStringList{"Deinterlace", "DeNoise"}));
    EXPECT_EQ(library->effectList("VR"), QStringList{"PlaneToSphere"});
    EXPECT_EQ(library->effectList("Keying"), (QStringList{"Chromakey", "Colorkey"}));
}

TEST_F(FamilyCatalogueTest, EveryClassRendersASmallFrameWithoutGLError)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    const QImage in = colourRamp();
    for (const QString& name : allClasses()) {
        SCOPED_TRACE(name.toStdString());
        // One instance serves six renders, three progress values with two rectangles each, so
        // state left over from one render could show up in the next.
        auto effect = create(name.toLatin1().constData(), library.get());
        ASSERT_TRUE(effect);
        for (float progress : {0.0f, 0.5f, 1.0f}) {
            // Made anew for each progress value. The sub-rectangle set further down therefore does
            // not carry over into the next full render.
            RenderSetup setup;
            setup.time = 2.0f;
            setup.progress = progress;
            render(effect.get(), in, ownModel(effect.get()), setup);
            // a sub-rectangle too
            setup.rect = QRect(QPoint(10, 5), QPoint(90, 60));
            // A QRect made from two points includes both corners, so this one is 90 - 10 + 1 = 81
            // pixels wide and 60 - 5 + 1 = 56 high.
            render(effect.get(), in, ownModel(effect.get()), setup);
            expectNoGLError(name.toLatin1().constData());
        }
    }
}

TEST_F(FamilyCatalogueTest, ShortOrMismatchedStoredModelsRenderAsTheDefaults)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    const QImage in = colourRamp();
    for (const QString& name : allClasses()) {
        SCOPED_TRACE(name.toStdString());
        auto effect = create(name.toLatin1().constData(), library.get());
        ASSERT_TRUE(effect);
        // The same setup is used for the three renders below. Time and progress are equal in them,
        // so a difference in the pictures can come from the model alone.
        RenderSetup setup;
        setup.time = 1.5f;
        setup.progress = 0.25f;
        const QImage expected = render(effect.get(), in, ownModel(effect.get()), setup);

        EffectModel empty(effect->categoryName(), effect->effectName());
        QString why;
        // A tolerance of 0 asks for identical pixels: falling back to defaults must give the same
        // picture as passing them.
        EXPECT_TRUE(tqtest::imagesClose(render(effect.get(), in, empty, setup), expected, 0, &why))
            << "empty model: " << why.toStdString();

        // Every value replaced by a push button: no kind matches.
        EffectModel wrongKinds(effect->categoryName(), effect->effectName());
        // The list has as many entries as the effect has parameters. The length fits, so it is the
        // check of each value's kind that is exercised here and not the one for short lists.
        QList<EffectValue> buttons;
        for (int i = 0; i < effect->values().size(); ++i)
            buttons.append(EffectValue(QStringLiteral("button"), QStringLiteral("button")));
        wrongKinds.setValues(buttons);
        EXPECT_TRUE(tqtest::imagesClose(render(effect.get(), in, wrongKinds, setup), expected, 0, &why))
            << "mismatched kinds: " << why.toStdString();
        expectNoGLError("stored model");
    }
}

TEST_F(FamilyCatalogueTest, DefaultSourceChainLeavesThePictureUnchanged)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    const QImage in = colourRamp();
    auto a = effecttest::makeFbo(kWidth, kHeight);
    auto b = effecttest::makeFbo(kWidth, kHeight);
    effecttest::fillFbo(a.get(), in);
    // Two framebuffers take turns as source and target. The picture goes from a to b, back to a
    // and again to b. After each swap from points to the newest result, which is why it is the one
    // read after the loop.
    GLFramebufferObject* from = a.get();
    GLFramebufferObject* to = b.get();
    for (const char* name : {"BrightnessContrast", "HueSaturation", "Levels"}) {
        BaseEffect* effect = library->findEffect(QString::fromLatin1(name));
        ASSERT_NE(effect, nullptr) << name;
        // The effect hands out its model as a QVariant, and the call below takes the typed one.
        const EffectModel model = effect->effectModel().value<EffectModel>();
        // The target may still hold an earlier picture, in the second pass even the input itself.
        // Without the clear, an effect that draws nothing would look like one that leaves the
        // picture unchanged.
        effecttest::clearFbo(to, 0, 0, 0, 0);
        effecttest::bindForDraw(to);
        library->effect(to, from, nullptr, QRect(0, 0, kWidth, kHeight), QRect(0, 0, kWidth, kHeight),
                        LibEffect::pixelMatrix(kWidth, kHeight), model, 0, 0);
        // Released before the swap because this framebuffer is the next pass's source, and
        // sampling a texture while drawing into it is undefined in OpenGL.
        to->release();
        std::swap(from, to);
    }
    QString why;
    // One step of tolerance leaves room for rounding over the three passes.
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(from), in, 1, &why)) << why.toStdString();
}

namespace {

// A one-pass effect whose program cannot compile.
class BrokenShaderEffect : public SinglePassEffect {
public:
    BrokenShaderEffect() : SinglePassEffect(nullptr, "Test", "Broken") {}

protected:
    // The undeclared identifier is the one thing wrong with this shader, so compilation fails and
    // linking is never the cause.
    QString fragmentSource() const override
    {
        return QStringLiteral("#version 120\nuniform sampler2D source;\nvoid main() { gl_FragColor = undefinedThing; }\n");
    }
    // Counts calls instead of setting uniforms. The test expects the count to stay 0, as there is
    // no usable program to set them on.
    void setUniforms(GLShaderProgram*, const QList<EffectValue>&, const Frame&) override { ++uniformCalls; }

public:
    int uniformCalls = 0;
};

} // namespace

TEST_F(FamilyCatalogueTest, AnEffectWhoseShaderFailsReportsItAndDrawsNothing)
{
    // Must exist before initialize() runs, or the compile message would be gone before it can be
    // counted.
    tqtest::LogCapture capture;
    BrokenShaderEffect effect;
    EXPECT_FALSE(effect.initialize());
    EXPECT_FALSE(effect.initialized);
    EXPECT_GE(capture.count(QtCriticalMsg, "Shader compilation failed"), 1);
    RenderSetup setup;
    // A known background makes drawing visible: the output has to be this colour exactly, so a
    // failed effect must leave the target as it was.
    setup.clear = QColor(10, 20, 30, 255);
    const QImage out = render(&effect, colourRamp(), EffectModel("Test", "Broken"), setup);
    EXPECT_EQ(effect.uniformCalls, 0);
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(out, tqtest::solidImage(kWidth, kHeight, 10, 20, 30, 255), 0, &why))
        << why.toStdString();
}
