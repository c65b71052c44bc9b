/*
 * Keeps the process-wide list of guest call services and the local addresses, reads and writes the
 * services as an INI file, and turns a service's STUN and TURN entries into the URL form with "//"
 * and embedded credentials. The two stored lists sit behind one mutex and go in and out by value,
 * so a caller works on its own copy without the lock. Loading and saving don't touch the stored
 * list: a loaded list takes effect only once it is passed to setServices.
 */
#include "librtcpeer/peer/GuestCallServices.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QUrl>

namespace GuestCallServices {
namespace {

// Guards both lists below.
QMutex s_mutex;
QList<GuestCallService> s_services;
QStringList s_localAddresses;

// "scheme:host:port" → "host:port" when the scheme matches and something follows it.
QString hostPort(const QString& url, const QLatin1String& scheme)
{
    // The match is case-sensitive, and an empty URL fails here, so an unset server yields an empty
    // result.
    if (!url.startsWith(scheme))
        return QString();
    QString rest = url.mid(scheme.size());
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    // An "@" would clash with the credentials turnServerUrl puts in front, and a "/" would start a
    // path.
    if (rest.isEmpty() || rest.contains(QLatin1Char('@')) || rest.contains(QLatin1Char('/')))
        return QString();
    return rest;
}

} // namespace

QString stunServerUrl(const QString& stunUrl)
{
    const QString rest = hostPort(stunUrl, QLatin1String("stun:"));
    return rest.isEmpty() ? QString() : QStringLiteral("stun://") + rest;
}

QString turnServerUrl(const QString& turnUrl, const QString& user, const QString& password)
{
    const QString rest = hostPort(turnUrl, QLatin1String("turn:"));
    if (rest.isEmpty())
        return QString();
    // Encoded so that a separator inside a credential can't split the URL: user "a@b" becomes
    // "a%40b".
    const QString u = QString::fromLatin1(QUrl::toPercentEncoding(user));
    const QString p = QString::fromLatin1(QUrl::toPercentEncoding(password));
    return QStringLiteral("turn://") + u + QLatin1Char(':') + p + QLatin1Char('@') + rest;
}

IceServerSettings iceServersFor(const QList<GuestCallService>& list, const QString& url)
{
    IceServerSettings out;
    for (const GuestCallService& s : list) {
        // The whole string must be equal, so even a trailing slash makes a difference; the first
        // match wins over later duplicates.
        if (s.signallingUrl != url)
            continue;
        out.stunServer = stunServerUrl(s.stunUrl);
        out.turnServer = turnServerUrl(s.turnUrl, s.userName, s.password);
        break;
    }
    return out;
}

QList<GuestCallService> services()
{
    QMutexLocker lock(&s_mutex);
    return s_services;
}

void setServices(const QList<GuestCallService>& list)
{
    QMutexLocker lock(&s_mutex);
    s_services = list;
}

QStringList localAddresses()
{
    QMutexLocker lock(&s_mutex);
    return s_localAddresses;
}

void setLocalAddresses(const QStringList& addresses)
{
    QMutexLocker lock(&s_mutex);
    s_localAddresses = addresses;
}

QList<GuestCallService> load(const QString& path)
{
    QList<GuestCallService> list;
    QSettings settings(path, QSettings::IniFormat);
    // Zero when the file or the array is missing, which gives an empty list.
    const int n = settings.beginReadArray(QStringLiteral("GuestCallServices"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        GuestCallService s;
        s.signallingUrl = settings.value(QStringLiteral("signallingUrl")).toString();
        s.stunUrl = settings.value(QStringLiteral("stunUrl")).toString();
        s.turnUrl = settings.value(QStringLiteral("turnUrl")).toString();
        s.userName = settings.value(QStringLiteral("userName")).toString();
        s.password = settings.value(QStringLiteral("password")).toString();
        list.append(s);
    }
    settings.endArray();
    return list;
}

bool save(const QString& path, const QList<GuestCallService>& list)
{
    {
        // Create the file owner-only before the password goes into it.
        QFile file(path);
        // Truncating also drops entries of a longer, earlier list.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.beginWriteArray(QStringLiteral("GuestCallServices"), list.size());
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("signallingUrl"), list[i].signallingUrl);
        settings.setValue(QStringLiteral("stunUrl"), list[i].stunUrl);
        settings.setValue(QStringLiteral("turnUrl"), list[i].turnUrl);
        settings.setValue(QStringLiteral("userName"), list[i].userName);
        settings.setValue(QStringLiteral("password"), list[i].password);
    }
    settings.endArray();
    // Writes the values out now, so that the status returned below covers the write.
    settings.sync();
    // Repeated because QSettings may replace the file when it writes.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return settings.status() == QSettings::NoError;
}

} // namespace GuestCallServices
