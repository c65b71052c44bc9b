/*
 * Passes FFmpeg's warnings and errors to Qt's log with the registered secrets masked and repeats
 * counted. The callback masks through redact(), which reads the list that registering and
 * unregistering change, so a secret must be registered before a message can carry it.
 */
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
    // FFmpeg's levels grow as messages matter less, so this drops info, verbose and debug.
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
    // Masked before the comparison below, so the kept last message is the masked text too.
    text = FFmpegLog::redact(text);
    {
        // A codec that says the same every frame (a rate control that cannot reach its rate)
        // is told once, then counted: after 10 and 100 repeats, every 1000, and when another
        // message comes.
        static QMutex repeatMutex;
        static QString last;
        static int repeats = 0;
        const auto counted = [](int n) { return n == 10 || n == 100 || (n > 0 && n % 1000 == 0); };
        QMutexLocker lock(&repeatMutex);
        if (text == last) {
            if (counted(++repeats))
                qInfo().noquote() << "FFMPEG: the last message came" << repeats << "more times";
            return;
        }
        // Tells a count not yet logged: after 57 repeats the log last said 10, so 57 is told now;
        // after exactly 100 it was told already.
        if (repeats > 0 && !counted(repeats))
            qInfo().noquote() << "FFMPEG: the last message came" << repeats << "more times";
        last = text;
        repeats = 0;
    }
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
    // Registering keeps duplicates and this takes out one entry per call, so a secret registered
    // twice stays masked until it is unregistered twice.
    QMutexLocker lock(&secretsMutex());
    for (const QString& s : list)
        if (!s.isEmpty())
            secrets().removeOne(s);
}

QString redact(const QString& line)
{
    QStringList known;
    {
        // Held only for the copy, so the encoding and masking run without the lock.
        QMutexLocker lock(&secretsMutex());
        known = secrets();
    }
    // percent-encoded forms of the secrets can appear inside addresses
    QStringList all = known;
    for (const QString& s : known) {
        const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(s));
        // A secret such as abc1 encodes to itself and needs no second entry; a/b also adds a%2Fb.
        if (encoded != s)
            all.append(encoded);
    }
    return SecretMask::text(line, all);
}

} // namespace FFmpegLog
