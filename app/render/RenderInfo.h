#pragma once
// The statistics overlay of a switcher view: about thirty lines of engine statistics (encoder
// queues and drift, drops, frame counts as timecode, device-output counters, thread timings,
// frame rates, GPU transfer and codec modes, the event queue, the number of sources) drawn over
// the top-left corner. The text is rebuilt once a second (every frame-rate-th picture) into a
// cached picture and drawn from the cache in between.
//
// Owned by value by its view; render() runs on the view's display thread.

#include <QFont>
#include <QImage>

class QPainter;
class QThread;

class RenderInfo {
public:
    RenderInfo();
    ~RenderInfo();

    // Draws the overlay with a painter open on a renderer's frame buffer.
    void render(QPainter& painter);
    // Paints the statistics text with its top-left offset (x, y).
    void displayAnalysis(QPainter& painter, int x, int y);
    // Events posted to the thread and not yet delivered.
    static int getEventQueueSize(QThread* thread);
    // Pictures drawn since the text was last rebuilt (1 right after a rebuild).
    int pictureCounter() const { return m_counter; }

private:
    QImage m_cache;
    QFont m_font;
    int m_counter = 0;
};
