#pragma once
// Watches pixels of a window as the X server shows them, from a thread of the test's own with a
// connection of its own to the display: what the operator sees, looked at every couple of
// milliseconds whatever the program's user-interface thread is doing (a look made on that
// thread waits for its paint and whatever follows it). Nothing is painted for the looks.
//
// Thread: made, armed and read on the test's thread; the looks run on the watch's own.

#include <QPoint>
#include <QRgb>
#include <QVector>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace apptest {

class WindowPixelWatch {
public:
    // Whether the window's pixels at the points (window pixels) show what is looked for.
    using Shows = std::function<bool(const QVector<QRgb>&)>;
    // A count the watch notes when it first sees it (read on the watch's thread): the engine's
    // frames, say.
    using Stamp = std::function<qint64()>;

    explicit WindowPixelWatch(quint32 window) : m_window(window)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~WindowPixelWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    WindowPixelWatch(const WindowPixelWatch&) = delete;
    WindowPixelWatch& operator=(const WindowPixelWatch&) = delete;

    bool ok() const { return m_connection != nullptr; }

    // From now on, looks at the points until shows() holds, then notes stamp() as it was read
    // just before that look (what the window showed by then) and stops looking.
    void watch(const QVector<QPoint>& points, const Shows& shows, const Stamp& stamp)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_points = points;
            m_shows = shows;
            m_stamp = stamp;
            m_seenAt = -1;
            m_armed = true;
            ++m_generation;
        }
        m_wake.notify_all();
    }
    // The stamp of the look that first saw it; -1 while none has (or no watch is armed).
    qint64 seenAt() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seenAt;
    }
    // Stops a watch that has not seen it yet.
    void stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
    }

private:
    // The pixel at the point, or a colour no picture has (transparent) when the server gives
    // none.
    QRgb pixel(const QPoint& at)
    {
        xcb_get_image_cookie_t cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window,
                                                      int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (!reply)
            return 0;
        QRgb colour = 0;
        if (xcb_get_image_data_length(reply) >= 3) {
            const uint8_t* data = xcb_get_image_data(reply);
            // A 24-bit visual's pixel, as the X server lays it out: blue, green, red.
            colour = qRgb(data[2], data[1], data[0]);
        }
        std::free(reply);
        return colour;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_armed; });
            if (m_quit)
                return;
            const QVector<QPoint> points = m_points;
            const Shows shows = m_shows;
            const Stamp stamp = m_stamp;
            const quint64 generation = m_generation;
            lock.unlock();
            const qint64 before = stamp();
            QVector<QRgb> colours;
            for (const QPoint& point : points)
                colours.append(pixel(point));
            const bool seen = shows(colours);
            lock.lock();
            // A look for a watch armed since is not that watch's.
            if (seen && m_armed && generation == m_generation) {
                m_seenAt = before;
                m_armed = false;
            }
            if (!seen)
                m_wake.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_quit; });
        }
    }

    xcb_connection_t* m_connection = nullptr;
    const quint32 m_window;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QVector<QPoint> m_points;
    Shows m_shows;
    Stamp m_stamp;
    qint64 m_seenAt = -1;
    bool m_armed = false;
    quint64 m_generation = 0;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace apptest
