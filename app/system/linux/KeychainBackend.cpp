// The system's secret service (libsecret through QtKeychain) as the credential store's backend.
// Each call is a request to the secret service's thread, which makes and starts the job there,
// and returns at once; the job's end tells the request's done on that thread. A service that
// never answers leaves the job (and the done) waiting: the credential store gives the backend
// one request at a time, so nothing else queues behind it here.

#include "app/system/CredentialStore.h"
#include "app/system/linux/SecretServiceThread.h"

#include <qt5keychain/keychain.h>

#include <QDebug>

#include <memory>

namespace {

enum class JobKind { Read, Write, Remove };

struct Request {
    JobKind kind = JobKind::Read;
    QString service;
    QString account;
    QString secret;
    // Told once, on the secret service's thread: the job's error and, for a read, its text.
    std::function<void(QKeychain::Error, const QString& errorString, const QString& secret)> done;
};

QKeychain::Job* makeJob(const Request& request)
{
    switch (request.kind) {
    case JobKind::Read:
        return new QKeychain::ReadPasswordJob(request.service);
    case JobKind::Write: {
        auto* job = new QKeychain::WritePasswordJob(request.service);
        job->setTextData(request.secret);
        return job;
    }
    case JobKind::Remove:
        return new QKeychain::DeletePasswordJob(request.service);
    }
    return nullptr;
}

// On the secret service's thread: the request's job.
void startJob(const std::shared_ptr<Request>& request)
{
    QKeychain::Job* job = makeJob(*request);
    job->setKey(request->account);
    // QtKeychain deletes the job once it has told its end (never before: libsecret's answer
    // reaches the job itself).
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [request](QKeychain::Job* done) {
        const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done);
        request->done(done->error(), done->errorString(), read ? read->textData() : QString());
    });
    job->start();
}

// Says once why the secret service refused (the text names no secret).
void sayWhy(const QString& why)
{
    static bool said = false;
    if (!said)
        qWarning().noquote() << "Secret service:" << why;
    said = true;
}

// Gives the request to the secret service's thread; false when the program is ending.
bool ask(JobKind kind, const QString& service, const QString& account, const QString& secret,
         std::function<void(QKeychain::Error, const QString&, const QString&)> done)
{
    auto request = std::make_shared<Request>();
    request->kind = kind;
    request->service = service;
    request->account = account;
    request->secret = secret;
    request->done = std::move(done);
    if (SecretServiceThread::post([request] { startJob(request); }))
        return true;
    sayWhy(QStringLiteral("the program is ending"));
    return false;
}

class KeychainBackend : public CredentialStore::Backend {
public:
    void read(const QString& service, const QString& account, ReadDone done) override
    {
        const auto told = [done](QKeychain::Error error, const QString& why, const QString& secret) {
            if (error == QKeychain::NoError)
                done({SecretState::Read, secret});
            else if (error == QKeychain::EntryNotFound)
                done({SecretState::Absent, QString()});
            else {
                sayWhy(why);
                done({SecretState::Unknown, QString()});
            }
        };
        if (!ask(JobKind::Read, service, account, QString(), told))
            done({SecretState::Unknown, QString()});
    }
    void write(const QString& service, const QString& account, const QString& secret, ChangeDone done) override
    {
        const auto told = [done](QKeychain::Error error, const QString& why, const QString&) {
            if (error != QKeychain::NoError)
                sayWhy(why);
            done(error == QKeychain::NoError);
        };
        if (!ask(JobKind::Write, service, account, secret, told))
            done(false);
    }
    void remove(const QString& service, const QString& account, ChangeDone done) override
    {
        const auto told = [done](QKeychain::Error error, const QString& why, const QString&) {
            const bool gone = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
            if (!gone)
                sayWhy(why);
            done(gone);
        };
        if (!ask(JobKind::Remove, service, account, QString(), told))
            done(false);
    }
};

} // namespace

std::unique_ptr<CredentialStore::Backend> CredentialStore::systemBackend()
{
    return std::make_unique<KeychainBackend>();
}
