// Distortion effects: each one's displacement against the formula evaluated on the CPU, the
// page curl's transparent corner and fully lifted page, and the parameter tables.

#include "libeffect/tests/CoordinateMapping.h"

using namespace familytest;

namespace {

// Renders the distortion effects and compares the pixels with expectations worked out on the CPU.
// For most effects the expectation is a function from an output position to the source position it
// should show, which expectMapping checks across the picture. The page curl is judged by its alpha
// values and a few sample pixels, and the billboard by the colours along one row. Settings start
// from the effect's own model, so cases that leave it unchanged depend on the defaults listed in
// the parameter table.
class DistortionTest : public tqtest::GLTest {};

// Used by the ripple reference; the missing digits shift an angle by about 1e-10, far below a
// pixel.
const double kPi = 3.1415926535;

} // namespace

TEST_F(DistortionTest, ParameterTablesMatchTheDocumentedDefinitions)
{
    // Empty braces mean that the effect has no parameters. Changing a default here has
    // consequences further down: the vertical mirror case relies on "Vertical", and the
    // billboard's cell size on a grid of 10.
    const QVector<EffectRow> rows = {
        {"Ripple", {}, 1.3, false},
        {"PageCurl", {}, 1.0, false},
        {"Shockwave", {}, 1.3, false},
        {"Wobble", {}, 1.3, false},
        {"Swirl", {number("angle", 0, 100, 30)}, 1.3, false},
        {"Mirror", {list("Type", "Vertical|Horizontal", "Vertical")}, 1.0, false},
        {"Billboard", {number("grid", 1, 100, 10)}, 1.0, false},
    };
    for (const EffectRow& row : rows)
        expectParameters(row);
}

TEST_F(DistortionTest, DisplacementsFollowTheirFormulas)
{
    // Full-frame rectangle: centre (half(0 + 127) / 128, (72 - half(0 + 71)) / 72), aspect (1, 1).
    const QPointF centre(63.0 / 128.0, 37.0 / 72.0);
    // One rendering with its expected result. The settings function receives the effect's own
    // model and returns the one to render; returning it unchanged tests the defaults. Time and
    // progress go into the render setup, and formulas that need them repeat the value as a
    // literal, so both places must be changed together.
    struct Case {
        const char* label;
        const char* className;
        std::function<EffectModel(const EffectModel&)> settings;
        float time;
        float progress;
        Mapping map;
    };
    const Case cases[] = {
        {"mirror vertical", "Mirror", [](const EffectModel& m) { return m; }, 0, 0,
         [centre](const QPointF& uv) -> std::optional<QPointF> {
             // The right part shows the left part reflected: uv.x = 0.75 reads from 2 x 63/128 -
             // 0.75 = 0.234.
             return uv.x() > centre.x() ? QPointF(2 * centre.x() - uv.x(), uv.y()) : uv;
         }},
        {"mirror horizontal", "Mirror", [](const EffectModel& m) { return withText(m, 0, "Horizontal"); }, 0, 0,
         [centre](const QPointF& uv) -> std::optional<QPointF> {
             // Texture y runs upwards, so the upper part of the picture is replaced by the
             // reflection of the lower part.
             return uv.y() > centre.y() ? QPointF(uv.x(), 2 * centre.y() - uv.y()) : uv;
         }},
        {"mirror with an unknown type acts horizontally", "Mirror",
         [](const EffectModel& m) { return withText(m, 0, "Diagonal"); }, 0, 0,
         [centre](const QPointF& uv) -> std::optional<QPointF> {
             return uv.y() > centre.y() ? QPointF(uv.x(), 2 * centre.y() - uv.y()) : uv;
         }},
        {"swirl", "Swirl", [](const EffectModel& m) { return withNumber(m, 0, 60); }, 0, 0,
         [centre](const QPointF& uv) -> std::optional<QPointF> {
             const double d = std::hypot(uv.x() - centre.x(), uv.y() - centre.y());
             // The swirl acts within a radius of 0.5. The strength f falls from 1 at the centre to
             // 0 at this radius, so the picture joins up without a seam.
             if (d >= 0.5)
                 return uv;
             const double f = (0.5 - d) / 0.5;
             // The setting 60 enters as 0.6. At the centre the turn is 0.6 x 8 = 4.8 radians; at d
             // = 0.25, f is 0.5 and the turn 1.2.
             const double th = f * f * 0.6 * 8;
             const double ux = uv.x() - centre.x(), uy = uv.y() - centre.y();
             return QPointF(ux * std::cos(th) - uy * std::sin(th) + centre.x(),
                            ux * std::sin(th) + uy * std::cos(th) + centre.y());
         }},
        {"swirl with angle 0 is the identity", "Swirl", [](const EffectModel& m) { return withNumber(m, 0, 0); }, 0, 0,
         [](const QPointF& uv) -> std::optional<QPointF> { return uv; }},
        {"wobble", "Wobble", [](const EffectModel& m) { return m; }, 1.7f, 0,
         [](const QPointF& uv) -> std::optional<QPointF> {
             const double t = 1.7;
             // The x shift depends on y and the y shift on x, with opposite signs. The amplitude
             // 0.025 is at most 3.2 pixels across a width of 128.
             return QPointF(uv.x() + 0.025 * std::sin(t + 20 * uv.y()), uv.y() - 0.025 * std::sin(t + 20 * uv.x()));
         }},
        {"shockwave ring at 0.3", "Shockwave", [](const EffectModel& m) { return m; }, 0, 0.3f,
         [centre](const QPointF& uv) -> std::optional<QPointF> {
             const double d = std::hypot(uv.x() - centre.x(), uv.y() - centre.y());
             const double t = 0.3;
             // Only a band of 0.1 either side of the ring moves. Since d is at least 0.2 inside
             // it, the division by d below is well defined.
             if (d < t - 0.1 || d > t + 0.1)
                 return uv;
             const double e = d - t;
             // The shift e * f is 0 on the ring itself, where e is 0, and at both band edges,
             // where f is 0. At e = 0.05, f is about 0.405 and the sampling point moves outwards
             // by 0.02; a negative e moves it inwards.
             const double f = 1 - std::pow(std::abs(10 * e), 0.75);
             return QPointF(uv.x() + (uv.x() - centre.x()) / d * e * f, uv.y() + (uv.y() - centre.y()) / d * e * f);
         }},
        {"shockwave at progress 0 moves only the centre", "Shockwave", [](const EffectModel& m) { return m; }, 0, 0,
         [centre](const QPointF& uv) -> std::optional<QPointF> {
             const double d = std::hypot(uv.x() - centre.x(), uv.y() - centre.y());
             // With the ring at radius 0 the inner band edge would be negative, so the outer limit
             // is enough.
             if (d > 0.1)
                 return uv;
             const double f = 1 - std::pow(std::abs(10 * d), 0.75);
             return QPointF(uv.x() + (uv.x() - centre.x()) / d * d * f, uv.y() + (uv.y() - centre.y()) / d * d * f);
         }},
        {"ripple", "Ripple", [](const EffectModel& m) { return m; }, 2.5f, 0,
         [](const QPointF& uv) -> std::optional<QPointF> {
             const double px = -1 + 2 * uv.x(), py = -1 + 2 * uv.y();
             double dx = 0, dy = 0;
             // Sums seven waves whose directions are spread evenly over half a turn, from 0 to 6/7
             // of pi.
             for (int i = 0; i < 7; ++i) {
                 const double th = i * kPi / 7;
                 const double ry = -std::sin(th) * px + std::cos(th) * py;
                 // Time moves the phase by a tenth of its value, here 0.25. Adding 1 and halving
                 // keeps k between 0 and 1, so dx never becomes negative and positions near the
                 // right border can leave the texture.
                 const double k = (std::sin(2 * kPi * 3.5 * (ry + 2.5 * 0.1)) + 1) / 2;
                 dx += k * std::sin(th);
                 dy += k * std::cos(th);
             }
             return QPointF(0.5 * (1 + px) + 0.015 * dx, 0.5 * (1 + py) + 0.015 * dy);
         }},
    };
    const QImage in = gradientPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new effect for every case keeps settings and state from leaking into the next one.
        auto effect = create(c.className);
        ASSERT_TRUE(effect);
        RenderSetup setup;
        setup.time = c.time;
        setup.progress = c.progress;
        const QImage out = render(effect.get(), in, c.settings(ownModel(effect.get())), setup);
        // Several formulas point slightly outside 0 to 1 near the borders; Clamp makes the
        // reference take the edge colour there.
        expectMapping(out, c.map, Wrap::Clamp);
        expectNoGLError(c.label);
    }
}

TEST_F(DistortionTest, MirrorFoldsAboutTheRectanglesOwnCentre)
{
    auto effect = create("Mirror");
    ASSERT_TRUE(effect);
    RenderSetup setup;
    // QRect built from two points includes both, so this covers rows 36 to 71. Image rows count
    // downwards, which puts the rectangle at texture y 0 to 0.5.
    setup.rect = QRect(QPoint(0, 36), QPoint(kWidth - 1, kHeight - 1)); // the lower half
    const QImage out = render(effect.get(), gradientPicture(), withText(ownModel(effect.get()), 0, "Horizontal"), setup);
    // Centre in texture y: (72 - half(36 + 71)) / 72 = 19 / 72.
    const double cy = 19.0 / 72.0;
    expectMapping(out,
                  [cy](const QPointF& uv) -> std::optional<QPointF> {
                      if (uv.y() > 0.5)
                          return std::nullopt; // outside the rectangle: untouched target
                      // uv.y = 0.4 reads from 38/72 - 0.4 = 0.128. Folding about the full frame's
                      // centre, 37/72, would leave the whole rectangle unchanged, so that mistake
                      // cannot pass.
                      return uv.y() > cy ? QPointF(uv.x(), 2 * cy - uv.y()) : uv;
                  },
                  Wrap::Clamp);
}

TEST_F(DistortionTest, PageCurlLiftsTheCornerAndFinallyTheWholePage)
{
    // The effect receives this library as a raw pointer. Declaring it first means that it is
    // destroyed after the effect.
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    auto effect = create("PageCurl", library.get(), "Distort", "PageCurl");
    ASSERT_TRUE(effect);
    const QImage in = gradientPicture();
    RenderSetup setup;
    setup.progress = 0.0f;
    QImage out = render(effect.get(), in, ownModel(effect.get()), setup);
    // The lifted area at the texture corner (1, 0) is smaller than a pixel here: the
    // bottom-right pixel's centre lies on the page's anti-aliased edge, where the formula
    // gives alpha 1 - (1 - 512 d / 2)^3 with d = 0.0025, i.e. 243.
    EXPECT_NEAR(out.pixelColor(kWidth - 1, kHeight - 1).alpha(), 243, 2);
    // Ten pixels in from the corner the page must already be fully opaque, which limits the lifted
    // area at progress 0.
    EXPECT_EQ(out.pixelColor(kWidth - 10, kHeight - 10).alpha(), 255);
    QString why;
    EXPECT_TRUE(tqtest::pixelClose(out, 64, 36, in.pixelColor(64, 36).red(), in.pixelColor(64, 36).green(), 90, 255, 2, &why))
        << why.toStdString();
    EXPECT_TRUE(tqtest::pixelClose(out, 3, 3, in.pixelColor(3, 3).red(), in.pixelColor(3, 3).green(), 90, 255, 2, &why))
        << why.toStdString();

    setup.progress = 1.0f;
    out = render(effect.get(), in, ownModel(effect.get()), setup);
    // Tolerance 0: at the end not even a faint trace of the page may remain.
    EXPECT_TRUE(tqtest::imagesClose(out, tqtest::solidImage(kWidth, kHeight, 0, 0, 0, 0), 0, &why)) << why.toStdString();

    // Halfway the page is partly lifted: some transparent, some untouched pixels.
    setup.progress = 0.5f;
    out = render(effect.get(), in, ownModel(effect.get()), setup);
    int transparent = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            transparent += out.pixelColor(x, y).alpha() == 0 ? 1 : 0;
    // Both bounds are strict, so a page still lying flat fails as well as one that has already
    // gone.
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, kWidth * kHeight);
    expectNoGLError("page curl");
}

TEST_F(DistortionTest, PageCurlCopiesOnlyTheLayerRectangle)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    auto effect = create("PageCurl", library.get(), "Distort", "PageCurl");
    ASSERT_TRUE(effect);
    RenderSetup setup;
    // A centred area of 64 x 36 pixels, x 32 to 95 and y 18 to 53, leaving a margin on all sides.
    setup.rect = QRect(QPoint(32, 18), QPoint(95, 53));
    setup.progress = 0.0f;
    const QImage in = gradientPicture();
    const QImage out = render(effect.get(), in, ownModel(effect.get()), setup);
    // Away from the lifted corner the rectangle shows the source in place; outside it nothing.
    QString why;
    // Comparing the same coordinates in source and result shows that the picture is neither moved
    // nor scaled to fit the rectangle. The point lies near the top left, opposite the curling
    // corner.
    EXPECT_TRUE(tqtest::pixelClose(out, 40, 25, in.pixelColor(40, 25).red(), in.pixelColor(40, 25).green(), 90, 255, 3, &why))
        << why.toStdString();
    EXPECT_EQ(out.pixelColor(5, 5).alpha(), 0);
}

TEST_F(DistortionTest, BillboardDrawsDotsOfCellColours)
{
    auto effect = create("Billboard");
    ASSERT_TRUE(effect);
    const QImage out = render(effect.get(), solid(200, 200, 200), ownModel(effect.get()));
    expectNoGLError("billboard");
    // Cells are grid x 1/640 of the width: 10/640 x 128 = 2 pixels; every pixel is opaque and
    // either the dark gap or the brightened cell colour.
    for (int x = 0; x < 16; ++x) {
        // Sixteen pixels cross eight cells. The source is 200, so a dot may not be darker than
        // that; a value between 30 and 200, such as 120, would mean that dot and gap were blended.
        const QColor c = out.pixelColor(x, 20);
        EXPECT_EQ(c.alpha(), 255);
        EXPECT_TRUE(c.red() <= 30 || c.red() >= 200) << x << ": " << c.red();
    }
    // A grid of 0 (possible only in a stored model) gives a defined picture.
    const QImage zero = render(effect.get(), solid(200, 200, 200), withNumber(ownModel(effect.get()), 0, 0));
    // The cell size works out as 0 pixels here, so no particular colour is expected; the check
    // asks just for an opaque pixel.
    EXPECT_EQ(zero.pixelColor(10, 10).alpha(), 255);
}
