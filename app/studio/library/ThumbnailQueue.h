#pragma once
// The files of the operator's picks (an Open dialog, a drop, a folder's new files), read for a
// list's entries on a worker thread, one pick at a time. A pick queued while another
// is read follows it and those that wait before it, so whoever queues never waits for a file
// that is slow to read (a network share, a disk that spins up) and every file of every pick is
// read in the order picked. Each file read is handed to the queue's thread as it comes
// (fileRead), then the end of its pick (pickRead), and the next pick starts.
//
// With keepCopies() the worker copies each file into a folder first, reading it once, and reads
// its thumbnail from the copy: whoever builds more from the file (a scene, say) builds it from
// the copy (File::copy) and never opens the file itself again.
//
// letGo() lets the running pick go and drops those that wait, without waiting for a file still
// being read: nothing the pick let go reads is handed over any more, not even what it had sent
// before letGo() and this thread had not taken yet. The worker reaches the queue only through a
// link the queue lets go of, so the queue may end while a file is read, and the program's end
// does not wait for it either (FileReaders).
//
// Thread: the thread the queue was made on; the reading excepted (MovieItem::readThumbnail).

#include "app/studio/library/MovieItem.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class ThumbnailQueue : public QObject {
    Q_OBJECT
public:
    // One file of a pick, with the playing time the list keeps beside it (0 for none). copy: the
    // copy the worker made of it (keepCopies), under the file's own name; empty otherwise or when
    // the file could not be copied.
    struct File {
        QString path;
        double duration = 0;
        QString copy{};
    };
    // The files of one pick of the operator's (ProgramWindow::FilePick), with a wait before each
    // file (a folder's new file is given time to be written whole).
    struct Pick {
        QList<File> files;
        int waitMs = 0;
        quint64 pick = 0;
    };

    explicit ThumbnailQueue(const QSize& iconSize, QObject* parent = nullptr);
    ~ThumbnailQueue() override;

    // Reads pick's files after those of the picks that run or wait; returns at once.
    void queue(const Pick& pick);
    // Each file read from now on is copied into a folder of its own below folder first.
    void keepCopies(const QString& folder) { m_copies = folder; }
    // A pick is read or waits.
    bool isReading() const { return m_running != 0 || !m_waiting.isEmpty(); }
    // The files of the picks read or waiting that are not handed over yet, in order.
    QStringList paths() const;
    bool holds(const QString& path) const { return paths().contains(path); }
    void letGo();

signals:
    // A file of pick was read: ok with its thumbnail, or not (thumbnail.error says why).
    void fileRead(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail, quint64 pick);
    // Every file of pick has been handed over.
    void pickRead(quint64 pick);

private:
    struct Link;
    void start(const Pick& pick);
    void take(quint64 run, const File& file, bool ok, const MovieItem::Thumbnail& thumbnail);
    void finish(quint64 run);

    const QSize m_iconSize;
    QString m_copies;
    std::shared_ptr<Link> m_link;
    // The running pick (its files not handed over yet) and its serial (0: none runs).
    Pick m_current;
    quint64 m_running = 0;
    quint64 m_lastRun = 0;
    QList<Pick> m_waiting;
};
