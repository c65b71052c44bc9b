// One animated page at 1280x720, one at 1920x1080 and two at 1920x1080 side by side, each
// captured at 30 fps for a few seconds: frames delivered per second, the window's thread's CPU
// (the thread the pages are grabbed and handed over on) in CPU-seconds per second and in ms per
// page frame, CPU of the whole process tree (this process and the browser's render processes)
// in % of one core, and the tree's resident memory per page.
//   xvfb-run -a bench_browser_capture [seconds]

#include "libwebview/browser/BrowserApp.h"
#include "libwebview/browser/CefManager.h"
#include "libwebview/browser/ICefCaptureCallback.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

struct Tree {
    double cpuSeconds = 0;
    double residentMb = 0;
};

// The CPU time and resident memory of this process and all its descendants.
Tree processTree()
{
    QMap<int, int> parent;
    QMap<int, QPair<double, double>> usage;
    const long ticks = sysconf(_SC_CLK_TCK);
    const long page = sysconf(_SC_PAGESIZE);
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 22)
            continue;
        parent[pid] = f[1].toInt();
        usage[pid] = {double(f[11].toLongLong() + f[12].toLongLong()) / ticks, double(f[21].toLongLong()) * page / 1e6};
    }
    Tree tree;
    for (auto it = usage.constBegin(); it != usage.constEnd(); ++it) {
        int p = it.key();
        while (p > 1 && p != getpid())
            p = parent.value(p, 0);
        if (p == getpid()) {
            tree.cpuSeconds += it.value().first;
            tree.residentMb += it.value().second;
        }
    }
    return tree;
}

// CPU seconds the calling thread has used.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

class Client : public ICefCaptureCallback {
public:
    Client(const QUrl& url, QSize size) : m_url(url), m_size(size) {}
    void videoCaptureData(const unsigned char* buffer, int width, int height) override
    {
        m_copy.resize(size_t(width) * height * 4);
        std::memcpy(m_copy.data(), buffer, m_copy.size());
        ++frames;
    }
    void audioCaptureData(const float**, int, int, int) override {}
    QSize viewSize() override { return m_size; }
    int frameRate() override { return 30; }
    QString url() override { return m_url.toString(); }
    quintptr handleID() override { return 0; }
    bool captureFlag() override { return true; }
    void urlChange(const QUrl&) override {}
    std::atomic<int> frames{0};

private:
    QUrl m_url;
    QSize m_size;
    std::vector<unsigned char> m_copy;
};

// The event loop for ms, waiting for events as the program's own loop does (a loop of
// processEvents calls would spin and count as the thread's CPU).
void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// pages animated pages of size at once, on this (the window's) thread's event loop.
void run(double seconds, QSize size, int pages, const QUrl& page)
{
    CefManager& manager = *CefManager::instance();
    const Tree idle = processTree();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < pages; ++i) {
        clients.push_back(std::make_unique<Client>(page, size));
        manager.createBrowser(clients.back().get());
    }
    runEvents(2000);
    const auto delivered = [&] {
        int frames = 0;
        for (const auto& client : clients)
            frames += client->frames;
        return frames;
    };
    const Tree start = processTree();
    const double threadStart = threadCpuSeconds();
    const int frames = delivered();
    QElapsedTimer clock;
    clock.start();
    runEvents(int(seconds * 1000));
    const double thread = threadCpuSeconds() - threadStart;
    const Tree end = processTree();
    const double wall = clock.elapsed() / 1000.0;
    const int got = delivered() - frames;
    std::printf("%d x %dx%d at 30 fps: %.1f frames/s, window thread %.3f CPU-s/s, %.2f ms per page frame; "
                "CPU %.0f %% of one core, memory +%.0f MB (tree %.0f MB)\n",
                pages, size.width(), size.height(), got / wall, thread / wall, got > 0 ? 1000.0 * thread / got : 0.0,
                100.0 * (end.cpuSeconds - start.cpuSeconds) / wall, end.residentMb - idle.residentMb, end.residentMb);
    std::fflush(stdout);
    for (const auto& client : clients)
        manager.deleteBrowser(client.get());
}

} // namespace

int main(int argc, char** argv)
{
    BrowserApp::beforeApplication(argc, argv);
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    QTemporaryDir dir;
    CefManager::setStorageFolder(dir.filePath("profile"));
    QFile file(dir.filePath("animated.html"));
    file.open(QIODevice::WriteOnly);
    file.write(R"PAGE(<!doctype html><html><body style="margin:0;overflow:hidden"><canvas id="c"></canvas><script>
        var c = document.getElementById('c'); c.width = innerWidth; c.height = innerHeight;
        var g = c.getContext('2d'); var n = 0;
        function draw() { g.fillStyle = 'hsl(' + (n++ % 360) + ',70%,50%)'; g.fillRect(0, 0, c.width, c.height);
            g.fillStyle = '#fff'; g.fillRect((n * 7) % c.width, c.height / 3, 120, 120); requestAnimationFrame(draw); }
        requestAnimationFrame(draw);</script></body></html>)PAGE");
    file.close();
    {
        CefManager manager;
        manager.initialize();
        const QUrl page = QUrl::fromLocalFile(file.fileName());
        run(seconds, QSize(1280, 720), 1, page);
        run(seconds, QSize(1920, 1080), 1, page);
        run(seconds, QSize(1920, 1080), 2, page);
    }
    return 0;
}
