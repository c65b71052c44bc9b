// A source's filter chain on GL: the default filters, and the ping-pong between the two
// temporary frame-buffers for chains of every length, read back from temporary buffer 0.

#include "libkinetengine/tests/EngineGpuSupport.h"
#include "libkinetengine/tests/GeneratedSource.h"

#include "libeffect/model/BaseEffect.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "testsupport/ImageCompare.h"

#include <gtest/gtest.h>

using tqtest::GeneratedSource;

namespace {

// Gives a source its texture directly, so the filter chain can run on known pixels without loading
// or decoding anything.
struct TexturedSource : GeneratedSource {
    using GeneratedSource::GeneratedSource;
    bool makeTexture(int w, int h)
    {
        m_texture = new GLTexture();
        return m_texture->createFbo(w, h, nullptr, GL_RGBA, GL_RGBA);
    }
};

class MediaEffects : public enginetest::EngineGpuTest {
protected:
    // Takes colours from 0 to 255 and scales them to the 0 to 1 that glClearColor expects. Alpha
    // is always opaque.
    void fill(GLFramebufferObject* fbo, int r, int g, int b)
    {
        fbo->bind();
        glViewport(0, 0, fbo->width(), fbo->height());
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        fbo->release();
    }
    // A missing effect is reported and an empty model returned, because a gtest ASSERT cannot be
    // used in a function that returns a value. The model is a copy, so switching it on or off
    // leaves the library's own effect as it was.
    EffectModel invert(bool enabled)
    {
        BaseEffect* effect = effects->findEffect(QStringLiteral("Invert"));
        EXPECT_NE(effect, nullptr);
        EffectModel model = effect ? effect->effectModel().value<EffectModel>() : EffectModel();
        model.setEnabled(enabled);
        return model;
    }
};

} // namespace

TEST_F(MediaEffects, DefaultFiltersComeFromTheEffectLibrary)
{
    MediaPreset preset;
    GeneratedSource source(preset);
    const char* names[] = {"BrightnessContrast", "HueSaturation", "Levels"};
    // Has to stop the test on a mismatch, as the loop below indexes three entries.
    ASSERT_EQ(source.effectModels().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(source.effectModels().at(i).effectName(), QString::fromLatin1(names[i]));
    // The filters are fetched when a source is constructed, so the library must be gone before
    // bare is made.
    EngineServices::setLibEffect(nullptr);
    GeneratedSource bare(preset);
    EXPECT_TRUE(bare.effectModels().isEmpty()) << "no effect library, no default filters";
}

TEST_F(MediaEffects, ChainsOfEveryLengthEndInTemporaryBufferZero)
{
    // I: an enabled inversion, x: a disabled one. An even number of inversions gives the
    // picture back; the last pass of an even chain already wrote buffer 0.
    struct Case {
        // Each enabled filter is one pass from one buffer to the other, and disabled ones take no
        // pass. "IxI" runs 0 to 1 to 0 and ends in place; "III" ends in buffer 1, so its result
        // still has to be brought back to buffer 0.
        const char* chain;
        bool inverted;
    } cases[] = {{"", false}, {"x", false}, {"I", true}, {"II", false}, {"III", true},
                 {"IIII", false}, {"IxI", false}, {"xIx", true}};
    for (const Case& c : cases) {
        MediaPreset preset;
        TexturedSource source(preset);
        ASSERT_TRUE(source.makeTexture(64, 36));
        // Removes the default filters, so the chain holds exactly the letters of the case.
        source.effectModels().clear();
        for (const char* p = c.chain; *p; ++p)
            source.effectModels().append(invert(*p == 'I'));
        GLFramebufferObject* t0 = source.texture()->tempTextureFbo(0);
        GLFramebufferObject* t1 = source.texture()->tempTextureFbo(1);
        ASSERT_TRUE(t0 && t1);
        fill(t0, 200, 60, 20);
        // A colour unlike the picture: a pass that read the wrong buffer would give about 1, 2, 3
        // or its inverse, and fail the comparison.
        fill(t1, 1, 2, 3);
        source.applyEffect();
        const QImage out = tqtest::readFramebuffer(t0);
        // An inversion gives 255 minus each channel: 200, 60, 20 becomes 55, 195, 235.
        const int r = c.inverted ? 55 : 200, g = c.inverted ? 195 : 60, b = c.inverted ? 235 : 20;
        EXPECT_TRUE(tqtest::pixelClose(out, 32, 18, r, g, b, 255, 3)) << "chain \"" << c.chain << "\"";
        EXPECT_TRUE(tqtest::pixelClose(out, 2, 2, r, g, b, 255, 3)) << "chain \"" << c.chain << "\"";
    }
}

TEST_F(MediaEffects, NoTextureOrNoEffectLibraryLeavesTheBufferAlone)
{
    MediaPreset preset;
    TexturedSource source(preset);
    source.effectModels().clear();
    // An enabled inversion makes a wrongly run chain visible, as 10, 20, 30 would turn into 245,
    // 235, 225.
    source.effectModels().append(invert(true));
    GLFramebufferObject* t0 = textures->tempFbos(0);
    fill(t0, 10, 20, 30);
    source.applyEffect(); // no texture yet
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(t0), 5, 5, 10, 20, 30, 255, 2));
    ASSERT_TRUE(source.makeTexture(64, 36));
    // Looked up and filled again, so the second check does not rest on the buffer fetched before
    // the texture existed.
    t0 = textures->tempFbos(0);
    fill(t0, 10, 20, 30);
    // The texture is there now, which leaves the library as the only thing missing.
    EngineServices::setLibEffect(nullptr);
    source.applyEffect();
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(t0), 5, 5, 10, 20, 30, 255, 2));
}

TEST_F(MediaEffects, GeneratedSourceLeavesItsBarsInTemporaryBufferZero)
{
    struct Owner : InitializeCallback {
        void initializeCallback() override {}
        void textureCreated(Media*) override { ++created; }
        void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
        void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
        int layoutType() override { return 3; }
        int layoutIndex() override { return 0; }
        int created = 0;
    } owner;
    MediaPreset preset;
    GeneratedSource source(preset);
    // Added before the first decode, since that is when the texture is made and its owners are
    // told.
    source.addRef(&owner);
    ASSERT_TRUE(source.loadMedia(true));
    source.setSize(64, 36);
    ASSERT_TRUE(source.decodeVideo(nullptr));
    ASSERT_NE(source.texture(), nullptr);
    EXPECT_EQ(owner.created, 1);
    const QImage out = tqtest::readFramebuffer(textures->tempFbos(0));
    // Eight bars over 64 pixels are 8 wide, and the sample is taken inside each, away from the
    // edges: bar 3 covers 24 to 31 and is read at 28.
    for (int bar = 0; bar < 8; ++bar) {
        const int x = bar * 8 + 4;
        unsigned char bgra[4];
        GeneratedSource::barColor(x, 64, bgra);
        // barColor writes blue first, so the indices run 2, 1, 0 to give red, green, blue.
        EXPECT_TRUE(tqtest::pixelClose(out, x, 18, bgra[2], bgra[1], bgra[0], 255, 3)) << "bar " << bar;
    }
    EXPECT_TRUE(source.decodeVideo(nullptr));
    EXPECT_EQ(owner.created, 1) << "the texture is made once";
    source.removeRef(&owner);
}
