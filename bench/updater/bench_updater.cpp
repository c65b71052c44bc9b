// Update package benchmark (500 MB by default, TQ_BENCH_PACKAGE_MB to change):
// - signature check of the mapped package against `openssl pkeyutl -verify -rawin` on the same
//   file (target: within 1.5 times its time);
// - download from a local HTTPS server against `curl` (target: at least 80 % of its rate);
// - the user-interface thread's longest pause while downloading and while unpacking (target:
//   none over 50 ms).
// Prints one line per measure and ends with 1 when a target is missed.

#include "app/system/Zip.h"
#include "libupdater/download/Downloader.h"
#include "libupdater/download/PackageSignature.h"
#include "libupdater/feed/Appcast.h"
#include "libupdater/tests/UpdateFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>
#include <QtGui/private/qzipwriter_p.h>

#include <cstdio>

namespace {

// Measures the longest gap between ticks of a 5 ms timer on this thread while it runs.
struct GapMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    GapMeter()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = qMax(longest, now - last);
            last = now;
        });
        clock.start();
        timer.start(5);
    }
};

double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("UpdaterBench"));
    const qint64 megabytes = qEnvironmentVariableIsSet("TQ_BENCH_PACKAGE_MB") ? qEnvironmentVariableIntValue("TQ_BENCH_PACKAGE_MB") : 500;
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    bool met = true;

    // A package: the program folder with one large file of mixed content (stored uncompressed
    // where random, as real program files hardly compress).
    const QString package = dir.filePath("bench.zip");
    {
        QByteArray block(1 << 20, Qt::Uninitialized);
        QFile big(dir.filePath("payload"));
        big.open(QIODevice::WriteOnly);
        for (qint64 i = 0; i < megabytes; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            big.write(block);
        }
        big.close();
        big.open(QIODevice::ReadOnly);
        QZipWriter writer(package);
        writer.setCompressionPolicy(QZipWriter::NeverCompress);
        writer.setCreationPermissions(QFileDevice::Permissions(0x7755));
        writer.addDirectory("bench");
        writer.addFile("bench/payload", &big);
    }
    SigningKey key(dir.path());
    const QString signature = key.sign(package);
    QFile signatureFile(dir.filePath("bench.sig"));
    signatureFile.open(QIODevice::WriteOnly);
    signatureFile.write(QByteArray::fromBase64(signature.toLatin1()));
    signatureFile.close();
    openssl({"pkey", "-in", key.pem, "-pubout", "-out", "pub.pem"}, dir.path());

    // Signature check.
    QElapsedTimer t;
    t.start();
    QFile file(package);
    file.open(QIODevice::ReadOnly);
    const bool valid = PackageSignature::verify(file, signature, key.publicKey);
    const double ours = seconds(t);
    t.restart();
    QProcess tool;
    tool.start("openssl", {"pkeyutl", "-verify", "-rawin", "-pubin", "-inkey", dir.filePath("pub.pem"), "-sigfile",
                           dir.filePath("bench.sig"), "-in", package});
    tool.waitForFinished(-1);
    const double theirs = seconds(t);
    std::printf("verify %lld MB: %.3f s (openssl %.3f s, %s), ratio %.2f (target <= 1.5)\n", megabytes, ours, theirs,
                valid && tool.exitCode() == 0 ? "both valid" : "NOT VALID", ours / theirs);
    met = met && valid && ours <= 1.5 * theirs;

    // Download.
    // The server runs on a thread of its own, so its work is not counted as ours.
    QThread serverThread;
    serverThread.start();
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    LocalHttps* served = nullptr;
    QMetaObject::invokeMethod(&serverContext, [&] {
        served = new LocalHttps(dir.path());
        QFile whole(package);
        whole.open(QIODevice::ReadOnly);
        served->answers["/bench.zip"] = Answer{200, whole.readAll()};
    }, Qt::BlockingQueuedConnection);
    LocalHttps& server = *served;
    Appcast appcast;
    {
        QBuffer feed;
        feed.setData(QJsonDocument(QJsonObject{{"downloadUrl", server.url("/bench.zip")}, {"signature", signature}}).toJson());
        feed.open(QIODevice::ReadOnly);
        appcast.read(&feed);
    }
    double download = 0;
    qint64 downloadGap = 0;
    QString stored;
    {
        Downloader downloader;
        downloader.setPublicKey(key.publicKey);
        QSignalSpy finished(&downloader, &Downloader::downloadFinished);
        GapMeter gaps;
        t.restart();
        downloader.downloadUpdate(appcast);
        finished.wait(600000);
        download = seconds(t);
        downloadGap = gaps.longest;
        stored = downloader.installerFile();
        met = met && !finished.isEmpty() && finished.first().at(0).toInt() == 0;
    }
    // curl runs beside our event loop, which serves it.
    QProcess curl;
    curl.start("curl", {"-s", "-o", dir.filePath("curl.zip"), "--cacert", server.caFile, server.url("/bench.zip")});
    t.restart();
    while (curl.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double curlTime = seconds(t);
    const double rate = megabytes / download, curlRate = megabytes / curlTime;
    std::printf("download: %.1f MB/s (curl %.1f MB/s), %.0f %% (target >= 80 %%), longest UI pause %lld ms\n", rate,
                curlRate, 100 * rate / curlRate, downloadGap);
    met = met && rate >= 0.8 * curlRate && downloadGap <= 50;

    // Unpacking on the thread pool while the UI thread waits in its loop.
    {
        GapMeter gaps;
        QFutureWatcher<bool> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        t.restart();
        const QString folder = dir.filePath("unpacked");
        watcher.setFuture(QtConcurrent::run([stored, folder] { return Zip::unCompress(stored, folder); }));
        loop.exec();
        std::printf("unpack: %.3f s, %s, longest UI pause %lld ms (target <= 50)\n", seconds(t),
                    watcher.result() ? "complete" : "FAILED", gaps.longest);
        met = met && watcher.result() && gaps.longest <= 50;
    }
    QMetaObject::invokeMethod(&serverContext, [&] { delete served; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    std::printf("%s\n", met ? "all targets met" : "a target was missed");
    return met ? 0 : 1;
}
