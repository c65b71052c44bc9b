/*
 * Finds the monitors of an X server and copies one of them into a 32-bit picture on request.
 * Listing and capturing both go through placements, so an id picked from displayInfos is looked up
 * by initializeVideo in the same numbering, on a fresh connection. initializeVideo also sets up a
 * shared-memory segment or a heap buffer and checks for XFixes; captureData then fills that
 * memory, makes it opaque and lets blendCursor draw on it. Pictures need both a successful lookup
 * and startVideo, in either order. release undoes the setup, before each new one and on
 * destruction.
 */
#include "libingest/screen/linux/ScreenCaptureX11.h"

#include "libcommon/constants/SharedConstants.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// The name the window system gives a monitor, as Qt names its screen: the name of its first
// output (for example "HDMI-1"), else the monitor's own name.
QString monitorName(xcb_connection_t* c, const xcb_randr_monitor_info_t* monitor)
{
    QString name;
    // A monitor may have no outputs, and then there is no first element to read; it goes straight
    // to the atom name below.
    if (xcb_randr_monitor_info_outputs_length(monitor) > 0) {
        const xcb_randr_output_t output = xcb_randr_monitor_info_outputs(monitor)[0];
        if (xcb_randr_get_output_info_reply_t* info =
                xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME), nullptr)) {
            // Names in xcb replies have no terminating zero, so the length goes along, and the
            // text is copied before the reply is freed.
            name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                                     xcb_randr_get_output_info_name_length(info));
            std::free(info);
        }
    }
    // Also reached when the output request failed or gave an empty name. If the atom lookup fails
    // too, the result is empty and displayName shows only the size.
    if (name.isEmpty()) {
        if (xcb_get_atom_name_reply_t* atom = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, monitor->name), nullptr)) {
            name = QString::fromUtf8(xcb_get_atom_name_name(atom), xcb_get_atom_name_name_length(atom));
            std::free(atom);
        }
    }
    return name.trimmed();
}

bool hasRandr15(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (!ext || !ext->present)
        return false;
    xcb_randr_query_version_reply_t* version =
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
    const bool ok = version && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    return ok;
}

// Guards g_displayName, which setDisplayName may change while another thread connects. An empty
// name stands for $DISPLAY.
QMutex g_displayMutex;
QByteArray g_displayName;

// Copies the name under the lock but connects after releasing it, so a slow connect does not hold
// up setDisplayName. A null name makes xcb read $DISPLAY itself. Even a connection in the error
// state has to be given to xcb_disconnect by the caller.
xcb_connection_t* connectDisplay(int* preferred)
{
    QByteArray name;
    {
        QMutexLocker lock(&g_displayMutex);
        name = g_displayName;
    }
    return xcb_connect(name.isEmpty() ? nullptr : name.constData(), preferred);
}

// The display the capture connects to, as given or from the environment.
QByteArray connectionName()
{
    {
        QMutexLocker lock(&g_displayMutex);
        if (!g_displayName.isEmpty())
            return g_displayName;
    }
    return qgetenv("DISPLAY");
}

// The name the user sees: the screen's name followed by " (WIDTHxHEIGHT)", or only the size.
QString displayName(const QString& screen, int width, int height)
{
    // A screen "HDMI-1" of 1920 by 1080 becomes "HDMI-1 (1920x1080)".
    const QString size = QString("(%1x%2)").arg(width).arg(height);
    return screen.isEmpty() ? size : screen + QLatin1Char(' ') + size;
}

// The reply to a request, waited for at most kReplyTimeoutMs: a server that has stopped
// answering costs the reader one bounded wait per request, never a hang. Null on time-out
// (the late reply is discarded when it comes), on an error reply or a broken connection.
constexpr int kReplyTimeoutMs = 1000;

// The caller owns the returned reply and releases it with free. The sequence must be that of a
// request made on c whose reply has not been fetched yet.
void* waitReply(xcb_connection_t* c, unsigned int sequence)
{
    // Requests collect in xcb's output buffer; without the flush the server might not see this one
    // and the wait would run into the time-out.
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // True means the request is finished, not that it succeeded: after an error reply, reply
        // is still null and that null is returned.
        if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
            std::free(error);
            return reply;
        }
        if (xcb_connection_has_error(c))
            return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            xcb_discard_reply(c, sequence);
            return nullptr;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        // Sleeps until the socket has data, but at most 50 ms before asking xcb again; with 20 ms
        // left it sleeps no longer than 20. The result of poll is not needed, since the loop
        // checks the reply, the connection and the deadline anyway.
        poll(&fd, 1, int(std::min<long long>(left.count(), 50)));
    }
}

} // namespace

// Counts for connections made from now on; a capturer that is already set up keeps its connection
// until its next initializeVideo.
void ScreenCaptureX11::setDisplayName(const QString& name)
{
    QMutexLocker lock(&g_displayMutex);
    g_displayName = name.toLocal8Bit();
}

QList<ScreenCaptureX11::Placement> ScreenCaptureX11::placements(xcb_connection_t* c)
{
    QList<Placement> list;
    if (!c || xcb_connection_has_error(c))
        return list;
    const bool randr = hasRandr15(c);
    int screenNumber = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
         xcb_screen_next(&it), ++screenNumber) {
        const xcb_screen_t* screen = it.data;
        bool listed = false;
        if (randr) {
            xcb_randr_get_monitors_reply_t* monitors =
                xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr);
            if (monitors) {
                for (xcb_randr_monitor_info_iterator_t m = xcb_randr_get_monitors_monitors_iterator(monitors); m.rem;
                     xcb_randr_monitor_info_next(&m)) {
                    Placement p;
                    p.screen = screenNumber;
                    p.x = m.data->x;
                    p.y = m.data->y;
                    p.info.geometry = QRect(0, 0, m.data->width, m.data->height);
                    p.info.name = displayName(monitorName(c, m.data), m.data->width, m.data->height);
                    // A monitor without area is left out before it can take an id, so capture does
                    // not have to deal with a picture of zero bytes.
                    if (p.info.geometry.isEmpty())
                        continue;
                    list.append(p);
                    listed = true;
                }
                std::free(monitors);
            }
        }
        // Covers a missing or older RandR, a failed request and a list with no usable monitor. The
        // placement keeps x and y at 0, the origin of the root window.
        if (!listed) {
            Placement p;
            p.screen = screenNumber;
            p.info.geometry = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
            // Without monitors Qt names a screen by the display and the screen's number.
            p.info.name = displayName(QString::fromLocal8Bit(connectionName()) + QLatin1Char('.') +
                                          QString::number(screenNumber),
                                      screen->width_in_pixels, screen->height_in_pixels);
            list.append(p);
        }
    }
    // Ids are positions in the finished list, counted across all X screens: two monitors on screen
    // 0 get "0" and "1", and a whole screen 1 gets "2". An id can therefore mean another display
    // once monitors are added or removed.
    for (int i = 0; i < list.size(); ++i)
        list[i].info.id = QString::number(i);
    return list;
}

QList<DisplayInfo> ScreenCaptureX11::displayInfos()
{
    static const int registered = qRegisterMetaType<DisplayInfo>("DisplayInfo");
    Q_UNUSED(registered)
    QList<DisplayInfo> infos;
    xcb_connection_t* c = connectDisplay(nullptr);
    if (c && !xcb_connection_has_error(c)) {
        for (const Placement& p : placements(c))
            infos.append(p.info);
    }
    if (c)
        xcb_disconnect(c);
    return infos;
}

ScreenCaptureX11::ScreenCaptureX11() = default;

ScreenCaptureX11::~ScreenCaptureX11()
{
    release();
}

// Can be called at any stage of the setup, also twice, because each pointer and flag is reset. The
// segment is detached on the server while the connection still exists. m_running is left alone, so
// a running capturer stays running through a new initializeVideo.
void ScreenCaptureX11::release()
{
    if (m_connection && m_useShm)
        xcb_shm_detach(m_connection, m_segment);
    if (m_shm)
        shmdt(m_shm);
    m_shm = nullptr;
    m_useShm = false;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    std::free(m_buffer);
    m_buffer = nullptr;
    m_found = false;
}

bool ScreenCaptureX11::initializeVideo(const MediaModel::ScreenCaptureInfo& info)
{
    release();
    m_cursor = info.cursor;
    int preferred = 0;
    m_connection = connectDisplay(&preferred);
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        qWarning() << "ScreenCapture: no X display to capture (Wayland sessions are not supported)";
        return true;
    }
    for (const Placement& p : placements(m_connection)) {
        if (p.info.id == info.screenId) {
            m_display = p;
            m_found = true;
        }
    }
    if (!m_found) {
        qWarning().noquote() << "ScreenCapture: no display" << info.screenId;
        return true;
    }
    int n = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
         xcb_screen_next(&it), ++n) {
        // Counts the screens in the same order as placements, so the number stored there leads to
        // the root window that holds the display.
        if (n == m_display.screen)
            m_root = it.data->root;
    }
    const int w = m_display.info.geometry.width(), h = m_display.info.geometry.height();
    // Four bytes per pixel: 1920 x 1080 needs 8294400 bytes. Widening to size_t before multiplying
    // keeps the product out of int range limits.
    const size_t bytes = size_t(w) * size_t(h) * 4;

    const xcb_query_extension_reply_t* shmExt = xcb_get_extension_data(m_connection, &xcb_shm_id);
    if (shmExt && shmExt->present) {
        m_shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (m_shmId >= 0) {
            void* addr = shmat(m_shmId, nullptr, 0);
            if (addr != reinterpret_cast<void*>(-1)) {
                m_shm = static_cast<unsigned char*>(addr);
                m_segment = xcb_generate_id(m_connection);
                // The checked attach waits for the server's answer, so the server has attached or
                // refused before the segment is marked for removal below. A refusal, as from a
                // server on another machine, leads to the heap buffer.
                xcb_generic_error_t* error =
                    xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, m_segment, m_shmId, 0));
                m_useShm = !error;
                std::free(error);
            }
            // Freed by the system once both sides have detached.
            shmctl(m_shmId, IPC_RMID, nullptr);
        }
        if (!m_useShm && m_shm) {
            shmdt(m_shm);
            m_shm = nullptr;
        }
    }
    if (!m_useShm)
        m_buffer = static_cast<unsigned char*>(std::malloc(bytes));

    // XFixes expects a client to negotiate a version before its other requests. Without an answer
    // the capture goes on without a cursor.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    m_xfixes = false;
    if (fixes && fixes->present) {
        xcb_xfixes_query_version_reply_t* v =
            xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 4, 0), nullptr);
        m_xfixes = v != nullptr;
        std::free(v);
    }
    return true;
}

bool ScreenCaptureX11::captureData(QRect& rect, unsigned char** data, int& stride, int& format, bool)
{
    *data = nullptr;
    if (!m_running.load() || !m_found || !m_connection || xcb_connection_has_error(m_connection))
        return false;
    const int w = m_display.info.geometry.width(), h = m_display.info.geometry.height();
    unsigned char* image = nullptr;
    if (m_useShm) {
        auto* reply = static_cast<xcb_shm_get_image_reply_t*>(waitReply(
            m_connection,
            xcb_shm_get_image(m_connection, m_root, int16_t(m_display.x), int16_t(m_display.y), uint16_t(w),
                              uint16_t(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0)
                .sequence));
        // The reply only reports completion; the server has already written the pixels into the
        // shared segment.
        if (!reply)
            return false;
        std::free(reply);
        image = m_shm;
    } else {
        auto* reply = static_cast<xcb_get_image_reply_t*>(
            waitReply(m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root,
                                                  int16_t(m_display.x), int16_t(m_display.y), uint16_t(w),
                                                  uint16_t(h), ~0u)
                                        .sequence));
        if (!reply)
            return false;
        const int length = xcb_get_image_data_length(reply);
        // Bounded by both the data received and the buffer's size, so neither is overrun.
        std::memcpy(m_buffer, xcb_get_image_data(reply), size_t(std::min(length, w * h * 4)));
        std::free(reply);
        image = m_buffer;
    }
    // Depth-24 screens leave the padding byte undefined: the picture is opaque.
    const int pixels = w * h;
    for (int i = 0; i < pixels; ++i)
        image[i * 4 + 3] = 0xff;
    if (m_cursor && m_xfixes)
        blendCursor(image);
    *data = image;
    stride = w * 4;
    format = EnumType::RGB32;
    // The right and bottom edges of a QRect are inclusive: from left 0, a width of 1920 gives
    // right 1919.
    rect.setRight(rect.left() + w - 1);
    rect.setBottom(rect.top() + h - 1);
    return true;
}

// Draws on the finished picture in place and leaves the fourth byte alone, so it stays opaque. If
// the cursor image does not arrive, the picture is still delivered, just without a cursor.
void ScreenCaptureX11::blendCursor(unsigned char* image)
{
    auto* cursor = static_cast<xcb_xfixes_get_cursor_image_reply_t*>(
        waitReply(m_connection, xcb_xfixes_get_cursor_image(m_connection).sequence));
    if (!cursor)
        return;
    const int w = m_display.info.geometry.width(), h = m_display.info.geometry.height();
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(cursor);
    // Moves the cursor from root coordinates into the picture. With the pointer at 1930, a hotspot
    // of 4 and a display starting at 1920, the image begins at column 6. Parts outside the display
    // are skipped below, so a cursor on another monitor draws nothing.
    const int left = cursor->x - cursor->xhot - m_display.x;
    const int top = cursor->y - cursor->yhot - m_display.y;
    for (int cy = 0; cy < cursor->height; ++cy) {
        const int y = top + cy;
        if (y < 0 || y >= h)
            continue;
        for (int cx = 0; cx < cursor->width; ++cx) {
            const int x = left + cx;
            if (x < 0 || x >= w)
                continue;
            const uint32_t p = pixels[cy * cursor->width + cx]; // premultiplied ARGB
            const unsigned a = p >> 24;
            if (a == 0)
                continue;
            unsigned char* d = image + (size_t(y) * w + x) * 4;
            const unsigned inv = 255 - a;
            // The colour already contains its alpha, so only the background is scaled. Alpha 128
            // with blue 128 over a blue of 100 gives 128 + 100 * 127 / 255 = 177. The limit of 255
            // stops a channel larger than its alpha from wrapping round to dark.
            d[0] = (unsigned char)std::min(255u, (p & 0xff) + d[0] * inv / 255);
            d[1] = (unsigned char)std::min(255u, ((p >> 8) & 0xff) + d[1] * inv / 255);
            d[2] = (unsigned char)std::min(255u, ((p >> 16) & 0xff) + d[2] * inv / 255);
        }
    }
    std::free(cursor);
}
