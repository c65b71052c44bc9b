// Spherical projections: re-aiming a panorama against the rotation evaluated on the CPU, the
// identity, half-turn and full-turn cases, and the flat-to-sphere disc.

#include "libeffect/tests/CoordinateMapping.h"

using namespace familytest;

namespace {

class ProjectionTest : public tqtest::GLTest {};

const double kPi = 3.1415926535897932384626433832795;

// uv of the rotated panorama: c' = Ry(tilt) Rz(pan) Rx(roll) c.
std::optional<QPointF> rotated(const QPointF& uv, double tilt, double pan, double roll)
{
    // u runs once round the sphere, 0..1 to 0..2 pi, and v from pole to pole, 0..1 to -pi/2..pi/2.
    // The middle of the picture, (0.5, 0.5), is thus the direction (-1, 0, 0).
    const double lambda = 2 * kPi * uv.x();
    const double phi = kPi * (uv.y() - 0.5);
    double x = std::cos(phi) * std::cos(lambda), y = std::cos(phi) * std::sin(lambda), z = std::sin(phi);
    auto rad = [](double deg) { return deg / 360.0 * 2 * kPi; };
    // Rx(roll)
    double a = rad(roll);
    // Both results come from the old y and z before either is stored; writing y first would feed
    // the rotated value into z1. The later steps keep this pattern, and since rotations do not
    // commute, the order roll, pan, tilt matters.
    double y1 = std::cos(a) * y - std::sin(a) * z, z1 = std::sin(a) * y + std::cos(a) * z;
    y = y1;
    z = z1;
    // Rz(pan)
    a = rad(pan);
    double x1 = std::cos(a) * x - std::sin(a) * y;
    y1 = std::sin(a) * x + std::cos(a) * y;
    x = x1;
    y = y1;
    // Ry(tilt)
    a = rad(tilt);
    x1 = std::cos(a) * x + std::sin(a) * z;
    z1 = -std::sin(a) * x + std::cos(a) * z;
    x = x1;
    z = z1;
    // Rounding can leave z a hair outside -1..1, where asin gives NaN.
    const double phi2 = std::asin(qBound(-1.0, z, 1.0));
    const double h = std::hypot(x, y);
    // At a pole h is about 0 and the longitude undefined, so 0 is taken instead of dividing. acos
    // covers only 0..pi and the sign of y picks the other half: x = 0, y = -1 gives pi/2, then
    // -pi/2, and after the wrap u is 0.75 of a turn.
    double lambda2 = h > 1e-7 ? std::acos(qBound(-1.0, x / h, 1.0)) : 0.0;
    if (y < 0)
        lambda2 = -lambda2;
    double u = std::fmod(lambda2, 2 * kPi);
    if (u < 0)
        u += 2 * kPi;
    return QPointF(u / (2 * kPi), (phi2 / (kPi / 2) + 1) / 2);
}

EffectModel angles(const EffectModel& own, double tilt, double pan, double roll)
{
    // Indices 0, 1 and 2 follow the PlaneToSphere row of the parameter table test; if the
    // parameters are reordered there, these must follow.
    return withNumber(withNumber(withNumber(own, 0, tilt), 1, pan), 2, roll);
}

} // namespace

TEST_F(ProjectionTest, ParameterTablesMatchTheDocumentedDefinitions)
{
    // The Scale value 75 matters beyond this table: FlatToSphereShowsADisc draws with the effect's
    // own model and has 75 written into its formula.
    const QVector<EffectRow> rows = {
        {"PlaneToSphere",
         {number("Projection Tilt(X)", -360, 360, 0), number("Projection Pan(Y)", -360, 360, 0),
          number("Projection Roll(Z)", -360, 360, 0)},
         10.0, true},
        {"PlaneToSphere_old", {}, 1.0, false},
        {"FlatToFisheye", {number("fieldOfView", 0, 100, 50)}, 10.0, true},
        {"FlatToSphere", {number("Scale", 0, 150, 75)}, 10.0, true},
    };
    for (const EffectRow& row : rows)
        expectParameters(row);
}

TEST_F(ProjectionTest, PlaneToSphereRotatesThePanorama)
{
    auto effect = create("PlaneToSphere");
    ASSERT_TRUE(effect);
    struct Case {
        const char* label;
        double tilt, pan, roll;
        Mapping map;
    };
    const Case cases[] = {
        {"all angles 0 reproduce the source", 0, 0, 0, [](const QPointF& uv) -> std::optional<QPointF> { return uv; }},
        {"pan 180 shifts by half the width", 0, 180, 0,
         [](const QPointF& uv) -> std::optional<QPointF> {
             // Worked out without rotated(): half a turn adds 0.5 to u and fmod wraps it, so 0.75
             // becomes 1.25, then 0.25.
             return QPointF(std::fmod(uv.x() + 0.5, 1.0), uv.y());
         }},
        {"tilt, pan and roll together", 20, 45, 30,
         [](const QPointF& uv) { return rotated(uv, 20, 45, 30); }},
        {"negative angles", -50, -100, 10, [](const QPointF& uv) { return rotated(uv, -50, -100, 10); }},
    };
    const QImage in = gradientPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QImage out = render(effect.get(), in, angles(ownModel(effect.get()), c.tilt, c.pan, c.roll));
        // The panorama's seam (u = 0 = 1) and the poles may round to the other side.
        expectMapping(out, c.map, Wrap::Repeat, 0.05);
        expectNoGLError(c.label);
    }
}

TEST_F(ProjectionTest, FullTurnsGiveTheSamePicture)
{
    auto effect = create("PlaneToSphere");
    ASSERT_TRUE(effect);
    const QImage in = gradientPicture();
    // The reference keeps the default angles, all 0. The sine and cosine of a full turn are not
    // exact in floating point, hence a tolerance of 2 below instead of equality.
    const QImage zero = render(effect.get(), in, ownModel(effect.get()));
    const QImage tilt = render(effect.get(), in, angles(ownModel(effect.get()), 360, 0, 0));
    const QImage pan = render(effect.get(), in, angles(ownModel(effect.get()), 0, -360, 0));
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(zero, tilt, 2, &why)) << why.toStdString();
    EXPECT_TRUE(tqtest::imagesClose(zero, pan, 2, &why)) << why.toStdString();
}

TEST_F(ProjectionTest, FlatToSphereShowsADisc)
{
    auto effect = create("FlatToSphere");
    ASSERT_TRUE(effect);
    // Stretching x by 16:9 makes the unit circle round on screen; it spans u from about 0.219 to
    // 0.781 and the full height.
    const double aspect = 1920.0 / 1080.0;
    const QImage out = render(effect.get(), gradientPicture(), ownModel(effect.get()));
    expectMapping(out,
                  [aspect](const QPointF& uv) -> std::optional<QPointF> {
                      const double px = aspect * (2 * uv.x() - 1), py = 2 * uv.y() - 1;
                      const double r = px * px + py * py;
                      if (r > 1)
                          return std::nullopt;
                      // The quotient tends to 0.5 as r goes to 0, so the constant replaces 0 / 0
                      // at the centre.
                      const double f = r > 1e-6 ? (1 - std::sqrt(1 - r)) / r : 0.5;
                      const double k = 1.5 - 75 * 0.01;
                      return QPointF((2 * uv.x() - 1) * k * 0.56 + 0.5, (2 * uv.y() - 1) * k * f + 0.5);
                  },
                  Wrap::Clamp, 0.05);
    // The left and right margins of a 16:9 frame are transparent.
    for (int y = 0; y < kHeight; y += 9) {
        EXPECT_EQ(out.pixelColor(5, y).alpha(), 0);
        EXPECT_EQ(out.pixelColor(kWidth - 6, y).alpha(), 0);
    }
}

TEST_F(ProjectionTest, FlatToFisheyeUsesItsFixedFieldOfView)
{
    auto effect = create("FlatToFisheye");
    ASSERT_TRUE(effect);
    const Mapping map = [](const QPointF& uv) -> std::optional<QPointF> {
        const double fov = kPi / 1.35;
        const double t = std::tan(fov / 2);
        const double px = t * (2 * uv.x() - 1), py = t * 0.35 * (2 * uv.y() - 1), pz = 1;
        const double theta = std::atan2(px, pz) + kPi;
        // The second argument turns negative once hypot passes 2, that is for px beyond about 1.73
        // either way, and the angle then exceeds a quarter turn. v can so leave 0..1, which
        // Wrap::Repeat has to cover.
        const double phi = std::atan2(py, 2 - std::hypot(px, pz)) + kPi / 2;
        double u = theta / (2 * kPi);
        u -= std::floor(u);
        return QPointF(u, phi / kPi);
    };
    // "fieldOfView" does not reach the picture.
    for (double fov : {50.0, 0.0, 100.0}) {
        SCOPED_TRACE(fov);
        const QImage out = render(effect.get(), gradientPicture(), withNumber(ownModel(effect.get()), 0, fov));
        expectMapping(out, map, Wrap::Repeat, 0.05);
    }
}

TEST_F(ProjectionTest, OlderSphereProjectionDraws)
{
    auto effect = create("PlaneToSphere_old");
    ASSERT_TRUE(effect);
    // The picture is dropped: this test only asks that the effect can be created and draws without
    // a GL error.
    render(effect.get(), gradientPicture(), ownModel(effect.get()));
    expectNoGLError("older sphere projection");
}
