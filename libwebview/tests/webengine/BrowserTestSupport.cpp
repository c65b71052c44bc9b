/*
 * Gives browser tests one shared CefManager, a scratch folder and a recording client. Static
 * initialisers prepare the application and register the clean-up before main() runs; manager()
 * then builds the instance on first use, and the clean-up deletes it. FakeClient guards its
 * records with one mutex, so a test can read them while deliveries go on.
 */
#include "libwebview/tests/webengine/BrowserTestSupport.h"

#include "libwebview/browser/BrowserApp.h"
#include "libwebview/webengine/BrowserManager.h"
#include "libwebview/webengine/BrowserPage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Before the QApplication of the test main: what the program's main does first.
const bool g_prepared = [] {
    static char name[] = "libwebview_tests";
    char* argv[] = {name, nullptr};
    BrowserApp::beforeApplication(1, argv);
    return true;
}();

CefManager* g_shared = nullptr;

// Deletes the shared manager after the last test, while the QApplication still exists: pages
// left open by a failed test go before their profile.
class SharedManagerEnd : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete g_shared;
        g_shared = nullptr;
    }
};

// googletest takes ownership of the environment and deletes it, so nothing here does.
const bool g_environment = [] {
    ::testing::AddGlobalTestEnvironment(new SharedManagerEnd);
    return true;
}();

} // namespace

namespace webtest {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

CefManager& manager()
{
    // The folders are set first, so the manager is constructed and initialised with them in place.
    if (!g_shared) {
        CefManager::setStorageFolder(folder().filePath("profile"));
        CefManager::setLocalSchemeRoot(folder().filePath("served"));
        g_shared = new CefManager;
        g_shared->initialize();
    }
    return *g_shared;
}

QUrl writePage(const QString& name, const QString& html)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QUrl();
    file.write(html.toUtf8());
    return QUrl::fromLocalFile(path);
}

// The condition runs on the calling thread and is tested before the first wait, so one that
// already holds returns at once without processing events. A condition that is always false makes
// a plain pause with events running.
bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QVariant evaluate(ICefCaptureCallback* client, const QString& script, int timeoutMs)
{
    BrowserManager* browser = manager().findBrowser(client);
    if (!browser)
        return QVariant();
    // Shared with the callback by value: the script may answer after a time-out, when this
    // function's locals are gone.
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    browser->page()->runJavaScript(script, [result, done](const QVariant& value) {
        *result = value;
        *done = true;
    });
    if (!waitFor([&] { return *done; }, timeoutMs))
        return QVariant();
    return *result;
}

void FakeClient::videoCaptureData(const unsigned char* buffer, int width, int height)
{
    QImage copy(buffer, width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    QMutexLocker lock(&m_mutex);
    // The first image only wraps the caller's buffer; copy() takes the pixels, so the frame
    // outlives this call.
    m_last = copy.copy();
    ++m_frames;
}

void FakeClient::audioCaptureData(const float** data, int channels, int sampleRate, int frames)
{
    QMutexLocker lock(&m_mutex);
    // Counted before the null check, so a second stop call raises both counters.
    if (m_stops > 0)
        ++m_afterStop;
    if (!data) {
        ++m_stops;
        return;
    }
    m_rate = sampleRate;
    // With no channels the rate is still recorded but no sample is added.
    if (channels > 0)
        for (int i = 0; i < frames; ++i)
            m_samples.append(data[0][i]);
}

void FakeClient::urlChange(const QUrl& url)
{
    QMutexLocker lock(&m_mutex);
    m_urls.append(url);
}

int FakeClient::frames() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames;
}

QImage FakeClient::lastFrame() const
{
    QMutexLocker lock(&m_mutex);
    return m_last;
}

QList<QUrl> FakeClient::urls() const
{
    QMutexLocker lock(&m_mutex);
    return m_urls;
}

QVector<float> FakeClient::samples() const
{
    QMutexLocker lock(&m_mutex);
    return m_samples;
}

int FakeClient::audioRate() const
{
    QMutexLocker lock(&m_mutex);
    return m_rate;
}

int FakeClient::stops() const
{
    QMutexLocker lock(&m_mutex);
    return m_stops;
}

int FakeClient::audioCallsAfterStop() const
{
    QMutexLocker lock(&m_mutex);
    return m_afterStop;
}

// The stop count is reset too, otherwise the next packet would count as arriving after a stop. The
// rate stays.
void FakeClient::clearAudio()
{
    QMutexLocker lock(&m_mutex);
    m_samples.clear();
    m_stops = 0;
    m_afterStop = 0;
}

} // namespace webtest
