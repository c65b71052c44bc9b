#pragma once
// The outgoing video of one call: frames already encoded by a shared encoder go, as they are,
// into the call's video source element. Each frame is copied into a buffer of its own (the
// codec's extra data first for key frames), so the encoder's output may change as soon as
// sendEncodedFrame returns and several calls never share a frame's bytes.
//
// Threads: sendEncodedFrame on an encoder's thread; attach and detach on the call's threads.
// The element is referenced while attached.

#include <QMutex>

#include <atomic>

typedef struct _GstElement GstElement;

class VideoCapturer {
public:
    VideoCapturer() = default;
    ~VideoCapturer();
    VideoCapturer(const VideoCapturer&) = delete;
    VideoCapturer& operator=(const VideoCapturer&) = delete;

    void attach(GstElement* appsrc);
    void detach();
    bool attached() const;

    // False when no source is attached or the frame is empty.
    bool sendEncodedFrame(const unsigned char* data, unsigned long size, int width, int height, int keyFrame,
                          const unsigned char* extraData, int extraDataSize);
    unsigned long long framesSent() const { return m_sent.load(); }

private:
    mutable QMutex m_mutex;
    GstElement* m_appsrc = nullptr;
    std::atomic<unsigned long long> m_sent{0};
};
