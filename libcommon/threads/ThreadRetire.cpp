#include "libcommon/threads/ThreadRetire.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

bool retireThread(QThread* thread, unsigned long waitMs, const char* what)
{
    if (!thread)
        return true;
    if (thread->wait(waitMs)) {
        delete thread;
        return true;
    }
    qWarning("%s thread did not end within %lu ms; it is left to end by itself", what, waitMs);
    thread->setParent(nullptr);
    if (QCoreApplication* app = QCoreApplication::instance())
        thread->moveToThread(app->thread());
    // deleteLater may be given twice (the thread may end between the two lines): the first
    // deletion takes the other event with it. A QThread deleted from the end of its own
    // finished signal waits for the thread's last steps rather than aborting.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        thread->deleteLater();
    return false;
}
