// The two-stage install of an installed program (R/bin/fakeapp with R/version): a signed
// newer package replaces it and the new version starts; a truncated or crafted package, or a
// second stage pointed at anything but an install root, leaves the installed copy untouched
// and writes nothing outside it.

#include "app/system/Zip.h"
#include "libupdater/install/SecondStage.h"
#include "libupdater/tests/UpdateFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <functional>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QtGui/private/qzipwriter_p.h>

#include <gtest/gtest.h>

namespace {

// Qt keeps four permission digits, for owner, user, group and other, so 0x7755 is the Unix mode
// 0755: the owner may write and everyone may read and run.
const QFileDevice::Permissions program = QFileDevice::Permissions(0x7755);

// Creates the missing parent folders first, and WriteOnly truncates, so a file written again holds
// just the new bytes.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// An install tree of the test program at root with the given version.
void layOut(const QString& root, const QByteArray& version)
{
    QDir().mkpath(root + "/bin");
    // QFile::copy does not overwrite, so laying out the same root again keeps the program already
    // there and changes only the version file.
    QFile::copy(TQ_FAKEAPP_PATH, root + "/bin/fakeapp");
    QFile::setPermissions(root + "/bin/fakeapp", program);
    write(root + "/version", version);
}

// A file that does not exist yet reads as empty, which lets runUpdate() poll for the marker before
// the program has written it.
QByteArray read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Every path below folder, relative to it with a leading slash, e.g. "/fakeapp/bin". Hidden and
// system entries are included so that a dot-named leftover also shows, and sorting makes the list
// comparable, since QDirIterator promises no order.
QStringList entries(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder.size());
    names.sort();
    return names;
}

// Each test gets its own temporary folder. Only the install tree lies below parent, while
// packages, keys, cache and marker lie beside it, so whatever else entries(parent) lists was left
// there by an update.
struct Install : ::testing::Test {
    QTemporaryDir dir;
    QString parent, root;
    void SetUp() override
    {
        // The space in the folder name makes every install path one that breaks if it is split at
        // blanks.
        parent = dir.filePath("installed programs");
        root = parent + "/fakeapp";
        layOut(root, "1.0");
    }
    // A package of version 2.0 (compressed from a laid-out tree).
    QString package(const QString& name)
    {
        layOut(dir.filePath("build/fakeapp"), "2.0");
        const QString path = dir.filePath(name);
        Zip::compressDir(dir.filePath("build/fakeapp"), path, program);
        return path;
    }
    // Runs the installed v1 against a feed offering the package; the marker's lines.
    QByteArray runUpdate(const QString& packagePath)
    {
        LocalHttps server(dir.path());
        SigningKey key(dir.path());
        server.answers["/" + QFileInfo(packagePath).fileName()] = Answer{200, read(packagePath)};
        // The feed always announces 2.0 and signs exactly the bytes served, whatever state they
        // are in. A damaged package therefore has a matching signature and has to be refused for
        // its content.
        server.answers["/feed"] = Answer{200, QJsonDocument(QJsonObject{
            {"version", "2.0"}, {"downloadUrl", server.url("/" + QFileInfo(packagePath).fileName())},
            {"signature", key.sign(packagePath)}}).toJson()};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Cache and configuration go into the temporary folder, so a run neither reads nor changes
        // those of the user running the tests.
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("TQ_FAKEAPP_MARKER", dir.filePath("marker"));
        env.insert("TQ_FAKEAPP_UPDATE_FROM", "1.0");
        env.insert("TQ_FAKEAPP_FEED", server.url("/feed"));
        env.insert("TQ_FAKEAPP_CA", server.caFile);
        env.insert("TQ_FAKEAPP_KEY", QString::fromLatin1(key.publicKey.toBase64()));
        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(root + "/bin/fakeapp", QStringList());
        EXPECT_TRUE(first.waitForStarted(5000));
        // The wait below lasts at most 15 seconds. An update that works ends it once the first
        // process has exited and the marker contains "2.0". A refused one ends it early: after a
        // second, with the first process gone, two requests served, the marker still "1.0\n" and
        // no unpacked folder in the cache. QTest::qWait keeps events running, which the state of
        // the process depends on.
        QElapsedTimer clock;
        clock.start();
        // The first stage quits; the second starts the installed copy, which writes its mark.
        while (clock.elapsed() < 15000 && (first.state() != QProcess::NotRunning || !read(dir.filePath("marker")).contains("2.0")) &&
               !(first.state() == QProcess::NotRunning && clock.elapsed() > 1000 && server.requests >= 2 &&
                 read(dir.filePath("marker")) == "1.0\n" && !QFileInfo::exists(dir.filePath("cache/FakeApp/updates/fakeapp"))))
            QTest::qWait(50);
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished();
        }
        // The restarted copy is not a child of this QProcess, so nothing here can wait for it; the
        // pause lets a late line still reach the marker.
        QTest::qWait(300);
        return read(dir.filePath("marker"));
    }
};

} // namespace

TEST_F(Install, ASignedNewerPackageReplacesTheProgramWhichStartsAgain)
{
    const QByteArray marks = runUpdate(package("fakeapp.2.0.zip"));
    // The whole text is compared, so a missing restart, a wrong order or one start too many fails.
    EXPECT_EQ(marks, "1.0\n2.0\n");
    EXPECT_EQ(read(root + "/version"), "2.0");
    EXPECT_EQ(entries(parent), (QStringList{"/fakeapp", "/fakeapp/bin", "/fakeapp/bin/fakeapp", "/fakeapp/version"}))
        << "no staging folder or old copy left";
}

TEST_F(Install, ASignedTruncatedPackageIsNotInstalled)
{
    const QString whole = package("whole.zip");
    const QString cut = dir.filePath("fakeapp.cut.zip");
    // A zip's central directory stands at the end of the file, so the first half has lost it.
    write(cut, read(whole).left(int(QFileInfo(whole).size() / 2)));
    EXPECT_EQ(runUpdate(cut), "1.0\n");
    EXPECT_EQ(read(root + "/version"), "1.0");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cache/FakeApp/updates/fakeapp/bin/fakeapp")))
        << "no half-unpacked copy is kept to start";
    // The second stage given the same package, signed as it is, keeps the installed copy too.
    SigningKey key(dir.path());
    write(SecondStage::signaturePath(cut), key.sign(cut).toLatin1());
    EXPECT_FALSE(SecondStage::run(cut, parent, root, root + "/bin/fakeapp", key.publicKey));
    EXPECT_EQ(read(root + "/version"), "1.0");
    // The four entries are the program folder, bin, the program and the version file.
    EXPECT_EQ(entries(parent).size(), 4);
}

TEST_F(Install, CraftedPackagesAndWrongArgumentsChangeNothing)
{
    const QString outside = dir.filePath("abs");
    SigningKey key(dir.path());
    // Qt's writer cleans entry names, so the crafted names are put in over placeholders of
    // their length afterwards.
    struct Crafted {
        // The placeholder is swapped for an entry name of equal length ("ZZ/x" and "../x" are both
        // 4 bytes), which keeps the offsets and name lengths stored in the archive valid. An empty
        // placeholder means that the archive is used as written.
        const char* name;
        std::function<void(QZipWriter&)> add;
        QByteArray placeholder, entry;
    } crafted[] = {
        {"climbing", [](QZipWriter& w) { w.addFile("ZZ/x", QByteArray("x")); }, "ZZ/x", "../x"},
        {"absolute", [&](QZipWriter& w) { w.addFile("Z" + outside.mid(1), QByteArray("x")); },
         "Z" + outside.mid(1).toUtf8(), outside.toUtf8()},
        {"outward link", [&](QZipWriter& w) {
             // Both names are harmless by themselves; followed through the link, the second would
             // create x in the temporary folder.
             w.addSymLink("fakeapp/out", dir.path());
             w.addFile("fakeapp/out/x", QByteArray("x"));
         }, {}, {}},
    };
    for (const Crafted& c : crafted) {
        const QString path = dir.filePath(QStringLiteral("crafted.zip"));
        QFile::remove(path);
        {
            // The inner scope matters: the writer completes the archive when it is destroyed, and
            // the bytes are read back right after.
            QZipWriter writer(path);
            writer.setCreationPermissions(program);
            writer.addDirectory("fakeapp");
            writer.addDirectory("fakeapp/bin");
            writer.addFile("fakeapp/bin/fakeapp", read(TQ_FAKEAPP_PATH));
            writer.addFile("fakeapp/version", "2.0");
            c.add(writer);
        }
        if (!c.placeholder.isEmpty()) {
            QByteArray bytes = read(path);
            // A zip holds each entry name twice, in the local header and in the central directory.
            // Any other count would mean that the replacement misses one or hits unrelated bytes.
            ASSERT_EQ(bytes.count(c.placeholder), 2) << c.name;
            write(path, bytes.replace(c.placeholder, c.entry));
        }
        // Signed: the unpacking's own checks refuse it.
        write(SecondStage::signaturePath(path), key.sign(path).toLatin1());
        EXPECT_FALSE(SecondStage::run(path, parent, root, root + "/bin/fakeapp", key.publicKey)) << c.name;
        EXPECT_EQ(read(root + "/version"), "1.0") << c.name;
        // Catches an x that climbed out of a folder inside parent; the checks below catch one that
        // landed a level higher.
        EXPECT_EQ(entries(parent).size(), 4) << c.name;
        EXPECT_FALSE(QFileInfo::exists(outside)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(parent).path() + "/x")) << c.name;
    }

    // The second stage acts only on an install root that holds the running program.
    const QString good = package("fakeapp.2.0.zip");
    write(SecondStage::signaturePath(good), key.sign(good).toLatin1());
    write(dir.filePath("victim/keep"), "keep");
    // The package is validly signed, so the first three calls must fail for their paths: a root
    // without program or version, an executable outside the root, and a destination that is not
    // the root's parent. The last two name a folder and a missing file as the package.
    struct Call {
        QString zip, destination, root, executable;
    } calls[] = {
        {good, dir.path(), dir.filePath("victim"), dir.filePath("victim/bin/fakeapp")},
        {good, parent, root, dir.filePath("elsewhere/bin/fakeapp")},
        {good, dir.path(), root, root + "/bin/fakeapp"},
        {dir.path(), parent, root, root + "/bin/fakeapp"},
        {dir.filePath("missing.zip"), parent, root, root + "/bin/fakeapp"},
    };
    for (const Call& call : calls) {
        EXPECT_FALSE(SecondStage::run(call.zip, call.destination, call.root, call.executable, key.publicKey))
            << call.root.toStdString();
        EXPECT_EQ(read(dir.filePath("victim/keep")), "keep");
        EXPECT_EQ(read(root + "/version"), "1.0");
    }
}

TEST_F(Install, TheSecondStageChecksThePackageSignatureBeforeReplacingAnything)
{
    SigningKey key(dir.path());
    QDir().mkpath(dir.filePath("other"));
    SigningKey other(dir.filePath("other"));
    const QString good = package("fakeapp.2.0.zip");
    const QString signature = key.sign(good);
    // Another package of the same name and version, as if the update folder's file had been
    // swapped after the first stage checked it.
    layOut(dir.filePath("swapped/fakeapp"), "2.0");
    // The extra file makes the bytes differ from the signed package, and would show up in
    // entries(parent) if this package were installed.
    write(dir.filePath("swapped/fakeapp/extra"), "not from the maker");
    const QString swapped = dir.filePath("swapped.zip");
    Zip::compressDir(dir.filePath("swapped/fakeapp"), swapped, program);
    // The one case that installs has to stay last: it leaves version 2.0 behind, while each
    // refused case expects to find 1.0.
    struct Case {
        const char* what;
        QByteArray package;            // the package file's bytes at the second stage
        QByteArray storedSignature;    // empty: no signature file
        QByteArray trusted;            // the second stage's key
        bool installs;
    } cases[] = {
        {"no signature stored", read(good), {}, key.publicKey, false},
        {"the package swapped after the first check", read(swapped), signature.toLatin1(), key.publicKey, false},
        {"signed with another key", read(good), other.sign(good).toLatin1(), key.publicKey, false},
        {"the program trusts no key", read(good), signature.toLatin1(), {}, false},
        {"a signature that is not Base64 of 64 bytes", read(good), "garbage", key.publicKey, false},
        {"signed with the program's key", read(good), signature.toLatin1(), key.publicKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("updates/fakeapp.2.0.zip");
        write(path, c.package);
        // All rounds share one path, so a signature left by an earlier round would otherwise serve
        // a case that is meant to have none.
        QFile::remove(SecondStage::signaturePath(path));
        if (!c.storedSignature.isEmpty())
            write(SecondStage::signaturePath(path), c.storedSignature);
        EXPECT_EQ(SecondStage::run(path, parent, root, root + "/bin/fakeapp", c.trusted), c.installs);
        EXPECT_EQ(read(root + "/version"), c.installs ? "2.0" : "1.0");
        EXPECT_EQ(entries(parent), (QStringList{"/fakeapp", "/fakeapp/bin", "/fakeapp/bin/fakeapp", "/fakeapp/version"}))
            << "nothing replaced, no staging folder left";
    }
}

TEST(PackageModes, WorldWritableModesAreMaskedWhenUnpacked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("modes.zip");
    {
        QZipWriter writer(path);
        // The mode applies to entries added after the call, hence one call before each file.
        writer.setCreationPermissions(QFileDevice::Permissions(0x7777));
        writer.addFile("p/tool", QByteArray("#!/bin/sh\n"));
        writer.setCreationPermissions(QFileDevice::Permissions(0x6666));
        writer.addFile("p/data", QByteArray("d"));
    }
    ASSERT_TRUE(Zip::unCompress(path, dir.filePath("out")));
    // Unpacking clears the write bits of group and others (0x0022): 0x7777 becomes 0x7755 and
    // 0x6666 becomes 0x6644, so the run bits of the tool survive.
    EXPECT_EQ(QFileInfo(dir.filePath("out/p/tool")).permissions() & 0x7777, 0x7755);
    EXPECT_EQ(QFileInfo(dir.filePath("out/p/data")).permissions() & 0x7777, 0x6644);
}
