// POSIX shared memory and named semaphores behind the helper channel.

#include "libencoder/codecs/x264/SharedMem.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest single sleep in wait(), and so roughly how late an abort or a dead peer is noticed.
constexpr int kSliceMs = 50;
constexpr int kMaxKeyLength = 200;

long long monotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Absolute time for sem_clockwait. The carry keeps tv_nsec below one second, as the call demands:
// 980 ms into a second plus 50 ms becomes the next second and 30 ms.
timespec monotonicIn(int ms)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += long(ms % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

// The key becomes part of a POSIX name: a slash is not portable there and a zero character would
// cut the name short. The length limit leaves room for the leading slash and the longest suffix,
// 208 characters in all.
bool validKey(const QString& key)
{
    return !key.isEmpty() && key.size() <= kMaxKeyLength && !key.contains('/') && !key.contains(QChar(0));
}

} // namespace

SharedMem::SharedMem() = default;

SharedMem::~SharedMem()
{
    detach();
}

QString SharedMem::segmentName(const QString& key)
{
    return "/" + key;
}

QString SharedMem::semaphoreName(const QString& key, const char* suffix)
{
    return "/" + key + QString::fromLatin1(suffix);
}

void SharedMem::removeNames(const QString& key)
{
    shm_unlink(segmentName(key).toLocal8Bit().constData());
    for (const char* s : {"lockSrc", "lockDst", "lock", "lockEnd"})
        sem_unlink(semaphoreName(key, s).toLocal8Bit().constData());
}

// Taken means that the name is in use and another key may work; Refused means that the system or
// the size limit said no, with the reason in error. The members change only on Created.
SharedMem::CreateResult SharedMem::createSegment(const QString& key, int size, QString& error)
{
    const QByteArray name = segmentName(key).toLocal8Bit();
    int fd = -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes creation atomic: of two processes asking for one name, one gets it and the
        // other sees EEXIST.
        fd = shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0)
            break;
        if (errno != EEXIST) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return CreateResult::Refused;
        }
        // A segment of this name exists. Its creator holds an exclusive lock on it for as long as
        // it lives; one that is sized but unlocked was left behind by a creator that died.
        const int other = shm_open(name.constData(), O_RDWR, 0);
        if (other < 0)
            return CreateResult::Taken;
        struct stat st;
        // A size of zero may be a creator that has not reached its lock yet, so it counts as
        // taken. Only the first attempt may remove an orphan; a name that is back on the second
        // belongs to someone else.
        const bool orphan = attempt == 0 && fstat(other, &st) == 0 && st.st_size > 0
                            && flock(other, LOCK_EX | LOCK_NB) == 0;
        if (orphan) {
            qInfo() << "sharedMemory removing orphan" << key;
            removeNames(key);
        }
        close(other);
        if (!orphan)
            return CreateResult::Taken;
    }
    if (fd < 0)
        return CreateResult::Taken;

    // The name must go as well as the descriptor, because initialize() tries the same key again
    // with a smaller size.
    auto refuse = [&](const QString& why) {
        error = why;
        shm_unlink(name.constData());
        close(fd);
        return CreateResult::Refused;
    };
    // The lock comes before the memory is reserved. In the other order a second creator could find
    // the segment sized but unlocked and remove it as an orphan.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    if (m_sizeLimit > 0 && size > m_sizeLimit)
        return refuse(QStringLiteral("segment of %1 bytes exceeds the limit of %2").arg(size).arg(m_sizeLimit));
    // Reserve the memory now: a full /dev/shm fails here rather than with a bus error later.
    const int rc = posix_fallocate(fd, 0, size);
    if (rc != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(rc)));
    void* data = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    // The descriptor stays open for the life of the segment, since closing it would drop the lock
    // that marks the creator as alive.
    m_fd = fd;
    m_data = static_cast<unsigned char*>(data);
    m_size = size;
    return CreateResult::Created;
}

// On failure the semaphores that did open stay in the members, and the caller's detach() closes
// them.
bool SharedMem::openSemaphores(bool create)
{
    const QByteArray src = semaphoreName(m_key, "lockSrc").toLocal8Bit();
    const QByteArray dst = semaphoreName(m_key, "lockDst").toLocal8Bit();
    const QByteArray lck = semaphoreName(m_key, "lock").toLocal8Bit();
    const QByteArray end = semaphoreName(m_key, "lockEnd").toLocal8Bit();
    auto open = [create](const QByteArray& name) -> sem_t* {
        // All four start at 0, the lock too: the first lock() on either side blocks until someone
        // has called unlock().
        sem_t* s = create ? sem_open(name.constData(), O_CREAT | O_EXCL, 0600, 0) : sem_open(name.constData(), 0);
        if (s == SEM_FAILED) {
            qWarning() << "SharedMem: cannot open semaphore" << name << std::strerror(errno);
            return nullptr;
        }
        return s;
    };
    if (create) {
        // This key is ours now; semaphores of an earlier owner that died go first.
        for (const QByteArray* n : {&src, &dst, &lck, &end})
            sem_unlink(n->constData());
        // The two sides use the pair crosswise: what the creator posts on lockSrc the attacher
        // waits for, and lockDst carries the other direction.
        m_waitSem = open(dst);
        m_signalSem = open(src);
    } else {
        m_waitSem = open(src);
        m_signalSem = open(dst);
    }
    m_lockSem = open(lck);
    m_endSem = open(end);
    return m_waitSem && m_signalSem && m_lockSem && m_endSem;
}

// The creator may end up with a longer key and a smaller segment than it asked for; m_key and
// m_size hold what it got. An attacher takes its size from the segment and ignores the argument.
bool SharedMem::initialize(const QString& key, bool create, int size)
{
    detach();
    m_aborted = false;
    if (!validKey(key)) {
        qWarning() << "SharedMem: invalid key" << key;
        return false;
    }
    m_creator = create;
    if (!create) {
        m_key = key;
        const int fd = shm_open(segmentName(key).toLocal8Bit().constData(), O_RDWR, 0);
        if (fd < 0) {
            qWarning() << "SharedMem: cannot attach" << key << std::strerror(errno);
            return false;
        }
        struct stat st;
        void* data = MAP_FAILED;
        // The upper bound keeps the size within the int of m_size.
        if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= 0x7fffffff)
            data = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            qWarning() << "SharedMem: cannot map" << key;
            close(fd);
            return false;
        }
        m_fd = fd;
        m_data = static_cast<unsigned char*>(data);
        m_size = int(st.st_size);
        if (!openSemaphores(false)) {
            detach();
            return false;
        }
        return true;
    }

    if (size <= 0) {
        qWarning() << "SharedMem: invalid size" << size;
        return false;
    }
    QString k = key;
    int s = size;
    for (;;) {
        QString error;
        const CreateResult r = createSegment(k, s, error);
        if (r == CreateResult::Created)
            break;
        if (r == CreateResult::Taken) {
            // A taken "abc" is followed by "abc0", then "abc00", until a name is free or the key
            // is too long.
            k += "0";
            if (k.size() > kMaxKeyLength) {
                qWarning() << "Could not create the shared memory:" << "no free key after" << key;
                return false;
            }
            continue;
        }
        qWarning() << "Could not create the shared memory:" << error;
        // Half the size is tried after each refusal: with a limit of 300000 bytes, a request for
        // 1000000 goes to 500000 and then succeeds with 250000. A refusal at 65536 bytes or less
        // ends the attempts.
        if (s <= 65536)
            return false;
        s /= 2;
    }
    m_key = k;
    qInfo() << "sharedMemory need" << s;
    qInfo() << "sharedMemory created" << m_key << m_size;
    if (!openSemaphores(true)) {
        detach();
        return false;
    }
    return true;
}

void SharedMem::detach()
{
    // The names go while the lock is still held. If the descriptor were closed first, another
    // process could set up the same key and lose its new names here. The check of m_fd makes a
    // second detach() leave the names alone.
    if (m_creator && !m_key.isEmpty() && m_fd >= 0)
        removeNames(m_key);
    m_endRequested = false;
    for (sem_t** s : {&m_waitSem, &m_signalSem, &m_lockSem, &m_endSem}) {
        if (*s)
            sem_close(*s);
        *s = nullptr;
    }
    if (m_data)
        munmap(m_data, size_t(m_size));
    m_data = nullptr;
    m_size = 0;
    m_transferBytes = 0;
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

// The mapping outlives its name; the link count drops to 0 once the name has been unlinked.
bool SharedMem::isStillShared() const
{
    struct stat st;
    return m_fd >= 0 && fstat(m_fd, &st) == 0 && st.st_nlink > 0;
}

// Makes a running wait() fail at its next slice and later ones at once; the flag stays set until
// initialize().
void SharedMem::abort()
{
    m_aborted = true;
}

// Waits in short slices so that an abort, the deadline and the peer's death are noticed: a timeout
// of 120 ms sleeps about 50, 50 and 20. A timeout of 0 or less sets no deadline. False means that
// the semaphore was not taken.
bool SharedMem::wait(sem_t* sem)
{
    if (!sem)
        return false;
    const long long deadline = m_waitTimeoutMs > 0 ? monotonicMs() + m_waitTimeoutMs : 0;
    for (;;) {
        if (m_aborted)
            return false;
        int slice = kSliceMs;
        if (deadline) {
            const long long left = deadline - monotonicMs();
            if (left <= 0) {
                qWarning() << "SharedMem: no answer from the peer within" << m_waitTimeoutMs << "ms on" << m_key;
                return false;
            }
            slice = int(std::min<long long>(slice, left));
        }
        const timespec until = monotonicIn(slice);
        if (sem_clockwait(sem, CLOCK_MONOTONIC, &until) == 0)
            return true;
        if (errno != ETIMEDOUT && errno != EINTR) {
            qWarning() << "SharedMem: wait failed" << std::strerror(errno);
            return false;
        }
        // Asked only after a sleep without a post, so a signal the peer left before it ended is
        // still taken.
        if (m_alive && !m_alive())
            return false;
    }
}

bool SharedMem::lock()
{
    return wait(m_lockSem);
}

void SharedMem::unlock()
{
    if (m_lockSem)
        sem_post(m_lockSem);
}

bool SharedMem::waitUntilPeerReady()
{
    if (!lock())
        return false;
    unlock();
    return true;
}

// Sends chunk by chunk, each one answered before the next overwrites the segment: with chunks of
// 1000 bytes, 2500 go as 1000, 1000 and 500. No length is sent, so the reader must ask for the
// same size.
bool SharedMem::write(const unsigned char* data, int size)
{
    if (!m_data || size < 0 || (size > 0 && !data))
        return false;
    for (int off = 0; off < size;) {
        const int n = std::min(chunkBytes(), size - off);
        if (!lock())
            return false;
        std::memcpy(m_data, data + off, size_t(n));
        unlock();
        sem_post(m_signalSem);
        if (!wait(m_waitSem))
            return false;
        off += n;
    }
    return true;
}

bool SharedMem::read(unsigned char* data, int size)
{
    if (!m_data || size < 0 || (size > 0 && !data))
        return false;
    for (int off = 0; off < size;) {
        if (!wait(m_waitSem))
            return false;
        if (!m_creator && m_endSem && sem_trywait(m_endSem) == 0) {
            // the creator's end of stream in place of a chunk: nothing to take, no answer
            m_endRequested = true;
            return false;
        }
        const int n = std::min(chunkBytes(), size - off);
        if (!lock())
            return false;
        std::memcpy(data + off, m_data, size_t(n));
        unlock();
        sem_post(m_signalSem);
        off += n;
    }
    return true;
}

// The pointer leads into the segment and the answer has already been sent, so the bytes hold only
// until the peer writes again or detach() unmaps them.
const unsigned char* SharedMem::readInPlace(int size)
{
    if (!m_data || size < 0 || size > chunkBytes())
        return nullptr;
    if (size == 0)
        return m_data; // nothing to wait for, as read() of no bytes
    // The peer's copy into the segment ended before its signal; its lock is taken and given back
    // here as around a copy, so nothing of that copy is still under way.
    const unsigned char* message = awaitMessage();
    if (message)
        answer();
    return message;
}

// Takes exactly one message. When size exceeds a chunk, the rest of data is left untouched.
bool SharedMem::readHeader(unsigned char* data, int size)
{
    if (!m_data || size < 0 || (size > 0 && !data))
        return false;
    const unsigned char* message = awaitMessage();
    if (!message)
        return false;
    std::memcpy(data, message, size_t(std::min(size, chunkBytes())));
    answer();
    return true;
}

bool SharedMem::writeHeader(const unsigned char* data, int size)
{
    if (!m_data || size < 0 || (size > 0 && !data))
        return false;
    return writeMessage(data, std::min(size, chunkBytes()), nullptr, 0);
}

bool SharedMem::writeMessage(const unsigned char* head, int headSize, const unsigned char* body, int bodySize)
{
    if (!m_data || headSize < 0 || headSize > chunkBytes() || bodySize < 0 || (headSize > 0 && !head)
        || (bodySize > 0 && !body))
        return false;
    // The body's start shares the header's message and saves a round trip: with chunks of 1000
    // bytes, a header of 20 and a body of 2500 go as 20 + 980, 1000 and 520.
    const int first = std::min(bodySize, chunkBytes() - headSize);
    if (!lock())
        return false;
    std::memcpy(m_data, head, size_t(headSize));
    if (first > 0)
        std::memcpy(m_data + headSize, body, size_t(first));
    unlock();
    sem_post(m_signalSem);
    if (!wait(m_waitSem))
        return false;
    return first == bodySize || write(body + first, bodySize - first);
}

// On success the lock is held and the caller must end with answer(); on null it is not held.
const unsigned char* SharedMem::awaitMessage()
{
    if (!m_data || !wait(m_waitSem))
        return nullptr;
    if (!m_creator && m_endSem && sem_trywait(m_endSem) == 0) {
        m_endRequested = true;
        return nullptr;
    }
    if (!lock())
        return nullptr;
    return m_data;
}

void SharedMem::answer()
{
    unlock();
    if (m_signalSem)
        sem_post(m_signalSem);
}

// One round trip without a copy, for data already placed in the segment.
bool SharedMem::send()
{
    if (!m_data)
        return false;
    // as around a copy: what was put in the segment before is there before the signal
    if (!lock())
        return false;
    unlock();
    sem_post(m_signalSem);
    return wait(m_waitSem);
}

// Does not wait, because the attacher sends no answer to an end. It sees the request in its next
// read() or awaitMessage().
bool SharedMem::requestEnd()
{
    if (!m_data || !m_creator || !m_endSem || !m_signalSem)
        return false;
    // the end first: the attacher looks for it once the signal has woken it
    sem_post(m_endSem);
    sem_post(m_signalSem);
    return true;
}

// Wakes one waiter in each direction as if a message or an answer had come; with nobody waiting,
// the post stays and satisfies a later wait.
void SharedMem::clear()
{
    if (m_waitSem)
        sem_post(m_waitSem);
    if (m_signalSem)
        sem_post(m_signalSem);
}
