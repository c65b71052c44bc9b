/*
 * Keeps each recent address in two places: its stripped form in a settings list, and the full
 * form, if it carried secrets, in the credential store under an account made of list key and
 * stripped form.
 */
#include "app/config/pages/RecentAddresses.h"

#include "app/inputs/SourcePath.h"
#include "app/system/CredentialStore.h"
#include "app/common/Identity.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

// The credential store account of a recent entry.
QString account(const QString& key, const QString& listed)
{
    return QStringLiteral("%1/%2").arg(key, listed);
}

// The recent entry as the operator sees it: its address without the secrets.
QString label(const QString& listed)
{
    return QCoreApplication::translate("RecentAddresses", "the recent address %1").arg(listed);
}

void writeList(const QString& key, const QStringList& list)
{
    QSettings settings;
    // sync writes the list out at once instead of at some later time.
    settings.setValue(key, list);
    settings.sync();
}

} // namespace

namespace recentaddresses {

QStringList entries(const QString& key)
{
    return QSettings().value(key, QStringList()).toStringList();
}

QString remember(const QString& key, const QString& address)
{
    // Two addresses that differ just in their secrets share one listed form, so the later one
    // replaces the stored full address and the list does not grow.
    const QString listed = SourcePath::withoutSecrets(address);
    if (listed != address)
        CredentialStore::write(Identity::product(), account(key, listed), address, label(listed));
    else
        CredentialStore::remove(Identity::product(), account(key, listed), label(listed));
    QStringList list = entries(key);
    if (!list.contains(listed))
        list.append(listed);
    writeList(key, list);
    return listed;
}

void forget(const QString& key, const QString& listed)
{
    QStringList list = entries(key);
    list.removeAll(listed);
    writeList(key, list);
    CredentialStore::remove(Identity::product(), account(key, listed), label(listed));
}

QString recall(const QString& key, const QString& listed)
{
    if (SourcePath::hasSecrets(listed))
        return listed;
    const QString full = CredentialStore::read(Identity::product(), account(key, listed));
    // The stored address counts only if stripping it gives the listed text again; otherwise the
    // listed form is returned.
    return !full.isEmpty() && SourcePath::withoutSecrets(full) == listed ? full : listed;
}

} // namespace recentaddresses
