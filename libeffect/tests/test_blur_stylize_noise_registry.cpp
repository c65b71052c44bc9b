// Parameter tables of the blur, shadow, stylize and noise effects as stored models rely on
// them, their place in the registry, the facade's system passes, and one render of each on a
// small frame without a GL error.

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/effects/blur/DropShadow.h"
#include "libeffect/tests/FxFamilyFrames.h"

#include <gtest/gtest.h>

using namespace fxframes;

namespace {

// A switch or colour row leaves minimum and maximum at 0 as fillers, and the table test does not
// compare them. For a colour row the value is a filler too, because the expected colour is fixed
// in the test itself.
struct Param {
    const char* name;
    int kind;
    double minimum, maximum, value; // value: the default number, or 1/0 for a switch
};

// The class name is the key for EffectClassRegistry::find, while category and name are handed to
// the creator. One class can serve several rows: FastBlur appears as GaussianBlur in Blur and as
// Feather in System, so a row is not identified by its class alone. The order of params counts,
// since they are compared by index.
struct Row {
    const char* className;
    const char* category; // "" for classes that the registry does not create
    const char* name;
    std::vector<Param> params;
};

const int N = EffectValue::Number;
const int S = EffectValue::Switch;
const int C = EffectValue::Colour;

const std::vector<Row>& table()
{
    static const std::vector<Row> rows = {
        {"FastBlur", "Blur", "GaussianBlur", {{"radius", N, 0, 64, 16}, {"opacity", N, 0, 100, 100}}},
        {"DirectionalBlur", "Blur", "DirectionalBlur", {{"Angle", N, -180, 180, 45}, {"Length", N, 0, 64, 32}}},
        {"RadialBlur",
         "Blur",
         "RadialBlur",
         {{"Angle", N, 0, 360, 15}, {"Horizontal Offset", N, -1000, 1000, 0}, {"Vertical Offset", N, -1000, 1000, 0}}},
        {"ZoomBlur",
         "Blur",
         "ZoomBlur",
         {{"Length", N, 0, 64, 32}, {"Horizontal Offset", N, -1000, 1000, 0}, {"Vertical Offset", N, -1000, 1000, 0}}},
        {"Noise", "Noise", "Noise", {{"NoiseValue", N, 0, 100, 20}, {"Color", S, 0, 0, 1}, {"Animated", S, 0, 0, 1}}},
        {"HighpassSharpen", "Sharpen", "HighpassSharpen", {{"Radius", N, 0, 32, 8}}},
        {"Pixelate", "Stylize", "Pixelate", {{"Size", N, 1, 100, 8}}},
        {"Threshold", "Stylize", "Threshold", {{"Threshold", N, 0, 100, 50}}},
        {"ThresholdMask", "Stylize", "ThresholdMask", {{"Threshold", N, 0, 100, 40}, {"Spread", N, 0, 100, 20}}},
        {"Erode", "Stylize", "Erode", {{"Erode", N, 0, 500, 100}}},
        {"OldFilm",
         "Stylize",
         "OldFilm",
         {{"Sepia", N, 0, 100, 10},
          {"Noise", N, 0, 100, 20},
          {"Scratch", N, 0, 100, 30},
          {"Vignetting", N, 0, 100, 50},
          {"Animated", S, 0, 0, 1}}},
        {"Vignette", "Stylize", "Vignette", {{"Vignetting", N, 0, 100, 65}}},
        {"HighPassSkinSmoothing", "Stylize", "SkinSmoothing", {{"smooth", N, 0, 100, 100}}},
        // System passes of the facade.
        {"FastBlur", "System", "Feather", {{"radius", N, 0, 64, 16}, {"opacity", N, 0, 100, 100}}},
        {"DropShadow",
         "System",
         "DropShadow",
         {{"radius", N, 0, 64, 16}, {"opacity", N, 0, 100, 100}, {"distance", N, 0, 100, 10}, {"angle", N, -360, 360, 45}}},
        {"InnerShadow",
         "System",
         "InnerShadow",
         {{"horizontalOffset", N, -100, 100, 0},
          {"verticalOffset", N, -100, 100, 0},
          {"radius", N, 0, 64, 16},
          {"opacity", N, 0, 100, 80},
          {"Color", C, 0, 0, 0}}},
        {"FastGaussianBlur", "System", "FastGaussianBlur", {{"threshold", N, 0, 1000, 100}}},
        // Built, never registered.
        {"TriangleBlur", "", "TriangleBlur", {{"radius", N, 0, 1000, 8}}},
        {"NLMDenoise",
         "",
         "NLMDenoise",
         {{"NoiseLevel", N, 0, 10000, 15},
          {"LerpCoefficeint", N, 0, 10000, 800},
          {"WeightThreshold", N, 0, 10000, 30},
          {"CounterThreshold", N, 0, 10000, 50},
          {"GaussianSigma", N, 0, 10000, 5000}}},
        {"KNNDenoise",
         "",
         "KNNDenoise",
         {{"NoiseLevel", N, 0, 10000, 15},
          {"LerpCoefficeint", N, 0, 10000, 800},
          {"WeightThreshold", N, 0, 10000, 30},
          {"CounterThreshold", N, 0, 10000, 50},
          {"GaussianSigma", N, 0, 10000, 5000}}},
        {"NLMDenoiseFast", "", "NLMDenoiseFast", {{"sigma", N, 1, 1000, 10}}},
        {"Bilateral", "", "Bilateral", {{"SIGMA", N, 1, 200, 100}}},
        {"CannyEdgeDetection",
         "",
         "CannyEdgeDetection",
         {{"weakThreshold", N, 0, 1000, 150}, {"strongThreshold", N, 0, 1000, 75}}},
        {"SkinSmoothing",
         "",
         "SkinSmoothing",
         {{"smoothDegree", N, 0, 100, 5},
          {"SIGMA", N, 1, 200, 100},
          {"weakThreshold", N, 0, 1000, 150},
          {"strongThreshold", N, 0, 1000, 75}}},
        {"Curtain", "", "Curtain", {{"amplitude", N, 0, 100, 0.1}}},
        {"Sketch", "", "Sketch", {}},
    };
    return rows;
}

// Keyed by class and not by effect name, so Feather, which is built from FastBlur, also expects
// 1.5. Other blurs in the table, such as TriangleBlur and FastGaussianBlur, expect 1.0.
double extentOf(const char* className)
{
    const QString c = className;
    return (c == "FastBlur" || c == "DirectionalBlur" || c == "RadialBlur" || c == "ZoomBlur") ? 1.5 : 1.0;
}

class FamilyRegistryTest : public LibraryTest {};

} // namespace

// Creates the effects straight from their class names instead of asking the library for them, so
// the classes with an empty category, which cannot be looked up by name, are checked as well.
TEST_F(FamilyRegistryTest, ParameterTablesMatchTheStoredDefinitions)
{
    for (const Row& row : table()) {
        SCOPED_TRACE(row.name);
        EffectCreator create = EffectClassRegistry::find(row.className);
        ASSERT_NE(create, nullptr) << row.className;
        std::unique_ptr<BaseEffect> fx(create(lib.get(), row.category, row.name));
        ASSERT_TRUE(fx->initialize());
        EXPECT_TRUE(fx->initialized);
        EXPECT_EQ(fx->categoryName(), QString(row.category));
        EXPECT_EQ(fx->effectName(), QString(row.name));
        EXPECT_DOUBLE_EQ(fx->extentFactor(), extentOf(row.className));
        EXPECT_FALSE(fx->isFullFrame());
        const QList<EffectValue>& values = fx->values();
        // Must stop the test on a mismatch: the loop runs over the effect's values but indexes
        // row.params with the same i, so a longer list would read past the end of the vector.
        // Sketch has no parameters and skips the loop.
        ASSERT_EQ(values.size(), int(row.params.size()));
        for (int i = 0; i < values.size(); ++i) {
            const Param& p = row.params[size_t(i)];
            const EffectValue& v = values[i];
            EXPECT_EQ(v.name, QString(p.name)) << i;
            EXPECT_EQ(v.comment, QString(p.name)) << i;
            EXPECT_EQ(v.type, p.kind) << p.name;
            if (p.kind == N) {
                EXPECT_DOUBLE_EQ(v.minimum, p.minimum) << p.name;
                EXPECT_DOUBLE_EQ(v.maximum, p.maximum) << p.name;
                // EXPECT_DOUBLE_EQ accepts a difference of a few units in the last place at most,
                // so Curtain's 0.1 has to come back as the double 0.1; the same number rounded
                // through a float would fail.
                EXPECT_DOUBLE_EQ(v.value, p.value) << p.name;
            } else if (p.kind == S) {
                EXPECT_EQ(v.checked, p.value != 0) << p.name;
            } else if (p.kind == C) {
                EXPECT_EQ(v.color, QColor(0, 0, 0, 255)) << p.name;
            }
        }
    }
}

TEST_F(FamilyRegistryTest, RegisteredUnderTheirNamesAndCategories)
{
    // Collected in a pass of its own, so that the second loop knows the registered names whatever
    // the order of the rows. SkinSmoothing needs this, since it occurs both in Stylize and with an
    // empty category.
    QStringList registered;
    for (const Row& row : table())
        if (QString(row.category) != "" && QString(row.category) != "System")
            registered << row.name;
    for (const Row& row : table()) {
        const QString category = row.category;
        if (category.isEmpty() || category == "System") {
            // System passes and unregistered classes are never found by name (the unregistered
            // SkinSmoothing class shares its name with the registered HighPassSkinSmoothing).
            if (!registered.contains(row.name)) {
                // A name that also belongs to a registered row is left out, since findEffect would
                // rightly return that other effect. Feather and TriangleBlur get here,
                // SkinSmoothing does not.
                EXPECT_EQ(lib->findEffect(row.name), nullptr) << row.name;
            }
            continue;
        }
        BaseEffect* fx = lib->findEffect(row.name);
        ASSERT_NE(fx, nullptr) << row.name;
        EXPECT_EQ(fx->categoryName(), category);
        EXPECT_TRUE(fx->initialized) << row.name;
        EXPECT_TRUE(lib->effectList(category).contains(row.name));
    }
    // Spelled out by hand, apart from the table: the loop takes its expectation from a row's
    // category, so moving Feather to another category there would change what the loop expects,
    // but not these lines.
    EXPECT_EQ(lib->findEffect("TriangleBlur"), nullptr);
    EXPECT_EQ(lib->findEffect("Feather"), nullptr);
    EXPECT_EQ(lib->findEffect("FastGaussianBlur"), nullptr);
    // QStringList equality includes the order, so adding a blur effect or changing the sequence in
    // which they are listed means updating this line.
    EXPECT_EQ(lib->effectList("Blur"), QStringList({"GaussianBlur", "DirectionalBlur", "RadialBlur", "ZoomBlur"}));
}

TEST_F(FamilyRegistryTest, EveryEffectRendersASmallFrameWithoutGLError)
{
    for (const Row& row : table()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<BaseEffect> fx(EffectClassRegistry::find(row.className)(lib.get(), row.category, row.name));
        ASSERT_TRUE(fx->initialize());
        const QImage out = run(*fx, gradient(), modelOf(*fx), QRect(0, 0, W, H), 0.5f, 0.5f);
        // The picture from run() is not used for DropShadow, because that form draws nothing for
        // this class. The effect is rendered again through the overload that takes two rectangles,
        // which needs the concrete type; the cast is unchecked and relies on this class name test.
        if (QString(row.className) == "DropShadow") {
            auto source = effecttest::makeFbo(W, H);
            auto target = effecttest::makeFbo(W, H);
            effecttest::fillFbo(source.get(), gradient());
            // Cleared to transparent so that the alpha measured below can only come from the
            // effect.
            effecttest::clearFbo(target.get(), 0, 0, 0, 0);
            effecttest::bindForDraw(target.get());
            static_cast<DropShadow*>(fx.get())->render(target.get(), source.get(), nullptr, QRect(0, 0, W, H),
                                                       QRect(0, 0, W, H), matrixFor(W, H), modelOf(*fx), 0, 0);
            EXPECT_GT(stats(tqtest::readFramebuffer(target.get()), QRect(30, 30, 40, 20), 3).mean, 200.0);
        } else {
            // Something opaque was drawn in the middle of the frame.
            EXPECT_GT(stats(out, QRect(30, 20, 60, 30), 3).mean, 100.0);
        }
        expectNoGLError(row.name);
    }
}

TEST_F(FamilyRegistryTest, FacadeSystemPassesReachTheFamily)
{
    auto source = effecttest::makeFbo(W, H);
    // The source is transparent except for a white 10 by 10 square at x 60 to 69 and y 30 to 39;
    // the positions probed below are measured from its edges.
    QImage square = solid(0, 0, 0, 0);
    for (int y = 30; y < 40; ++y)
        for (int x = 60; x < 70; ++x) {
            uchar* p = square.scanLine(y) + 4 * x;
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    effecttest::fillFbo(source.get(), square);
    const QMatrix4x4 m = matrixFor(W, H);
    const QRect all(0, 0, W, H);

    // The drop shadow through the facade moves by distance along angle (90: right).
    EffectModel shadow("System", "DropShadow");
    // The values follow the parameter order of the table. With radius 0 the shadow keeps hard
    // edges, which lets its box be compared exactly.
    shadow.setValues({EffectValue("radius", "radius", 0, 64, 0), EffectValue("opacity", "opacity", 0, 100, 100),
                      EffectValue("distance", "distance", 0, 100, 10), EffectValue("angle", "angle", -360, 360, 90)});
    auto target = effecttest::makeFbo(W, H);
    effecttest::clearFbo(target.get(), 0, 0, 0, 0);
    effecttest::bindForDraw(target.get());
    lib->dropShadow(target.get(), source.get(), nullptr, all, all, m, shadow);
    // Distance 10 at angle 90 moves the square from x 60 to x 70 and leaves y at 30. The box also
    // shows that the source itself is not drawn, as it would then start at 60 and be 20 wide.
    EXPECT_EQ(alphaBox(tqtest::readFramebuffer(target.get())), QRect(70, 30, 10, 10));

    // The feather pass softens the square's edge.
    EffectModel feather("System", "Feather");
    feather.setValues({EffectValue("radius", "radius", 0, 64, 16), EffectValue("opacity", "opacity", 0, 100, 100)});
    // The target still holds the shadow from the step before, so it has to be cleared before the
    // feather is measured.
    effecttest::clearFbo(target.get(), 0, 0, 0, 0);
    effecttest::bindForDraw(target.get());
    lib->feather(target.get(), source.get(), nullptr, all, all, m, feather);
    const QImage feathered = tqtest::readFramebuffer(target.get());
    // Column 58 lies two pixels left of the square, where alpha was 0, and column 64 lies inside,
    // where it was 255. The first must have gained some alpha and the second must have lost some.
    EXPECT_GT(px(feathered, 58, 35)[3], 5);
    EXPECT_LT(px(feathered, 64, 35)[3], 250);

    // The fast Gaussian blur pass through the facade.
    EffectModel gauss("System", "FastGaussianBlur");
    gauss.setValues({EffectValue("threshold", "threshold", 0, 1000, 100)});
    effecttest::clearFbo(target.get(), 0, 0, 0, 0);
    effecttest::bindForDraw(target.get());
    lib->fastGaussianBlur(target.get(), source.get(), nullptr, all, m, gauss);
    // Column 57 is three pixels outside the square, so alpha above 5 can only have been spread
    // there by the blur.
    EXPECT_GT(px(tqtest::readFramebuffer(target.get()), 57, 35)[3], 5);
    expectNoGLError("system passes");
}

TEST_F(FamilyRegistryTest, RegisteredEffectsRenderThroughTheFacadeByName)
{
    // "HighpassSharpen" finds "GaussianBlur" in the registry; a short stored model is fitted.
    BaseEffect* sharpen = lib->findEffect("HighpassSharpen");
    ASSERT_NE(sharpen, nullptr);
    EffectModel stored("Sharpen", "HighpassSharpen"); // no values at all
    auto source = effecttest::makeFbo(W, H);
    auto target = effecttest::makeFbo(W, H);
    // A flat colour has no detail to sharpen, so the expected result is the source itself, with 2
    // levels left for rounding.
    effecttest::fillFbo(source.get(), solid(90, 120, 150));
    effecttest::clearFbo(target.get(), 0, 0, 0, 0);
    effecttest::bindForDraw(target.get());
    lib->effect(target.get(), source.get(), nullptr, QRect(0, 0, W, H), QRect(), matrixFor(W, H), stored, 0, 0);
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(target.get()), solid(90, 120, 150), 2, &why))
        << qPrintable(why);
}

TEST_F(FamilyRegistryTest, EmptyAndMismatchedStoredModelsRenderLikeTheDefaults)
{
    for (const Row& row : table()) {
        SCOPED_TRACE(row.name);
        if (QString(row.className) == "DropShadow")
            continue; // its single-rectangle form draws nothing; covered by the facade test
        std::unique_ptr<BaseEffect> fx(EffectClassRegistry::find(row.className)(lib.get(), row.category, row.name));
        ASSERT_TRUE(fx->initialize());
        // Every value of the wrong kind: numbers where switches are, and the other way round.
        QList<EffectValue> wrong;
        // Names and comments are kept and only the kind changes: a number becomes a checked
        // switch, a switch or colour becomes 0.5 in the range 0 to 1. For Sketch the list stays
        // empty, so both models are alike there.
        for (const EffectValue& v : fx->values())
            wrong << (v.type == EffectValue::Number ? EffectValue(v.name, v.comment, true)
                                                    : EffectValue(v.name, v.comment, 0.0, 1.0, 0.5));
        EffectModel mismatched(row.category, row.name);
        mismatched.setValues(wrong);
        // Animated grain differs from render to render; those are only checked for a clean draw.
        const bool animated = QString(row.className) == "Noise" || QString(row.className) == "OldFilm";
        // The reference comes from the effect's own defaults, and the same instance renders the
        // other two pictures, so they differ from it in the model alone.
        const QImage reference = run(*fx, gradient(), modelOf(*fx));
        for (const EffectModel& m : {EffectModel(row.category, row.name), mismatched}) {
            const QImage out = run(*fx, gradient(), m);
            if (!animated) {
                QString why;
                EXPECT_TRUE(tqtest::imagesClose(out, reference, 1, &why)) << qPrintable(why);
            }
        }
        expectNoGLError(row.name);
    }
}
