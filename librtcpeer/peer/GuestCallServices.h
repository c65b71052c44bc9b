#pragma once
// The guest-call services a call may use: each entry names the signalling server it belongs
// to and that service's STUN and TURN servers. A call takes the first entry whose signalling
// address equals its own, as whole text; without one it uses only its own host candidates.
// The table lives in a settings file readable only by its owner, since it holds the TURN
// password; the TURN address built from it is never logged. Pure functions, any thread.

#include <QList>
#include <QString>
#include <QStringList>

struct GuestCallService {
    QString signallingUrl;
    QString stunUrl; // "stun:" host ":" port
    QString turnUrl; // "turn:" host ":" port
    QString userName;
    QString password;
};

// The ICE server properties of the peer connection for one call.
struct IceServerSettings {
    QString stunServer; // "stun://host:port" or empty
    QString turnServer; // "turn://user:password@host:port" (percent-encoded) or empty
};

namespace GuestCallServices {

// "stun:h:p" becomes "stun://h:p"; anything else gives an empty text.
QString stunServerUrl(const QString& stunUrl);
// "turn:h:p" with user and password becomes "turn://user:password@h:p", both percent-encoded.
QString turnServerUrl(const QString& turnUrl, const QString& user, const QString& password);
// The settings of the first entry whose signallingUrl equals url; empty ones without a match.
IceServerSettings iceServersFor(const QList<GuestCallService>& services, const QString& url);

// The process-wide table (empty until set; loaded from the settings by the program).
QList<GuestCallService> services();
void setServices(const QList<GuestCallService>& services);
// Host addresses ICE gathers candidates on; empty (the default) means every interface.
QStringList localAddresses();
void setLocalAddresses(const QStringList& addresses);
// Reads and writes the table as an INI file made readable and writable by its owner only.
QList<GuestCallService> load(const QString& path);
bool save(const QString& path, const QList<GuestCallService>& services);

} // namespace GuestCallServices
