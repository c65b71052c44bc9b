#pragma once
// How the program's benchmark programs run: in an application named apart from the program
// (its settings never the user's), with the program's dark style, every benchmark chosen on the
// command line.

#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

inline int runAppBenchmarks(int& argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    new DarkUX;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete DarkUX::instance();
    return 0;
}

// A program run of its own: silent sound, and home, settings, cache and data in the folder,
// never the user's. Before the application is made.
inline void useFreshHome(const QString& home)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("HOME", qPrintable(home), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(home + "/.config"), 1);
    setenv("XDG_CACHE_HOME", qPrintable(home + "/.cache"), 1);
    setenv("XDG_DATA_HOME", qPrintable(home + "/.local/share"), 1);
    QDir().mkpath(home + "/.config");
}

// The application's names and the program's style, as the benchmarks run it.
inline void nameBenchApp()
{
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    new DarkUX;
}

// The program's own event loop for ms, as it runs while the operator looks on.
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace benchapp {

// Runs the event loop until done() holds or ms have passed; whether it holds.
inline bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Runs the scene command-line tool beside the benchmark on a 1080p canvas with the script on
// its input (off screen); whether it ended well, its error output in *error when not.
inline bool editScenes(const QString& script, QString* error = nullptr)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(env);
    tool.start(QCoreApplication::applicationDirPath() + "/kstudio-tool", {"edit", "--canvas", "1920x1080"});
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    const bool done = tool.waitForFinished(120000) && tool.exitCode() == 0;
    if (!done && error)
        *error = QString::fromLocal8Bit(tool.readAllStandardError());
    return done;
}

} // namespace benchapp
