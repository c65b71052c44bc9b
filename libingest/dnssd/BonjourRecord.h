#pragma once
// One DNS-SD service instance: its name, its registration type ("_ndi._tcp") and the domain it
// was found or registered in. A value type registered with Qt's meta types (also as a list)
// so that it travels in queued signals.

#include <QList>
#include <QMetaType>
#include <QString>

struct BonjourRecord {
    BonjourRecord() = default;
    BonjourRecord(const QString& name, const QString& type, const QString& domain)
        : serviceName(name), registeredType(type), replyDomain(domain)
    {
    }
    QString serviceName;
    QString registeredType;
    QString replyDomain;

    bool operator==(const BonjourRecord& other) const
    {
        return serviceName == other.serviceName && registeredType == other.registeredType &&
               replyDomain == other.replyDomain;
    }
};

// Registers the two meta types (once).
void registerBonjourTypes();

Q_DECLARE_METATYPE(BonjourRecord)
Q_DECLARE_METATYPE(QList<BonjourRecord>)
