#pragma once
// A current compatibility-profile OpenGL context for tests: a hidden QGLWidget on the Xvfb
// display (Mesa llvmpipe). Tests derive from GLTest; a test whose machine has no GL display
// is skipped, never passed.

#include <QGLWidget>
#include <gtest/gtest.h>
#include <memory>

namespace tqtest {

class GLTestContext {
public:
    // The process-wide context, created on first use; null when no GL context can be made.
    static GLTestContext* shared();
    void makeCurrent();
    QGLWidget* widget() const { return m_widget.get(); }
    const QGLContext* context() const;
    // The "major.minor" of the context and whether it is a compatibility profile.
    QString description() const;

private:
    GLTestContext();
    std::unique_ptr<QGLWidget> m_widget;
};

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Fails the test when a GL error is pending (and clears it).
    void expectNoGLError(const char* where);
};

} // namespace tqtest
