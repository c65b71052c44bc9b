/*
 * Starts a private session bus and serves the freedesktop Secret Service on it from memory, so
 * code that stores secrets can run against a known keyring. The bus object launches dbus-daemon
 * and reads back the address that the service object then connects to. One virtual object receives
 * the calls for the whole path tree on its own thread, while the test steers and inspects it from
 * another, so their shared state sits behind a mutex. A call is either answered on arrival or kept
 * until release(), and both routes end in answer().
 */
#include "app/tests/SecretServiceFake.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QMutexLocker>
#include <QSet>

#include <optional>

namespace {

// A secret as the Secret Service hands it out: (session, parameters, value, content type).
struct SecretValue {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, which is why the
// unnamed namespace closes before it and opens again after.
Q_DECLARE_METATYPE(SecretValue)
using SecretsByItem = QMap<QDBusObjectPath, SecretValue>;
// The alias keeps the comma of the map's type out of the macro's argument.
Q_DECLARE_METATYPE(SecretsByItem)

namespace {

// The order of the fields is the wire format: object path, two byte arrays, string. The reading
// operator below must take them in the same order, or clients and this service no longer
// understand each other's structures.
QDBusArgument& operator<<(QDBusArgument& argument, const SecretValue& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SecretValue& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kSessionPath = QStringLiteral("/org/freedesktop/secrets/session/fake");
const QString kItemPrefix = QStringLiteral("/org/freedesktop/secrets/collection/fake/");
const QString kSecretPrefix = QStringLiteral("org.freedesktop.Secret.");

} // namespace

namespace apptest {

// Each failure leaves its reason in m_error and returns early, so an address is set only when the
// daemon printed one.
PrivateSessionBus::PrivateSessionBus()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no folder for the bus: ") + m_folder.errorString();
        return;
    }
    // No <servicedir>: the bus starts no service for a name nobody owns.
    const QString config = m_folder.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + config;
        return;
    }
    // The %1 becomes a socket path inside the temporary folder, so each bus listens at a place of
    // its own. The policy lets a client own whatever name it asks for, which the fake service
    // needs to claim org.freedesktop.secrets.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:path=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(m_folder.filePath(QStringLiteral("bus")))
                   .toUtf8());
    file.close();
    // Standard output carries the address, so the daemon's messages stay on the other channel,
    // where they can be quoted in m_error.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // Without forking, the daemon remains the direct child of this QProcess, so state() and
    // terminate() speak of the bus itself. The address goes to descriptor 1, its standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon could not be started: ") + m_daemon.errorString();
        return;
    }
    // The wait ends with a full line, the daemon's exit or 20 seconds in all. Each round waits
    // only for what is left: when output without a line end comes after 3 s, the next wait is at
    // most 17000 ms.
    const QDeadlineTimer deadline(20000);
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running && !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        m_error = QStringLiteral("dbus-daemon gave no address: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
}

// A daemon that never started or has already exited needs nothing. Otherwise it gets 10 s to end
// by itself before it is killed.
PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

class FakeSecretService::Object : public QDBusVirtualObject {
public:
    Object(Behaviour behaviour, const QString& secret) : m_behaviour(behaviour), m_secret(secret) {}

    QString introspect(const QString&) const override { return QString(); }

    // Returning true tells QtDBus that the message is dealt with, even when it is only kept, so
    // the caller gets no error and goes on waiting. The inner block gives the mutex back before
    // answer() takes it again; the mutex is not recursive, so holding it across that call would
    // deadlock.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        {
            QMutexLocker lock(&m_mutex);
            // Only calls to the Secret Service's own interfaces are counted and held. Others, such
            // as property reads, are answered at once even while the service holds.
            if (message.interface().startsWith(kSecretPrefix)) {
                ++m_requests;
                if (m_behaviour == Behaviour::AnswersWhenReleased) {
                    m_held.append(message);
                    return true;
                }
            }
        }
        connection.send(answer(message));
        return true;
    }

    // Switches to answering, whatever the behaviour was, and takes the held calls in one locked
    // step, so no call can be added to a list already emptied. The replies go out in order of
    // arrival and outside the lock, since answer() locks for itself. A new call may be answered
    // before the held ones are through.
    void release(const QDBusConnection& connection)
    {
        QList<QDBusMessage> held;
        {
            QMutexLocker lock(&m_mutex);
            m_behaviour = Behaviour::Answers;
            held.swap(m_held);
        }
        for (const QDBusMessage& call : held)
            connection.send(answer(call));
    }

    // Affects calls that arrive from now on; one already being answered still gets its reply.
    void hold()
    {
        QMutexLocker lock(&m_mutex);
        m_behaviour = Behaviour::AnswersWhenReleased;
    }

    int requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

    int held() const
    {
        QMutexLocker lock(&m_mutex);
        return m_held.size();
    }

    // Takes effect even for a removed account, because secretOf() looks at the stored secrets
    // first. No item path is made here; a later search does that.
    void setSecret(const QString& key, const QString& secret)
    {
        QMutexLocker lock(&m_mutex);
        m_stored.insert(key, secret);
    }

    std::optional<QString> secret(const QString& key) const
    {
        QMutexLocker lock(&m_mutex);
        return secretOf(key);
    }

    QStringList unhandled() const
    {
        QMutexLocker lock(&m_mutex);
        return m_unhandled;
    }

private:
    // Under the mutex: what the account of the key holds (the constructor's secret for one
    // never written or removed, when there is one).
    std::optional<QString> secretOf(const QString& key) const
    {
        // A written secret wins over both the removal mark and the constructor's secret. With
        // "abc" given to the constructor, a key never touched yields "abc", after a write of "x"
        // it yields "x", and after a deletion nothing.
        const auto it = m_stored.constFind(key);
        if (it != m_stored.constEnd())
            return it.value();
        if (m_removed.contains(key) || m_secret.isEmpty())
            return std::nullopt;
        return m_secret;
    }

    // Under the mutex: the item of a key, made at its first use.
    QDBusObjectPath itemOf(const QString& key)
    {
        // Entries are never taken out of the list, so a path keeps naming the same account even
        // after its secret is deleted. The first key gets the path ending in /0, the second the
        // one ending in /1.
        int index = m_accounts.indexOf(key);
        if (index < 0) {
            index = m_accounts.size();
            m_accounts.append(key);
        }
        return QDBusObjectPath(kItemPrefix + QString::number(index));
    }

    // Under the mutex: the key of an item path, empty when it names none.
    QString keyOfItem(const QString& path) const
    {
        // Reverses itemOf(): a path ending in /fake/1 leaves "1", which picks the second account.
        // A tail that is no number, or an index past the end, gives the empty key.
        if (!path.startsWith(kItemPrefix))
            return QString();
        bool ok = false;
        const int index = path.mid(kItemPrefix.size()).toInt(&ok);
        return ok && index >= 0 && index < m_accounts.size() ? m_accounts.at(index) : QString();
    }

    // The public methods join service and account in the same way, so both forms must change
    // together. The line break keeps "ab" with "c" apart from "a" with "bc".
    static QString keyOf(const QMap<QString, QString>& attributes)
    {
        return attributes.value(QStringLiteral("server")) + QLatin1Char('\n') + attributes.value(QStringLiteral("user"));
    }

    // Builds the reply to one call, choosing by interface and member name. It runs on the object's
    // thread for calls answered on arrival and on the releasing thread for held ones, hence the
    // lock.
    QDBusMessage answer(const QDBusMessage& call)
    {
        const QString method = call.interface() + QLatin1Char('.') + call.member();
        const QList<QVariant> arguments = call.arguments();
        // Property reads get an empty map under every behaviour, the failing one included, and do
        // not count as unhandled.
        if (method == QLatin1String("org.freedesktop.DBus.Properties.GetAll"))
            return call.createReply(QVariant::fromValue(QVariantMap()));
        QMutexLocker lock(&m_mutex);
        if (!call.interface().startsWith(kSecretPrefix)) {
            m_unhandled.append(method + QLatin1Char(' ') + call.path());
            return call.createErrorReply(QDBusError::UnknownMethod, method);
        }
        // Comes before the methods are told apart, so a failing service refuses even to open a
        // session.
        if (m_behaviour == Behaviour::Fails)
            return call.createErrorReply(QDBusError::Failed, QStringLiteral("The keyring is damaged"));
        if (method == QLatin1String("org.freedesktop.Secret.Service.OpenSession")) {
            // Only the plain session: libsecret asks for an encrypted one first and falls back.
            if (arguments.value(0).toString() != QLatin1String("plain"))
                return call.createErrorReply(QDBusError::NotSupported, QStringLiteral("plain only"));
            // The method returns a variant and a path. The empty string is wrapped in QDBusVariant
            // so that it travels as a variant and not as a plain string.
            return call.createReply(
                {QVariant::fromValue(QDBusVariant(QString())), QVariant::fromValue(QDBusObjectPath(kSessionPath))});
        }
        if (method == QLatin1String("org.freedesktop.Secret.Service.SearchItems")) {
            const auto attributes = qdbus_cast<QMap<QString, QString>>(arguments.value(0));
            const QString key = keyOf(attributes);
            QList<QDBusObjectPath> unlocked;
            // QtKeychain stores text as "plaintext"; its second look for "base64" finds nothing.
            // A removal looks without a type.
            const QString type = attributes.value(QStringLiteral("type"));
            // The secret is checked before itemOf() is called, so a search that finds nothing
            // makes no item.
            if ((type.isEmpty() || type == QLatin1String("plaintext")) && secretOf(key))
                unlocked.append(itemOf(key));
            // The first list holds unlocked items, the second locked ones. The second is always
            // empty, so a client has nothing to unlock.
            return call.createReply({QVariant::fromValue(unlocked), QVariant::fromValue(QList<QDBusObjectPath>())});
        }
        if (method == QLatin1String("org.freedesktop.Secret.Service.GetSecrets")) {
            SecretsByItem secrets;
            // Items whose account holds nothing are left out of the map; the call as a whole still
            // succeeds.
            for (const QDBusObjectPath& item : qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0)))
                if (const auto secret = secretOf(keyOfItem(item.path())))
                    secrets.insert(item, secretValue(*secret));
            return call.createReply(QVariant::fromValue(secrets));
        }
        if (method == QLatin1String("org.freedesktop.Secret.Item.GetSecret")) {
            const auto secret = secretOf(keyOfItem(call.path()));
            if (!secret)
                return call.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"), call.path());
            return call.createReply(QVariant::fromValue(secretValue(*secret)));
        }
        if (method == QLatin1String("org.freedesktop.Secret.Collection.CreateItem")) {
            // The attributes are nested inside the property map and arrive still marshalled, so
            // they need a cast of their own.
            const auto properties = qdbus_cast<QVariantMap>(arguments.value(0));
            const auto attributes = qdbus_cast<QMap<QString, QString>>(
                properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
            const auto secret = qdbus_cast<SecretValue>(arguments.value(1));
            const QString key = keyOf(attributes);
            // Overwrites what the account held, without reading the call's replace argument. An
            // account written before keeps its item path.
            m_stored.insert(key, QString::fromUtf8(secret.value));
            m_removed.remove(key);
            // The path "/" in the second place means that no prompt is needed, so the client can
            // take the item as created.
            return call.createReply({QVariant::fromValue(itemOf(key)), QVariant::fromValue(QDBusObjectPath("/"))});
        }
        if (method == QLatin1String("org.freedesktop.Secret.Item.Delete")) {
            const QString key = keyOfItem(call.path());
            if (key.isEmpty())
                return call.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"), call.path());
            m_stored.remove(key);
            // Dropping the stored secret alone would bring the constructor's secret back into
            // view; the mark hides it until the account is written again.
            m_removed.insert(key);
            return call.createReply(QVariant::fromValue(QDBusObjectPath("/")));
        }
        // Secret Service methods that the fake does not know are recorded with their path, so a
        // test can see through unhandled() what a client asked for in vain.
        m_unhandled.append(method + QLatin1Char(' ') + call.path());
        return call.createErrorReply(QDBusError::NotSupported, method);
    }

    static SecretValue secretValue(const QString& secret)
    {
        return {QDBusObjectPath(kSessionPath), QByteArray(), secret.toUtf8(), QStringLiteral("text/plain")};
    }

    // Guards the fields that change, which the bus thread and the test's thread both reach;
    // m_secret is constant and needs no guard.
    mutable QMutex m_mutex;
    Behaviour m_behaviour;
    const QString m_secret;
    QList<QDBusMessage> m_held;
    // Item n is the account of key n (its service and account).
    QStringList m_accounts;
    // Secrets written (or set by the test), and accounts removed, by key.
    QHash<QString, QString> m_stored;
    QSet<QString> m_removed;
    QStringList m_unhandled;
    // Counted on arrival, so a held call is included at once and not counted again when released.
    int m_requests = 0;
};

// The object's address in the connection name gives each fake alive at the same time its own
// connection. A step that fails leaves its reason in m_error and ends the construction there.
FakeSecretService::FakeSecretService(const QString& busAddress, Behaviour behaviour, const QString& secret)
    : m_connectionName(QStringLiteral("fake-secret-service-%1").arg(reinterpret_cast<quintptr>(this)))
{
    // Both types must be registered before the first call, or QtDBus can neither marshal the
    // replies nor read the secret of a CreateItem call.
    qDBusRegisterMetaType<SecretValue>();
    qDBusRegisterMetaType<SecretsByItem>();
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress, m_connectionName);
    if (!connection.isConnected()) {
        m_error = QStringLiteral("no connection to the bus: ") + connection.lastError().message();
        return;
    }
    m_object = new Object(behaviour, secret);
    // SubPath routes the session, collection and item paths below the service path to this one
    // object, so no item has to be registered singly.
    if (!connection.registerVirtualObject(kServicePath, m_object, QDBusConnection::SubPath)) {
        m_error = QStringLiteral("cannot serve ") + kServicePath;
        return;
    }
    // Calls reach the object on its thread.
    m_thread.setObjectName(QStringLiteral("Fake secret service"));
    m_thread.start();
    m_object->moveToThread(&m_thread);
    // The name is claimed last: a client that finds it owned also finds the object registered and
    // its thread started.
    if (!connection.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        m_error = QStringLiteral("cannot own org.freedesktop.secrets: ") + connection.lastError().message();
        return;
    }
    m_up = true;
}

// Calls are cut off first, then the thread is stopped, and only then is the object deleted, so
// none can reach it half destroyed. Calls still held go unanswered.
FakeSecretService::~FakeSecretService()
{
    {
        // The block ends the local connection handle before the named connection is closed.
        QDBusConnection connection(m_connectionName);
        connection.unregisterObject(kServicePath, QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
    delete m_object;
}

void FakeSecretService::release()
{
    // There is no object when the bus could not be reached; this and the methods below then do
    // nothing or give an empty result.
    if (m_object)
        m_object->release(QDBusConnection(m_connectionName));
}

void FakeSecretService::hold()
{
    if (m_object)
        m_object->hold();
}

int FakeSecretService::requests() const { return m_object ? m_object->requests() : 0; }

int FakeSecretService::heldRequests() const { return m_object ? m_object->held() : 0; }

void FakeSecretService::setSecret(const QString& service, const QString& account, const QString& secret)
{
    if (m_object)
        m_object->setSecret(service + QLatin1Char('\n') + account, secret);
}

std::optional<QString> FakeSecretService::secret(const QString& service, const QString& account) const
{
    return m_object ? m_object->secret(service + QLatin1Char('\n') + account) : std::nullopt;
}

QStringList FakeSecretService::unhandled() const { return m_object ? m_object->unhandled() : QStringList(); }

} // namespace apptest
