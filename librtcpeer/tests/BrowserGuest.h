#pragma once
// The browser side of the guest-call tests: the npm socket.io relay (node signal-server.js),
// a headless Chromium guest, and the re-run of a test inside a network namespace of its own
// with only the loopback interface (all candidates are loopback ones there).

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace browsertest {

QString fixtureDir();
bool inPrivateNetwork();
// Runs this test program again for the one test inside new network and process namespaces
// (`unshare -n -p`) and checks its result.
void runInPrivateNetwork(const char* testName);

class Relay {
public:
    bool start(quint16 port);
    void stop();
    void read();
    ~Relay() { stop(); }

    std::unique_ptr<QProcess> process;
    QByteArray buffer;
    int listening = 0;
    int joins = 0;
    QJsonObject report;
};

class Guest {
public:
    // extraArgs: more Chromium switches (a fake camera file, say).
    bool start(const QString& url, const QStringList& extraArgs = {});
    void stop();
    // Whether the browser process still runs (a crashed page leaves it running).
    bool running();
    // Whether the browser still runs, and the end of what it printed: for a failed step's
    // message (a browser that crashed or left the page shows here).
    QString state();
    ~Guest() { stop(); }
    QTemporaryDir profile;
    std::unique_ptr<QProcess> process;
    QByteArray printed;
};

} // namespace browsertest
