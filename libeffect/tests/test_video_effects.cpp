// Deinterlacers and denoise: which source rows each output row shows, for every mode, field and
// frame-doubling combination, against a CPU table; the pass-through cases; the facade's
// bob-deinterlace entry.

#include "libeffect/tests/FamilyTestSupport.h"

#include <functional>

using namespace familytest;

namespace {

class VideoEffectTest : public tqtest::GLTest {};

// Rows are numbered from the bottom (texture coordinate 0), as the field parity is; row k
// holds the grey level of rowLevel(k) in every channel.
int rowLevel(int k)
{
    // 37 shares no factor with 251, so 251 consecutive rows all get different levels: rows 0, 1
    // and 2 hold 11, 48 and 85. Neighbours differ by 37, or by 214 where the modulo wraps, so a
    // row taken from the wrong place cannot hide within a tolerance of 1.
    return (k * 37 + 11) % 251;
}

QImage rowPicture()
{
    QImage img = premultiplied(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // QImage counts rows from the top, so the index is flipped to get the row number from the
        // bottom.
        const int k = kHeight - 1 - y;
        for (int x = 0; x < kWidth; ++x)
            img.setPixelColor(x, y, QColor(rowLevel(k), rowLevel(k), rowLevel(k), 255));
    }
    return img;
}

double level(int k)
{
    return rowLevel(qBound(0, k, kHeight - 1)); // the edge row repeats (clamp to edge)
}

// Positions 0 to 3 follow the order of the Deinterlace parameters: doubleFrame, mode, topField,
// nextFrame. Starting from the effect's own model leaves everything else in it as it was.
EffectModel deinterlaceSettings(const EffectModel& own, bool doubleFrame, double mode, double topField, bool nextFrame)
{
    return withChecked(withNumber(withNumber(withChecked(own, 0, doubleFrame), 1, mode), 2, topField), 3, nextFrame);
}

// Expected grey of output row k.
double expectedRow(int k, bool doubleFrame, int mode, int topField, bool nextFrame)
{
    // Parity of the row, which is also the field it belongs to: 0 for even rows, 1 for odd ones.
    const int p = k % 2;
    // k - p is the even row of the pair, and field picks one of the two for both. With field 1,
    // rows 4 and 5 both show row 5; with field 0, both show row 4.
    auto lineDouble = [&](int field) { return level(k - p + field); };
    // Rows of the chosen field stay, and the others become the mean of their neighbours. For row 0
    // and field 1 the missing neighbour is clamped, so the result is the mean of rows 0 and 1.
    auto interpolate = [&](int field) { return p == field ? level(k) : (level(k - 1) + level(k + 1)) / 2.0; };
    if (mode == 1) {
        // When frames are doubled, the first output frame shows the field opposite to topField and
        // the next one shows topField. Without doubling, nextFrame has no influence.
        if (doubleFrame)
            return lineDouble(nextFrame ? topField : 1 - topField);
        return lineDouble(topField);
    }
    if (mode == 2) {
        if (doubleFrame)
            return interpolate(nextFrame ? topField : 1 - topField);
        // A single frame blends each row with the one above it, whatever topField says: row 0
        // gives (11 + 48) / 2 = 29.5. The last row is averaged with itself through the clamp.
        return (level(k) + level(k + 1)) / 2.0;
    }
    return level(k);
}

// One column is enough because each expected row is uniform across its width. Checking stops after
// four failures, so a wrong field does not flood the log with a message for each row.
void expectRows(const QImage& out, bool doubleFrame, int mode, int topField, bool nextFrame)
{
    int failures = 0;
    for (int k = 0; k < kHeight && failures < 4; ++k) {
        const int y = kHeight - 1 - k;
        // Halves round away from zero, so 29.5 becomes 30; the tolerance of 1 also accepts a GPU
        // that rounds down to 29.
        const int e = int(std::lround(expectedRow(k, doubleFrame, mode, topField, nextFrame)));
        QString why;
        if (!tqtest::pixelClose(out, 17, y, e, e, e, 255, 1, &why)) {
            ADD_FAILURE() << "row " << k << ": " << why.toStdString();
            ++failures;
        }
    }
}

} // namespace

TEST_F(VideoEffectTest, ParameterTablesMatchTheDocumentedDefinitions)
{
    const QVector<EffectRow> rows = {
        {"Deinterlace",
         {toggle("doubleFrame", false), number("mode", 0, 2, 0), number("topField", 0, 1, 1), toggle("nextFrame", false)},
         1.0, false},
        {"DeNoise", {number("strength", 0, 200, 8)}, 1.0, false},
        {"KinetAdaptiveDeinterlace", {}, 1.0, false},
    };
    for (const EffectRow& row : rows)
        expectParameters(row);
}

TEST_F(VideoEffectTest, DeinterlaceRebuildsTheRowsOfEachMode)
{
    auto effect = create("Deinterlace");
    ASSERT_TRUE(effect);
    struct Case {
        bool doubleFrame;
        int mode;
        int topField;
        bool nextFrame;
    };
    const Case cases[] = {
        {false, 1, 1, false}, {false, 1, 0, false}, {true, 1, 1, false}, {true, 1, 1, true},
        {true, 1, 0, false},  {true, 1, 0, true},   {false, 2, 1, false}, {false, 2, 0, false},
        {true, 2, 1, true},   {true, 2, 1, false},  {true, 2, 0, true},   {true, 2, 0, false},
        // mode 0 (the default) and unknown modes pass the picture through
        {false, 0, 1, false}, {true, 0, 0, true},   {false, 7, 1, false},
    };
    const QImage in = rowPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "double " << c.doubleFrame << " mode " << c.mode << " top " << c.topField
                                        << " next " << c.nextFrame);
        // One effect object renders all cases in turn, so a setting that stuck from an earlier
        // case would show up as wrong rows. Each model starts again from ownModel().
        const QImage out = render(effect.get(), in,
                                  deinterlaceSettings(ownModel(effect.get()), c.doubleFrame, c.mode, c.topField, c.nextFrame));
        expectRows(out, c.doubleFrame, c.mode, c.topField, c.nextFrame);
        expectNoGLError("deinterlace");
    }
}

TEST_F(VideoEffectTest, DefaultDeinterlaceModelPassesThrough)
{
    auto effect = create("Deinterlace");
    ASSERT_TRUE(effect);
    const QImage in = colourRamp();
    const QImage out = render(effect.get(), in, ownModel(effect.get()));
    QString why;
    // Zero tolerance: the default mode has to return the picture unchanged to the last bit.
    EXPECT_TRUE(tqtest::imagesClose(out, in, 0, &why)) << why.toStdString();
}

TEST_F(VideoEffectTest, FacadeBobDeinterlaceUsesTheFieldOrder)
{
    auto library = effecttest::makeLibrary(kWidth, kHeight, 0);
    ASSERT_TRUE(library);
    struct Case {
        int fieldOrder;
        int topField;
    };
    // Orders 0 and 1 both have to select field 1, and only 2 selects field 0. For rows 4 and 5
    // that means both show row 5, or both show row 4.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 0}};
    const QImage in = rowPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldOrder);
        auto source = effecttest::makeFbo(kWidth, kHeight);
        auto target = effecttest::makeFbo(kWidth, kHeight);
        effecttest::fillFbo(source.get(), in);
        // Cleared to transparent, so a row the call leaves unwritten fails the alpha check of 255
        // in expectRows().
        effecttest::clearFbo(target.get(), 0, 0, 0, 0);
        library->deinterlace(target.get(), source.get(), QRect(0, 0, kWidth, kHeight), false, 1, c.fieldOrder, false);
        expectRows(tqtest::readFramebuffer(target.get()), false, 1, c.topField, false);
    }
}

TEST_F(VideoEffectTest, DeNoisePassesThroughAtEveryStrength)
{
    auto effect = create("DeNoise");
    ASSERT_TRUE(effect);
    const QImage in = colourRamp();
    // Includes both ends of the parameter's range, 0 and 200.
    for (double strength : {0.0, 8.0, 100.0, 200.0}) {
        SCOPED_TRACE(strength);
        const QImage out = render(effect.get(), in, withNumber(ownModel(effect.get()), 0, strength));
        QString why;
        EXPECT_TRUE(tqtest::imagesClose(out, in, 1, &why)) << why.toStdString();
    }
}

TEST_F(VideoEffectTest, AdaptiveDeinterlaceKeepsTheCurrentField)
{
    auto effect = create("KinetAdaptiveDeinterlace");
    ASSERT_TRUE(effect);
    const QImage in = rowPicture();
    const QImage out = render(effect.get(), in, ownModel(effect.get()));
    expectNoGLError("adaptive deinterlace");
    // Rows of parity 0 are copied; with one picture as both inputs the others are predicted
    // from their neighbours and stay within the range of the rows above and below.
    for (int k = 2; k < kHeight - 2; ++k) {
        // The loop leaves out two rows at each end, so the neighbours used below exist without
        // clamping.
        const int y = kHeight - 1 - k;
        const int v = out.pixelColor(40, y).red();
        if (k % 2 == 0) {
            EXPECT_NEAR(v, rowLevel(k), 1) << "row " << k;
        } else {
            // The row's own level counts too, so a result that keeps the original row also passes.
            // For k = 3 the levels 85, 122 and 159 allow 84 to 160 with the tolerance.
            const int lo = std::min({rowLevel(k - 1), rowLevel(k), rowLevel(k + 1)});
            const int hi = std::max({rowLevel(k - 1), rowLevel(k), rowLevel(k + 1)});
            EXPECT_GE(v, lo - 1) << "row " << k;
            EXPECT_LE(v, hi + 1) << "row " << k;
        }
        EXPECT_EQ(out.pixelColor(40, y).alpha(), 255);
    }
}
