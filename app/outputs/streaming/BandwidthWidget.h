#pragma once
// The best-server test: a popup that connects to each ingest server of a provider in turn on a
// worker thread, shows the latest answer ("<name> <ms> ms") with a progress bar, and reports
// the server that connected fastest. A click hides it and stops the test before its next
// server; deleting the widget does the same and waits for the connection under way.
//
// Threads: the worker runs on the global thread pool and reports through queued signals;
// everything else on the user-interface thread.

#include "app/outputs/providers/Provider.h"

#include <QColor>
#include <QFutureWatcher>
#include <QSplashScreen>

#include <atomic>
#include <functional>

class BandwidthWidget : public QSplashScreen {
    Q_OBJECT
public:
    // The time to connect to host, in ms, or -1 when it did not connect in time.
    using Connector = std::function<int(const QString& host)>;

    static constexpr quint16 DefaultPort = 1935;
    static constexpr int DefaultConnectTimeout = 2000;

    explicit BandwidthWidget(QWidget* parent);
    ~BandwidthWidget() override;

    Provider* provider() const { return testProvider; }
    // The worker's body.
    static void ping(BandwidthWidget* widget);

    // Test seams: the port and time limit of the real connection, or another way to connect.
    void setPort(quint16 port) { m_port = port; }
    void setConnectTimeout(int ms) { m_connectTimeout = ms; }
    void setConnector(Connector connector) { m_connector = std::move(connector); }
    bool running() const { return watcher->isRunning(); }
    int progress() const { return percent; }
    const QString& answer() const { return lastAnswer; }

signals:
    void bandwidthChanged(const QString& value, int percent);
    void bestServerChanged(const QString& name);

public slots:
    void start(Provider* provider);
    void stop();
    void setColor(const QColor& color);
    void bandwidthChange(const QString& value, int percent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int connectTime(const QString& host) const;

    int percent = 0;
    QString lastAnswer;
    QColor color = Qt::black;
    QFutureWatcher<void>* watcher;
    std::atomic<bool> cancelled{false};
    Provider* testProvider = nullptr;
    QList<Server> testServers;
    quint16 m_port = DefaultPort;
    int m_connectTimeout = DefaultConnectTimeout;
    Connector m_connector;
};

// Centres a popup over its parent widget, in screen coordinates.
void centreOverParent(QWidget* widget);
