#pragma once
// Process set-up of the embedded browser: the Chromium switches every page process gets, the
// local scheme's registration and the Qt attributes that must be in place before the
// QApplication exists. The program's main calls beforeApplication() first thing; the browser
// manager calls prepare() when it starts, which does what may still be done that late.
//
// Threads: beforeApplication() on the main thread before the QApplication; the rest is pure.

#include <QString>
#include <QStringList>

class BrowserApp {
public:
    explicit BrowserApp(bool enableGpu) : m_enableGpu(enableGpu) {}

    bool enableGpu() const { return m_enableGpu; }

    // The switches added to a process's command line (given without the program name):
    // without enableGpu and without "--enable-gpu" on it, and in the browser process itself
    // (no "--type=" switch), the two GPU switches; always the autoplay switch.
    QStringList commandLineSwitches(const QStringList& commandLine) const;
    // existing (the value already in the environment) followed by switches, space-separated.
    static QString chromiumFlags(const QString& existing, const QStringList& switches);

    // Before the QApplication: registers the local scheme, shares GL contexts, picks the
    // software scene graph, sets the Chromium switches from the program's arguments and, only
    // when running as root, switches Chromium's sandbox off.
    static void beforeApplication(int argc, char** argv);
    // When the browser manager starts: whatever beforeApplication() would have set and can
    // still be set (switches, sandbox rule, scene graph). Once per process.
    static void prepare();
    static bool schemeRegistered();

    // The scheme of local files below the served folder.
    static constexpr const char* kLocalScheme = "tqlocal";

private:
    static void applySwitches(const QStringList& commandLine);

    bool m_enableGpu;
};
