#include "app/system/CredentialStore.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

QString keyOf(const QString& service, const QString& account)
{
    return service + QLatin1Char('\n') + account;
}

class MemoryBackend : public CredentialStore::Backend {
public:
    bool read(const QString& service, const QString& account, QString& secret, bool& found) override
    {
        const auto it = secrets.constFind(keyOf(service, account));
        found = it != secrets.constEnd();
        secret = found ? it.value() : QString();
        return true;
    }
    bool write(const QString& service, const QString& account, const QString& secret) override
    {
        secrets.insert(keyOf(service, account), secret);
        return true;
    }
    bool remove(const QString& service, const QString& account) override
    {
        secrets.remove(keyOf(service, account));
        return true;
    }

private:
    QHash<QString, QString> secrets;
};

} // namespace

CredentialStore& CredentialStore::self()
{
    static CredentialStore store;
    return store;
}

CredentialStore::Backend* CredentialStore::backend()
{
    if (!m_backend)
        m_backend = systemBackend();
    return m_backend.get();
}

QString CredentialStore::unreachableText()
{
    return QCoreApplication::translate("CredentialStore",
                                       "The credential store cannot be reached: stream keys and passwords are kept for "
                                       "this run only and must be entered again at the next start.");
}

void CredentialStore::setNotice(std::function<void(const QString&)> notice) { self().m_notice = std::move(notice); }

void CredentialStore::unreachable()
{
    if (!m_warned)
        qWarning() << "The credential store cannot be reached: secrets are kept for this run only.";
    m_warned = true;
}

void CredentialStore::unreachableOnSave()
{
    unreachable();
    if (m_told || !m_notice)
        return;
    m_told = true;
    m_notice(unreachableText());
}

QString CredentialStore::read(const QString& service, const QString& account)
{
    CredentialStore& store = self();
    const QString key = keyOf(service, account);
    const auto kept = store.m_fallback.constFind(key);
    if (kept != store.m_fallback.constEnd())
        return kept.value();
    QString secret;
    bool found = false;
    if (!store.backend()->read(service, account, secret, found)) {
        store.unreachable();
        return QString();
    }
    return found ? secret : QString();
}

void CredentialStore::write(const QString& service, const QString& account, const QString& secret)
{
    CredentialStore& store = self();
    if (store.backend()->write(service, account, secret)) {
        store.m_fallback.remove(keyOf(service, account));
        return;
    }
    store.unreachableOnSave();
    store.m_fallback.insert(keyOf(service, account), secret);
}

void CredentialStore::remove(const QString& service, const QString& account)
{
    CredentialStore& store = self();
    store.m_fallback.remove(keyOf(service, account));
    if (!store.backend()->remove(service, account))
        store.unreachable();
}

void CredentialStore::setBackend(std::unique_ptr<Backend> backend)
{
    CredentialStore& store = self();
    store.m_backend = std::move(backend);
    store.m_fallback.clear();
    store.m_warned = false;
    store.m_told = false;
}

std::unique_ptr<CredentialStore::Backend> CredentialStore::memoryBackend()
{
    return std::make_unique<MemoryBackend>();
}
