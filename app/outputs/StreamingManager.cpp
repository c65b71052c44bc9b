/*
 * Keeps each custom server preset as a JSON file and its two secrets in the credential store, with
 * the file's base name linking the two. reloadPresets() reads the folder into m_serverInfos and
 * then completes empty secrets from the store. write() and remove() change only the folder and the
 * store, so m_serverInfos stays as it was until the next reload. Both find the file of a title
 * through listedFiles(), which reads the folder afresh. The codec tables come from the encoder
 * library and are kept after the first request.
 */
#include "app/outputs/StreamingManager.h"

#include "libencoder/core/LibEncoder.h"
#include "app/outputs/providers/ChatProvider.h"

#include "app/system/CredentialStore.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace {
// The keys are single-bit codes, so OR-ing them gives a mask of the whole table: keys 1, 2 and 8
// give 11.
unsigned maskOf(const QMap<int, QString>& table)
{
    unsigned mask = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        mask |= static_cast<unsigned>(it.key());
    return mask;
}
} // namespace

namespace {

QString textOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Built from the base name, not from the title, so write(), remove() and fillInSecrets() must all
// pass the name the file really has, number included.
QString keyAccount(const QString& fileName)
{
    return QStringLiteral("StreamingProfiles/%1/StreamKey").arg(fileName);
}

QString passwordAccount(const QString& fileName)
{
    return QStringLiteral("StreamingProfiles/%1/UserPw").arg(fileName);
}

} // namespace

StreamingManager::StreamingManager(const ContentsSettings& folders) : m_folders(folders)
{
    reloadPresets();
}
StreamingManager::~StreamingManager() = default;

const ContentsSettings& StreamingManager::folders() const
{
    return m_folders;
}

const QMap<int, QString>& StreamingManager::containerTable()
{
    // The library is asked on the first call only; the returned reference stays valid until the
    // program ends.
    static const QMap<int, QString> table = LibEncoder::availableContainers();
    return table;
}

const QMap<int, QString>& StreamingManager::videoCodecTable()
{
    static const QMap<int, QString> table = LibEncoder::availableVideoCodecs();
    return table;
}

const QMap<int, QString>& StreamingManager::audioCodecTable()
{
    static const QMap<int, QString> table = LibEncoder::availableAudioCodecs();
    return table;
}

const QList<SizeDefinition>& StreamingManager::frameSizeTable()
{
    return SizeDefinition::canvasSizes();
}

unsigned StreamingManager::recordingVideoMask()
{
    return maskOf(videoCodecTable());
}

unsigned StreamingManager::recordingAudioMask()
{
    return maskOf(audioCodecTable());
}

int StreamingManager::videoCodecCode(const QString& name)
{
    // The search goes by value, and 0 can stand for "not found" because a single-bit code is never
    // 0.
    return videoCodecTable().key(name, 0);
}

int StreamingManager::audioCodecCode(const QString& name)
{
    return audioCodecTable().key(name, 0);
}

void StreamingManager::setChatBuffer(const ChatDesc& message)
{
    m_chatBuffer.append(message);
    // The new message is appended first and the front trimmed after it: the 21st message pushes
    // out the oldest and the size is 20 again.
    while (m_chatBuffer.size() > ChatBufferSize)
        m_chatBuffer.removeFirst();
    qDebug() << "Chat buffer:" << m_chatBuffer.size();
}

QString StreamingManager::credentialService()
{
    // Stored secrets are filed under this text, so changing it would leave them where no lookup
    // finds them.
    return QStringLiteral("Tornquil Streaming");
}

QString StreamingManager::folder() const
{
    return m_folders.streamingProfilesPath;
}

QString StreamingManager::safeFileName(const QString& title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    // Leading spaces are replaced along with leading dots, one underscore for each: "..a/b" is
    // "..a_b" after the loop above and "__a_b" after this step.
    int dots = 0;
    while (dots < name.size() && (name[dots] == QLatin1Char('.') || name[dots] == QLatin1Char(' ')))
        ++dots;
    name.replace(0, dots, QString(dots, QLatin1Char('_')));
    if (name.isEmpty())
        name = QStringLiteral("_");
    // Counts UTF-16 units, not bytes. Different titles can end up with one name here; write() then
    // adds a number.
    return name.left(200);
}

QMap<QString, QString> StreamingManager::listedFiles() const
{
    QMap<QString, QString> files;
    if (folder().isEmpty())
        return files;
    QDir dir(folder());
    const QStringList names = dir.entryList({QStringLiteral("*.%1").arg(QStringLiteral("json"))},
                                            QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        // Files that don't hold a filled JSON object are left out. ".json" is five characters, so
        // "Studio.json" gives "Studio". When two files hold the same title, the later one in the
        // listing replaces the earlier.
        if (!object.isEmpty())
            files.insert(textOf(object, "Title"), name.left(name.size() - 5));
    }
    return files;
}

void StreamingManager::reloadPresets()
{
    m_serverInfos.clear();
    if (folder().isEmpty())
        return;
    QDir dir(folder());
    const QStringList names = dir.entryList({QStringLiteral("*.%1").arg(QStringLiteral("json"))},
                                            QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        if (object.isEmpty())
            continue;
        ServerInfo info = serverInfoFromJson(object);
        // The accounts of the secrets are built from this name, so it has to be set before
        // fillInSecrets() runs below; an entry without it is passed over there.
        info.fileName = name.left(name.size() - 5);
        m_serverInfos.append(info);
    }
    fillInSecrets();
}

bool StreamingManager::fillInSecrets()
{
    bool filled = false;
    // A secret that is already there wins over the stored one, so a plain secret read from a file
    // is kept.
    const auto fill = [&filled](QString& secret, const QString& account) {
        if (!secret.isEmpty())
            return;
        const StoredSecret stored = CredentialStore::lookUp(credentialService(), account);
        if (stored.state == SecretState::Read && !stored.value.isEmpty()) {
            secret = stored.value;
            filled = true;
        }
    };
    for (ServerInfo& info : m_serverInfos) {
        if (info.fileName.isEmpty())
            continue;
        fill(info.channel.streamKey, keyAccount(info.fileName));
        fill(info.auth.password, passwordAccount(info.fileName));
    }
    return filled;
}

ServerInfo StreamingManager::serverInfoFromJson(const QJsonObject& object)
{
    ServerInfo info;
    info.channel.title = textOf(object, "Title");
    info.channel.streamUrl = textOf(object, "StreamUrl");
    info.channel.streamKey = textOf(object, "StreamKey");
    // This spelling of the key is also the one jsonFromServerInfo() writes; changing it on one
    // side would turn the setting off on reading.
    const QJsonValue authorized = object.value(QLatin1String("Authrized"));
    info.auth.authorized = authorized.isBool() && authorized.toBool();
    info.auth.userId = textOf(object, "UserId");
    info.auth.password = textOf(object, "UserPw");
    return info;
}

QJsonObject StreamingManager::jsonFromServerInfo(const ServerInfo& info)
{
    QJsonObject object;
    object.insert(QStringLiteral("Title"), info.channel.title);
    object.insert(QStringLiteral("StreamUrl"), info.channel.streamUrl);
    object.insert(QStringLiteral("StreamKey"), QString());
    object.insert(QStringLiteral("Authrized"), info.auth.authorized);
    object.insert(QStringLiteral("UserId"), info.auth.userId);
    object.insert(QStringLiteral("UserPw"), QString());
    return object;
}

bool StreamingManager::write(const Channel& channel, const OAuth& auth)
{
    ServerInfo info;
    info.channel.title = channel.title;
    info.channel.streamUrl = channel.streamUrl;
    info.channel.streamKey = channel.streamKey;
    info.auth.authorized = auth.authorized;
    info.auth.userId = auth.userId;
    info.auth.password = auth.password;

    // The file of this title when there is one; otherwise a safe name no other title holds.
    const QMap<QString, QString> files = listedFiles();
    QString base = files.value(channel.title);
    if (base.isEmpty()) {
        const QString safe = safeFileName(channel.title);
        base = safe;
        QStringList taken = files.values();
        // Tries "Studio", then "Studio 2", "Studio 3" and so on. Listed names are compared without
        // regard to case, and the exists() test also catches files that listedFiles() left out,
        // such as unreadable ones.
        for (int n = 2; taken.contains(base, Qt::CaseInsensitive) || QFileInfo::exists(folder() + QLatin1Char('/') + base + QStringLiteral(".json")); ++n)
            base = QStringLiteral("%1 %2").arg(safe).arg(n);
    }
    if (folder().isEmpty() || !QDir().mkpath(folder())) {
        qWarning() << "Couldn't open save file.";
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of the old one only in commit().
    QSaveFile file(folder() + QLatin1Char('/') + base + QStringLiteral(".json"));
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Couldn't open save file.";
        return false;
    }
    file.write(QJsonDocument(jsonFromServerInfo(info)).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qWarning() << "Couldn't write save file.";
        return false;
    }
    // The secrets follow only after the commit, so a failed write leaves the stored ones as they
    // were too.
    storeSecret(keyAccount(base), info.channel.streamKey, channel.title);
    storeSecret(passwordAccount(base), info.auth.password, channel.title);
    return true;
}

QString StreamingManager::secretLabel(const QString& title)
{
    return tr("the custom server “%1”").arg(title);
}

void StreamingManager::storeSecret(const QString& account, const QString& secret, const QString& title)
{
    if (!secret.isEmpty())
        CredentialStore::write(credentialService(), account, secret, secretLabel(title));
    // An empty value of a secret the store has not told is no wish to remove it.
    else if (CredentialStore::lookUp(credentialService(), account).known())
        CredentialStore::remove(credentialService(), account, secretLabel(title));
}

bool StreamingManager::remove(const QString& title)
{
    // The base name is fetched before the file is deleted: afterwards the title could no longer be
    // found, and the two accounts still need the name. An unlisted title touches nothing.
    const QString base = listedFiles().value(title);
    if (base.isEmpty())
        return true;
    QFile::remove(folder() + QLatin1Char('/') + base + QStringLiteral(".json"));
    CredentialStore::remove(credentialService(), keyAccount(base), secretLabel(title));
    CredentialStore::remove(credentialService(), passwordAccount(base), secretLabel(title));
    return true;
}
