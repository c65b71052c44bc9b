/*
 * Writes an nginx configuration into the caller's folder, runs nginx on it as a child process and
 * polls from outside to learn when it is ready. The publish check must be set before start(),
 * which writes it into the configuration and also fixes the port and the recordings folder that
 * waitForPublisher() relies on. Both waits run the Qt event loop between tries, so objects on the
 * calling thread are still served.
 */
#include "testsupport/RtmpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace tqtest {

RtmpServer::~RtmpServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool RtmpServer::start(const QString& folder, const QString& application, bool record)
{
    {
        // The probe finds a free port, and its block ends before nginx starts because nginx could
        // not bind the port while the probe held it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
    }
    QDir().mkpath(folder + "/rec");
    QDir().mkpath(folder + "/logs");
    QFile conf(folder + "/nginx.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    // With record_unique off the file is named plainly after the stream, which is the name
    // waitForPublisher() looks for.
    const QString recording = record ? QString(" record all; record_path %1/rec; record_unique off;").arg(folder) : QString();
    m_recordings = record ? folder + "/rec" : QString();
    const QString check = m_publishCheck.isEmpty() ? QString() : QString(" on_publish %1;").arg(m_publishCheck);
    // With no daemon and no master process, nginx stays the one process m_process started, so
    // ending that process ends the server.
    conf.write(QString("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                       "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                       "error_log %1/logs/error.log;\npid %1/nginx.pid;\n"
                       "events { worker_connections 64; }\n"
                       "rtmp { server { listen 127.0.0.1:%2; chunk_size 4096;\n"
                       "  application %3 { live on;%4%5 } } }\n")
                   .arg(folder)
                   .arg(port)
                   .arg(application, recording, check)
                   .toUtf8());
    conf.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start("nginx", {"-p", folder, "-c", conf.fileName()});
    if (!m_process.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    // A started process may not be listening yet; only an accepted connection proves that it is.
    for (;;) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200))
            return true;
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

bool RtmpServer::waitForPublisher(const QString& stream, int timeoutMs) const
{
    if (m_recordings.isEmpty())
        return false;
    // More than the recording's header and the stream's metadata: media came.
    constexpr qint64 kMediaBytes = 4096;
    const QString file = m_recordings + "/" + stream + ".flv";
    QElapsedTimer clock;
    clock.start();
    // A recording not yet created has size 0 and is waited for as well. QFileInfo caches what it
    // reads, so a new one is made for each look.
    while (QFileInfo(file).size() <= kMediaBytes) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

} // namespace tqtest
