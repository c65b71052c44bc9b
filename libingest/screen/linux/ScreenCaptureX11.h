#pragma once
// Display capture on X11 (Wayland sessions are not supported). The displays are the RandR
// monitors of each X screen (the whole screen when RandR lists none), numbered in that order
// from 0. A capture is one MIT-SHM image request of the display's rectangle, taken when the
// reader asks, so no wait depends on the screen changing: the X server answers every request,
// and a broken connection ends the request with no data. With the show-cursor flag the cursor
// image from XFixes is blended in. Pictures are B, G, R, A bytes (shared format 18), rows top
// down, stride 4 x width. A server that stops answering costs a request at most one second.
//
// Threads: one capturer is used by one thread at a time; each capturer has its own X
// connection. Owns its connection, shared-memory segment and buffer.

#include "libingest/screen/DisplayInfo.h"
#include "libingest/screen/IVideoCapture.h"

#include <QList>

#include <atomic>

struct xcb_connection_t;

class ScreenCaptureX11 : public IVideoCapture {
public:
    // Where one listed display lies on its X screen.
    struct Placement {
        DisplayInfo info;
        int screen = 0;
        int x = 0;
        int y = 0;
    };

    ScreenCaptureX11();
    ~ScreenCaptureX11() override;
    ScreenCaptureX11(const ScreenCaptureX11&) = delete;
    ScreenCaptureX11& operator=(const ScreenCaptureX11&) = delete;

    // Always true: a display that is not found, or a display that cannot be reached, gives
    // no pictures.
    bool initializeVideo(const MediaModel::ScreenCaptureInfo& info) override;
    bool isRunning() override { return m_running.load(); }
    void startVideo() override { m_running.store(true); }
    void stopVideo() override { m_running.store(false); }
    // False with no data while stopped, without a display or when the request fails.
    bool captureData(QRect& rect, unsigned char** data, int& stride, int& format, bool flag) override;

    // The displays of the X server in $DISPLAY, built fresh on each call (empty without one).
    static QList<DisplayInfo> displayInfos();
    static QList<Placement> placements(xcb_connection_t* connection);
    // The X display to list and capture instead of $DISPLAY (empty: $DISPLAY again).
    static void setDisplayName(const QString& name);

    bool showsCursor() const { return m_cursor; }

private:
    void release();
    void blendCursor(unsigned char* image);

    xcb_connection_t* m_connection = nullptr;
    unsigned int m_root = 0;
    unsigned int m_segment = 0;
    int m_shmId = -1;
    unsigned char* m_shm = nullptr;
    unsigned char* m_buffer = nullptr; // used when shared memory is not available
    bool m_useShm = false;
    bool m_xfixes = false;
    bool m_cursor = true;
    Placement m_display;
    bool m_found = false;
    std::atomic<bool> m_running{false};
};

// The name the other desktop platform's callers use for the display capturer.
using ScreenCaptureMac = ScreenCaptureX11;
