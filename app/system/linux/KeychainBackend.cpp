// The system's secret service (libsecret through QtKeychain) as the credential store's backend.
// Each call waits for its job in a local event loop, at most a few seconds.

#include "app/system/CredentialStore.h"

#include <qt5keychain/keychain.h>

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int kJobTimeoutMs = 5000;

// Runs the job to its end; false when it did not finish in time.
bool runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kJobTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

bool reachable(QKeychain::Error error)
{
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

// Says once why the secret service refused (the text names no secret).
bool refused(const QKeychain::Job& job, bool finished)
{
    static bool said = false;
    if (!said)
        qWarning().noquote() << "Secret service:" << (finished ? job.errorString() : QStringLiteral("no answer in time"));
    said = true;
    return false;
}

class KeychainBackend : public CredentialStore::Backend {
public:
    bool read(const QString& service, const QString& account, QString& secret, bool& found) override
    {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(account);
        found = false;
        const bool finished = runJob(job);
        if (!finished || !reachable(job.error()))
            return refused(job, finished);
        found = job.error() == QKeychain::NoError;
        secret = found ? job.textData() : QString();
        return true;
    }
    bool write(const QString& service, const QString& account, const QString& secret) override
    {
        QKeychain::WritePasswordJob job(service);
        job.setKey(account);
        job.setTextData(secret);
        const bool finished = runJob(job);
        return (finished && job.error() == QKeychain::NoError) || refused(job, finished);
    }
    bool remove(const QString& service, const QString& account) override
    {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(account);
        const bool finished = runJob(job);
        return (finished && reachable(job.error())) || refused(job, finished);
    }
};

} // namespace

std::unique_ptr<CredentialStore::Backend> CredentialStore::systemBackend()
{
    return std::make_unique<KeychainBackend>();
}
