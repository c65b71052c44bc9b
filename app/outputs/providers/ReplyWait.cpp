/*
 * Ends one nested event loop on whichever of three signals comes first; the reply itself is
 * neither aborted nor released here.
 */
#include "app/outputs/providers/ReplyWait.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

void waitForReply(QNetworkReply* reply, int timeoutMs)
{
    // A finished reply sends no second signal, so the loop would last the whole timeoutMs.
    if (!reply || reply->isFinished())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
