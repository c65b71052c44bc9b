#pragma once
// What the benchmarks of the program's road read from the files both sides wrote: the frames and
// seconds ffprobe decodes, the x264 options libx264 wrote into a stream and where two such sets
// differ, and the machine's load beside a figure.

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace roadfiles {

// The one-minute load average, or -1 where it cannot be read.
inline double loadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 0).toDouble() : -1.0;
}

inline QString probe(const QString& file, const QStringList& what)
{
    QProcess p;
    p.start("ffprobe", QStringList{"-v", "error"} + what + QStringList{"-of", "csv=p=0", file});
    p.waitForFinished(120000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The options libx264 wrote into the stream it made ("cabac=1 ref=1 ... threads=22 ..."), name to
// value; empty where the file holds none.
inline QMap<QString, QString> x264Options(const QString& file)
{
    QMap<QString, QString> options;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return options;
    const QByteArray head = f.read(4 << 20);
    const int at = head.indexOf("x264 - core");
    const int from = at < 0 ? -1 : head.indexOf("options: ", at);
    if (from < 0)
        return options;
    const int end = head.indexOf('\0', from);
    const QString text = QString::fromLatin1(head.mid(from + 9, end < 0 ? -1 : end - from - 9));
    for (const QString& pair : text.split(' ', Qt::SkipEmptyParts))
        options.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return options;
}

// The options as libx264 wrote them, in its order of names (alphabetical here).
inline QString optionsText(const QMap<QString, QString>& options)
{
    if (options.isEmpty())
        return QStringLiteral("(none found)");
    QStringList pairs;
    for (auto it = options.begin(); it != options.end(); ++it)
        pairs << it.key() + "=" + it.value();
    return pairs.join(' ');
}

// Where the program's encoder settings differ from the tool's: "same" when they match.
inline QString optionDifferences(const QMap<QString, QString>& ours, const QMap<QString, QString>& theirs)
{
    if (ours.isEmpty() || theirs.isEmpty())
        return "unknown (no x264 options in a file)";
    QStringList differences;
    QStringList names = ours.keys() + theirs.keys();
    names.removeDuplicates();
    for (const QString& name : names) {
        if (ours.value(name) != theirs.value(name))
            differences << QString("%1 %2/%3").arg(name, ours.value(name, "-"), theirs.value(name, "-"));
    }
    return differences.isEmpty() ? "same" : differences.join(", ") + " (program/tool)";
}

// What ffprobe decodes of a file: the picture's frames and seconds, the sound's seconds.
struct Kept {
    int frames = -1;
    double video = 0.0;
    double sound = 0.0;
};

inline Kept keptIn(const QString& file)
{
    Kept k;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return k;
    bool ok = false;
    const int frames = probe(file, {"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames"})
                           .toInt(&ok);
    if (ok)
        k.frames = frames;
    // a stream as the server kept it may carry its length in the container only
    k.video = probe(file, {"-select_streams", "v:0", "-show_entries", "stream=duration"}).toDouble();
    if (k.video <= 0)
        k.video = probe(file, {"-show_entries", "format=duration"}).toDouble();
    k.sound = probe(file, {"-select_streams", "a:0", "-show_entries", "stream=duration"}).toDouble();
    return k;
}

} // namespace roadfiles
