/*
 * Holds copies of rendered frames in first-in, first-out order, so that producers can go on
 * drawing into their own frame-buffers. Two of the queues blit into pools made beforehand, with a
 * slot ring saying which copy is next; the third makes a new copy for each frame and links it into
 * a list. A mutex in each object guards its queue state. The copies stay owned by the queue, also
 * after they are handed out, and the calls that make, copy or delete them need a current GL
 * context.
 */
#include "libkinetengine/gpu/FramebufferQueue.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Gives back the object even when it is invalid, after logging it, so pool positions keep matching
// slot numbers.
GLFramebufferObject* makeQueueFbo(int width, int height)
{
    auto* fbo = new GLFramebufferObject(width, height, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    if (!fbo->isValid())
        qCritical() << "frame-buffer queue: could not make a" << width << "x" << height << "frame-buffer";
    return fbo;
}

// A new copy starts transparent black, so a frame smaller than the copy shows nothing else.
void clearFbo(GLFramebufferObject* fbo)
{
    // The clear colour is global to the context, so the caller's value is saved here and put back
    // at the end.
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    fbo->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo->release();
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

void copyFrame(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect)
{
    // Source and target use the same rectangle, so pixels are copied one to one and never scaled.
    QGLFramebufferObject::blitFramebuffer(target, rect, source, rect, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace

// Slots are handed out in a circle: with depth 3 the pushes give 0, 1, 2, and after one pop the
// next gives 0 again. The queued slots are consecutive and fewer than depth at that point, so the
// next one can't be in use. An emptied ring starts over at 0.
int FramebufferSlotRing::push()
{
    if (depth <= 0 || order.size() >= depth)
        return -1;
    int slot = 0;
    if (!order.isEmpty()) {
        slot = order.last() + 1;
        if (slot >= depth)
            slot = 0;
    }
    order.append(slot);
    return slot;
}

int FramebufferSlotRing::pop()
{
    if (order.isEmpty())
        return -1;
    return order.takeFirst();
}

// ---------------------------------------------------------------------------------------------

FramebufferQueue::FramebufferQueue(int w, int h, int depth)
    : ring(std::max(depth, 0))
    , width(w)
    , height(h)
{
    if (w <= 0 || h <= 0 || depth <= 0) {
        qWarning() << "FramebufferQueue: unusable size" << w << "x" << h << "or depth" << depth;
        // A ring of depth 0 refuses every push, so the empty pools are never indexed.
        ring = FramebufferSlotRing(0);
        return;
    }
    for (int i = 0; i < depth; ++i) {
        poolA.append(makeQueueFbo(w, h));
        poolB.append(makeQueueFbo(w, h));
    }
}

FramebufferQueue::~FramebufferQueue()
{
    qDeleteAll(poolA);
    qDeleteAll(poolB);
}

void FramebufferQueue::enqueue(GLFramebufferObject* a, GLFramebufferObject* b)
{
    if (!a || !b)
        return;
    QMutexLocker lock(&mutex);
    // One slot serves both pools, which keeps a and b together as a pair. When the ring is full
    // the new pair is dropped and the queued ones stay.
    const int slot = ring.push();
    if (slot >= 0) {
        const QRect rect(0, 0, width, height);
        copyFrame(poolA[slot], a, rect);
        copyFrame(poolB[slot], b, rect);
    }
    // Stays set once the queue has been full, even after it drains, so enable() tells that the
    // initial filling is over and not that the queue is full now.
    if (ring.full())
        filled = true;
}

void FramebufferQueue::dequeue(GLFramebufferObject** a, GLFramebufferObject** b)
{
    QMutexLocker lock(&mutex);
    // On an empty queue the caller's pointers are left untouched, so they should be set to null
    // beforehand. A popped slot is free again, and a later enqueue() may overwrite the frame just
    // handed out.
    const int slot = ring.pop();
    if (slot < 0)
        return;
    if (a)
        *a = poolA[slot];
    if (b)
        *b = poolB[slot];
}

bool FramebufferQueue::enable()
{
    QMutexLocker lock(&mutex);
    return filled;
}

bool FramebufferQueue::isEmpty()
{
    QMutexLocker lock(&mutex);
    return ring.count() == 0;
}

int FramebufferQueue::size()
{
    QMutexLocker lock(&mutex);
    return ring.count();
}

// ---------------------------------------------------------------------------------------------

LayoutQueue::LayoutQueue(int depth)
    : ring(std::max(depth, 0))
{
}

LayoutQueue::~LayoutQueue() { clearLocked(); }

void LayoutQueue::resizeBuffers(const QSize& size)
{
    QMutexLocker lock(&mutex);
    // An unchanged size keeps the pool and the queued frames; any other size drops them all.
    if (size == poolSize)
        return;
    clearLocked();
    if (size.width() <= 0 || size.height() <= 0) {
        qWarning() << "LayoutQueue: unusable size" << size;
        return;
    }
    for (int i = 0; i < ring.capacity(); ++i)
        pool.append(makeQueueFbo(size.width(), size.height()));
    // Set only once the pool is built. After clearLocked() it is (-1, -1), which no usable size
    // equals, so the next resize always builds a pool.
    poolSize = size;
}

void LayoutQueue::enqueue(GLFramebufferObject* frame)
{
    if (!frame)
        return;
    QMutexLocker lock(&mutex);
    if (pool.size() < ring.capacity())
        return; // no pool for a size yet
    const int slot = ring.push();
    if (slot >= 0)
        copyFrame(pool[slot], frame, QRect(QPoint(0, 0), poolSize));
    if (ring.full())
        filled = true;
}

void LayoutQueue::dequeue(GLFramebufferObject** frame)
{
    QMutexLocker lock(&mutex);
    const int slot = ring.pop();
    // Nothing is written to frame when the queue is empty, as in the paired queue.
    if (slot < 0 || slot >= pool.size())
        return;
    if (frame)
        *frame = pool[slot];
}

bool LayoutQueue::enable()
{
    QMutexLocker lock(&mutex);
    return filled;
}

bool LayoutQueue::isEmpty()
{
    QMutexLocker lock(&mutex);
    return ring.count() == 0;
}

int LayoutQueue::queueSize()
{
    QMutexLocker lock(&mutex);
    return ring.count();
}

void LayoutQueue::clear()
{
    QMutexLocker lock(&mutex);
    clearLocked();
}

// The caller holds the mutex, except in the destructor. Frames handed out earlier are deleted too,
// and enqueue() then ignores frames until resizeBuffers() makes a new pool.
void LayoutQueue::clearLocked()
{
    filled = false;
    ring.clear();
    qDeleteAll(pool);
    pool.clear();
    poolSize = QSize(-1, -1);
}

// ---------------------------------------------------------------------------------------------

DisplayBuffer::DisplayBuffer() = default;

DisplayBuffer::~DisplayBuffer()
{
    while (head) {
        // The next pointer is read before the node goes, since it can't be read afterwards.
        Node* n = head;
        head = n->next;
        delete n->frame;
        delete n;
    }
    tail = nullptr;
    for (GLFramebufferObject*& f : fbos) {
        delete f;
        f = nullptr;
    }
}

bool DisplayBuffer::initialize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        qWarning() << "DisplayBuffer: unusable size" << width << "x" << height;
        return false;
    }
    bool ok = true;
    // Repeated calls replace the earlier frame-buffers, so pointers from fbo() don't outlive them.
    // One invalid frame-buffer makes the result false, but the rest are still made.
    for (GLFramebufferObject*& f : fbos) {
        delete f;
        f = makeQueueFbo(width, height);
        ok = ok && f->isValid();
    }
    return ok;
}

void DisplayBuffer::enqueuBuffer(GLFramebufferObject* frame)
{
    if (!frame)
        return;
    // checked and appended in one step, so two producers cannot pass the limit together
    QMutexLocker lock(&mutex);
    // At the limit the new frame is dropped, before any copy is made for it.
    if (queuedCount >= kMaxQueued)
        return;
    GLFramebufferObject* copy = makeQueueFbo(kCopyWidth, kCopyHeight);
    clearFbo(copy);
    const QSize s = frame->size();
    // A larger frame is cropped to the copy's size, and a smaller one leaves the remainder
    // transparent.
    const QRect rect(0, 0, std::min(s.width(), kCopyWidth), std::min(s.height(), kCopyHeight));
    copyFrame(copy, frame, rect);
    Node* n = new Node{copy, nullptr};
    // An empty list has no tail, so the new node becomes the head as well.
    if (tail)
        tail->next = n;
    else
        head = n;
    tail = n;
    ++queuedCount;
}

GLFramebufferObject* DisplayBuffer::fbo() { return fbos[index]; }

int DisplayBuffer::count()
{
    QMutexLocker lock(&mutex);
    return queuedCount;
}

GLFramebufferObject* DisplayBuffer::queued(int at)
{
    QMutexLocker lock(&mutex);
    Node* n = head;
    for (int i = 0; n && i < at; ++i)
        n = n->next;
    // A negative index skips the loop and leaves n at the head, so it has to be refused here; an
    // index past the end has run n to null. The frame returned still belongs to the list.
    return (at >= 0 && n) ? n->frame : nullptr;
}
