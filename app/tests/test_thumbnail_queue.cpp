// The queue that reads the operator's picks, with one file of a pick slow to read (held under a
// kernel lease, as a share that stopped answering keeps its reader): the files before it are
// handed over, the queue lets the pick go without waiting for it, and the application's end,
// which waits for Qt's global thread pool, does not wait for the reader either.
#include "app/studio/library/ThumbnailQueue.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/HeldFile.h"
#include "testsupport/MediaFixtures.h"

#include <QThreadPool>

#include <gtest/gtest.h>

TEST(ThumbnailQueue, AFileSlowToReadKeepsNeitherTheQueueNorTheApplicationsEndWaiting)
{
    auto dir = tqtest::scratchDir();
    const QString first = dir->filePath("first.png"), slowFile = dir->filePath("slow.png");
    for (const QString& path : {first, slowFile})
        ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x36:d=1", "-frames:v", "1", path}));
    apptest::HeldFile slow;
    ASSERT_TRUE(slow.hold(slowFile));

    ThumbnailQueue queue(QSize(16, 9));
    QStringList read;
    QObject::connect(&queue, &ThumbnailQueue::fileRead, &queue,
                     [&read](const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail&, quint64) {
                         if (ok)
                             read << file.path;
                     });
    queue.queue({{{first, 0}, {slowFile, 0}}, 0, 1});
    ASSERT_TRUE(apptest::waitUntil([&] { return read == QStringList{first} && slow.readerWaits(); }, 20000))
        << "the first file handed over, the reader waiting on the slow one";
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(0)) << "the reader is none of the global pool's";
    queue.letGo();
    EXPECT_FALSE(queue.isReading());
    EXPECT_TRUE(slow.readerWaits()) << "let go while the file was still being read";
    slow.release();
}
