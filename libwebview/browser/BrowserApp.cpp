#include "libwebview/browser/BrowserApp.h"

#include <QCoreApplication>
#include <QtDebug>

#ifdef TQ_WITH_BROWSER
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineUrlScheme>
#endif

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<bool> g_prepared{false};
std::atomic<bool> g_schemeRegistered{false};

} // namespace

QStringList BrowserApp::commandLineSwitches(const QStringList& commandLine) const
{
    QStringList switches;
    if (!m_enableGpu) {
        bool gpuAsked = false;
        QString type;
        for (const QString& argument : commandLine) {
            if (argument == "--enable-gpu")
                gpuAsked = true;
            else if (argument.startsWith("--type="))
                type = argument.mid(7);
        }
        if (!gpuAsked && type.isEmpty())
            switches << "--disable-gpu"
                     << "--disable-gpu-compositing";
    }
    switches << "--autoplay-policy=no-user-gesture-required";
    return switches;
}

QString BrowserApp::chromiumFlags(const QString& existing, const QStringList& switches)
{
    QStringList parts;
    if (!existing.trimmed().isEmpty())
        parts << existing.trimmed();
    parts << switches;
    return parts.join(' ');
}

void BrowserApp::applySwitches(const QStringList& commandLine)
{
    if (g_prepared.exchange(true))
        return;
    const BrowserApp app(false);
    const QString flags = chromiumFlags(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"),
                                        app.commandLineSwitches(commandLine));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.toUtf8());
    // Chromium's sandbox stays on for users; as root Chromium refuses to start with it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#ifdef TQ_WITH_BROWSER
    // Pages are grabbed from a software scene graph: far cheaper than GL on a software
    // rasteriser, and it keeps the page's drawing off the engine's GL contexts.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
#endif
}

void BrowserApp::beforeApplication(int argc, char** argv)
{
    QStringList commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef TQ_WITH_BROWSER
    if (!g_schemeRegistered.exchange(true)) {
        QWebEngineUrlScheme scheme(kLocalScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        // Local: only local pages (files, resources, this scheme) may load from it; its own
        // pages have the rights of local file pages, so they may load from it too.
        scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
#endif
    applySwitches(commandLine);
}

void BrowserApp::prepare()
{
    QStringList commandLine;
    if (QCoreApplication::instance())
        commandLine = QCoreApplication::arguments().mid(1);
    applySwitches(commandLine);
}

bool BrowserApp::schemeRegistered()
{
    return g_schemeRegistered.load();
}
