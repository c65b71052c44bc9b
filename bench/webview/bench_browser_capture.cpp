// One animated page at 1280x720 and one at 1920x1080, each captured at 30 fps for a few
// seconds: frames delivered per second, CPU of the whole process tree (this process and the
// browser's render processes) in % of one core, and the tree's resident memory per page.
//   xvfb-run -a bench_browser_capture [seconds]

#include "libwebview/browser/BrowserApp.h"
#include "libwebview/browser/CefManager.h"
#include "libwebview/browser/ICefCaptureCallback.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <cstring>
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

void run(double seconds, QSize size, const QUrl& page)
{
    CefManager& manager = *CefManager::instance();
    const Tree idle = processTree();
    Client client(page, size);
    manager.createBrowser(&client);
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const Tree start = processTree();
    const int frames = client.frames;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const Tree end = processTree();
    const double wall = clock.elapsed() / 1000.0;
    std::printf("%dx%d at 30 fps: %.1f frames/s, CPU %.0f %% of one core, memory +%.0f MB (tree %.0f MB)\n",
                size.width(), size.height(), (client.frames - frames) / wall,
                100.0 * (end.cpuSeconds - start.cpuSeconds) / wall, end.residentMb - idle.residentMb, end.residentMb);
    manager.deleteBrowser(&client);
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
        run(seconds, QSize(1280, 720), QUrl::fromLocalFile(file.fileName()));
        run(seconds, QSize(1920, 1080), QUrl::fromLocalFile(file.fileName()));
    }
    return 0;
}
