// Stream addresses lose their user information and secret query items before they are stored
// or logged, and the credential store keeps the secrets by service and account; a store that
// answers from a thread of its own, late, is waited for by nobody, gets its requests one at a
// time and in order, a change superseded before it was sent never, and what it answers fills
// in what was unknown.
#include "app/inputs/SourcePath.h"
#include "app/system/CredentialStore.h"
#include "testsupport/EventWait.h"

#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(StreamSecrets, AddressesLoseExactlyTheirSecrets)
{
    struct Case {
        const char* address;
        const char* stored;
        const char* logged;
    };
    const Case cases[] = {
        {"rtmp://user:pass@host:1935/live/cam", "rtmp://host:1935/live/cam", "rtmp://host:1935/live/cam"},
        {"srt://host:9000?passphrase=abc&latency=200", "srt://host:9000?latency=200", "srt://host:9000"},
        {"https://host/hls/x.m3u8?token=t1&KEY=k", "https://host/hls/x.m3u8", "https://host/hls/x.m3u8"},
        {"rtsp://host/stream?quality=hd", "rtsp://host/stream?quality=hd", "rtsp://host/stream"},
        {"/media/clips/a b.mp4", "/media/clips/a b.mp4", "/media/clips/a b.mp4"},
        {"C:/clips/a.mp4", "C:/clips/a.mp4", "C:/clips/a.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SourcePath::withoutSecrets(c.address), c.stored);
        EXPECT_EQ(SourcePath::loggable(c.address), c.logged);
        EXPECT_EQ(SourcePath::hasSecrets(c.address), QString(c.address) != c.stored);
    }
}

TEST(StreamSecrets, TheStoreKeepsSecretsByServiceAndAccount)
{
    CredentialStore::setBackend(CredentialStore::memoryBackend());
    CredentialStore::write("Tornquil", "CAMERA/CAM 1", "rtmp://u:p@h/live", "CAMERA/CAM 1");
    CredentialStore::write("Tornquil", "CAMERA/CAM 2", "srt://h?passphrase=x", "CAMERA/CAM 2");
    EXPECT_EQ(CredentialStore::read("Tornquil", "CAMERA/CAM 1"), "rtmp://u:p@h/live");
    EXPECT_EQ(CredentialStore::read("Other", "CAMERA/CAM 1"), "");
    CredentialStore::remove("Tornquil", "CAMERA/CAM 1", "CAMERA/CAM 1");
    EXPECT_EQ(CredentialStore::read("Tornquil", "CAMERA/CAM 1"), "");
    EXPECT_EQ(CredentialStore::read("Tornquil", "CAMERA/CAM 2"), "srt://h?passphrase=x");
    CredentialStore::setBackend(nullptr);
}

// A store that cannot be reached keeps the secret for the run only.
TEST(StreamSecrets, AnUnreachableStoreKeepsSecretsInMemoryForTheRun)
{
    struct Unreachable : CredentialStore::Backend {
        void read(const QString&, const QString&, ReadDone done) override { done(StoredSecret()); }
        void write(const QString&, const QString&, const QString&, ChangeDone done) override { done(false); }
        void remove(const QString&, const QString&, ChangeDone done) override { done(false); }
    };
    CredentialStore::setBackend(std::make_unique<Unreachable>());
    CredentialStore::write("Tornquil", "CAMERA/CAM 3", "rtmp://u:p@h/live", "CAMERA/CAM 3");
    EXPECT_EQ(CredentialStore::read("Tornquil", "CAMERA/CAM 3"), "rtmp://u:p@h/live");
    CredentialStore::setBackend(nullptr);
}

namespace {

// A store that answers only when the test says, from a thread of its own, as the system's does.
class HeldBackend : public CredentialStore::Backend {
public:
    struct Asked {
        QString what; // "read a", "write a=x", "remove a"
        std::function<void(bool known, const QString& secret)> answer;
    };
    struct Log {
        QMutex mutex;
        QList<Asked> asked;
    };
    explicit HeldBackend(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    void read(const QString&, const QString& account, ReadDone done) override
    {
        add("read " + account, [done](bool known, const QString& secret) {
            done(!known ? StoredSecret() : secret.isNull() ? StoredSecret{SecretState::Absent, QString()}
                                                           : StoredSecret{SecretState::Read, secret});
        });
    }
    void write(const QString&, const QString& account, const QString& secret, ChangeDone done) override
    {
        add("write " + account + "=" + secret, [done](bool known, const QString&) { done(known); });
    }
    void remove(const QString&, const QString& account, ChangeDone done) override
    {
        add("remove " + account, [done](bool known, const QString&) { done(known); });
    }

private:
    void add(const QString& what, std::function<void(bool, const QString&)> answer)
    {
        QMutexLocker lock(&m_log->mutex);
        m_log->asked.append({what, std::move(answer)});
    }
    std::shared_ptr<Log> m_log;
};

struct HeldStore {
    std::shared_ptr<HeldBackend::Log> log = std::make_shared<HeldBackend::Log>();

    HeldStore() { CredentialStore::setBackend(std::make_unique<HeldBackend>(log)); }
    ~HeldStore() { CredentialStore::setBackend(nullptr); }
    QStringList asked() const
    {
        QMutexLocker lock(&log->mutex);
        QStringList what;
        for (const HeldBackend::Asked& a : qAsConst(log->asked))
            what << a.what;
        return what;
    }
    // Answers request n from another thread.
    void answer(int n, bool known, const QString& secret = QString())
    {
        std::function<void(bool, const QString&)> call;
        {
            QMutexLocker lock(&log->mutex);
            call = log->asked.at(n).answer;
        }
        std::thread([call, known, secret] { call(known, secret); }).join();
    }
};

} // namespace

TEST(StreamSecrets, AStoreThatHasNotAnsweredIsUnknownAndItsAnswerFillsIn)
{
    HeldStore store;
    QSignalSpy answered(CredentialStore::notifier(), &CredentialNotifier::answered);
    const StoredSecret first = CredentialStore::lookUp("S", "a");
    EXPECT_EQ(int(first.state), int(SecretState::Unknown)) << "not an empty secret";
    EXPECT_EQ(int(CredentialStore::lookUp("S", "b").state), int(SecretState::Unknown));
    EXPECT_EQ(store.asked(), QStringList{"read a"}) << "one request at a time";

    store.answer(0, true, "secret-a");
    ASSERT_TRUE(tqtest::pumpUntil([&] { return store.asked().size() == 2; }));
    EXPECT_EQ(store.asked().last(), "read b");
    EXPECT_EQ(CredentialStore::read("S", "a"), "secret-a");
    EXPECT_EQ(answered.count(), 1);
    store.answer(1, true); // nothing there
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::idle(); }));
    EXPECT_EQ(int(CredentialStore::lookUp("S", "b").state), int(SecretState::Absent));
    // An answer with an error leaves the secret unknown and is asked again at the next look.
    EXPECT_EQ(int(CredentialStore::lookUp("S", "c").state), int(SecretState::Unknown));
    store.answer(2, false);
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::idle(); }));
    EXPECT_EQ(int(CredentialStore::lookUp("S", "c").state), int(SecretState::Unknown));
    EXPECT_EQ(store.asked().size(), 4);
    EXPECT_EQ(answered.count(), 2) << "an error told nothing new";
}

TEST(StreamSecrets, ChangesReachTheStoreInOrderAndALaterOneTakesTheUnsentOnesPlace)
{
    HeldStore store;
    CredentialStore::write("S", "a", "1", "a");
    CredentialStore::write("S", "b", "1", "b");
    CredentialStore::write("S", "c", "1", "c");
    CredentialStore::write("S", "b", "2", "b");
    CredentialStore::remove("S", "c", "c");
    CredentialStore::write("S", "a", "2", "a");
    // What the program gave counts at once, before the store has taken any of it.
    EXPECT_EQ(CredentialStore::read("S", "a"), "2");
    EXPECT_EQ(CredentialStore::read("S", "b"), "2");
    EXPECT_EQ(int(CredentialStore::lookUp("S", "c").state), int(SecretState::Absent));
    EXPECT_FALSE(CredentialStore::idle());
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(tqtest::pumpUntil([&] { return store.asked().size() == n + 1; })) << n;
        store.answer(n, true);
    }
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::idle(); }));
    EXPECT_EQ(store.asked(), (QStringList{"write a=1", "write b=2", "remove c", "write a=2"}));
}

// The application's end gives the store a moment for what is queued, answered on another
// thread, with no event loop.
TEST(StreamSecrets, TheEndWaitsABoundedTimeForQueuedChanges)
{
    HeldStore store;
    CredentialStore::write("S", "a", "1", "a");
    CredentialStore::write("S", "b", "1", "b");
    // Answers each request once it is asked, within a bound: a store never asked leaves the
    // thread (and the test) waiting no longer than that.
    std::thread answerer([&store] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int n = 0; n < 2; ++n) {
            while (store.asked().size() < n + 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (store.asked().size() < n + 1)
                return; // never asked: the expectations below say so
            store.answer(n, true);
        }
    });
    EXPECT_TRUE(CredentialStore::finish(20000));
    answerer.join();
    EXPECT_EQ(store.asked(), (QStringList{"write a=1", "write b=1"}));
    // A store that does not answer is given up on once, and not waited for again.
    CredentialStore::write("S", "c", "1", "c");
    EXPECT_FALSE(CredentialStore::finish(50));
    EXPECT_FALSE(CredentialStore::finish(20000)) << "at once";
}

// A change the store refuses (or leaves unanswered until the session bus gives up on it) waits
// for it: it counts for the run, is given again a few seconds later, and reaches the store once
// it takes it, however late; a later change of the account takes its place meanwhile.
TEST(StreamSecrets, ARefusedChangeIsGivenAgainUntilTheStoreTakesIt)
{
    HeldStore store;
    CredentialStore::write("S", "a", "1", "A");
    ASSERT_EQ(store.asked(), QStringList{"write a=1"});
    store.answer(0, false);
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::stalled(); }));
    EXPECT_EQ(CredentialStore::read("S", "a"), "1");
    EXPECT_EQ(CredentialStore::waitingChanges(), QStringList{"A"});
    ASSERT_TRUE(tqtest::pumpUntil([&] { return store.asked().size() == 2; }, 30000)) << "given again";
    EXPECT_EQ(store.asked().last(), "write a=1");
    // The operator types another value while it is given again, and the store refuses that
    // one too: the new value takes its place.
    CredentialStore::write("S", "a", "2", "A");
    store.answer(1, false);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return store.asked().size() == 3; }, 30000));
    EXPECT_EQ(store.asked().last(), "write a=2");
    store.answer(2, true);
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::idle(); }));
    EXPECT_FALSE(CredentialStore::stalled());
    EXPECT_TRUE(CredentialStore::waitingChanges().isEmpty());
    EXPECT_EQ(store.asked().size(), 3) << "nothing given twice once taken";
}

// While the store does not answer, what waits for it is told by name, again whenever that
// changes (a removal of a secret the store has not told included), and taken back once the
// store has answered and taken it all; a removal of a secret the store told is absent asks it
// nothing.
TEST(StreamSecrets, WhatWaitsForAStalledStoreIsToldByNameUntilTheStoreHasTakenIt)
{
    HeldStore store;
    QStringList told;
    QStringList withdrawn;
    CredentialStore::setNotice([&told](const QString& text) { told << text; },
                               [&withdrawn](const QString& text) { withdrawn << text; });
    auto noNotice = qScopeGuard([] { CredentialStore::setNotice(nullptr); });
    EXPECT_EQ(int(CredentialStore::lookUp("S", "a").state), int(SecretState::Unknown));
    ASSERT_TRUE(tqtest::pumpUntil([&] { return !told.isEmpty(); }, 30000)) << "the late read is told";
    EXPECT_EQ(told, QStringList{CredentialStore::lateText()});

    CredentialStore::write("S", "b", "1", "B");
    EXPECT_EQ(told.last(), CredentialStore::waitingText({"B"})) << "at once";
    CredentialStore::write("S", "b", "2", "B");
    CredentialStore::remove("S", "c", "C");
    EXPECT_EQ(told.last(), CredentialStore::waitingText({"B", "C"}));
    EXPECT_EQ(told.size(), 3) << "told again only when what waits differs";
    EXPECT_TRUE(withdrawn.isEmpty());

    // The store answers the read: the changes are on their way, and told until they are taken.
    store.answer(0, true, "secret-a");
    ASSERT_TRUE(tqtest::pumpUntil([&] { return store.asked().size() == 2; }));
    EXPECT_FALSE(CredentialStore::stalled());
    EXPECT_TRUE(withdrawn.isEmpty());
    EXPECT_EQ(store.asked().last(), "write b=2");
    store.answer(1, true);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return store.asked().size() == 3; }));
    EXPECT_EQ(store.asked().last(), "remove c");
    store.answer(2, true);
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::idle(); }));
    EXPECT_EQ(withdrawn, QStringList{CredentialStore::waitingText({"B", "C"})});
    EXPECT_TRUE(CredentialStore::waitingChanges().isEmpty());

    // c is known to be absent now: its removal asks the store nothing.
    CredentialStore::remove("S", "c", "C");
    EXPECT_TRUE(CredentialStore::idle());
    EXPECT_EQ(store.asked().size(), 3);
}

// The operator quits without the changes the store has not taken: the end waits for nothing
// and gives the store nothing more.
TEST(StreamSecrets, AQuitWithoutTheWaitingChangesWaitsForNothing)
{
    HeldStore store;
    CredentialStore::write("S", "a", "1", "A");
    CredentialStore::write("S", "b", "1", "B");
    EXPECT_EQ(CredentialStore::waitingChanges(), (QStringList{"A", "B"}));
    CredentialStore::giveUp();
    EXPECT_FALSE(CredentialStore::finish(600000)) << "at once: the hang watchdog ends a wait of minutes";
    EXPECT_EQ(store.asked(), QStringList{"write a=1"});
}
