#pragma once
// nginx with the RTMP module on 127.0.0.1 at a free port, for tests and benchmarks that
// stream: one live application, and with recording what is published to it is recorded into
// folder/rec/<stream>.flv. The server stops when the object goes.

#include <QProcess>
#include <QString>

namespace tqtest {

class RtmpServer {
public:
    RtmpServer() = default;
    ~RtmpServer();
    RtmpServer(const RtmpServer&) = delete;
    RtmpServer& operator=(const RtmpServer&) = delete;

    // Starts the server with its configuration, logs and recordings in folder; false when it
    // does not start or accept connections within 10 seconds.
    bool start(const QString& folder, const QString& application = QStringLiteral("live"), bool record = true);

    // Before start: nginx asks url (an HTTP POST whose form names the stream key as "name")
    // before it takes a publisher, and refuses the stream unless the answer is 2xx.
    void askBeforePublishing(const QString& url) { m_publishCheck = url; }

    // Waits, running events, until what a publisher sends to stream reaches its recording (a
    // server started with recording): the stream is live for players. False after timeoutMs.
    bool waitForPublisher(const QString& stream, int timeoutMs = 30000) const;

    quint16 port = 0;

private:
    QProcess m_process;
    QString m_recordings; // empty without recording
    QString m_publishCheck; // empty: every publisher is taken
};

} // namespace tqtest
