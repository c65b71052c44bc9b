#pragma once
// CPU time of this process and its descendants read from /proc, whole and by thread name: what
// a benchmark of the program's road reports about where its CPU goes.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QList>
#include <QPair>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace benchcpu {

// The CPU seconds this process has used, user and system, its threads included.
inline double ownSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

struct Task {
    int pid = 0;
    int parent = 0;
    QString name;
    double seconds = 0.0;
};

inline bool readStat(const QString& path, Task& task)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < 0)
        return false;
    task.name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    const QList<QByteArray> f = line.mid(close + 2).split(' ');
    // After the command: state(0) ppid(1) ... utime(11) stime(12).
    if (f.size() < 13)
        return false;
    task.parent = f[1].toInt();
    task.seconds = (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
    return true;
}

// The processes below this one (this one included), by pid.
inline std::map<int, Task> tree()
{
    std::map<int, Task> all;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        Task task;
        if (ok && readStat(QString("/proc/%1/stat").arg(pid), task)) {
            task.pid = pid;
            all[pid] = task;
        }
    }
    const int self = int(getpid());
    std::map<int, Task> mine;
    for (const auto& [pid, task] : all) {
        int p = pid;
        for (int depth = 0; depth < 16 && p > 1; ++depth) {
            if (p == self) {
                mine[pid] = task;
                break;
            }
            p = all.count(p) ? all[p].parent : 0;
        }
    }
    return mine;
}

// CPU seconds of the whole tree but the processes of the excluded commands (a local server the
// benchmark runs beside the program); finished children that were waited for are not in /proc:
// take them from getrusage where that matters.
inline double treeSeconds(const QStringList& excluded = {})
{
    double total = 0.0;
    for (const auto& entry : tree())
        if (!excluded.contains(entry.second.name))
            total += entry.second.seconds;
    return total;
}

// CPU seconds by thread name over the tree: this process's threads by their own names (digits
// at the end dropped, so a pool is one row), each child process whole under its command name.
inline QMap<QString, double> byThread()
{
    QMap<QString, double> rows;
    const int self = int(getpid());
    Task own;
    const QString selfName = readStat(QString("/proc/%1/stat").arg(self), own) ? own.name : QString();
    for (const auto& [pid, task] : tree()) {
        if (pid != self) {
            rows["child " + task.name] += task.seconds;
            continue;
        }
        for (const QString& tid : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            Task thread;
            if (!readStat(QString("/proc/%1/task/%2/stat").arg(pid).arg(tid), thread))
                continue;
            QString name = thread.name;
            while (!name.isEmpty() && (name.back().isDigit() || name.back() == ':' || name.back() == '-'))
                name.chop(1);
            if (tid.toInt() == pid)
                name = "main (window, views)";
            else if (thread.name == selfName)
                name = "unnamed (decoders')"; // the threads a library starts keep the program's name
            rows[name.isEmpty() ? thread.name : name] += thread.seconds;
        }
    }
    return rows;
}

// Prints each thread's (and child's) share of the wall time between two readings of byThread(),
// the busiest first, those under least (half a percent unless told) left out, each line after
// indent spaces.
inline void printThreads(const QMap<QString, double>& start, const QMap<QString, double>& end, double wall, int indent,
                         double least = 0.005)
{
    QList<QPair<double, QString>> rows;
    for (auto it = end.cbegin(); it != end.cend(); ++it) {
        const double used = it.value() - start.value(it.key());
        if (used / wall >= least)
            rows.append({used / wall, it.key()});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& row : rows)
        std::printf("%*s%-24s %.3f\n", indent, "", qPrintable(row.second), row.first);
}

} // namespace benchcpu
