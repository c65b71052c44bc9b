#pragma once
// The frame and packet channel between the program and the x264 helper process: one shared
// segment and two named semaphores that make the two sides take turns on it.
//
// The creator (the program) waits on key + "lockDst" and signals key + "lockSrc"; the attacher
// (the helper) waits on key + "lockSrc" and signals key + "lockDst". A transfer larger than the
// segment (or than the part of it the transfers use, setTransferBytes) goes chunk by chunk from
// the segment's start, one round of signals per chunk.
//
// On Linux the segment is a POSIX shared-memory object "/<key>" and the semaphores are POSIX
// named semaphores "/<key>lockSrc", "/<key>lockDst"; a third one, "/<key>lock", is the
// segment's own lock, and a fourth, "/<key>lockEnd", carries the creator's end of stream. Every wait runs in short slices: it gives up when its deadline passes,
// when the channel is aborted, or when the liveness check says the peer is gone, so a dead peer
// never blocks a caller for ever.

#include <QString>

#include <atomic>
#include <functional>
#include <semaphore.h>

class SharedMem {
public:
    SharedMem();
    virtual ~SharedMem();

    // Create mode: makes a fresh segment of `size` bytes under `key`; a key that is taken gets a
    // "0" appended (once per taken key); a segment the system refuses is retried at half the
    // size until a size of 65536 bytes or less fails too. Attach mode: opens the creator's
    // segment and semaphores. False when the channel could not be made.
    bool initialize(const QString& key, bool create, int size);

    // Chunked transfers; false when a wait failed (deadline, abort, peer gone) or the channel is
    // not initialised.
    bool write(const unsigned char* data, int size);   // copy, signal, wait, per chunk
    bool read(unsigned char* data, int size);          // wait, copy, signal, per chunk
    bool readHeader(unsigned char* data, int size);    // wait, copy, signal
    // A transfer that fits the segment in one chunk, taken where it lies instead of copied
    // (wait, signal): the segment's first size bytes, or null where read() would fail (or the
    // transfer does not fit). They hold what the peer wrote until this side next writes to the
    // channel: the peer waits for that answer before it writes again.
    const unsigned char* readInPlace(int size);
    bool writeHeader(const unsigned char* data, int size); // copy, signal, wait
    // A head and a body in one transfer: the head and as much of the body as fits behind it in
    // the first chunk (one signal, one wait), the rest of the body chunk by chunk as write().
    bool writeMessage(const unsigned char* head, int headSize, const unsigned char* body, int bodySize);
    // The reading side of a message, taken where it lies: waits for the peer's signal and takes
    // the segment's lock; the segment's first chunkBytes() bytes hold what the peer wrote until
    // answer() gives the lock back and signals, which is due once for each message returned.
    // Null where read() would fail (no answer is due then).
    const unsigned char* awaitMessage();
    void answer();
    // A message the creator has put in the segment already (a frame in its slot): signal, wait
    // for the peer's answer, as write() does for one chunk.
    bool send();
    void clear();                                      // signals both semaphores once

    // End of stream, creator side: wakes the attacher's read() in place of the next chunk; that
    // read() fails without taking anything, and endRequested() tells it from a lost peer.
    bool requestEnd();
    bool endRequested() const { return m_endRequested; }

    // The segment's lock, taken around each copy. Created locked: the attacher unlocks it once it
    // is ready, which waitUntilPeerReady() observes on the creator's side.
    bool lock();
    void unlock();
    bool waitUntilPeerReady();

    // Detaches, and in create mode removes the segment and the semaphores.
    void detach();

    QString key() const { return m_key; }
    int size() const { return m_size; }
    // The mapped segment and its descriptor (to map parts of it again), null and -1 when none.
    unsigned char* data() const { return m_data; }
    int fd() const { return m_fd; }
    // The transfers go through the segment's first bytes only, chunk by chunk (0: the whole
    // segment); both sides set the same.
    void setTransferBytes(int bytes) { m_transferBytes = bytes; }
    int chunkBytes() const { return m_transferBytes > 0 && m_transferBytes < m_size ? m_transferBytes : m_size; }
    bool isCreator() const { return m_creator; }
    bool isAttached() const { return m_data != nullptr; }
    // False once the creator removed the segment (seen from the attacher).
    bool isStillShared() const;

    // Deadline of every single wait in milliseconds; 0 waits without a deadline (the liveness
    // check and abort() still end it).
    void setWaitTimeout(int ms) { m_waitTimeoutMs = ms; }
    int waitTimeout() const { return m_waitTimeoutMs; }
    // Called between wait slices; returning false ends the wait as failed.
    void setLivenessCheck(std::function<bool()> check) { m_alive = std::move(check); }
    // Ends every current and later wait as failed.
    void abort();
    bool isAborted() const { return m_aborted.load(); }

    // Stands in for the system's limit on segment sizes: creating a larger segment fails like a
    // refused allocation. 0 = no limit of our own.
    void setSizeLimit(int bytes) { m_sizeLimit = bytes; }

    // Names of the system objects behind a key.
    static QString segmentName(const QString& key);
    static QString semaphoreName(const QString& key, const char* suffix);

    SharedMem(const SharedMem&) = delete;
    SharedMem& operator=(const SharedMem&) = delete;

private:
    enum class CreateResult { Created, Taken, Refused };
    CreateResult createSegment(const QString& key, int size, QString& error);
    bool openSemaphores(bool create);
    bool wait(sem_t* sem);
    static void removeNames(const QString& key);

    QString m_key;
    bool m_creator = false;
    sem_t* m_waitSem = nullptr;
    sem_t* m_signalSem = nullptr;
    sem_t* m_lockSem = nullptr;
    sem_t* m_endSem = nullptr;
    bool m_endRequested = false;
    int m_fd = -1;
    unsigned char* m_data = nullptr;
    int m_size = 0;
    int m_transferBytes = 0;
    int m_waitTimeoutMs = 10000;
    int m_sizeLimit = 0;
    std::function<bool()> m_alive;
    std::atomic<bool> m_aborted{false};
};
