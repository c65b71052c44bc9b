#include "app/outputs/streaming/BandwidthWidget.h"

#include <QDateTime>
#include <QPainter>
#include <QTcpSocket>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

void centreOverParent(QWidget* widget)
{
    QWidget* parent = widget->parentWidget();
    if (!parent)
        return;
    QRect frame = widget->rect();
    frame.moveCenter(parent->rect().center());
    widget->move(parent->mapToGlobal(frame.topLeft()));
}

BandwidthWidget::BandwidthWidget(QWidget* parent)
    : QSplashScreen(parent ? parent->screen() : nullptr, QPixmap())
    , watcher(new QFutureWatcher<void>(this))
{
    // A splash window over the window it belongs to (its parent), with the splash flags.
    setParent(parent, windowFlags());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0)"));
    connect(watcher, &QFutureWatcher<void>::finished, this, &BandwidthWidget::stop);
    connect(this, &BandwidthWidget::bandwidthChanged, this, &BandwidthWidget::bandwidthChange, Qt::QueuedConnection);
}

BandwidthWidget::~BandwidthWidget()
{
    cancelled = true;
    watcher->waitForFinished();
}

void BandwidthWidget::start(Provider* provider)
{
    if (watcher->isRunning())
        return;
    centreOverParent(this);
    testProvider = provider;
    percent = 0;
    cancelled = false;
    testServers = provider ? provider->servers() : QList<Server>();
    watcher->setFuture(QtConcurrent::run(&BandwidthWidget::ping, this));
    show();
}

void BandwidthWidget::stop()
{
    update();
    hide();
}

void BandwidthWidget::setColor(const QColor& value)
{
    color = value;
    update();
}

void BandwidthWidget::bandwidthChange(const QString& value, int progress)
{
    lastAnswer = value;
    percent = progress;
    update();
}

void BandwidthWidget::mousePressEvent(QMouseEvent*)
{
    cancelled = true;
    update();
    hide();
}

int BandwidthWidget::connectTime(const QString& host) const
{
    if (m_connector)
        return m_connector(host);
    if (host.isEmpty())
        return -1;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QTcpSocket socket;
    socket.connectToHost(host, m_port);
    const bool connected = socket.waitForConnected(m_connectTimeout);
    const int elapsed = int(QDateTime::currentMSecsSinceEpoch() - started);
    socket.abort();
    return connected ? elapsed : -1;
}

void BandwidthWidget::ping(BandwidthWidget* widget)
{
    const QList<Server>& servers = widget->testServers;
    const int count = servers.size();
    int best = 10000;
    QString bestName;
    int tried = 0;
    for (const Server& server : servers) {
        if (widget->cancelled)
            break;
        const QString host = QUrl(server.url, QUrl::TolerantMode).host(QUrl::FullyDecoded);
        const int ms = widget->connectTime(host);
        if (ms >= 0) {
            if (ms < best) {
                best = ms;
                bestName = server.name;
            }
            const int progress = std::clamp(int(std::lround(double(tried + 1) / count * 100.0)), 0, 100);
            emit widget->bandwidthChanged(QStringLiteral("%1 %2 ms").arg(server.name).arg(ms), progress);
        }
        ++tried;
    }
    if (!bestName.isEmpty())
        emit widget->bestServerChanged(bestName);
}

void BandwidthWidget::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QColor background = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    background = QColor(std::max(0, background.red() - 10), std::max(0, background.green() - 10), std::max(0, background.blue() - 10), 192);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(0, 0, w, h), 6, 6);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QRect(10, -6, w, h), Qt::AlignLeft | Qt::AlignVCenter, lastAnswer);
    const double full = w - 20;
    const double shown = std::min(full, percent * full / 100.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(65, 155, 249));
    painter.drawRoundedRect(QRectF(10, h - 9, shown, 5), 2, 2);
}
