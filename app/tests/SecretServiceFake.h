#pragma once
// A session bus of the test's own and a secret service on it that answers as the test says:
// at once, only once the test releases it (an answer after the program's time-out), or with an
// error. The bus is a dbus-daemon on a private socket with no services to start (a name nobody
// owns stays unowned); the service owns "org.freedesktop.secrets" on it and speaks the part of
// the Secret Service interface libsecret uses to look a secret up, store and remove one (a
// plain session, SearchItems, GetSecrets, CreateItem, Item.Delete). An account holds what was
// stored in it, else (never stored nor removed) the secret it was made with, when that is not
// empty. It answers on a thread of its own, so it answers while the test's thread waits for it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <optional>

namespace apptest {

// A dbus-daemon on a socket in a folder of its own, for as long as it lives (the test
// program's reaper ends it when the test aborts).
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    // The address to reach it at; empty when it did not start (error() says why).
    const QString& address() const { return m_address; }
    const QString& error() const { return m_error; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};

class FakeSecretService {
public:
    enum class Behaviour {
        Answers,             // every request at once
        AnswersWhenReleased, // nothing until release(), then the held requests and every later one
        Fails,               // every request with an error
    };

    // Owns the service's name on the bus at the address; secret is every account's.
    FakeSecretService(const QString& busAddress, Behaviour behaviour, const QString& secret);
    ~FakeSecretService();
    // False when the service could not take its name (error() says why).
    bool isUp() const { return m_up; }
    const QString& error() const { return m_error; }
    // AnswersWhenReleased: answers the held requests and from now on every one at once.
    void release();
    // From now on holds every request until release().
    void hold();
    // Requests of the Secret Service interface received so far (held ones included), and those
    // held now.
    int requests() const;
    int heldRequests() const;
    // What an account of a service holds (nothing: no secret), as the service answers it; and
    // a secret put there by the test.
    std::optional<QString> secret(const QString& service, const QString& account) const;
    void setSecret(const QString& service, const QString& account, const QString& secret);
    // Calls the service did not know, with their paths (to see what libsecret asked).
    QStringList unhandled() const;

private:
    class Object;
    QThread m_thread;
    Object* m_object = nullptr;
    QString m_connectionName;
    bool m_up = false;
    QString m_error;
};

} // namespace apptest
