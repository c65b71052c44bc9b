// The engine's and the studio's render threads share one library, each with its own GL
// context in one share group. Both convert frames, and blur and blend pictures, at once: the
// library's entry points lock it themselves (the callers take no lock), its scratch
// frame-buffers are kept per context (frame-buffer objects are not shared), and every picture
// comes out right.

#include "libcommon/constants/SharedConstants.h"
#include "libeffect/convert/ColorSpace.h"
#include "libeffect/convert/YuvTexture.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

using namespace effecttest;

namespace {

class SharedLibraryTest : public tqtest::GLTest {};

// A grey frame whose level tells the thread and the round apart.
struct GreyFrame {
    int w, h;
    std::vector<unsigned char> y, u, v;
    GreyFrame(int width, int height, int level)
        : w(width), h(height), y(size_t(w) * h, (unsigned char)level), u(size_t(w / 2) * (h / 2), 128),
          v(size_t(w / 2) * (h / 2), 128)
    {
    }
};

// The expected grey of a luma level through the SD matrix.
int greyOf(int level)
{
    return qBound(0, qRound((1.1643835 * level / 255.0 - 1.1643835 * 16.0 / 255.0) * 255.0), 255);
}

// Converts rounds frames of size w x h and checks each; returns the number of wrong pictures.
int convertRounds(LibEffect* lib, int w, int h, int firstLevel, int rounds)
{
    int wrong = 0;
    auto target = makeFbo(w, h);
    for (int r = 0; r < rounds; ++r) {
        const int level = firstLevel + (r * 7) % 150;
        GreyFrame f(w, h, level);
        clearFbo(target.get(), 0, 0, 0, 0);
        // No lock of the caller's: the entry point takes the library's own.
        lib->yuvPlanar_to_rgba(target.get(), QRect(0, 0, w, h), f.y.data(), f.u.data(), f.v.data(), w, w, h,
                               EnumType::YUV420P, 0);
        glFinish();
        const int g = greyOf(level);
        if (!tqtest::imagesClose(tqtest::readFramebuffer(target.get()), tqtest::solidImage(w, h, g, g, g, 255), 2))
            ++wrong;
    }
    return wrong;
}

// A picture whose blur and blend show where it was drawn: a white block on transparent.
QImage blockPicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::transparent);
    for (int y = h / 4; y < h / 2; ++y)
        for (int x = w / 4; x < w / 2; ++x)
            picture.setPixelColor(x, y, Qt::white);
    return picture;
}

// One round of library work that uses the scratch frame-buffers: a Gaussian blur (the blur
// pyramid), a high-pass sharpen (the scratch pool) and a blend (the backdrop copy) of the
// result onto a grey target.
QImage blurAndBlend(LibEffect* lib, GLFramebufferObject* source, int w, int h)
{
    auto target = makeFbo(w, h);
    clearFbo(target.get(), 0, 0, 0, 0);
    // Pixel coordinates, y down, over the whole frame-buffer.
    QMatrix4x4 matrix;
    matrix.scale(2.0f / w, -2.0f / h, 1.0f);
    matrix.translate(-w / 2.0f, -h / 2.0f);
    const QRect whole(0, 0, w, h);
    bindForDraw(target.get());
    lib->effect(target.get(), source, nullptr, whole, QRect(), matrix, EffectModel("Blur", "GaussianBlur"), 0, 0);
    target->release();
    auto second = makeFbo(w, h);
    clearFbo(second.get(), 0, 0, 0, 0);
    bindForDraw(second.get());
    lib->effect(second.get(), target.get(), nullptr, whole, QRect(), matrix,
                EffectModel("Sharpen", "HighpassSharpen"), 0, 0);
    second->release();
    auto result = makeFbo(w, h);
    clearFbo(result.get(), 60, 60, 60, 255);
    lib->blend(result.get(), second.get(), whole, matrix, 0, 100);
    result->release();
    glFinish();
    return tqtest::readFramebuffer(result.get());
}

// A context of the share group on its own thread, for the length of a test.
class WorkerContext {
public:
    explicit WorkerContext(QOpenGLContext* share)
    {
        surface.setFormat(share->format());
        surface.create();
        context = new QOpenGLContext();
        context->setFormat(share->format());
        context->setShareContext(share);
        made = context->create() && QOpenGLContext::areSharing(context, share);
    }
    // Runs body on a thread with the context current while alongside runs on this thread;
    // false when body could not run.
    bool run(const std::function<void()>& body, const std::function<void()>& alongside)
    {
        bool ran = false;
        QThread* worker = QThread::create([&] {
            if (!context->makeCurrent(&surface))
                return;
            body();
            ran = true;
            context->doneCurrent();
        });
        context->moveToThread(worker);
        worker->start();
        alongside();
        const bool ended = worker->wait(120000);
        delete worker;
        return ended && ran;
    }
    ~WorkerContext() { delete context; }
    QOffscreenSurface surface;
    QOpenGLContext* context = nullptr;
    bool made = false;
};

} // namespace

TEST_F(SharedLibraryTest, TwoContextsBlurAndBlendAtOnce)
{
    const int w = 96, h = 54;
    auto lib = makeLibrary(w, h, 0);
    ASSERT_TRUE(lib);
    auto source = makeFbo(w, h);
    fillFbo(source.get(), blockPicture(w, h));
    // The picture as one context alone makes it.
    const QImage reference = blurAndBlend(lib.get(), source.get(), w, h);
    ASSERT_FALSE(tqtest::imagesClose(reference, tqtest::solidImage(w, h, 60, 60, 60, 255), 2)) << "drew something";

    QOpenGLContext* mainContext = QOpenGLContext::currentContext();
    WorkerContext worker(mainContext);
    ASSERT_TRUE(worker.made);
    const int rounds = 12;
    std::atomic<int> workerWrong{0};
    int mainWrong = 0;
    ASSERT_TRUE(worker.run(
        [&] {
            for (int i = 0; i < rounds; ++i)
                if (!tqtest::imagesClose(blurAndBlend(lib.get(), source.get(), w, h), reference, 2))
                    workerWrong.fetch_add(1);
        },
        [&] {
            for (int i = 0; i < rounds; ++i)
                if (!tqtest::imagesClose(blurAndBlend(lib.get(), source.get(), w, h), reference, 2))
                    ++mainWrong;
        }));
    tqtest::GLTestContext::shared()->makeCurrent();
    EXPECT_EQ(mainWrong, 0);
    EXPECT_EQ(workerWrong.load(), 0);
    EXPECT_EQ(lib->framebufferContexts(), 2) << "each context keeps frame-buffers of its own";

    // A new project size: each context remakes its own pools at its next use.
    lib->reInitialize(QSize(w, h));
    EXPECT_TRUE(tqtest::imagesClose(blurAndBlend(lib.get(), source.get(), w, h), reference, 2));
}

TEST_F(SharedLibraryTest, EffectFrameBuffersOverTheTextureLimitAreRefusedOnce)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    auto lib = makeLibrary(64, 36, 8);
    ASSERT_TRUE(lib);
    // A canvas the GPU holds, whose padding takes the pools over the limit.
    lib->reInitialize(QSize(limit - 8, 36));
    tqtest::LogCapture log;
    EXPECT_TRUE(lib->blurFbos().isEmpty());
    EXPECT_TRUE(lib->tempFbos().isEmpty());
    EXPECT_TRUE(lib->blurFbos().isEmpty());
    EXPECT_EQ(log.count(QtCriticalMsg, "exceed the GPU's texture limit"), 2) << "once per pool";
    // An effect that needs them draws nothing, and says nothing more.
    auto source = makeFbo(64, 36);
    auto target = makeFbo(64, 36);
    clearFbo(source.get(), 255, 255, 255, 255);
    clearFbo(target.get(), 0, 0, 0, 0);
    bindForDraw(target.get());
    lib->effect(target.get(), source.get(), nullptr, QRect(0, 0, 64, 36), QRect(), LibEffect::pixelMatrix(64, 36),
                EffectModel("Blur", "GaussianBlur"), 0, 0);
    target->release();
    EXPECT_EQ(log.count(QtCriticalMsg, "exceed the GPU's texture limit"), 2);
}

TEST_F(SharedLibraryTest, TwoThreadsConvertAtOnce)
{
    auto lib = makeLibrary(64, 36);
    ASSERT_TRUE(lib);
    QOpenGLContext* mainContext = QOpenGLContext::currentContext();
    ASSERT_NE(mainContext, nullptr);

    QOffscreenSurface surface;
    surface.setFormat(mainContext->format());
    surface.create();
    auto* workerContext = new QOpenGLContext();
    workerContext->setFormat(mainContext->format());
    workerContext->setShareContext(mainContext);
    ASSERT_TRUE(workerContext->create());
    ASSERT_TRUE(QOpenGLContext::areSharing(workerContext, mainContext));

    const int rounds = 40;
    std::atomic<int> workerWrong{-1};
    QThread* worker = QThread::create([&] {
        if (!workerContext->makeCurrent(&surface))
            return;
        // Sizes the main thread does not use: the worker adds texture sets to the shared cache
        // while the main thread looks its own up.
        int wrong = 0;
        for (int i = 0; i < 4; ++i)
            wrong += convertRounds(lib.get(), 32 + 8 * i, 18 + 2 * i, 30, rounds / 4);
        workerWrong = wrong;
        workerContext->doneCurrent();
    });
    workerContext->moveToThread(worker);
    worker->start();
    int mainWrong = 0;
    for (int i = 0; i < 4; ++i)
        mainWrong += convertRounds(lib.get(), 64 - 8 * i, 36 - 2 * i, 60, rounds / 4);
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    delete workerContext;
    tqtest::GLTestContext::shared()->makeCurrent();

    EXPECT_EQ(mainWrong, 0);
    EXPECT_EQ(workerWrong.load(), 0);
    // One texture set per size, none lost or doubled.
    YuvTextureManager* cache = lib->colorSpace()->textureManager();
    EXPECT_EQ(cache->count(), 8);
}
