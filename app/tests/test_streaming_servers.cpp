// The custom server presets, one file each under StreamingProfiles, and the stream keys typed
// for the fixed-list services: the files and the settings keep no secret (keys and passwords
// live in the credential store, plain values of earlier files are still read and move there),
// a title never leads a file out of its folder, and the chat buffer keeps the last twenty.

#include "app/outputs/StreamingManager.h"
#include "app/outputs/providers/Custom.h"
#include "app/outputs/providers/SimpleProvider.h"
#include "app/outputs/providers/StreamKeys.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The providers need a ViewInterface to be constructed. This one opens nothing and hands out a
// null network manager, so it suits checks on names, keys, URLs and flags, not on requests.
struct NoView : ViewInterface {
    QNetworkAccessManager* networkManager() override { return nullptr; }
    void openWebAuthorize(const QUrl&) override {}
    void closeWebAuthorize() override {}
};

// A test makes its StreamingManager itself, after laying out the files, because the constructor is
// what reads the folder. A second manager on the same folders plays the next start of the program.
class StreamingServers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new memory backend holds nothing, so no key carries over from another test. It is set
        // before a manager exists, since loading presets asks the store for their secrets.
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        folders.streamingProfilesPath = home.path() + "/Settings/StreamingProfiles";
    }
    void TearDown() override { CredentialStore::setBackend(nullptr); }

    QJsonObject fileObject(const QString& name) const
    {
        QFile file(folders.streamingProfilesPath + "/" + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    void writeFile(const QString& name, const QByteArray& content)
    {
        // Creates the parent of the file itself rather than the profiles folder, as names such as
        // "sub/Deep.json" and "../outside.json" lie elsewhere.
        QDir().mkpath(QFileInfo(folders.streamingProfilesPath + "/" + name).absolutePath());
        QFile file(folders.streamingProfilesPath + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Whether any file under home holds the text.
    bool anyFileHolds(const QByteArray& text) const
    {
        // The whole home is walked, hidden files and subfolders too, because a secret might land
        // in the settings as well as in a preset file.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                return true;
        }
        return false;
    }

    apptest::TempHome home;
    ContentsSettings folders;
};

Channel channelOf(const QString& title, const QString& url, const QString& key)
{
    Channel c;
    c.title = title;
    c.streamUrl = url;
    c.streamKey = key;
    return c;
}

} // namespace

TEST_F(StreamingServers, APresetFileHasSixKeysAndItsSecretsOnlyInTheStore)
{
    OAuth auth;
    auth.authorized = true;
    auth.userId = "operator";
    auth.password = "pw-secret";
    {
        // The block ends this manager, so what the second one reports can come from nowhere but
        // the file and the store.
        StreamingManager store(folders);
        ASSERT_TRUE(store.write(channelOf("Local", "rtmp://127.0.0.1/live", "cam1-secret"), auth));
    }
    const QJsonObject o = fileObject("Local.json");
    // QJsonObject gives its keys sorted, hence the alphabetical list. The spelling "Authrized" is
    // the stored key, found in earlier files too, and renaming it would lose their value.
    EXPECT_EQ(o.keys(), (QStringList{"Authrized", "StreamKey", "StreamUrl", "Title", "UserId", "UserPw"}));
    EXPECT_TRUE(o.value("Authrized").isBool());
    // The default "x" comes back when the key is absent or not a string, so "" proves that an
    // empty string is really in the file.
    EXPECT_EQ(o.value("StreamKey").toString("x"), "");
    EXPECT_EQ(o.value("UserPw").toString("x"), "");
    EXPECT_FALSE(anyFileHolds("cam1-secret"));
    EXPECT_FALSE(anyFileHolds("pw-secret"));

    // The next start reads the secrets back; a removed preset loses file and secrets.
    StreamingManager store(folders);
    ASSERT_EQ(store.m_serverInfos.size(), 1);
    EXPECT_EQ(store.m_serverInfos[0].channel.streamKey, "cam1-secret");
    EXPECT_EQ(store.m_serverInfos[0].auth.password, "pw-secret");
    EXPECT_TRUE(store.m_serverInfos[0].auth.authorized);
    store.remove("Local");
    EXPECT_FALSE(QFile::exists(folders.streamingProfilesPath + "/Local.json"));
    // The title names the store accounts, so a new "Local" would meet any secret left under the
    // old one.
    ASSERT_TRUE(store.write(channelOf("Local", "rtmp://127.0.0.1/live", ""), OAuth()));
    store.reloadPresets();
    EXPECT_EQ(store.m_serverInfos[0].channel.streamKey, "") << "the old key went with the preset";
}

TEST_F(StreamingServers, EarlierPlainSecretsLoadAndMoveIntoTheStoreAtTheNextWrite)
{
    writeFile("Old.json", R"({"Title":"Old","StreamUrl":"rtmp://h/app","StreamKey":"plain-key","Authrized":true,"UserId":"u","UserPw":"plain-pw"})");
    StreamingManager store(folders);
    ASSERT_EQ(store.m_serverInfos.size(), 1);
    const ServerInfo& old = store.m_serverInfos[0];
    EXPECT_EQ(old.channel.streamKey, "plain-key");
    EXPECT_EQ(old.auth.password, "plain-pw");
    ASSERT_TRUE(store.write(old.channel, old.auth));
    EXPECT_FALSE(anyFileHolds("plain-key"));
    EXPECT_FALSE(anyFileHolds("plain-pw"));
    StreamingManager again(folders);
    ASSERT_EQ(again.m_serverInfos.size(), 1);
    EXPECT_EQ(again.m_serverInfos[0].channel.streamKey, "plain-key");
}

TEST_F(StreamingServers, OnlyJsonObjectFilesOfTheFolderItselfLoad)
{
    writeFile("Title only.json", R"({"Title":"Title only"})");
    writeFile("Empty.json", "{}");
    writeFile("Array.json", "[1,2]");
    writeFile("Text.txt", R"({"Title":"Text"})");
    writeFile(".Hidden.json", R"({"Title":"Hidden"})");
    writeFile("sub/Deep.json", R"({"Title":"Deep"})");
    writeFile("Broken.json", "{\"Title\":");
    // One of the seven files loads: "{}" has no title, "[1,2]" is no object, "Broken.json" does
    // not parse, and the others have the wrong suffix, are hidden or lie in a subfolder. Missing
    // keys of the loaded one read as empty or false.
    StreamingManager store(folders);
    ASSERT_EQ(store.m_serverInfos.size(), 1);
    const ServerInfo& info = store.m_serverInfos[0];
    EXPECT_EQ(info.channel.title, "Title only");
    EXPECT_EQ(info.channel.streamUrl, "");
    EXPECT_FALSE(info.auth.authorized);

    ContentsSettings missing;
    missing.streamingProfilesPath = home.path() + "/nowhere";
    EXPECT_TRUE(StreamingManager(missing).m_serverInfos.isEmpty());
}

TEST_F(StreamingServers, TitlesNeverLeadOutOfTheFolderAndRemoveDeletesOnlyListedFiles)
{
    QDir().mkpath(folders.streamingProfilesPath);
    writeFile("../outside.json", R"({"Title":"outside"})");
    StreamingManager store(folders);
    // The file name is the title with separators, control characters and characters such as ":"
    // and "*" turned into "_", and leading dots too: "../../x" becomes ".._.._x" and then
    // "___.._x". The title inside the file stays as typed.
    struct Case {
        const char* title;
        const char* file;
    } cases[] = {
        {"../../x", "___.._x.json"},
        {"a/b\\c", "a_b_c.json"},
        {"what: *?\"<>|", "what_ ______.json"},
        {".hidden", "_hidden.json"},
        {"tab\tnew\nline", "tab_new_line.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(store.write(channelOf(c.title, "rtmp://h/app", "k"), OAuth()));
        EXPECT_EQ(fileObject(c.file).value("Title").toString(), c.title);
    }
    // Two titles that make one file name keep two files.
    ASSERT_TRUE(store.write(channelOf("a_b\\c", "rtmp://h/app", "k2"), OAuth()));
    // "a/b\c" and "a_b\c" both map to "a_b_c.json". Five cases plus this one make six presets
    // after reloading from disk; had one overwritten the other, five would be left.
    store.reloadPresets();
    EXPECT_EQ(store.m_serverInfos.size(), 6);
    EXPECT_EQ(QDir(home.path() + "/Settings").entryList({"*.json"}, QDir::Files), QStringList{"outside.json"});

    // remove goes by the titles of loaded presets, not by paths. "outside" was not loaded, so its
    // file stays, while "../../x" is a listed title and its mapped file goes.
    store.remove("../outside");
    store.remove("outside");
    EXPECT_TRUE(QFile::exists(home.path() + "/Settings/outside.json"));
    store.remove("../../x");
    EXPECT_FALSE(QFile::exists(folders.streamingProfilesPath + "/___.._x.json"));
}

TEST_F(StreamingServers, AWriteThatCannotHappenIsReported)
{
    QDir().mkpath(home.path() + "/Settings");
    QFile blocker(folders.streamingProfilesPath);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    StreamingManager store(folders);
    EXPECT_FALSE(store.write(channelOf("Lost", "rtmp://h/one", "lost-key"), OAuth()));
    // A failed write must leave no key in the store either, as no preset would be listed through
    // which to remove it.
    EXPECT_EQ(CredentialStore::read(StreamingManager::credentialService(), "StreamingProfiles/Lost/StreamKey"), "");
}

TEST_F(StreamingServers, FixedListKeysComeFromTheStoreByExactNameAndTheSettingsKeepNamesOnly)
{
    NoView view;
    {
        QSettings settings;
        // Plain keys of an earlier settings file, by service name. The lookup is case-sensitive,
        // so the first of them belongs to no provider made below.
        settings.setValue("tq.stream.key", QVariantMap{{"twitch", "lower"}, {"Vimeo", "plain-vimeo"}});
    }
    const QList<Server> servers{{"Main", "rtmp://a/app"}};
    SimpleProvider twitch(&view, ViewServer | ViewStreamKey, "Twitch", "https://home", QString(), servers);
    EXPECT_EQ(twitch.streamKey(), "") << "\"twitch\" is not \"Twitch\"";
    EXPECT_EQ(twitch.streamUrl(), "");
    EXPECT_EQ(twitch.servers().size(), 1);
    EXPECT_EQ(int(twitch.viewFlags()), int(ViewServer | ViewStreamKey));
    SimpleProvider vimeo(&view, ViewStreamKey | ViewSignUp, "Vimeo", "https://home", "rtmp://v/live", {});
    EXPECT_EQ(vimeo.streamKey(), "plain-vimeo") << "an earlier plain key is still read";

    // Writing one service's key moves the others' plain values as well, so Vimeo's leaves the
    // settings though Twitch's was the one written. The map keeps the names with empty values.
    StreamKeys::write("Twitch", "twitch-secret");
    const QVariantMap map = QSettings().value("tq.stream.key").toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        EXPECT_EQ(it.value().toString(), "") << it.key().toStdString();
    EXPECT_FALSE(anyFileHolds("twitch-secret"));
    EXPECT_FALSE(anyFileHolds("plain-vimeo")) << "moved into the store at the write";

    // After a restart of the program.
    SimpleProvider again(&view, ViewStreamKey, "Twitch", "https://home", QString(), servers);
    EXPECT_EQ(again.streamKey(), "twitch-secret");
    SimpleProvider vimeoAgain(&view, ViewStreamKey, "Vimeo", "https://home", "rtmp://v/live", {});
    EXPECT_EQ(vimeoAgain.streamKey(), "plain-vimeo");
    SimpleProvider youtube(&view, ViewStreamKey, "YouTube", "https://home", QString(), servers);
    EXPECT_EQ(youtube.streamKey(), "");

    Custom custom(&view);
    EXPECT_EQ(int(custom.viewFlags()), 0xf00a);
    EXPECT_EQ(custom.name(), "Custom");
}

TEST_F(StreamingServers, TheChatBufferKeepsTheLastTwentyInOrder)
{
    StreamingManager store(folders);
    for (int i = 1; i <= 25; ++i) {
        ChatDesc desc;
        desc.text = QString::number(i);
        store.setChatBuffer(desc);
    }
    // Of 25 messages the oldest five are dropped, 25 - 20 = 5, so the list runs from "6" to "25".
    ASSERT_EQ(store.chatBuffer().size(), 20);
    EXPECT_EQ(store.chatBuffer().first().text, "6");
    EXPECT_EQ(store.chatBuffer().last().text, "25");
}
