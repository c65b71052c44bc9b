/*
 * Gives each effect benchmark a current GL context before any of its code runs. The main built by
 * the macro creates the application, then the context, then calls the setup, and only then lets
 * the benchmark library parse its flags and run. The widget that owns the context stays reachable
 * through one shared pointer.
 */
#pragma once
// A GL context for the effect benchmarks (a hidden compatibility-profile QGLWidget) and a main
// that creates the application first.

#include <QApplication>
#include <QGLWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace effectbench {

// Returned by reference so that makeContext() can store into it; null until then.
inline QGLWidget*& contextWidget()
{
    static QGLWidget* widget = nullptr;
    return widget;
}

inline bool makeContext()
{
    QGLFormat format;
    format.setProfile(QGLFormat::CompatibilityProfile);
    format.setDoubleBuffer(false);
    format.setAlpha(true);
    auto* widget = new QGLWidget(format);
    widget->resize(16, 16);
    // The widget is never shown, so winId() is what forces the native window into being before the
    // context is made current.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->winId();
    widget->makeCurrent();
    contextWidget() = widget;
    return widget->isValid() && QGLContext::currentContext();
}

} // namespace effectbench

// setup returns a bool and may use GL at once; if it returns false the program exits with 1 and
// teardown is not called. teardown runs while the application still exists.
#define TQ_EFFECT_BENCH_MAIN(setup, teardown)                                        \
    int main(int argc, char** argv)                                                  \
    {                                                                                \
        QApplication app(argc, argv);                                                \
        if (!effectbench::makeContext()) {                                           \
            std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");        \
            return 1;                                                                \
        }                                                                            \
        if (!(setup)())                                                              \
            return 1;                                                                \
        benchmark::Initialize(&argc, argv);                                          \
        benchmark::RunSpecifiedBenchmarks();                                         \
        (teardown)();                                                                \
        benchmark::Shutdown();                                                       \
        return 0;                                                                    \
    }
