/*
 * Runs ffmpeg and ffprobe as child processes and turns what they print or write into values a test
 * can compare. Each run goes through runTool, which blocks until the tool ends or its time is up
 * and reduces the outcome to true or false. The ffmpeg wrapper adds quiet, overwriting flags,
 * while the probing functions parse the captured text. Nothing is kept between calls.
 */
#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace tqtest {

std::unique_ptr<QTemporaryDir> scratchDir()
{
    auto dir = std::make_unique<QTemporaryDir>();
    dir->setAutoRemove(true);
    return dir;
}

bool runTool(const QString& program, const QStringList& args, int timeoutMs, QString* output)
{
    QProcess process;
    // ffmpeg logs to standard error, so without the merge silences() would find no report in the
    // output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    // A tool that ran but exited with an error still hands over its output; after a failed start
    // or a timeout *output is left untouched.
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ffmpeg(const QStringList& args, int timeoutMs)
{
    return runTool("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args, timeoutMs);
}

QString ffprobeJson(const QString& path)
{
    QString out;
    if (!runTool("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams", "-show_format", path},
                 kHungToolMs, &out))
        return QString();
    return out;
}

int decodedFrames(const QString& path)
{
    QString out;
    if (!runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                             "stream=nb_read_frames", "-of", "csv=p=0", path},
                 kHungToolMs, &out))
        return -1;
    return out.trimmed().toInt();
}

QByteArray rawPictures(const QString& file, const QString& filter, const QString& pixelFormat, const QString& raw)
{
    if (!ffmpeg({"-i", file, "-fps_mode", "passthrough", "-vf", filter, "-f", "rawvideo", "-pix_fmt", pixelFormat,
                 raw}))
        return QByteArray();
    QFile f(raw);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QVector<QPair<double, double>> silences(const QString& file)
{
    QString out;
    // Not run through ffmpeg(), whose "-loglevel error" would hide the silencedetect lines.
    runTool("ffmpeg", {"-hide_banner", "-nostats", "-i", file, "-vn", "-af", "silencedetect=noise=-40dB:d=0.04", "-f",
                       "null", "-"},
            120000, &out);
    QVector<QPair<double, double>> found;
    const QRegularExpression start("silence_start: (-?[0-9.]+)");
    const QRegularExpression end("silence_end: (-?[0-9.]+)");
    // Negative while no silence is open. "silence_start: 1.5" followed by "silence_end: 2" gives
    // (1.5, 2.0) and resets it.
    double open = -1.0;
    for (const QString& line : out.split('\n')) {
        const QRegularExpressionMatch s = start.match(line);
        if (s.hasMatch())
            open = s.captured(1).toDouble();
        const QRegularExpressionMatch e = end.match(line);
        if (e.hasMatch() && open >= 0.0) {
            found.append({open, e.captured(1).toDouble()});
            open = -1.0;
        }
    }
    if (open >= 0.0)
        found.append({open, 1e9});
    return found;
}

bool makeTestClip(const QString& path, double seconds, int width, int height, double fps, bool withAudio)
{
    QStringList args{"-f", "lavfi", "-i",
                     QString("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(width).arg(height).arg(fps).arg(seconds)};
    // The tone is a second input, so it must come before the output options, which ffmpeg applies
    // to the next file named.
    if (withAudio)
        args << "-f" << "lavfi" << "-i" << QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds);
    args << "-pix_fmt" << "yuv420p" << path;
    return ffmpeg(args);
}

} // namespace tqtest
