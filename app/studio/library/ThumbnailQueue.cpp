#include "app/studio/library/ThumbnailQueue.h"

#include "app/system/FileReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <functional>

namespace {
// A copy of the file at path in folder, under its own name; empty when it cannot be made.
QString copyOf(const QString& path, const QString& folder)
{
    const QString copy = QDir(folder).filePath(QFileInfo(path).fileName());
    if (!QDir().mkpath(folder) || !QFile::copy(path, copy)) {
        QFile::remove(copy);
        return QString();
    }
    // A copy of a read-only file (a built-in resource) stays the program's own to delete.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}
} // namespace

// The running pick's worker hands its files over to owner, under mutex, while it is set.
struct ThumbnailQueue::Link {
    QMutex mutex;
    ThumbnailQueue* owner = nullptr;
};

ThumbnailQueue::ThumbnailQueue(const QSize& iconSize, QObject* parent) : QObject(parent), m_iconSize(iconSize) {}

ThumbnailQueue::~ThumbnailQueue()
{
    letGo();
}

void ThumbnailQueue::queue(const Pick& pick)
{
    if (isReading())
        m_waiting.append(pick);
    else
        start(pick);
}

QStringList ThumbnailQueue::paths() const
{
    QStringList out;
    const auto add = [&out](const Pick& pick) {
        for (const File& file : pick.files)
            out << file.path;
    };
    if (m_running != 0)
        add(m_current);
    for (const Pick& pick : m_waiting)
        add(pick);
    return out;
}

void ThumbnailQueue::letGo()
{
    if (m_link) {
        QMutexLocker lock(&m_link->mutex);
        m_link->owner = nullptr;
    }
    m_link.reset();
    m_running = 0;
    m_current = Pick();
    m_waiting.clear();
}

void ThumbnailQueue::start(const Pick& pick)
{
    m_current = pick;
    m_running = ++m_lastRun;
    m_link = std::make_shared<Link>();
    m_link->owner = this;
    const std::shared_ptr<Link> link = m_link;
    const quint64 run = m_running;
    const QSize size = m_iconSize;
    const QString copies = m_copies;
    // The worker holds the link, never the queue: the queue lets go of it without waiting for
    // a file still being read.
    FileReaders::pool()->start([link, pick, run, size, copies] {
        const auto handOver = [&link](const std::function<void(ThumbnailQueue*)>& post) {
            QMutexLocker lock(&link->mutex);
            if (link->owner)
                post(link->owner);
            return link->owner != nullptr;
        };
        int index = 0;
        for (File file : pick.files) {
            if (pick.waitMs > 0)
                QThread::msleep(pick.waitMs);
            if (!copies.isEmpty())
                file.copy = copyOf(file.path, QDir(copies).filePath(QStringLiteral("%1-%2").arg(run).arg(index++)));
            MovieItem::Thumbnail thumbnail;
            const bool ok = MovieItem::readThumbnail(file.copy.isEmpty() ? file.path : file.copy, size, &thumbnail);
            const bool kept = handOver([&](ThumbnailQueue* owner) {
                QMetaObject::invokeMethod(
                    owner, [owner, run, file, ok, thumbnail] { owner->take(run, file, ok, thumbnail); },
                    Qt::QueuedConnection);
            });
            if (!kept)
                return;
        }
        handOver([run](ThumbnailQueue* owner) {
            QMetaObject::invokeMethod(owner, [owner, run] { owner->finish(run); }, Qt::QueuedConnection);
        });
    });
}

void ThumbnailQueue::take(quint64 run, const File& file, bool ok, const MovieItem::Thumbnail& thumbnail)
{
    if (run != m_running)
        return; // of a pick let go
    if (!m_current.files.isEmpty())
        m_current.files.removeFirst();
    emit fileRead(file, ok, thumbnail, m_current.pick);
}

void ThumbnailQueue::finish(quint64 run)
{
    if (run != m_running)
        return;
    const quint64 pick = m_current.pick;
    m_running = 0;
    m_current = Pick();
    m_link.reset();
    const QPointer<ThumbnailQueue> alive(this);
    emit pickRead(pick);
    // The owner may have queued a pick (started at once) or let everything go meanwhile.
    if (alive && m_running == 0 && !m_waiting.isEmpty())
        start(m_waiting.takeFirst());
}
