#include "testsupport/MediaFixtures.h"

#include <QProcess>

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
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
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
                 30000, &out))
        return QString();
    return out;
}

bool makeTestClip(const QString& path, double seconds, int width, int height, double fps, bool withAudio)
{
    QStringList args{"-f", "lavfi", "-i",
                     QString("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(width).arg(height).arg(fps).arg(seconds)};
    if (withAudio)
        args << "-f" << "lavfi" << "-i" << QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds);
    args << "-pix_fmt" << "yuv420p" << path;
    return ffmpeg(args);
}

} // namespace tqtest
