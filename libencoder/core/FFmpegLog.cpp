#include "libencoder/core/FFmpegLog.h"

#include "libcommon/presets/SecretMask.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

QMutex& secretsMutex()
{
    static QMutex m;
    return m;
}

QStringList& secrets()
{
    static QStringList list;
    return list;
}

void bridge(void* avcl, int level, const char* fmt, va_list args)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[2048];
    int prefix = 1;
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(avcl, level, fmt, copy, line, sizeof(line), &prefix);
    va_end(copy);
    QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty())
        return;
    text = FFmpegLog::redact(text);
    if (level <= AV_LOG_ERROR)
        qWarning().noquote() << "FFMPEG:" << text;
    else
        qInfo().noquote() << "FFMPEG:" << text;
}

} // namespace

namespace FFmpegLog {

void install()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(bridge); });
}

void registerSecrets(const QStringList& list)
{
    QMutexLocker lock(&secretsMutex());
    for (const QString& s : list)
        if (!s.isEmpty())
            secrets().append(s);
}

void unregisterSecrets(const QStringList& list)
{
    QMutexLocker lock(&secretsMutex());
    for (const QString& s : list)
        if (!s.isEmpty())
            secrets().removeOne(s);
}

QString redact(const QString& line)
{
    QStringList known;
    {
        QMutexLocker lock(&secretsMutex());
        known = secrets();
    }
    // percent-encoded forms of the secrets can appear inside addresses
    QStringList all = known;
    for (const QString& s : known) {
        const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(s));
        if (encoded != s)
            all.append(encoded);
    }
    return SecretMask::text(line, all);
}

} // namespace FFmpegLog
