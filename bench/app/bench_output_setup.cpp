// Cost of opening the external outputs dialog on the user-interface thread, under a display:
// exec() reloads every row (the device lists, formats and sources) before the dialog shows;
// with eight DeckLink output ports in our runtime's board model the target is under 30 ms to
// shown.

#include "app/outputs/OutputSetup.h"
#include "app/project/ProjectManager.h"
#include "bench/app/BenchApp.h"
#include "libingest/decklink/DecklinkApi.h"
#include "libingest/decklink/DecklinkManager.h"
#include "runtimes/decklink/DeckLinkRuntimeControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Returns true only when the runtime library yields the load function and that function returns 0
// for the eight-port model.
bool loadEightPorts()
{
    // Resolving the link to the real binary makes the relative runtime folder independent of the
    // working directory.
    const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
    DecklinkApi::setLibraryFolder(QFileInfo(exe).dir().absoluteFilePath("../runtimes/decklink"));
    auto load = reinterpret_cast<TqDeckLinkLoadModelFn>(DecklinkApi::symbol("TqDeckLinkLoadModel"));
    if (!load)
        return false;
    QString boards;
    // The J delimiter is needed because the text holds )" after the port number, which would end a
    // plain raw string. For i = 0 no comma is put in and the name is "Port (1)"; i = 7 gives a
    // leading comma and "Port (8)".
    for (int i = 0; i < 8; ++i)
        boards += QString(R"J(%1{"displayName":"Port (%2)","modelName":"DeckLink 8K","input":false,
            "attributes":{"keyi":true,"keye":true,"keyh":true,"vicn":0,"aicn":0},
            "outputModes":["NTSC","PAL","1080i50","1080i59.94","1080p25","1080p29.97","1080p50","1080p59.94","720p50","720p59.94"]})J")
                      .arg(i ? "," : "")
                      .arg(i + 1);
    return load(QString(R"J({"boards":[%1]})J").arg(boards).toUtf8().constData()) == 0;
}

} // namespace

static void BM_OutputSetupExecToShown(benchmark::State& state)
{
    if (!loadEightPorts()) {
        state.SkipWithError("our DeckLink runtime did not load");
        return;
    }
    ProjectManager manager;
    DecklinkManager decklink;
    OutputSetup dialog(nullptr, &manager);
    QJsonObject playout;
    // Row 3 becomes "EXTERNAL 3" on "Port (3)", the name the board model gives its third port.
    for (int row = 1; row <= OutputSetup::RowCount; ++row)
        playout.insert(QString("EXTERNAL %1").arg(row),
                       QJsonObject{{"DeviceName", QString("Port (%1)").arg(row)}, {"TextureSource", "PROGRAM"}});
    manager.write("PLAYOUT", playout);
    for (auto _ : state) {
        QElapsedTimer clock;
        double shown = 0;
        // Queued before exec() blocks, this runs once the dialog's own event loop turns. It takes
        // the time first, then rejects the dialog so that exec() returns; closing is not counted.
        QTimer::singleShot(0, &dialog, [&] {
            shown = clock.nsecsElapsed() / 1e9;
            dialog.reject();
        });
        clock.start();
        dialog.exec();
        // Manual time is given in seconds, hence the division of nanoseconds by 1e9.
        state.SetIterationTime(shown);
    }
    state.counters["ports"] = decklink.outputDevices().size();
}
BENCHMARK(BM_OutputSetupExecToShown)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must outlive the benchmarks, as its destructor deletes the folder their settings live in.
    QTemporaryDir home;
    setenv("HOME", qPrintable(home.path()), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(home.path() + "/.config"), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    return runAppBenchmarks(argc, argv);
}
