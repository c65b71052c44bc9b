#pragma once
// The stream key typed for each fixed-list destination, by provider name. The settings value
// "tq.stream.key" keeps the names only; each key lives in the credential store. A plain key an
// earlier version left in the map is still read, and moves into the store (blanked in the map)
// at the next write.
//
// Thread: the user-interface thread.

#include <QString>

namespace StreamKeys {

// The settings key of the map.
QString settingsKey();
// The stored key of the provider (exact, case-sensitive name); empty when there is none.
QString read(const QString& provider);
// Stores the provider's key; the other providers' entries keep their keys.
void write(const QString& provider, const QString& key);

} // namespace StreamKeys
