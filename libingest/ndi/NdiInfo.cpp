/*
 * Turns parallel lists of NDI names and addresses into one record per host. Hosts are cut out of
 * the addresses first, then each host gathers its sources, whose names are shortened for display
 * along the way.
 */
#include "libingest/ndi/NdiInfo.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

bool operator==(const NdiSource& a, const NdiSource& b)
{
    return a.name == b.name && a.addresses == b.addresses;
}

bool operator==(const NdiInfo& a, const NdiInfo& b)
{
    return a.machine == b.machine && a.sources == b.sources;
}

QString ndiDisplayName(const QString& fullName, QString* machine)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    const QStringList parts = fullName.split(whitespace, Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return QString();
    if (machine)
        *machine = parts.first();
    // Traced for "PC (Cam (1))": dropping "PC" leaves " (Cam (1))", dropping each " (" leaves
    // "Cam1))", and dropping each ")" leaves "Cam1".
    QString name = fullName;
    name.remove(parts.first(), Qt::CaseSensitive);
    name.remove(QStringLiteral(" ("), Qt::CaseSensitive);
    name.remove(QStringLiteral(")"), Qt::CaseSensitive);
    return name;
}

namespace {

QString hostOf(const QString& address)
{
    // QUrl finds a host only after a scheme, so one is put in front: "studio:5961" gives "studio".
    // An address that does not parse gives an empty host.
    return QUrl(QStringLiteral("http://") + address).host(QUrl::FullyDecoded);
}

} // namespace

QList<NdiInfo> ndiSourceGroups(const QStringList& names, const QStringList& addresses)
{
    QSet<QString> hosts;
    QStringList hostOfSource;
    for (const QString& address : addresses) {
        hostOfSource.append(hostOf(address));
        hosts.insert(hostOfSource.last());
    }
    QList<NdiInfo> list;
    for (const QString& host : hosts) {
        NdiInfo info;
        info.host = host;
        // Stops at the shorter list, so a name without an address is left out.
        for (int i = 0; i < names.size() && i < addresses.size(); ++i) {
            if (hostOfSource.at(i) != host)
                continue;
            NdiSource source;
            source.name = ndiDisplayName(names.at(i), &info.machine);
            source.addresses.insert(addresses.at(i), names.at(i));
            info.sources.append(source);
        }
        list.append(info);
    }
    return list;
}
