#pragma once
// Browser tests: one manager per test program with its storage in a temporary folder, a fake
// client recording what its browser delivers, pages written into the test's own folder, and
// waiting on the page with the user-interface thread's events running.

#include "libwebview/browser/CefManager.h"
#include "libwebview/browser/ICefCaptureCallback.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <functional>

namespace webtest {

// The manager shared by every test of the program (Chromium starts once per process).
CefManager& manager();
// A scratch folder of this test program.
QTemporaryDir& folder();
// Writes name with text into folder() and gives its file address.
QUrl writePage(const QString& name, const QString& html);

bool waitFor(const std::function<bool()>& cond, int timeoutMs = 20000);
// Runs script in the client's page and gives its result (invalid after a time-out).
QVariant evaluate(ICefCaptureCallback* client, const QString& script, int timeoutMs = 10000);

class FakeClient : public ICefCaptureCallback {
public:
    explicit FakeClient(const QUrl& first, QSize size = QSize(320, 240), int rate = 30)
        : address(first.toString()), size(size), rate(rate)
    {
    }

    void videoCaptureData(const unsigned char* buffer, int width, int height) override;
    void audioCaptureData(const float** data, int channels, int sampleRate, int frames) override;
    QSize viewSize() override { return size; }
    int frameRate() override { return rate; }
    QString url() override { return address; }
    quintptr handleID() override { return handle; }
    bool captureFlag() override { return true; }
    void urlChange(const QUrl& url) override;

    int frames() const;
    QImage lastFrame() const;
    QList<QUrl> urls() const;
    // Channel 0 of every packet since the last clear, with the rate of the last one.
    QVector<float> samples() const;
    int audioRate() const;
    int stops() const;
    int audioCallsAfterStop() const;
    void clearAudio();

    QString address;
    QSize size;
    int rate;
    quintptr handle = 0;

private:
    mutable QMutex m_mutex;
    int m_frames = 0;
    QImage m_last;
    QList<QUrl> m_urls;
    QVector<float> m_samples;
    int m_rate = 0;
    int m_stops = 0;
    int m_afterStop = 0;
};

} // namespace webtest
