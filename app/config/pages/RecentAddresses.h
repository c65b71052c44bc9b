#pragma once
// The recent-address lists the network pages keep in the settings ("connectionUrls",
// "hlsRecentUrls", ...): a list of addresses without user information or secret query items,
// oldest first, one entry per exact text. An address that carried secrets keeps its full form in
// the credential store, keyed by the list and the listed form, so picking the entry again gives
// the full address back. The input configuration and the studio's stream pages share them.
//
// Thread: the user-interface thread.

#include <QString>
#include <QStringList>

namespace recentaddresses {

// The list as stored (empty entries included).
QStringList entries(const QString& key);
// Appends the address's listed form when the list does not hold it, keeps its secrets in the
// credential store (or drops an old secret of that entry when it has none); the listed form.
QString remember(const QString& key, const QString& address);
// Removes every entry of the text, and its secret.
void forget(const QString& key, const QString& listed);
// The full address of a listed one (its secrets back from the credential store); an address
// that still carries secrets, or one without a stored secret, as given.
QString recall(const QString& key, const QString& listed);

} // namespace recentaddresses
