// The system's secret service (libsecret through QtKeychain) as the credential store's backend.
// Each call is a request to the secret service's thread, which makes and starts the job there;
// the caller waits for the request's answer on a condition, at most kAnswerTimeoutMs, and runs
// no event loop meanwhile (nothing else of the window's thread runs while it waits). A request
// not answered in time is given up: its job goes on until the service answers it, and QtKeychain
// then deletes it on that thread; the answer reaches nothing but the request, which is shared
// with the job. Until every given-up job has been answered, each call is refused at once:
// QtKeychain runs one job at a time, so a new one would wait behind the unanswered one.

#include "app/system/CredentialStore.h"
#include "app/system/linux/SecretServiceThread.h"

#include <qt5keychain/keychain.h>

#include <QDebug>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr int kAnswerTimeoutMs = 5000;

enum class JobKind { Read, Write, Remove };

// What the service said to one request (answered false: nothing, in time or at all).
struct Answer {
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString secret;
};

// One call, shared by the caller that waits and the job that answers.
struct Request {
    JobKind kind = JobKind::Read;
    QString service;
    QString account;
    QString secret;

    std::mutex mutex;
    std::condition_variable answeredCondition;
    Answer answer;
    bool givenUp = false;
};

// Requests given up whose job has not answered yet, in the process: the jobs of every backend
// (a store given another one) queue on the one thread.
std::atomic<int>& unanswered()
{
    static std::atomic<int> count{0};
    return count;
}

// The given-up request's job is done (or will never start): one less to wait behind.
void settle() { unanswered().fetch_sub(1); }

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

// On the secret service's thread: the request's job, started unless the caller gave up first.
void startJob(const std::shared_ptr<Request>& request)
{
    {
        std::lock_guard<std::mutex> lock(request->mutex);
        if (request->givenUp) {
            settle();
            return;
        }
    }
    QKeychain::Job* job = makeJob(*request);
    job->setKey(request->account);
    // QtKeychain deletes the job once it has told its end (never before: libsecret's answer
    // reaches the job itself).
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [request](QKeychain::Job* done) {
        std::lock_guard<std::mutex> lock(request->mutex);
        if (request->givenUp) {
            settle();
            return;
        }
        request->answer.answered = true;
        request->answer.error = done->error();
        request->answer.errorString = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            request->answer.secret = read->textData();
        request->answeredCondition.notify_all();
    });
    job->start();
}

bool reachable(QKeychain::Error error)
{
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

// Says once why the secret service refused (the text names no secret).
bool refused(const Answer& answer, const char* why)
{
    static bool said = false;
    if (!said)
        qWarning().noquote() << "Secret service:" << (answer.answered ? answer.errorString : QLatin1String(why));
    said = true;
    return false;
}

class KeychainBackend : public CredentialStore::Backend {
public:
    bool read(const QString& service, const QString& account, QString& secret, bool& found) override
    {
        found = false;
        const Answer answer = ask(JobKind::Read, service, account, QString());
        if (!answer.answered || !reachable(answer.error))
            return refused(answer, m_why);
        found = answer.error == QKeychain::NoError;
        secret = found ? answer.secret : QString();
        return true;
    }
    bool write(const QString& service, const QString& account, const QString& secret) override
    {
        const Answer answer = ask(JobKind::Write, service, account, secret);
        return (answer.answered && answer.error == QKeychain::NoError) || refused(answer, m_why);
    }
    bool remove(const QString& service, const QString& account) override
    {
        const Answer answer = ask(JobKind::Remove, service, account, QString());
        return (answer.answered && reachable(answer.error)) || refused(answer, m_why);
    }

private:
    // The service's answer to one request, or none (m_why says why).
    Answer ask(JobKind kind, const QString& service, const QString& account, const QString& secret)
    {
        if (unanswered().load() > 0) {
            m_why = "an earlier request has no answer yet";
            return {};
        }
        auto request = std::make_shared<Request>();
        request->kind = kind;
        request->service = service;
        request->account = account;
        request->secret = secret;
        if (!SecretServiceThread::post([request] { startJob(request); })) {
            m_why = "the program is ending";
            return {};
        }
        std::unique_lock<std::mutex> lock(request->mutex);
        const bool answered = request->answeredCondition.wait_for(lock, std::chrono::milliseconds(kAnswerTimeoutMs),
                                                                  [&request] { return request->answer.answered; });
        if (answered)
            return request->answer;
        // Under the request's lock: the job either answered before this (and was taken) or
        // finds the request given up and settles it.
        request->givenUp = true;
        unanswered().fetch_add(1);
        m_why = "no answer in time";
        return {};
    }

    const char* m_why = "";
};

} // namespace

std::unique_ptr<CredentialStore::Backend> CredentialStore::systemBackend()
{
    return std::make_unique<KeychainBackend>();
}
