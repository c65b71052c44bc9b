#pragma once
// Where a streaming service is reached and the client it knows this program as. The addresses
// are settings, one group per service (so a test or an operator can point a service at another
// host); the client id and secret are read from a file only its owner may read,
// "service-clients.ini" in the program's configuration folder, with the same groups. They are
// never in the program, the repository or a log; a file readable by others is ignored.
//
// Thread: the user-interface thread.

#include <QString>

namespace ServiceSettings {

// The setting `key` of the service's group, `fallback` when it is not set.
QString address(const QString& service, const QString& key, const QString& fallback);
// "clientId" or "clientSecret" of the service from the owner-only file; empty without one.
QString clientValue(const QString& service, const QString& key);
// The file clientValue reads.
QString clientFile();

} // namespace ServiceSettings
