// The engine's and the studio's render threads share one library, each with its own GL
// context in one share group. Both convert frames at once; the library's lock keeps its texture
// cache and its programs to one caller at a time, and every picture comes out right.

#include "libcommon/constants/SharedConstants.h"
#include "libeffect/convert/ColorSpace.h"
#include "libeffect/convert/YuvTexture.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/ImageCompare.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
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
        {
            // A caller outside the owning thread holds the lock around its whole use.
            QMutexLocker lock(lib->mutex());
            lib->yuvPlanar_to_rgba(target.get(), QRect(0, 0, w, h), f.y.data(), f.u.data(), f.v.data(), w, w, h,
                                   EnumType::YUV420P, 0);
            glFinish();
        }
        const int g = greyOf(level);
        if (!tqtest::imagesClose(tqtest::readFramebuffer(target.get()), tqtest::solidImage(w, h, g, g, g, 255), 2))
            ++wrong;
    }
    return wrong;
}

} // namespace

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
