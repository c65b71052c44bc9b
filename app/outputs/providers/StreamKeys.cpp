/*
 * Keeps each key in the credential store under an account made from the provider name, with a
 * settings map beside it. Reading asks the store first and then the map, and moves nothing;
 * writing goes through the whole map before it stores the one key.
 */
#include "app/outputs/providers/StreamKeys.h"

#include "app/outputs/StreamingManager.h"
#include "app/system/CredentialStore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariantMap>

namespace {

QString account(const QString& provider)
{
    return QStringLiteral("tq.stream.key/%1").arg(provider);
}

QString label(const QString& provider)
{
    return QCoreApplication::translate("StreamKeys", "the %1 destination").arg(provider);
}

} // namespace

QString StreamKeys::settingsKey()
{
    return QStringLiteral("tq.stream.key");
}

QString StreamKeys::read(const QString& provider)
{
    const QString stored = CredentialStore::read(StreamingManager::credentialService(), account(provider));
    if (!stored.isEmpty())
        return stored;
    const QVariantMap map = QSettings().value(settingsKey()).toMap();
    const auto it = map.constFind(provider);
    return it == map.constEnd() ? QString() : it.value().toString();
}

void StreamKeys::write(const QString& provider, const QString& key)
{
    QSettings settings;
    QVariantMap map = settings.value(settingsKey()).toMap();
    // Plain keys of earlier versions move into the store first.
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString plain = it.value().toString();
        // The provider being written is left out, as its key is replaced or removed below. With A
        // holding "k1" and B "k2", writing "k3" for A stores B's "k2", then A's "k3", and leaves
        // both texts in the map empty.
        if (!plain.isEmpty() && it.key() != provider)
            CredentialStore::write(StreamingManager::credentialService(), account(it.key()), plain, label(it.key()));
        it.value() = QString();
    }
    if (key.isEmpty())
        CredentialStore::remove(StreamingManager::credentialService(), account(provider), label(provider));
    else
        CredentialStore::write(StreamingManager::credentialService(), account(provider), key, label(provider));
    // Done after a removal too: the name stays, and its empty text makes read return an empty key.
    map.insert(provider, QString());
    settings.setValue(settingsKey(), map);
    settings.sync();
}
