// Sources deleted by the user interface while the engine renders: a source on program, on
// preview or in a keyer leaves every bus before it goes (the frame loop and the audio mixer
// never reach it again), and its frame-buffers are freed by the context that made them, not
// by the user interface's.

#include "libkinetengine/gpu/FboRetirement.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineRunFixture.h"

#include <QGLFramebufferObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using enginetest::EngineRunTest;
using enginetest::SolidSource;
using enginetest::waitFor;

namespace {

class SourceDeletion : public EngineRunTest {
protected:
    // A source owned by the test alone (not in the fixture's list).
    SolidSource* extraSource(const QColor& colour, const QString& name)
    {
        nextColour = colour;
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = name;
        return static_cast<SolidSource*>(engine->createMedia(&owner, p, false));
    }
};

} // namespace

TEST_F(SourceDeletion, SourceOnABusIsDetachedBeforeItGoesWhileFramesRender)
{
    struct Case {
        const char* where;
        int bus;
        bool program;
    } cases[] = {{"program", 0, true}, {"preview", 0, false}, {"keyer on air", 1, true}, {"armed keyer", 1, false}};
    ASSERT_GE(engine->transitions().size(), 2);

    std::atomic<bool> run{true};
    // Frames and audio blocks go on all the time, as the pulse and the sound card drive them.
    std::thread pulse([&] {
        while (run.load()) {
            engine->timerCallback();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread audio([&] {
        std::vector<unsigned char> block(4096);
        while (run.load()) {
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.where);
            SolidSource* source = extraSource(Qt::yellow, QString("deleted-%1-%2").arg(c.where).arg(round));
            ASSERT_NE(source, nullptr);
            if (c.program)
                engine->setProgram(c.bus, source);
            else
                engine->setPreview(c.bus, source, true);
            GfxTransition* bus = engine->transitions().at(c.bus);
            const qint64 frames = engine->framesRendered();
            ASSERT_TRUE(waitFor([&] { return engine->framesRendered() > frames + 2; }));
            EXPECT_EQ(c.program ? bus->programMedia() : bus->previewMedia(), source);

            engine->deleteMedia(&owner, source); // the last reference: the source goes
            EXPECT_EQ(bus->programMedia(), nullptr);
            EXPECT_EQ(bus->previewMedia(), nullptr);
            const qint64 after = engine->framesRendered();
            EXPECT_TRUE(waitFor([&] { return engine->framesRendered() > after + 2; })) << "frames go on";
        }
    }
    run = false;
    pulse.join();
    audio.join();
}

TEST_F(SourceDeletion, FrameBuffersAreFreedByTheContextThatMadeThem)
{
    SolidSource* source = extraSource(Qt::yellow, "made-on-the-processing-thread");
    ASSERT_NE(source, nullptr);
    engine->setProgram(0, source);
    ASSERT_TRUE(tick()); // the source makes its texture on the processing thread
    ASSERT_NE(source->texture(), nullptr);
    ASSERT_NE(source->texture()->textureFbo(), nullptr);
    const GLuint sourceName = source->texture()->textureFbo()->handle(); // a name of the processing context
    engine->setProgram(0, nullptr);
    ASSERT_TRUE(tick());

    // Frame-buffer names of the user interface's context that the source's could collide with:
    // names are counted per context, so the source's own name exists here too.
    tqtest::GLTestContext::shared()->makeCurrent();
    std::vector<std::unique_ptr<QGLFramebufferObject>> mine;
    for (int i = 0; i < 48; ++i)
        mine.push_back(std::make_unique<QGLFramebufferObject>(8, 8));
    std::vector<GLuint> names;
    for (const auto& fbo : mine)
        names.push_back(fbo->handle());
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    const bool nameUsedHere = gl->glIsFramebuffer(sourceName);

    engine->deleteMedia(&owner, source); // on this thread, with the shared context current
    tqtest::GLTestContext::shared()->makeCurrent();
    EXPECT_EQ(gl->glIsFramebuffer(sourceName), nameUsedHere) << "the source's name " << sourceName
                                                             << " was freed in this context";
    for (GLuint name : names)
        EXPECT_TRUE(gl->glIsFramebuffer(name)) << "frame-buffer " << name << " of this context was freed";
    EXPECT_EQ(FboRetirement::pending(QOpenGLContext::currentContext()), 0);
    EXPECT_GE(FboRetirement::pending(), 1) << "the source's frame-buffer waits for its own context";
    ASSERT_TRUE(tick());
    EXPECT_EQ(FboRetirement::pending(), 0) << "the next frame freed it";
    tqtest::GLTestContext::shared()->makeCurrent();
    mine.clear();
}
