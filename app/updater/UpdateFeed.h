#pragma once
// The update feed address: the feed host (a build setting, empty in builds without one), the
// path "/app.update" and the query product, platform, arch and meta, every value
// percent-encoded. Only HTTPS hosts are accepted, and the machine description carries no
// address or machine identifier: an empty result means "no update check".

#include <QJsonObject>
#include <QString>

class UpdateFeed {
public:
    // The description sent as "meta": os version, machine, version, cpu, memory, gpu, gpu memory.
    static QJsonObject machineDescription();
    // The full address, or empty when feedHost is empty or not an https:// address.
    static QString address(const QString& feedHost, const QString& product, const QJsonObject& meta);
    // The build's feed host (TQ_UPDATE_FEED), empty when the build sets none.
    static QString configuredHost();
    // The build's package signing key (TQ_UPDATE_KEY, Base64 of a raw 32-byte Ed25519 public
    // key); empty when the build sets none or it is malformed, and then nothing installs.
    static QByteArray configuredKey();
};
