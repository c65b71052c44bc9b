#include "app/system/linux/OpenFilesLimit.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace OpenFilesLimit {

namespace {
// The given soft limit under the hard one; set before any thread runs, read-only afterwards
// (also by a child between fork and exec).
rlimit g_given{};
bool g_kept = false;
// The browser's switches, read when it starts.
constexpr const char* BrowserSwitches = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr const char* ZygotePrefix = "--zygote-cmd-prefix=";
} // namespace

bool raiseToHard()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // A program started by the program (a restart, an update) passes on the first one's limit,
    // unless it was given less.
    rlim_t given = limit.rlim_cur;
    bool inherited = false;
    const qulonglong before = qEnvironmentVariable(GivenLimitVariable).toULongLong(&inherited);
    if (inherited && before > 0 && rlim_t(before) < given)
        given = rlim_t(before);
    g_given = {given, limit.rlim_max};
    g_kept = true;
    qputenv(GivenLimitVariable, QByteArray::number(qulonglong(given)));
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    const rlim_t was = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        qWarning().noquote() << "Open files: the limit stays at" << quint64(was) << ":" << std::strerror(errno);
        return false;
    }
    qInfo().noquote() << "Open files: limit raised from" << quint64(was) << "to" << quint64(limit.rlim_cur)
                      << "; the programs started from here get" << quint64(given);
    return true;
}

void restoreGivenInChild()
{
    if (g_kept)
        syscall(SYS_prlimit64, 0, RLIMIT_NOFILE, &g_given, nullptr);
}

QString browserHelperSwitch(const QString& programFolder)
{
    rlimit limit{};
    if (!g_kept || getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= g_given.rlim_cur)
        return QString();
    const QString wrapper = programFolder + QStringLiteral("/givenlimits");
    const QFileInfo info(wrapper);
    // The browser splits its switches at blanks: a path with one cannot be passed.
    if (!info.isFile() || !info.isExecutable() || wrapper.contains(QLatin1Char(' ')))
        return QString();
    return QLatin1String(ZygotePrefix) + wrapper;
}

void passToBrowserHelpers()
{
    const QString switches = qEnvironmentVariable(BrowserSwitches);
    if (switches.contains(QLatin1String(ZygotePrefix)))
        return; // the operator's own, kept
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QString added = browserHelperSwitch(QFileInfo(program).path());
    if (added.isEmpty()) {
        rlimit limit{};
        if (g_kept && getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur > g_given.rlim_cur)
            qWarning().noquote() << "Open files: no wrapper beside" << program
                                 << "; the browser's helper processes keep the raised limit";
        return;
    }
    const QString joined = switches.trimmed().isEmpty() ? added : switches.trimmed() + QLatin1Char(' ') + added;
    qputenv(BrowserSwitches, joined.toLocal8Bit());
}

} // namespace OpenFilesLimit
