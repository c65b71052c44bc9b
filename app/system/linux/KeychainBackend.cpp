// The system's secret service (libsecret through QtKeychain) as the credential store's backend.
// Each call waits for its job in a local event loop, at most a few seconds.

#include "app/system/CredentialStore.h"

#include <qt5keychain/keychain.h>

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

class KeychainBackend : public CredentialStore::Backend {
public:
    bool read(const QString& service, const QString& account, QString& secret, bool& found) override
    {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(account);
        found = false;
        if (!runJob(job) || !reachable(job.error()))
            return false;
        found = job.error() == QKeychain::NoError;
        secret = found ? job.textData() : QString();
        return true;
    }
    bool write(const QString& service, const QString& account, const QString& secret) override
    {
        QKeychain::WritePasswordJob job(service);
        job.setKey(account);
        job.setTextData(secret);
        return runJob(job) && job.error() == QKeychain::NoError;
    }
    bool remove(const QString& service, const QString& account) override
    {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(account);
        return runJob(job) && reachable(job.error());
    }
};

} // namespace

std::unique_ptr<CredentialStore::Backend> CredentialStore::systemBackend()
{
    return std::make_unique<KeychainBackend>();
}
