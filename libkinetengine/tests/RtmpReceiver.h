#pragma once
// nginx with the RTMP module on 127.0.0.1 at a free port, for tests that stream: what is
// published to the application "live" is recorded into folder/rec/<key>.flv. The server stops
// when the object goes.

#include "libkinetengine/tests/EngineRunFixture.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace enginetest {

class RtmpReceiver {
public:
    ~RtmpReceiver()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    bool start(const QString& folder)
    {
        {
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
        conf.write(QString("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                           "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                           "error_log %1/logs/error.log;\npid %1/nginx.pid;\n"
                           "events { worker_connections 64; }\n"
                           "rtmp { server { listen 127.0.0.1:%2; chunk_size 4096;\n"
                           "  application live { live on; record all; record_path %1/rec; record_unique off; } } }\n")
                       .arg(folder)
                       .arg(port)
                       .toUtf8());
        conf.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("nginx", {"-p", folder, "-c", conf.fileName()});
        if (!m_process.waitForStarted(5000))
            return false;
        return waitFor([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(200);
        });
    }
    quint16 port = 0;

private:
    QProcess m_process;
};

} // namespace enginetest
