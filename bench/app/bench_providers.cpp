// Costs of the streaming-service accounts on the user-interface thread, under a display: a
// YouTube update() against a local mock answering each of its four requests after 20 ms (total
// time, and the longest gap between the ticks of a 16 ms timer of the user-interface thread
// while it runs; target under 20 ms), and the sign-in view's copy of one 626 x 473 frame as the
// browser delivers 60 a second (target under 1 ms).

#include "app/outputs/providers/YouTube.h"
#include "app/outputs/streaming/WebView.h"
#include "testsupport/MockHttpService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Stands in for the sign-in view: the network manager is real, so requests do go out, while the
// authorize calls do nothing and no browser opens.
class BenchView : public ViewInterface {
public:
    QNetworkAccessManager* networkManager() override { return &manager; }
    void openWebAuthorize(const QUrl&) override {}
    void closeWebAuthorize() override {}
    QNetworkAccessManager manager;
};

tqtest::MockResponse late(const QByteArray& body)
{
    tqtest::MockResponse response = tqtest::MockResponse::json(body);
    response.delayMs = 20;
    return response;
}

} // namespace

static void BM_YouTubeUpdateAgainstASlowService(benchmark::State& state)
{
    tqtest::MockHttpService mock;
    QSettings settings;
    // Points the provider at the mock. It is written before the provider is made, so the address
    // is in place whenever it is read.
    settings.setValue("tq.service.YouTube/apiBase", mock.base());
    // The replies are linked by their ids: the broadcast b1 names the stream s1, which the next
    // route returns, and the videos route answers for b1 again.
    mock.route("GET", "/youtube/v3/liveBroadcasts",
        late(R"({"items":[{"id":"b1","contentDetails":{"boundStreamId":"s1"},"snippet":{"title":"Show"}}]})"));
    mock.route("GET", "/youtube/v3/liveStreams",
        late(R"({"items":[{"id":"s1","cdn":{"ingestionInfo":{"ingestionAddress":"rtmp://127.0.0.1/live2","streamName":"k"}}}]})"));
    mock.route("GET", "/youtube/v3/videos", late(R"({"items":[{"id":"b1","snippet":{"categoryId":"20"}}]})"));
    mock.route("GET", "/youtube/v3/videoCategories", late(R"({"items":[]})"));
    BenchView view;
    YouTube provider(&view);
    double longestGap = 0;
    double total = 0;
    std::vector<double> gaps;
    for (auto _ : state) {
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        // restart() returns the milliseconds since the last tick and begins the next span. With
        // ticks at 16 and then 70 ms, the thread was held up and the gap becomes 54.
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTick.restart());
        });
        clock.start();
        sinceTick.start();
        ticks.start(16);
        benchmark::DoNotOptimize(provider.update());
        // Counts the stretch after the last tick too. If update() never let the event loop run,
        // there was no tick at all and the gap is the whole call.
        gap = std::max(gap, sinceTick.elapsed());
        ticks.stop();
        total += clock.elapsed();
        longestGap = std::max(longestGap, double(gap));
        gaps.push_back(double(gap));
    }
    std::sort(gaps.begin(), gaps.end());
    // With 20 sorted gaps this takes index 10, the upper of the two middle values.
    state.counters["median_tick_gap_ms"] = gaps.empty() ? 0 : gaps[gaps.size() / 2];
    state.counters["update_ms"] = total / double(state.iterations());
    state.counters["longest_tick_gap_ms"] = longestGap;
}
BENCHMARK(BM_YouTubeUpdateAgainstASlowService)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_WebViewFrameCopy(benchmark::State& state)
{
    WebView view(nullptr);
    view.resize(626, 473);
    // Four bytes a pixel, 1,184,392 in all, filled with a varying pattern.
    std::vector<unsigned char> frame(size_t(626) * 473 * 4);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i * 31);
    for (auto _ : state) {
        view.videoCaptureData(frame.data(), 626, 473);
        benchmark::ClobberMemory();
    }
    // Events the calls left queued are handled after the timed loop, so the figure covers the call
    // alone.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_WebViewFrameCopy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    QTemporaryDir settings;
    // Has to come before the benchmarks make their QSettings, so that the mock's address lands in
    // the temporary folder and not in the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
