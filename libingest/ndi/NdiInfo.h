#pragma once
// The NDI senders of one host as the source lists show them: the machine name, its sources
// (display name and {address: full NDI name}) and the host that groups them. Plain values,
// registered with Qt's meta types by the NDI manager so lists travel through queued signals.
// ndiSourceGroups() builds the list from the runtime's (or DNS-SD's) names and addresses;
// both finders use it.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

struct NdiSource {
    QString name; // display name; empty when the NDI name has no whitespace
    QMap<QString, QString> addresses; // one entry: "host:port" -> full NDI name
};

struct NdiInfo {
    QString machine;
    QList<NdiSource> sources;
    QString host;
};

// Same display names and addresses in the same order.
bool operator==(const NdiSource& a, const NdiSource& b);
// Same machine and sources; the host takes no part.
bool operator==(const NdiInfo& a, const NdiInfo& b);
inline bool operator!=(const NdiInfo& a, const NdiInfo& b) { return !(a == b); }

// The display name of a full NDI name ("PC (Cam (1))" -> "Cam1"); machine receives the
// machine part when the name has one (left untouched otherwise).
QString ndiDisplayName(const QString& fullName, QString* machine);

// One record per distinct host of the addresses (hash-set order), each with its sources in
// the given order. names[i] is announced at addresses[i] ("host:port").
QList<NdiInfo> ndiSourceGroups(const QStringList& names, const QStringList& addresses);

Q_DECLARE_METATYPE(NdiInfo)
Q_DECLARE_METATYPE(QList<NdiInfo>)
