#pragma once
// Small queues of frame-buffers for handing rendered frames from a producing GL thread to a
// consuming one. Each copies the producer's frame into a frame-buffer of its own (a colour
// blit), so the producer can reuse its frame-buffer at once. The copies run on the caller's
// thread with the queue's mutex held: the caller needs a current context of the share group.
//
//   FramebufferQueue  pairs of frame-buffers at a fixed size
//   LayoutQueue       single frame-buffers whose size can change
//   DisplayBuffer     up to three frame copies for a display

#include "libcommon/gl/GLWrappers.h"

#include <QList>
#include <QMutex>
#include <QSize>

// The slot ring shared by the two queues: which slot the next frame goes to, which one the
// consumer gets next. Not locked; the owners lock around it.
class FramebufferSlotRing {
public:
    explicit FramebufferSlotRing(int depth) : depth(depth) {}
    // The slot for a new frame, appended to the order; -1 when depth frames are queued.
    int push();
    // The oldest slot, removed from the order; -1 when empty.
    int pop();
    int count() const { return order.size(); }
    bool full() const { return order.size() >= depth; }
    int capacity() const { return depth; }
    void clear() { order.clear(); }

private:
    int depth;
    QList<int> order;
};

class FramebufferQueue {
public:
    // depth pairs of width x height RGBA8 frame-buffers.
    FramebufferQueue(int width, int height, int depth);
    ~FramebufferQueue();
    FramebufferQueue(const FramebufferQueue&) = delete;
    FramebufferQueue& operator=(const FramebufferQueue&) = delete;

    // Copies a pair into the next free slot; dropped when depth pairs are queued or either
    // frame-buffer is missing.
    void enqueue(GLFramebufferObject* a, GLFramebufferObject* b);
    // Hands out the oldest pair (still owned by the queue, valid until its slot comes round
    // again); leaves the outputs unchanged when empty.
    void dequeue(GLFramebufferObject** a, GLFramebufferObject** b);

    bool enable();
    bool isEmpty();
    int size();

private:
    FramebufferSlotRing ring;
    bool filled = false;
    QList<GLFramebufferObject*> poolA;
    QList<GLFramebufferObject*> poolB;
    QMutex mutex;
    int width;
    int height;
};

class LayoutQueue {
public:
    explicit LayoutQueue(int depth);
    ~LayoutQueue();
    LayoutQueue(const LayoutQueue&) = delete;
    LayoutQueue& operator=(const LayoutQueue&) = delete;

    // Makes the pool for a size; a new size drops every queued frame.
    void resizeBuffers(const QSize& size);
    // Dropped when depth frames are queued, before the pool exists, or for a null frame.
    void enqueue(GLFramebufferObject* frame);
    void dequeue(GLFramebufferObject** frame);

    bool enable();
    bool isEmpty();
    int queueSize();
    // Empties the queue and deletes the pool.
    void clear();

private:
    void clearLocked();

    FramebufferSlotRing ring;
    bool filled = false;
    QList<GLFramebufferObject*> pool;
    QMutex mutex;
    QSize poolSize{-1, -1};
};

class DisplayBuffer {
public:
    DisplayBuffer();
    ~DisplayBuffer();
    DisplayBuffer(const DisplayBuffer&) = delete;
    DisplayBuffer& operator=(const DisplayBuffer&) = delete;

    // Makes the three display frame-buffers of width x height; false for an empty size or
    // when they cannot be made.
    bool initialize(int width, int height);
    // Queues a 1920 x 1080 copy of the frame (a larger frame is cut); dropped while three
    // copies are queued.
    void enqueuBuffer(GLFramebufferObject* frame);
    // The display frame-buffer handed out (the first of the three), null before initialize.
    GLFramebufferObject* fbo();

    // Queued copies, oldest first.
    int count();
    GLFramebufferObject* queued(int index);

    static constexpr int kMaxQueued = 3;
    static constexpr int kCopyWidth = 1920;
    static constexpr int kCopyHeight = 1080;

private:
    struct Node {
        GLFramebufferObject* frame;
        Node* next;
    };

    QMutex mutex;
    Node* head = nullptr;
    Node* tail = nullptr;
    int queuedCount = 0;
    GLFramebufferObject* fbos[3] = {nullptr, nullptr, nullptr};
    int index = 0;
    QMutex displayMutex;
};
