/*
 * Looks values up in two places: addresses in the program's own settings, client values in a
 * separate INI file whose permissions are tested at each lookup. Nothing is cached, so a changed
 * value counts from the next call.
 */
#include "app/outputs/providers/ServiceSettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace ServiceSettings {

QString address(const QString& service, const QString& key, const QString& fallback)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("tq.service.") + service);
    const QString value = settings.value(key).toString();
    // An entry that is present but empty counts as not set.
    return value.isEmpty() ? fallback : value;
}

QString clientFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("service-clients.ini"));
}

QString clientValue(const QString& service, const QString& key)
{
    const QString path = clientFile();
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // One of the four bits is enough to refuse the file: mode 0640 has ReadGroup and gives an
    // empty value, 0600 passes.
    if (info.permissions() & others) {
        static bool warned = false;
        if (!warned)
            qWarning().noquote() << "Ignoring" << path << "because other users may read it; allow its owner only.";
        warned = true;
        return {};
    }
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(service);
    return file.value(key).toString();
}

} // namespace ServiceSettings
