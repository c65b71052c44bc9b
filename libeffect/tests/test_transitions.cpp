// The 26 transitions: parameter lists, the frame values every render derives, and pictures at
// progress 0, 0.5 and 1 read back and compared with what the formulas give.

#include "libcommon/image/ImageOps.h"
#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/effects/transition/TransitionEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/ImageCompare.h"

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QVector>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The frame size is built into many expectations below. At 128 columns a ramp of 2 per column ends
// at 254 and still fits a byte, 128 by 72 gives two by two tiles of 64 pixels, and the mosaic's
// middle block spans columns 39 to 88. A change here means working those numbers out again.
constexpr int W = 128;
constexpr int H = 72;
constexpr double kPi = 3.141592653589793;

// This is the order in which the library must list the transitions, and the rows of
// transitionTable() have to follow it. One test compares the two tables row by row, another
// compares this one with the library's own list.
const char* const kTransitionOrder[] = {
    "CrossZoom", "DirectionalWipe", "DreamyZoom", "SquaresWipe", "RandomSquares", "Dissolve", "DoomScreen",
    "TilesScanline", "Slide", "CircleOpen", "Disformation", "Doorway", "FadeColor", "FadeGrayscale", "Flash",
    "Flyeye", "Fold", "Mosaic", "TPageCurl", "Radial", "TRipple", "Squeeze", "Swap", "TSwirl", "Wind", "Cube"};

// ---- pictures ----------------------------------------------------------------------------

struct Rgba {
    // The components are doubles so that the reference formulas round once, at the comparison,
    // instead of at each step. Some references put -1 into a component to mean that the channel is
    // not checked.
    double r, g, b, a; // 0..255, premultiplied
};

// The callback must return values that round to 0..255, with no colour above the alpha, because
// the format is premultiplied. The cast to uchar does no clamping: a result of 256 would be stored
// as 0.
QImage makePicture(const std::function<Rgba(int, int)>& at)
{
    QImage img(W, H, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < H; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < W; ++x) {
            const Rgba c = at(x, y);
            line[4 * x + 0] = uchar(std::lround(c.r));
            line[4 * x + 1] = uchar(std::lround(c.g));
            line[4 * x + 2] = uchar(std::lround(c.b));
            line[4 * x + 3] = uchar(std::lround(c.a));
        }
    }
    return img;
}

// The outgoing picture: red grows to the right, green downward; opaque.
QImage outgoingPicture()
{
    // Position can be read back from the colour: red is 0 to 254 across and green is 20 to 233
    // down, so a picture that is shifted, mirrored or scaled differs from the original by more
    // than the small tolerances used here.
    return makePicture([](int x, int y) { return Rgba{2.0 * x, 20.0 + 3.0 * y, 160, 255}; });
}

// The incoming picture, for the two transitions that read a second source.
QImage incomingPicture()
{
    // Red falls from 255 to 1 across, green stays at 60 and blue runs from 10 to 223 downward.
    // Where the outgoing picture is dark in red this one is bright, so the two cannot be mistaken
    // for each other near the left and right edges.
    return makePicture([](int x, int y) { return Rgba{255.0 - 2.0 * x, 60, 10.0 + 3.0 * y, 255}; });
}

QImage transparentPicture()
{
    return tqtest::solidImage(W, H, 0, 0, 0, 0);
}

// The bytes are read as red, green, blue, alpha, so the image must have the RGBA8888 layout that
// makePicture() uses. The position is not checked; callers keep it inside the picture or clamp it,
// as sample() does.
Rgba pixel(const QImage& img, int x, int y)
{
    const uchar* p = img.constScanLine(y) + 4 * x;
    return Rgba{double(p[0]), double(p[1]), double(p[2]), double(p[3])};
}

// Linear filtering with edge clamping at texture coordinates (u, v), v growing upward, as the
// GL samples a picture uploaded top-down.
Rgba sample(const QImage& img, double u, double v)
{
    // Texel centres lie at half positions, hence the 0.5. For u = fu(10) = 10.5 / 128 this gives
    // exactly 10, so the blend weight is 0 and the pixel comes back unmixed.
    const double fx = u * W - 0.5;
    const double fy = (1.0 - v) * H - 0.5;
    // Floor is needed instead of a plain cast because the position can be negative. At u = 0 fx is
    // -0.5: floor gives column -1 and weight 0.5, while a cast would give column 0 and a weight of
    // -0.5.
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    const double ax = fx - x0;
    const double ay = fy - y0;
    // Clamping here gives the edge behaviour: the neighbours of a border position may be column -1
    // or column W, and both then read the nearest border pixel.
    auto at = [&](int x, int y) { return pixel(img, qBound(0, x, W - 1), qBound(0, y, H - 1)); };
    const Rgba c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    auto mixc = [&](const Rgba& a, const Rgba& b, double t) {
        return Rgba{lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
    };
    return mixc(mixc(c00, c10, ax), mixc(c01, c11, ax), ay);
}

// The frame position of image pixel (x, y): (0..1) over the frame, y upward.
double fu(int x) { return (x + 0.5) / W; }
double fv(int y) { return (H - y - 0.5) / H; }

// This is the smoothstep curve, and the edges may be given in falling order. smooth(0.96, 0, 0.5)
// has t = (0.5 - 0.96) / -0.96 = 0.479 and gives 0.469, so the curve then falls from 1 at x = 0 to
// 0 at x = 0.96. The edges must differ, or the division is by zero.
double smooth(double a, double b, double x)
{
    const double t = qBound(0.0, (x - a) / (b - a), 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Alpha is scaled together with the colours, which is what fading means for premultiplied pixels.
// Scaling the colours alone would darken the picture without letting anything show through.
Rgba scaledColour(const Rgba& c, double k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a * k}; }

// ---- GL helpers --------------------------------------------------------------------------

std::unique_ptr<GLFramebufferObject> makeFbo(const QImage& picture)
{
    // A GL context must be current here and also when the returned object is destroyed. The
    // constructor allocates the texture's storage, which is why the upload below can replace its
    // contents instead of defining it.
    auto fbo = std::make_unique<GLFramebufferObject>(W, H, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                     GL_RGBA8);
    // GL takes the first uploaded row as the bottom of the texture, so the image is flipped
    // vertically first. Without the flip, references that use fv() would look at the wrong rows.
    const QImage glOrder = ImageOps::converted(picture, QImage::Format_RGBA8888_Premultiplied).mirrored(false, true);
    glBindTexture(GL_TEXTURE_2D, fbo->texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, glOrder.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
    return fbo;
}

// This maps image pixels, with y downward, to clip space, with y upward. The translation was
// appended last and so acts first: for 128 by 72 the corner (0, 0) moves to (-64, -36) and is then
// scaled to (-1, 1), and (128, 72) ends at (1, -1).
QMatrix4x4 pixelMatrix(int w, int h)
{
    QMatrix4x4 m;
    m.scale(2.0f / w, -2.0f / h, 1.0f);
    m.translate(-w / 2.0f, -h / 2.0f);
    return m;
}

// The effect is looked up by class name, and an unknown name gives a null pointer. The result is
// not yet initialized, so a test can choose the state of the GL context in which initialize()
// runs.
std::unique_ptr<BaseEffect> createTransition(const QString& className)
{
    EffectCreator creator = EffectClassRegistry::find(className);
    if (!creator)
        return nullptr;
    return std::unique_ptr<BaseEffect>(creator(nullptr, QStringLiteral("Transition"), className));
}

// The change is made to a copy of the values, so the effect keeps its own. A test can therefore
// render changed settings and afterwards the defaults with the same effect object. The callback
// reaches values by index, in the order of the rows in transitionTable().
EffectModel modelWith(const BaseEffect& effect, const std::function<void(QList<EffectValue>&)>& change)
{
    EffectModel model(effect.categoryName(), effect.effectName());
    QList<EffectValue> values = effect.values();
    change(values);
    model.setValues(values);
    return model;
}

// The fixture holds a source with the outgoing picture and a target, both made anew for each test.
// A test may therefore replace m_source with another picture without affecting the tests that
// follow.
class TransitionTest : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        // A fatal failure or a skip in the base class leaves only the base function, not this one.
        // Without the check the framebuffers would be created although the GL setup had not
        // succeeded.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_outgoing = outgoingPicture();
        m_source = makeFbo(m_outgoing);
        m_target = makeFbo(transparentPicture());
    }
    void TearDown() override
    {
        // Deleting the framebuffers needs the GL context, so they go before the base class tears
        // down. After an early return from SetUp() both pointers are null and the resets do
        // nothing.
        m_source.reset();
        m_target.reset();
        tqtest::GLTest::TearDown();
    }

    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. A null result is thus possible and callers must test it before
    // use. An effect whose initialize() failed is still returned, with the failure recorded.
    std::unique_ptr<BaseEffect> transition(const char* name)
    {
        auto effect = createTransition(QString::fromLatin1(name));
        EXPECT_NE(effect, nullptr) << name << " is not built into the library";
        if (effect) {
            EXPECT_TRUE(effect->initialize()) << name;
        }
        return effect;
    }

    // Renders onto a transparent target over the whole frame (or rect) and reads it back.
    QImage render(BaseEffect* effect, const EffectModel& model, float progress,
                  GLFramebufferObject* source2 = nullptr, QRect rect = QRect(0, 0, W, H), bool* result = nullptr)
    {
        // The target is cleared to transparent before the call, so the picture read back holds
        // only what this one render drew and nothing from an earlier call in the same test. That
        // is also why a transition that refuses to draw reads back as fully transparent.
        m_target->bind();
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        const bool ok = effect->render(m_target.get(), m_source.get(), source2, rect, pixelMatrix(W, H), model,
                                       0.0f, progress);
        // Callers that expect a refusal pass a pointer to receive the return value. The others
        // leave it out and judge the call by its picture alone.
        if (result)
            *result = ok;
        m_target->release();
        expectNoGLError(qPrintable(effect->effectName()));
        return tqtest::readFramebuffer(m_target.get());
    }
    // An effect is itself a model, so passing it in that role renders with the values it already
    // holds, which are the defaults unless a test changed them.
    QImage render(BaseEffect* effect, float progress, GLFramebufferObject* source2 = nullptr)
    {
        return render(effect, *effect, progress, source2);
    }

    QImage m_outgoing;
    std::unique_ptr<GLFramebufferObject> m_source;
    std::unique_ptr<GLFramebufferObject> m_target;
};

// A failure is recorded but does not end the test, so a loop over many transitions reports each
// one that differs. Tolerance 0 asks for identical pictures.
void expectClose(const QImage& actual, const QImage& expected, int tolerance, const QString& what)
{
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(actual, expected, tolerance, &why)) << qPrintable(what) << ": "
                                                                         << qPrintable(why);
}

// Compares every pixel for which expected gives a value.
void expectPixels(const QImage& actual, const std::function<bool(int, int, Rgba*)>& expected, int tolerance,
                  const QString& what)
{
    // At most three pixels are reported one by one, and the check after the loops gives the total.
    // A wrong formula would otherwise print up to 9216 messages.
    int failures = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The value starts out unset. A callback that returns true must have filled in all
            // four components, and one that returns false takes the pixel out of the comparison.
            Rgba e;
            if (!expected(x, y, &e))
                continue;
            QString why;
            if (!tqtest::pixelClose(actual, x, y, int(std::lround(e.r)), int(std::lround(e.g)),
                                    int(std::lround(e.b)), int(std::lround(e.a)), tolerance, &why)) {
                if (failures++ < 3)
                    ADD_FAILURE() << qPrintable(what) << ": " << qPrintable(why);
            }
        }
    EXPECT_EQ(failures, 0) << qPrintable(what);
}

} // namespace

// ---- parameter lists ---------------------------------------------------------------------

namespace {

// One expected parameter. Which fields count depends on the kind: the three numbers for Number,
// checked for Switch, text and items for List, colour for Colour. expectParameters() does not look
// at the others, so their zeros and empty strings are mere filler.
struct ParameterRow {
    const char* name;
    int kind;
    double minimum;
    double maximum;
    double value;
    bool checked;
    const char* text;  // list: the selected item
    const char* items; // list: the items joined by '|'
    QRgb colour;       // colour: the default
};

ParameterRow num(const char* name, double minimum, double maximum, double value)
{
    return ParameterRow{name, EffectValue::Number, minimum, maximum, value, false, "", "", 0};
}
ParameterRow sw(const char* name, bool checked)
{
    return ParameterRow{name, EffectValue::Switch, 0, 0, 0, checked, "", "", 0};
}

struct TransitionRow {
    const char* name;
    std::vector<ParameterRow> parameters;
};

// These are the values as stored, which are whole numbers, while the effects work with fractions
// of them. The scale differs by parameter: the tests below take Flash's flashPhase of 3 as 0.3 but
// FadeColor's colorPhase of 4 as 0.04. Parameters are compared by index, so their order within a
// row matters too.
const std::vector<TransitionRow>& transitionTable()
{
    static const std::vector<TransitionRow> table = {
        {"CrossZoom", {num("strength", 0, 100, 40)}},
        {"DirectionalWipe",
         {num("directionX", -100, 100, 10), num("directionY", -100, 100, 0), num("smoothness", 0, 100, 5)}},
        {"DreamyZoom", {num("rotation", -100, 100, 60), num("scale", 0, 100, 12)}},
        {"SquaresWipe",
         {num("squaresX", -100, 100, 10), num("squaresY", -100, 100, 10), num("directionX", -100, 100, 10),
          num("directionY", -100, 100, -5), num("smoothness", 0, 100, 16)}},
        {"RandomSquares", {num("sizeX", 0, 100, 10), num("sizeY", 0, 100, 10), num("smoothness", 0, 100, 5)}},
        {"Dissolve", {num("size", 0, 100, 10)}},
        {"DoomScreen",
         {num("barWidth", 0, 100, 10), num("amplitude", 0, 100, 20), num("noise", 0, 100, 10),
          num("frequency", 0, 100, 10)}},
        {"TilesScanline", {}},
        {"Slide", {ParameterRow{"Direction", EffectValue::List, 0, 0, 0, false, "Right", "Left|Right|Up|Down", 0}}},
        {"CircleOpen", {num("smoothness", 0, 100, 10), sw("opening", true)}},
        {"Disformation", {num("power", 0, 100, 30), sw("powerDest", true)}},
        {"Doorway", {num("reflection", 0, 100, 4), num("perspective", 0, 100, 4), num("depth", 0, 100, 30)}},
        {"FadeColor",
         {ParameterRow{"color", EffectValue::Colour, 0, 0, 0, false, "", "", qRgba(0, 0, 0, 255)},
          num("colorPhase", 0, 90, 4)}},
        {"FadeGrayscale", {num("grayPhase", 0, 90, 3)}},
        {"Flash",
         {num("flashPhase", 0, 100, 3), num("flashIntensity", 0, 100, 30), num("flashZoomEffect", 0, 100, 5)}},
        {"Flyeye", {num("size", 0, 1000, 4), num("zoom", 0, 1000, 300), num("colorSeparation", 0, 100, 3)}},
        {"Fold", {}},
        {"Mosaic", {}},
        {"TPageCurl", {}},
        {"Radial", {}},
        {"TRipple", {num("amplitude", 0, 10000, 1000), num("speed", 0, 10000, 500)}},
        {"Squeeze", {num("colorSeparation", 0, 1000, 2)}},
        {"Swap", {num("reflection", 0, 1000, 4), num("perspective", 0, 1000, 2), num("depth", 0, 1000, 30)}},
        {"TSwirl", {}},
        {"Wind", {num("size", 0, 1000, 3)}},
        {"Cube",
         {num("persp", 0, 100, 70), num("unzoom", 0, 100, 30), num("reflection", 0, 100, 40),
          num("floating", 0, 100, 10)}},
    };
    return table;
}

void expectParameters(const BaseEffect& effect, const TransitionRow& row)
{
    const QList<EffectValue>& values = effect.values();
    // The sizes have to agree before the loop, since it uses one index for both lists. A mismatch
    // leaves this function only, and the caller goes on with its next transition.
    ASSERT_EQ(values.size(), int(row.parameters.size())) << row.name;
    for (int i = 0; i < values.size(); ++i) {
        const EffectValue& v = values[i];
        const ParameterRow& p = row.parameters[size_t(i)];
        SCOPED_TRACE(std::string(row.name) + "." + p.name);
        EXPECT_EQ(v.name, QString::fromLatin1(p.name));
        // The comment has to repeat the name exactly, so a parameter that is given a separate
        // description fails here.
        EXPECT_EQ(v.comment, v.name);
        EXPECT_EQ(v.type, p.kind);
        switch (p.kind) {
        case EffectValue::Number:
            EXPECT_DOUBLE_EQ(v.minimum, p.minimum);
            EXPECT_DOUBLE_EQ(v.maximum, p.maximum);
            EXPECT_DOUBLE_EQ(v.value, p.value);
            break;
        case EffectValue::Switch:
            EXPECT_EQ(v.checked, p.checked);
            break;
        case EffectValue::List:
            // The order of the items counts as well as their names, because the split gives a list
            // and lists compare element by element.
            EXPECT_EQ(v.items, QString::fromLatin1(p.items).split('|'));
            EXPECT_EQ(v.text, QString::fromLatin1(p.text));
            break;
        case EffectValue::Colour:
            // Validity is checked apart from the value because the expected default is opaque
            // black, and an invalid QColor also reports that as its rgba().
            EXPECT_TRUE(v.color.isValid());
            EXPECT_EQ(v.color.rgba(), p.colour);
            break;
        }
    }
}

} // namespace

TEST(TransitionTable, TranscribedOrderMatchesTheClassTable)
{
    // The count must be fatal, as the loop below indexes both tables with the size of only one of
    // them.
    ASSERT_EQ(transitionTable().size(), sizeof(kTransitionOrder) / sizeof(kTransitionOrder[0]));
    for (size_t i = 0; i < transitionTable().size(); ++i)
        EXPECT_STREQ(transitionTable()[i].name, kTransitionOrder[i]);
}

// Each transition is created through the registry and initialized on its own, without a library.
// LibraryRegistersTheTwentySixInOrderWithTheirParameters runs the same comparison on the instances
// a library holds, so both ways of getting an effect must give the same parameters.
TEST_F(TransitionTest, EveryTransitionHasItsParameterList)
{
    for (const TransitionRow& row : transitionTable()) {
        auto effect = transition(row.name);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->categoryName(), QStringLiteral("Transition"));
        EXPECT_EQ(effect->effectName(), QString::fromLatin1(row.name));
        EXPECT_DOUBLE_EQ(effect->extentFactor(), 1.0) << row.name;
        EXPECT_FALSE(effect->isFullFrame()) << row.name;
        EXPECT_TRUE(effect->initialized) << row.name;
        expectParameters(*effect, row);
    }
}

// Without a context the parameter list stays empty, unlike the case of a refused shader further
// down, where the list is kept. CrossZoom is used for the check on values because it normally has
// one parameter; for Fold, which has none, an empty list would prove nothing.
TEST_F(TransitionTest, InitializeWithoutCurrentContextFailsAndAddsNoParameters)
{
    auto fold = createTransition(QStringLiteral("Fold"));
    auto zoom = createTransition(QStringLiteral("CrossZoom"));
    ASSERT_NE(fold, nullptr);
    ASSERT_NE(zoom, nullptr);
    // The cast is needed because currentContext() returns a pointer to const, while doneCurrent()
    // and makeCurrent() change the context.
    QGLContext* current = const_cast<QGLContext*>(QGLContext::currentContext());
    ASSERT_NE(current, nullptr);
    current->doneCurrent();
    // The results are only stored while no context is current and are checked after makeCurrent().
    // Nothing can leave the test in between, so the later render and TearDown() find the context
    // current again.
    const bool foldOk = fold->initialize();
    const bool zoomOk = zoom->initialize();
    current->makeCurrent();
    EXPECT_FALSE(foldOk);
    EXPECT_FALSE(zoomOk);
    EXPECT_FALSE(zoom->initialized);
    EXPECT_TRUE(zoom->values().isEmpty());
    // Such a transition draws nothing and reports it.
    bool ok = true;
    const QImage out = render(zoom.get(), *zoom, 0.0f, nullptr, QRect(0, 0, W, H), &ok);
    EXPECT_FALSE(ok);
    expectClose(out, transparentPicture(), 0, "uninitialised CrossZoom");
}

// ---- frame values ------------------------------------------------------------------------

TEST(TransitionFrameValues, FromSourceSizeAndInclusiveRectangle)
{
    struct Case {
        QSize source;
        QRect rect;
        QVector2D aspect;
        QSizeF relative;
        QPointF center;
    };
    // A QRect made from two points includes both, so 10..109 is 100 pixels wide. In the second
    // case the aspect is 200 / 100 = 2, the relative size 0.5, and the centre is the truncated (10
    // + 109) / 2 = 59 over 200. Vertically 44 is counted from the bottom: (100 - 44) / 100 = 0.56.
    // The one-pixel rectangle has width 1, so its aspect is 64 and no division by zero occurs.
    const Case cases[] = {
        {QSize(1920, 1080), QRect(QPoint(0, 0), QPoint(1919, 1079)), QVector2D(1, 1), QSizeF(1, 1),
         QPointF(959.0 / 1920, (1080.0 - 539) / 1080)},
        {QSize(200, 100), QRect(QPoint(10, 20), QPoint(109, 69)), QVector2D(2, 2), QSizeF(0.5, 0.5),
         QPointF(59.0 / 200, (100.0 - 44) / 100)},
        // A one-pixel rectangle.
        {QSize(64, 32), QRect(QPoint(5, 7), QPoint(5, 7)), QVector2D(64, 32), QSizeF(1.0 / 64, 1.0 / 32),
         QPointF(5.0 / 64, (32.0 - 7) / 32)},
    };
    for (const Case& c : cases) {
        const TransitionEffect::Frame f = TransitionEffect::frameValues(c.source, c.rect);
        // The aspect is compared as float because QVector2D stores floats. The remaining values
        // are doubles and are held to the tighter comparison.
        EXPECT_FLOAT_EQ(f.aspect.x(), c.aspect.x());
        EXPECT_FLOAT_EQ(f.aspect.y(), c.aspect.y());
        EXPECT_DOUBLE_EQ(f.frameSize.width(), c.source.width());
        EXPECT_DOUBLE_EQ(f.frameSize.height(), c.source.height());
        EXPECT_DOUBLE_EQ(f.relativeSize.width(), c.relative.width());
        EXPECT_DOUBLE_EQ(f.relativeSize.height(), c.relative.height());
        EXPECT_DOUBLE_EQ(f.center.x(), c.center.x());
        EXPECT_DOUBLE_EQ(f.center.y(), c.center.y());
    }
}

// ---- the ends of the transition ----------------------------------------------------------

namespace {

enum class End {
    Outgoing,    // the outgoing picture untouched
    Transparent, // nothing: the incoming picture below shows whole
    White,       // Dissolve's burnt-out blocks
    Custom,      // checked by its own test
};

struct EndCase {
    const char* name;
    End atStart;
    End atEnd;
    // The tolerance is in levels of 0..255 per channel and is used for both ends of the
    // transition. Rows that leave it out get 2.
    int tolerance = 2;
};

// Each row states what is left of the outgoing picture when no second source is given. The test
// that walks these rows compares their number with transitionTable(), so a new transition needs a
// row here as well.
const EndCase kEnds[] = {
    {"CrossZoom", End::Outgoing, End::Transparent},
    // The rectangle's centre is a truncated half, half a pixel left of and above the middle:
    // on this small frame the far corner keeps a trace of the soft edge at the end.
    {"DirectionalWipe", End::Outgoing, End::Transparent, 6},
    {"DreamyZoom", End::Outgoing, End::Transparent},
    {"SquaresWipe", End::Outgoing, End::Transparent},
    {"RandomSquares", End::Outgoing, End::Transparent},
    {"Dissolve", End::Outgoing, End::White},
    {"DoomScreen", End::Outgoing, End::Transparent},
    {"TilesScanline", End::Outgoing, End::Transparent},
    {"Slide", End::Outgoing, End::Transparent},
    {"CircleOpen", End::Outgoing, End::Transparent, 10},
    {"Disformation", End::Outgoing, End::Transparent},
    {"Doorway", End::Outgoing, End::Transparent},
    {"FadeColor", End::Outgoing, End::Transparent},
    {"FadeGrayscale", End::Outgoing, End::Transparent},
    {"Flash", End::Outgoing, End::Transparent},
    {"Flyeye", End::Outgoing, End::Transparent},
    {"Fold", End::Outgoing, End::Transparent},
    // Blocks of one pixel centred on the frame's middle sample between pixels: within 2 levels
    // of the gradient.
    {"Mosaic", End::Outgoing, End::Transparent},
    {"TPageCurl", End::Custom, End::Custom},
    {"Radial", End::Custom, End::Transparent},
    {"TRipple", End::Outgoing, End::Transparent},
    {"Squeeze", End::Outgoing, End::Transparent},
    {"Swap", End::Outgoing, End::Transparent},
    {"TSwirl", End::Outgoing, End::Transparent},
    {"Wind", End::Outgoing, End::Transparent},
    {"Cube", End::Outgoing, End::Transparent},
};

// The share of pixels of a that differ from b by more than 8 levels in some channel.
double changedShare(const QImage& a, const QImage& b)
{
    // Pictures that cannot be compared count as wholly different. The test for null also keeps the
    // final division away from a zero area.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8
                || std::abs(qBlue(p) - qBlue(q)) > 8 || std::abs(qAlpha(p) - qAlpha(q)) > 8)
                ++changed;
        }
    return double(changed) / (a.width() * a.height());
}

QImage expectedEnd(End end, const QImage& outgoing)
{
    switch (end) {
    case End::Outgoing:
        return outgoing;
    case End::Transparent:
        return transparentPicture();
    case End::White:
        return tqtest::solidImage(W, H, 255, 255, 255, 255);
    case End::Custom:
        break;
    }
    // Custom ends come out as a null image. Callers must therefore test for End::Custom first and
    // not compare against this result.
    return QImage();
}

} // namespace

TEST_F(TransitionTest, EveryTransitionRendersAtStartMiddleAndEnd)
{
    ASSERT_EQ(sizeof(kEnds) / sizeof(kEnds[0]), transitionTable().size());
    for (const EndCase& c : kEnds) {
        auto effect = transition(c.name);
        ASSERT_NE(effect, nullptr);
        const QImage start = render(effect.get(), 0.0f);
        const QImage middle = render(effect.get(), 0.5f);
        const QImage end = render(effect.get(), 1.0f);
        if (c.atStart != End::Custom)
            expectClose(start, expectedEnd(c.atStart, m_outgoing), c.tolerance, QString("%1 at 0").arg(c.name));
        if (c.atEnd != End::Custom)
            expectClose(end, expectedEnd(c.atEnd, m_outgoing), c.tolerance, QString("%1 at 1").arg(c.name));
        // Half way the take is under way: the picture is neither the first nor the last one.
        EXPECT_GE(changedShare(middle, start), 0.005) << c.name << " at 0.5 still shows its start";
        // The share of 0.005 is 46.08 of the 9216 pixels, so at least 47 have to differ clearly
        // from each end. A transition that stays at its first picture or jumps straight to its
        // last one fails.
        EXPECT_GE(changedShare(middle, end), 0.005) << c.name << " at 0.5 already shows its end";
    }
}

TEST_F(TransitionTest, RadialAtStartFadesOnlyTheWedgeBehindTheHand)
{
    auto effect = transition("Radial");
    ASSERT_NE(effect, nullptr);
    const QImage out = render(effect.get(), 0.0f);
    // The angle lies between -pi and pi, so its distance from the hand at -1.25 pi is at least
    // 0.785, and from 1 on the picture is untouched. Only angles below -2.927 are faded, a wedge
    // of about 12 degrees just under the left half of the horizontal axis. At its edge the factor
    // is smooth(0, 1, 0.785) = 0.88, so even there the picture is never fully gone.
    const double sweep = -1.25 * kPi;
    expectPixels(out, [&](int x, int y, Rgba* e) {
        const double angle = std::atan2(2 * fv(y) - 1, 2 * fu(x) - 1);
        *e = scaledColour(pixel(m_outgoing, x, y), smooth(0.0, 1.0, angle - sweep));
        return true;
    }, 2, "Radial at 0");
}

TEST_F(TransitionTest, PageCurlLiftsOnlyTheCornerAtStartAndLeavesTheShadowAtEnd)
{
    auto effect = transition("TPageCurl");
    ASSERT_NE(effect, nullptr);
    // This radius gives the roll a circumference of exactly 1, one frame height in these units.
    const double R = 1.0 / (2.0 * kPi);
    const double c30 = std::cos(kPi / 6.0);
    // This is the position across the roll, measured along the direction (-0.5, cos 30), which has
    // length 1. The roll's axis is where the result is 0. As the progress goes from 0 to 1 the
    // amount goes from -0.16 to 1.30, so the axis moves from the bottom-right corner toward the
    // top-left one.
    auto yc = [&](int x, int y, double progress) {
        const double amount = progress * 1.46 - 0.16;
        return -0.5 * fu(x) + c30 * fv(y) + 0.258 - amount;
    };

    // At 0 the page lies flat except the bottom-right corner.
    const QImage start = render(effect.get(), 0.0f);
    int flat = 0;
    expectPixels(start, [&](int x, int y, Rgba* e) {
        // Points farther than one radius ahead of the axis have not been reached by the roll and
        // must show the page unchanged. The small margin leaves out pixels on the very boundary,
        // where rounding decides.
        if (yc(x, y, 0.0) <= R + 1e-3)
            return false;
        ++flat;
        *e = pixel(m_outgoing, x, y);
        return true;
    }, 1, "TPageCurl at 0, flat part");
    // The lifted corner is a triangle with sides of about 0.48 of the width and 0.28 of the
    // height, some 7 percent of the frame. The check also makes sure that the comparison above did
    // not skip most of the picture.
    EXPECT_GT(flat, W * H * 9 / 10);
    // The top-left pixel is the point farthest from the lifted corner. It is compared with the
    // source framebuffer itself, and exactly, where the loop above allows one level.
    EXPECT_EQ(tqtest::readFramebuffer(m_source.get()).pixelColor(0, 0), start.pixelColor(0, 0));

    // At 1 every point lies behind the page: with the incoming picture given it shows, darkened
    // only where the page's shadow falls (y' < 0); without it only the shadow is drawn, as
    // black of the shadow's strength over the incoming picture below.
    auto incoming = makeFbo(incomingPicture());
    const QImage incomingImage = incomingPicture();
    const QImage withIncoming = render(effect.get(), 1.0f, incoming.get());
    const QImage alone = render(effect.get(), 1.0f);
    int shaded = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // At the end yc is at most about -0.176, below -R, so no point is under the roll any
            // more. This value runs from about -0.14 in the top-left corner to 1.22 in the
            // bottom-right one, so the shadow can fall only near the top-left. The band of 1e-3
            // around 0 is left unchecked apart from its alpha, as rounding may put it on either
            // side.
            const double y2 = -2.0 * R - yc(x, y, 1.0);
            const QColor got = withIncoming.pixelColor(x, y);
            const QColor in = incomingImage.pixelColor(x, y);
            const QColor shadow = alone.pixelColor(x, y);
            ASSERT_EQ(got.alpha(), 255);
            if (y2 >= 1e-3) {
                ASSERT_LE(std::abs(got.red() - in.red()), 1) << x << "," << y;
                ASSERT_LE(std::abs(got.blue() - in.blue()), 1) << x << "," << y;
                ASSERT_EQ(shadow.alpha(), 0) << x << "," << y;
            } else if (y2 < -1e-3) {
                // Green is the channel to measure with: it is 60 all over the incoming picture,
                // while blue is only 10 in the top row, where the shadow falls, and would soon be
                // cut off at 0.
                ASSERT_LE(got.green(), in.green());
                // The same shade, subtracted in one case and as coverage in the other.
                ASSERT_NEAR(in.green() - got.green(), shadow.alpha(), 2) << x << "," << y;
                ASSERT_EQ(shadow.red(), 0);
                if (shadow.alpha() > 0)
                    ++shaded;
            }
        }
    // Without this the test would also pass if no shadow were drawn, since an alpha of 0 agrees
    // with an unshaded picture.
    EXPECT_GT(shaded, 0);
}

// One effect object is used for all three renders, and their order matters: the call with an
// incoming picture comes first, so that anything it left bound would show up in the call without
// one. That second call allows no difference at all.
TEST_F(TransitionTest, CubeShowsTheIncomingFaceOnlyWhenGivenOne)
{
    auto effect = transition("Cube");
    ASSERT_NE(effect, nullptr);
    auto incoming = makeFbo(incomingPicture());
    expectClose(render(effect.get(), 1.0f, incoming.get()), incomingPicture(), 2, "Cube at 1 with incoming");
    // A later call without a second source must not show the picture of the earlier call.
    expectClose(render(effect.get(), 1.0f), transparentPicture(), 0, "Cube at 1 alone");
    expectClose(render(effect.get(), 0.0f, incoming.get()), m_outgoing, 2, "Cube at 0 with incoming");
}

// ---- the registry --------------------------------------------------------------------------

TEST_F(TransitionTest, LibraryRegistersTheTwentySixInOrderWithTheirParameters)
{
    // This library is separate from the fixture's effects, and the effects it returns are plain
    // pointers that the test does not delete. The name list is compared as a whole, so an extra,
    // missing or misplaced transition fails.
    auto library = effecttest::makeLibrary(W, H, 0);
    ASSERT_NE(library, nullptr);
    QStringList expected;
    for (const char* name : kTransitionOrder)
        expected << QString::fromLatin1(name);
    EXPECT_EQ(library->effectList(QStringLiteral("Transition")), expected);
    for (const TransitionRow& row : transitionTable()) {
        BaseEffect* effect = library->findEffect(QString::fromLatin1(row.name));
        ASSERT_NE(effect, nullptr) << row.name;
        EXPECT_EQ(effect->categoryName(), QStringLiteral("Transition"));
        EXPECT_TRUE(effect->initialized) << row.name;
        expectParameters(*effect, row);
    }
}

// ---- behaviour in the middle -------------------------------------------------------------

TEST_F(TransitionTest, SlideMovesTheOutgoingPictureOutInTheChosenDirection)
{
    auto effect = transition("Slide");
    ASSERT_NE(effect, nullptr);
    struct Case {
        const char* direction;
        int dx, dy; // where a pixel of the outgoing picture goes at progress 0.5, in image pixels
    };
    // Image rows count downward, so Up has a negative dy. For Right at progress 0.5 column 100
    // shows outgoing column 36, and columns 0 to 63, whose origin would be negative, must be
    // transparent.
    const Case cases[] = {
        {"Right", W / 2, 0}, {"Left", -W / 2, 0}, {"Up", 0, -H / 2}, {"Down", 0, H / 2},
        // A stored text that is none of the four leaves the picture where it is.
        {"Sideways", 0, 0},
    };
    for (const Case& c : cases) {
        const EffectModel model = modelWith(*effect, [&](QList<EffectValue>& v) { v[0].text = c.direction; });
        const QImage out = render(effect.get(), model, 0.5f);
        expectPixels(out, [&](int x, int y, Rgba* e) {
            const int sx = x - c.dx;
            const int sy = y - c.dy;
            *e = (sx >= 0 && sx < W && sy >= 0 && sy < H) ? pixel(m_outgoing, sx, sy) : Rgba{0, 0, 0, 0};
            return true;
        }, 2, QString("Slide %1").arg(c.direction));
    }
}

TEST_F(TransitionTest, MiddleFramesMatchTheFormulas)
{
    struct Case {
        const char* name;
        float progress;
        std::function<Rgba(const QImage&, int, int)> reference;
    };
    // The phases are the stored defaults 4 and 3 divided by 100. If a default in transitionTable()
    // changes, these two must follow, because the cases render with the defaults.
    const double cp = 0.04; // FadeColor's colour phase
    const double gp = 0.03; // FadeGrayscale's grey phase
    // Each reference repeats the formula of one transition on the processor, in premultiplied
    // levels. It is evaluated for the outgoing picture with the default settings, and a negative
    // component leaves that channel out.
    const Case cases[] = {
        // Squeezed toward the right edge, the left part cleared.
        {"Fold", 0.5f,
         [](const QImage& img, int x, int y) {
             const double u = fu(x);
             // The remaining picture is squeezed into the right half: u = 0.75 reads the source at
             // 0.5, and u just above 0.5 reads its left edge.
             return u <= 0.5 ? Rgba{0, 0, 0, 0} : sample(img, (u - 0.5) / 0.5, fv(y));
         }},
        // Through opaque black to nothing.
        {"FadeColor", 0.5f,
         [&](const QImage& img, int x, int y) {
             const Rgba c = pixel(img, x, y);
             // The edges fall here, so k is 0.469 at the middle. For an opaque pixel a has alpha
             // 255 and b has 255 x 0.531 = 135.5, and their half-and-half mix has alpha 195.2.
             const double k = smooth(1.0 - cp, 0.0, 0.5);
             const Rgba a{c.r * k, c.g * k, c.b * k, 255.0 * (1 - k) + c.a * k};
             const Rgba b{0, 0, 0, 255.0 * (1.0 - smooth(cp, 1.0, 0.5))};
             return Rgba{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, (a.a + b.a) / 2};
         }},
        // Grey mixed in, then faded by the progress.
        {"FadeGrayscale", 0.25f,
         [&](const QImage& img, int x, int y) {
             const Rgba c = pixel(img, x, y);
             const double g = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
             // At a quarter of the way k is 0.835, so about a sixth of the colour has been
             // replaced by grey. The grey weights add up to 1, which leaves neutral pixels as they
             // are.
             const double k = smooth(1.0 - gp, 0.0, 0.25);
             const Rgba a{g + (c.r - g) * k, g + (c.g - g) * k, g + (c.b - g) * k, 255.0 + (c.a - 255.0) * k};
             return scaledColour(a, 0.75);
         }},
        // Half-way to the middle: turned by 3 of the 6 degrees, zoomed by 1.1, half lit.
        {"DreamyZoom", 0.25f,
         [](const QImage& img, int x, int y) {
             // Dividing by 1.1 reads from a smaller area around the centre and so enlarges the
             // picture. The rotation is done in angle and distance on frame positions from 0 to 1,
             // without correcting for the frame being wider than high.
             const double qx = (fu(x) - 0.5) / 1.1, qy = (fv(y) - 0.5) / 1.1;
             const double angle = std::atan2(qy, qx) + 3.0 * kPi / 180.0;
             const double dist = std::hypot(qx, qy);
             const Rgba c = sample(img, std::cos(angle) * dist + 0.5, std::sin(angle) * dist + 0.5);
             auto lit = [](double v) { return qMin(255.0, v + 127.5); };
             return Rgba{lit(c.r), lit(c.g), lit(c.b), lit(c.a)};
         }},
        // The turn and zoom meet the brightest flash at the middle: all white.
        {"DreamyZoom", 0.5f, [](const QImage&, int, int) { return Rgba{255, 255, 255, 255}; }},
        // The weights of the 41 samples are normalised, and the exponential fade is one half.
        {"CrossZoom", 0.5f, [](const QImage&, int, int) { return Rgba{-1, -1, -1, 127.5}; }},
        // Swirled and half faded: only the coverage is certain.
        {"TSwirl", 0.5f, [](const QImage&, int, int) { return Rgba{-1, -1, -1, 127.5}; }},
    };
    for (const Case& c : cases) {
        auto effect = transition(c.name);
        ASSERT_NE(effect, nullptr);
        const QImage out = render(effect.get(), c.progress);
        int failures = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgba e = c.reference(m_outgoing, x, y);
                const Rgba got = pixel(out, x, y);
                const double want[4] = {e.r, e.g, e.b, e.a};
                const double have[4] = {got.r, got.g, got.b, got.a};
                // The counter goes up only for a channel that is checked and off by more than 2
                // levels, because it stands behind the other conditions. Three of these are
                // printed and all are counted.
                for (int k = 0; k < 4; ++k)
                    if (want[k] >= 0 && std::abs(want[k] - have[k]) > 2.0 && failures++ < 3)
                        ADD_FAILURE() << c.name << " at (" << x << "," << y << ") channel " << k << ": " << have[k]
                                      << " against " << want[k];
            }
        EXPECT_EQ(failures, 0) << c.name;
    }
}

TEST_F(TransitionTest, TilesFlipAwayOneAfterAnotherFromTheBottomLeft)
{
    // 128 x 72 gives 2 x 2 tiles of 64 pixels, counted from the bottom-left along rows: tile i
    // starts at i / 4 and has gone by (i + 0.5) / 4.
    auto effect = transition("TilesScanline");
    ASSERT_NE(effect, nullptr);
    // With starts at 0, 0.25, 0.5 and 0.75, these values catch each of the four tiles while it is
    // closing: 0.1 and 0.2 still do so for tile 0 or show it just before it is gone, and 0.3, 0.55
    // and 0.8 belong to tiles 1, 2 and 3.
    for (const float progress : {0.1f, 0.2f, 0.3f, 0.55f, 0.8f}) {
        const QImage out = render(effect.get(), progress);
        expectPixels(out, [&](int x, int y, Rgba* e) {
            const double gx = x + 0.5;
            const double gy = H - y - 0.5;
            // Tiles are counted from the bottom, and 72 rows hold one full tile and 8 rows of the
            // next, so the upper tiles are cut off by the frame.
            const int tx = int(gx / 64), ty = int(gy / 64);
            const double ux = std::fmod(gx, 64.0) / 64.0;
            const double uy = std::fmod(gy, 64.0) / 64.0;
            const double start = (tx + ty * 2) / 4.0;
            // A tile is done after half its turn, hence the limit of 0.5. At progress 0.3 tile 0
            // has reached it, so f = 1 and it is gone. Tile 1 has s = (0.3 - 0.25) x 4 = 0.2 and f
            // = 1 - cos(0.628) = 0.191, which leaves the strip from 0.191 to 0.809 of its width.
            const double s = qBound(0.0, (progress - start) * 4.0, 0.5);
            const double f = 1.0 - std::abs(std::cos(s * 3.1415926));
            // Skip the pixels next to the moving edges, where sampling rounds either way.
            if (std::abs(ux - f) < 0.02 || std::abs(ux - (1 - f)) < 0.02)
                return false;
            if (f > 0.5 || ux < f || ux > 1.0 - f) {
                *e = Rgba{0, 0, 0, 0};
                return true;
            }
            // The strip still shows the whole tile, squeezed. For f = 0.191 the factor is 1.618,
            // which maps 0.191 to 0, keeps 0.5 and maps 0.809 to 1. The check on f above has
            // already handled the values that would make this factor negative.
            const double k = 0.5 / (0.5 - f);
            const double vx = ux < 0.5 ? (ux - f) * k : (ux - 0.5) * k + 0.5;
            *e = sample(m_outgoing, (tx + vx) * 64.0 / W, (ty + uy) * 64.0 / H);
            return true;
        }, 3, QString("TilesScanline at %1").arg(progress));
    }
}

TEST_F(TransitionTest, MosaicBlocksAreFiftyPixelsAtTheMiddle)
{
    auto effect = transition("Mosaic");
    ASSERT_NE(effect, nullptr);
    const QImage out = render(effect.get(), 0.5f);
    // The middle block is centred on the frame: pixels 39 to 88 across share one colour.
    const int y = H / 2;
    // Columns 39 to 88 are 50 pixels with the frame's middle, the edge between columns 63 and 64,
    // at their centre. The two checks after the loop make sure the block ends there, since red
    // grows by 2 per column and neighbouring blocks therefore differ clearly.
    for (int x = 39; x <= 88; ++x)
        EXPECT_EQ(out.pixelColor(x, y), out.pixelColor(64, y)) << x;
    EXPECT_NE(out.pixelColor(38, y), out.pixelColor(64, y));
    EXPECT_NE(out.pixelColor(89, y), out.pixelColor(64, y));
    EXPECT_NEAR(out.pixelColor(64, y).alpha(), 128, 1);
}

TEST_F(TransitionTest, DissolveLeavesTransparentPixelsAlone)
{
    auto effect = transition("Dissolve");
    ASSERT_NE(effect, nullptr);
    const QImage half = makePicture([](int x, int y) {
        return x < W / 2 ? Rgba{0, 0, 0, 0} : Rgba{2.0 * x, 3.0 * y, 100, 255};
    });
    // The fixture's source is replaced for this test. Its left half is transparent and its right
    // half has blue fixed at 100, so a white pixel there can only come from the dissolve and never
    // from the picture.
    m_source = makeFbo(half);
    for (const float progress : {0.0f, 0.5f, 1.0f}) {
        const QImage out = render(effect.get(), progress);
        int white = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QColor got = out.pixelColor(x, y);
                // This has to hold at the end too, where an opaque picture turns completely white:
                // the burnt-out colour may appear only where the picture had coverage.
                if (x < W / 2) {
                    ASSERT_EQ(got.alpha(), 0) << x << "," << y << " at " << progress;
                } else if (got == QColor(255, 255, 255, 255)) {
                    ++white;
                } else {
                    ASSERT_EQ(got, half.pixelColor(x, y)) << x << "," << y << " at " << progress;
                }
            }
        // The right half has 4608 pixels. Which blocks go first is not fixed by this test, so half
        // way it only asks for between 1152 and 3456 white ones.
        const int right = W / 2 * H;
        if (progress == 0.0f)
            EXPECT_EQ(white, 0);
        else if (progress == 1.0f)
            EXPECT_EQ(white, right);
        else
            EXPECT_TRUE(white > right / 4 && white < right * 3 / 4) << white;
    }
}

// ---- guarded settings ----------------------------------------------------------------------

TEST_F(TransitionTest, UndefinedSettingsGiveDefinedPictures)
{
    struct Case {
        const char* name;
        std::function<void(QList<EffectValue>&)> settings;
        // At these progress values every pixel is the outgoing picture (0) or transparent (1).
        std::vector<std::pair<float, int>> whole;
    };
    // The settings are changed by index in the order of transitionTable(); v[2] and v[3] of
    // SquaresWipe are its two direction values, for example. A case lists only those progress
    // values at which the whole picture must be in one state.
    const Case cases[] = {
        // A zero direction: the whole picture is cut at once half-way.
        {"DirectionalWipe", [](QList<EffectValue>& v) { v[0].value = 0; v[1].value = 0; },
         {{0.0f, 0}, {0.25f, 0}, {0.75f, 1}, {1.0f, 1}}},
        {"SquaresWipe", [](QList<EffectValue>& v) { v[2].value = 0; v[3].value = 0; }, {{0.0f, 0}, {1.0f, 1}}},
        // Smoothness 0: a step per block.
        {"RandomSquares", [](QList<EffectValue>& v) { v[2].value = 0; }, {{0.0f, 0}, {1.0f, 1}}},
        // A zero bar width: bars of one pixel.
        {"DoomScreen", [](QList<EffectValue>& v) { v[0].value = 0; }, {{0.0f, 0}, {1.0f, 1}}},
        {"Dissolve", [](QList<EffectValue>& v) { v[0].value = 0; }, {{0.0f, 0}}},
        // (At 1 the column right of the truncated centre's mirror stays: a hard edge has no
        // soft part to hide the half pixel.)
        {"Wind", [](QList<EffectValue>& v) { v[0].value = 0; }, {{0.0f, 0}}},
        {"CircleOpen", [](QList<EffectValue>& v) { v[0].value = 0; }, {{0.0f, 0}}},
        {"DreamyZoom", [](QList<EffectValue>& v) { v[1].value = 0; }, {{0.0f, 0}, {1.0f, 1}}},
        {"Flash", [](QList<EffectValue>& v) { v[0].value = 0; }, {{0.0f, 0}, {0.25f, 0}, {0.75f, 1}, {1.0f, 1}}},
        {"Swap", [](QList<EffectValue>& v) { v[1].value = 100; }, {{0.0f, 0}, {1.0f, 1}}},
    };
    for (const Case& c : cases) {
        auto effect = transition(c.name);
        ASSERT_NE(effect, nullptr);
        const EffectModel model = modelWith(*effect, c.settings);
        for (const auto& w : c.whole) {
            const QImage out = render(effect.get(), model, w.first);
            expectClose(out, w.second == 0 ? m_outgoing : transparentPicture(), 2,
                        QString("%1 guarded at %2").arg(c.name).arg(w.first));
        }
        // In between each pixel is one or the other for the step-like cases.
        if (QString(c.name) == "RandomSquares") {
            const QImage out = render(effect.get(), model, 0.5f);
            int gone = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const QColor got = out.pixelColor(x, y);
                    if (got.alpha() == 0)
                        ++gone;
                    else
                        ASSERT_EQ(got, m_outgoing.pixelColor(x, y)) << x << "," << y;
                }
            EXPECT_GT(gone, 0);
            EXPECT_LT(gone, W * H);
        }
    }
    // A zero bar width draws what a width of one pixel draws.
    auto doom = transition("DoomScreen");
    ASSERT_NE(doom, nullptr);
    // A progress of 0.4 is used because the bars are moving then. At 0 and 1 any bar width would
    // give the same picture and the comparison would show nothing.
    const QImage zero = render(doom.get(), modelWith(*doom, [](QList<EffectValue>& v) { v[0].value = 0; }), 0.4f);
    const QImage one = render(doom.get(), modelWith(*doom, [](QList<EffectValue>& v) { v[0].value = 1; }), 0.4f);
    expectClose(zero, one, 0, "DoomScreen width 0 against 1");
}

// ---- models, rectangles and missing sources ------------------------------------------------

TEST_F(TransitionTest, ShortOrMismatchedModelsRenderWithTheDefaults)
{
    for (const char* name : {"SquaresWipe", "Slide", "CircleOpen", "FadeColor", "Cube"}) {
        auto effect = transition(name);
        ASSERT_NE(effect, nullptr);
        // The reference uses the effect's own values, and the renders below must equal it exactly.
        // Taken part way through, it depends on the settings; at progress 0 a wrong value could go
        // unnoticed.
        const QImage reference = render(effect.get(), 0.4f);
        EffectModel empty(effect->categoryName(), effect->effectName());
        expectClose(render(effect.get(), empty, 0.4f), reference, 0, QString("%1 empty model").arg(name));
        // Every value of the wrong kind.
        const EffectModel wrong = modelWith(*effect, [](QList<EffectValue>& v) {
            for (EffectValue& value : v)
                value = value.type == EffectValue::Button ? EffectValue() : EffectValue(value.name, value.name);
            // The list is now also one value longer than the effect's own, so both wrong kinds and
            // a wrong length have to be handled in one render.
            v.append(EffectValue());
        });
        expectClose(render(effect.get(), wrong, 0.4f), reference, 0, QString("%1 wrong kinds").arg(name));
    }
}

TEST_F(TransitionTest, DrawsOnlyInsideTheLayerRectangle)
{
    // DirectionalWipe works in the rectangle's own texture positions: at 0 the rectangle shows
    // the outgoing picture, at 1 nothing, and outside it nothing is drawn.
    auto effect = transition("DirectionalWipe");
    ASSERT_NE(effect, nullptr);
    // The corners are inclusive, which makes the rectangle 64 by 48 pixels. Inside it the expected
    // pixel is the one at the same place in the outgoing picture, so the rectangle works as a
    // window and does not shrink the picture to fit.
    const QRect rect(QPoint(16, 8), QPoint(79, 55));
    for (const float progress : {0.0f, 1.0f}) {
        const QImage out = render(effect.get(), *effect, progress, nullptr, rect);
        expectPixels(out, [&](int x, int y, Rgba* e) {
            *e = (rect.contains(x, y) && progress == 0.0f) ? pixel(m_outgoing, x, y) : Rgba{0, 0, 0, 0};
            return true;
        }, 2, QString("DirectionalWipe in a rectangle at %1").arg(progress));
    }
}

TEST_F(TransitionTest, NoSourceOrEmptyRectangleDrawsNothing)
{
    auto effect = transition("Fold");
    ASSERT_NE(effect, nullptr);
    // The target is prepared by hand because the fixture's render() always passes m_source and so
    // cannot leave out the source. Both refused calls share one target, and a drawing from either
    // would be seen at the end.
    m_target->bind();
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_FALSE(effect->render(m_target.get(), nullptr, nullptr, QRect(0, 0, W, H), pixelMatrix(W, H), *effect,
                                0.0f, 0.5f));
    EXPECT_FALSE(effect->render(m_target.get(), m_source.get(), nullptr, QRect(), pixelMatrix(W, H), *effect,
                                0.0f, 0.5f));
    m_target->release();
    expectClose(tqtest::readFramebuffer(m_target.get()), transparentPicture(), 0, "nothing drawn");
}

namespace {

// A transition whose shader the driver refuses.
class BrokenTransition : public TransitionEffect {
public:
    BrokenTransition()
        : TransitionEffect(nullptr, QStringLiteral("Transition"), QStringLiteral("Broken"))
    {
    }

protected:
    // The identifier nothing is not declared, so the GLSL text cannot compile and initialize()
    // fails while a valid context is current.
    QString fragmentText() const override { return shaderText("void main() { gl_FragColor = nothing; }\n"); }
    // A single parameter is enough to tell a kept list from an empty one after the failure.
    QList<EffectValue> parameters() const override { return {number("amount", 0, 100, 50)}; }
    void setUniforms(GLShaderProgram*, const QList<EffectValue>&, const Frame&) override {}
};

} // namespace

TEST_F(TransitionTest, ARefusedShaderFailsInitializeKeepsTheParametersAndDrawsNothing)
{
    BrokenTransition broken;
    // Here the context is present and only the shader fails, so this is a different path from the
    // test without a current context, and it leaves the values in place.
    EXPECT_FALSE(broken.initialize());
    EXPECT_FALSE(broken.initialized);
    // The stored vocabulary stays, so scenes made with this transition keep their values.
    ASSERT_EQ(broken.values().size(), 1);
    EXPECT_EQ(broken.values()[0].name, QStringLiteral("amount"));
    bool ok = true;
    const QImage out = render(&broken, broken, 0.5f, nullptr, QRect(0, 0, W, H), &ok);
    EXPECT_FALSE(ok);
    expectClose(out, transparentPicture(), 0, "refused shader");
}

TEST_F(TransitionTest, CircleOpensOntoOrClosesOverTheIncomingPicture)
{
    auto effect = transition("CircleOpen");
    ASSERT_NE(effect, nullptr);
    const EffectModel closing = modelWith(*effect, [](QList<EffectValue>& v) { v[1].checked = false; });
    const QPoint middle(W / 2, H / 2);
    const QPoint corner(1, 1);
    struct Case {
        const EffectModel* model;
        float progress;
        bool middleShown;
        bool cornerShown;
    };
    // The middle and a point near the corner tell the two modes apart: half way, opening has
    // cleared the middle first and closing has cleared the corner first. At 0 both points are
    // shown and at 1 both are gone, whichever mode is set. The comparison is exact, so neither
    // point may lie on the soft edge.
    const Case cases[] = {
        {effect.get(), 0.0f, true, true},   {effect.get(), 0.5f, false, true}, {effect.get(), 1.0f, false, false},
        {&closing, 0.0f, true, true},       {&closing, 0.5f, true, false},     {&closing, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        const QImage out = render(effect.get(), *c.model, c.progress);
        for (const auto& at : {std::make_pair(middle, c.middleShown), std::make_pair(corner, c.cornerShown)}) {
            const QColor got = out.pixelColor(at.first);
            const QColor want = at.second ? m_outgoing.pixelColor(at.first) : QColor(0, 0, 0, 0);
            EXPECT_EQ(got, want) << (c.model == &closing ? "closing" : "opening") << " at " << c.progress
                                 << ", pixel " << at.first.x() << "," << at.first.y();
        }
    }
}

TEST_F(TransitionTest, FlashAddsNothingAwayFromTheMiddle)
{
    // With the defaults (phase 0.3, intensity 3, zoom 0.5) the flash is added only while
    // |0.5 - P| < 0.3; the picture is cut between 0.35 and 0.65.
    auto effect = transition("Flash");
    ASSERT_NE(effect, nullptr);
    // At 0.15 and 0.85 the distance from the middle is 0.35, outside the flash, and the cut
    // between 0.35 and 0.65 has not begun or is over. The plain picture and an empty frame are
    // therefore all that may be seen.
    expectClose(render(effect.get(), 0.15f), m_outgoing, 1, "Flash at 0.15");
    expectClose(render(effect.get(), 0.85f), transparentPicture(), 1, "Flash at 0.85");
    // At the middle the picture is half cut and the added light is
    // intensity x mix(1, 2 x distance to the centre, zoom) of the warm flash colour.
    const QImage middle = render(effect.get(), 0.5f);
    expectPixels(middle, [&](int x, int y, Rgba* e) {
        const double d = std::hypot(fu(x) - 0.5, fv(y) - 0.5);
        // The strength is 1.5 at the centre, where d = 0, and about 3.6 in the corners. Red, green
        // and alpha are already cut off at 255 for 1.5, so blue carries the test: at the centre it
        // is 80 + 255 x 1.5 x 0.3 = 194.75, and it reaches 255 about 0.26 away from the centre.
        const double i = 3.0 * (1.0 + (2.0 * d - 1.0) * 0.5);
        const Rgba c = scaledColour(pixel(m_outgoing, x, y), 0.5);
        auto add = [&](double channel, double flash) { return qMin(255.0, channel + 255.0 * i * flash); };
        *e = Rgba{add(c.r, 1.0), add(c.g, 0.8), add(c.b, 0.3), add(c.a, 1.0)};
        return true;
    }, 2, "Flash at 0.5");
}

TEST_F(TransitionTest, CrossZoomBlursMostAtTheMiddle)
{
    // On a checkerboard the zoom blur at full strength flattens the squares; at the ends the
    // picture is sharp (and at 1 gone).
    const QImage board = makePicture([](int x, int y) {
        const bool on = ((x / 8) + (y / 8)) % 2 == 0;
        return on ? Rgba{230, 230, 230, 255} : Rgba{20, 20, 20, 255};
    });
    m_source = makeFbo(board);
    auto effect = transition("CrossZoom");
    ASSERT_NE(effect, nullptr);
    // The result is the standard deviation of red, a measure of contrast. Transparent pixels are
    // left out, which also avoids dividing by an alpha of 0.
    auto spread = [](const QImage& img) {
        double sum = 0, sum2 = 0;
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() == 0)
                    continue;
                const double v = 255.0 * c.red() / c.alpha();
                sum += v;
                sum2 += v * v;
                ++n;
            }
        // Rounding can make the variance of an even picture slightly negative, so it is raised to
        // 0 before the root. An image without covered pixels gives 0.
        return n ? std::sqrt(qMax(0.0, sum2 / n - (sum / n) * (sum / n))) : 0.0;
    };
    const double sharp = spread(render(effect.get(), 0.0f));
    const double blurred = spread(render(effect.get(), 0.5f));
    // The board has as many squares of 230 as of 20, so the mean is 125 and each pixel is 105 away
    // from it. Checking this first shows that the unblurred render is sharp, which gives the ratio
    // on the next line a firm base.
    EXPECT_NEAR(sharp, 105.0, 2.0);
    EXPECT_LT(blurred, sharp * 0.6);
}
