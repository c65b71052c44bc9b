/*
 * Checks both outcomes of retireThread: a thread that ends within the limit, and one still blocked
 * when the limit passes. Both threads wait for a permit of one shared semaphore, so the test
 * decides when each may end. A QPointer then follows the late thread until it is deleted while the
 * test pumps events.
 */
#include "libcommon/threads/ThreadRetire.h"

#include "testsupport/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A thread that runs until it is let go.
class HeldThread : public QThread {
public:
    explicit HeldThread(std::shared_ptr<QSemaphore> release)
        : m_release(std::move(release))
    {
    }

protected:
    void run() override { m_release->tryAcquire(1, 10000); }

private:
    std::shared_ptr<QSemaphore> m_release;
};

} // namespace

TEST(ThreadRetire, AnEndedThreadGoesAtOnceAHeldOneWhenItEnds)
{
    tqtest::LogCapture log;
    auto release = std::make_shared<QSemaphore>();
    auto* ended = new HeldThread(release);
    // The permit exists before the start, so this thread takes it and ends; the held one finds
    // none.
    release->release();
    ended->start();
    EXPECT_TRUE(retireThread(ended, 5000, "test"));
    EXPECT_FALSE(log.has(QtWarningMsg, "did not end"));

    QObject owner;
    QPointer<HeldThread> held = new HeldThread(release);
    held->setParent(&owner); // the parent gives it up, it does not delete it while it runs
    held->start();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(retireThread(held, 50, "test"));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(log.has(QtWarningMsg, "test thread did not end within 50 ms")) << log.all().toStdString();
    ASSERT_FALSE(held.isNull()) << "not deleted while its thread runs";
    EXPECT_EQ(held->parent(), nullptr);

    release->release();
    timer.restart();
    while (!held.isNull() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone does not deliver a DeferredDelete posted with no event loop running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    EXPECT_TRUE(held.isNull()) << "deleted once its thread ended";
}
