// The set-up of the guest-call fixtures (scripts/setup --test): Node.js and npm come from Debian
// only where their commands are missing, a node without an npm command gets its own npm and no
// second Node.js (or the set-up stops, naming it), and a failed npm install stops the set-up,
// naming the fixture's folder and npm's own words. The script runs for real with a PATH of its
// own, holding stand-ins for node, npm and dpkg-query (every package installed, Mesa 25 too) and
// links to the few system tools it uses.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What the stand-in package database says of every package: installed, at a version that is
// also the Mesa the set-up's last step asks for.
const char* const kInstalled = "install ok installed|25.0.7-2~bpo12+1";

QString sourceDir()
{
    const QByteArray root = qgetenv("TQ_SOURCE_DIR");
    return root.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(root);
}

bool writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n" + body);
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

struct SetupRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `setup` with only `bin` on the PATH.
SetupRun runSetup(const QString& setup, const QString& bin, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env;
    env.insert("PATH", bin);
    env.insert("HOME", QDir::tempPath());
    process.setProcessEnvironment(env);
    process.start("/bin/bash", QStringList{setup} + args);
    SetupRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QString systemTool(const char* tool)
{
    for (const char* dir : {"/usr/bin", "/bin"}) {
        const QString path = QString("%1/%2").arg(dir, tool);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

// A folder for the PATH with links to the system tools the script uses once its package list
// is settled.
bool linkTools(const QString& bin)
{
    for (const char* tool : {"dirname", "grep", "cmp", "cp", "id", "tail", "cat", "mkdir", "readlink", "dpkg"}) {
        const QString target = systemTool(tool);
        if (target.isEmpty() || !QFile::link(target, bin + "/" + tool))
            return false;
    }
    return true;
}

} // namespace

TEST(GuestFixtureSetup, ListsDebiansNodeAndNpmOnlyForTheCommandsMissingFromThePath)
{
    const QString setup = sourceDir() + "/scripts/setup";
    ASSERT_TRUE(QFileInfo::exists(setup));
    struct Case {
        bool node;
        bool npm;
        bool wantsNodejs;
        bool wantsNpm;
    };
    for (const Case& c :
         {Case{false, false, true, true}, Case{false, true, true, false}, Case{true, true, false, false}}) {
        SCOPED_TRACE(QString("node %1, npm %2 on the PATH").arg(c.node).arg(c.npm).toStdString());
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        if (c.node) {
            ASSERT_TRUE(writeScript(bin.filePath("node"), "exit 0\n"));
        }
        if (c.npm) {
            ASSERT_TRUE(writeScript(bin.filePath("npm"), "exit 0\n"));
        }

        const SetupRun test = runSetup(setup, bin.path(), {"--test", "--list"});
        ASSERT_EQ(test.exitCode, 0) << test.err.toStdString();
        const QStringList packages = test.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_TRUE(packages.contains("chromium")) << "the test packages are listed";
        EXPECT_EQ(packages.contains("nodejs"), c.wantsNodejs);
        EXPECT_EQ(packages.contains("npm"), c.wantsNpm);

        // Building and running the program needs neither.
        const SetupRun build = runSetup(setup, bin.path(), {"--list"});
        ASSERT_EQ(build.exitCode, 0);
        const QStringList buildPackages = build.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_FALSE(buildPackages.contains("nodejs"));
        EXPECT_FALSE(buildPackages.contains("npm"));
        EXPECT_FALSE(buildPackages.contains("chromium"));
    }
}

// A node on the PATH without an npm command: Debian's npm would bring Debian's nodejs, a second
// Node.js beside it. Its own npm is used (beside the node binary the PATH leads to, or in its
// lib/node_modules/npm), Debian's npm only for Debian's own nodejs, else the set-up stops naming
// that node. Listed (--list) and run for real (--test, every package taken as installed).
TEST(GuestFixtureSetup, ANodeWithoutNpmGetsItsOwnNpmOrStopsTheSetupNamingIt)
{
    // A tree of the script and the fixture's lock alone.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath("scripts"));
    ASSERT_TRUE(QDir(root.path()).mkpath("librtcpeer/tests/guestcall"));
    ASSERT_TRUE(QDir(root.path()).mkpath("tools"));
    const QString setup = root.filePath("scripts/setup");
    ASSERT_TRUE(QFile::copy(sourceDir() + "/scripts/setup", setup));
    const QString fixture = root.filePath("librtcpeer/tests/guestcall");
    ASSERT_TRUE(QFile::copy(sourceDir() + "/librtcpeer/tests/guestcall/package-lock.json",
                            fixture + "/package-lock.json"));
    const QString tools = root.filePath("tools");
    ASSERT_TRUE(linkTools(tools));
    const QString ranLog = root.filePath("npm-ran");
    // What the npm found does when run: notes its arguments and installs the packages.
    const QByteArray npmRun = "echo \"$@\" > '" + ranLog.toLocal8Bit() + "'\nmkdir -p node_modules/socket.io\nexit 0\n";

    enum class Layout { NpmCliInItsLib, NpmBesideTheLinkedBinary, NoNpmOfItsOwn, DebiansNodejs };
    struct Case {
        const char* name;
        Layout layout;
    };
    const Case cases[] = {{"npm-cli.js in the node's lib/node_modules", Layout::NpmCliInItsLib},
                          {"npm beside the node binary the PATH's node links to", Layout::NpmBesideTheLinkedBinary},
                          {"no npm of its own", Layout::NoNpmOfItsOwn},
                          {"Debian's nodejs", Layout::DebiansNodejs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir node;
        ASSERT_TRUE(node.isValid());
        ASSERT_TRUE(QDir(node.path()).mkpath("bin"));
        const QString pathNode = node.filePath("bin/node"); // the node the PATH holds
        QString ownNpm;                                    // the npm the set-up is to take
        switch (c.layout) {
        case Layout::NpmCliInItsLib:
            ownNpm = node.filePath("lib/node_modules/npm/bin/npm-cli.js");
            ASSERT_TRUE(QDir(node.path()).mkpath("lib/node_modules/npm/bin"));
            ASSERT_TRUE(writeScript(ownNpm, "")); // run by the node
            ASSERT_TRUE(writeScript(pathNode, "[ \"$1\" = '" + ownNpm.toLocal8Bit() + "' ] || exit 1\nshift\n" + npmRun));
            break;
        case Layout::NpmBesideTheLinkedBinary:
            ASSERT_TRUE(QDir(node.path()).mkpath("opt/node/bin"));
            ownNpm = node.filePath("opt/node/bin/npm");
            ASSERT_TRUE(writeScript(node.filePath("opt/node/bin/node"), "exit 0\n"));
            ASSERT_TRUE(writeScript(ownNpm, npmRun));
            ASSERT_TRUE(QFile::link(node.filePath("opt/node/bin/node"), pathNode));
            break;
        case Layout::NoNpmOfItsOwn:
        case Layout::DebiansNodejs:
            ASSERT_TRUE(writeScript(pathNode, "exit 0\n"));
            break;
        }
        QFile::remove(tools + "/dpkg-query");
        const QByteArray owner = c.layout == Layout::DebiansNodejs ? "echo \"nodejs: $2\"" : "exit 1";
        ASSERT_TRUE(writeScript(tools + "/dpkg-query",
                                "if [ \"$1\" = -S ]; then " + owner + "; else echo '" + kInstalled + "'; fi\n"));
        const QString path = node.filePath("bin") + ":" + tools;

        const SetupRun list = runSetup(setup, path, {"--test", "--list"});
        const QStringList packages = list.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_FALSE(packages.contains("nodejs")) << "a second Node.js beside the one on the PATH";
        if (c.layout == Layout::DebiansNodejs) {
            EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
            EXPECT_TRUE(packages.contains("npm")) << "Debian's npm for Debian's own nodejs";
            continue;
        }
        EXPECT_FALSE(packages.contains("npm")) << "Debian's npm, which brings Debian's nodejs";
        if (c.layout == Layout::NoNpmOfItsOwn) {
            EXPECT_NE(list.exitCode, 0) << "the set-up went on without an npm";
            EXPECT_TRUE(list.err.contains(pathNode)) << "the node found is named: " << list.err.toStdString();
            EXPECT_TRUE(list.err.contains("Install the npm of that Node.js")) << list.err.toStdString();
            const SetupRun run = runSetup(setup, path, {"--test"});
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.err.contains(pathNode)) << run.err.toStdString();
            continue;
        }
        EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
        EXPECT_TRUE(packages.contains("chromium")) << "the test packages are listed";
        EXPECT_TRUE(list.err.contains(ownNpm)) << "the npm taken is named: " << list.err.toStdString();

        // Run for real, the fixture's packages are installed with that npm.
        QDir(fixture + "/node_modules").removeRecursively();
        QFile::remove(ranLog);
        const SetupRun run = runSetup(setup, path, {"--test"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile ran(ranLog);
        ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "the npm found never ran";
        EXPECT_TRUE(ran.readAll().startsWith("ci ")) << "npm ci through the npm found";
        EXPECT_TRUE(QFileInfo::exists(fixture + "/node_modules/.tq-lock")) << "the installed lock is noted";
    }
}

TEST(GuestFixtureSetup, AFailedNpmInstallStopsTheSetupNamingTheFolderAndTheCause)
{
    // A tree of the script and the fixture's lock alone, every package taken as installed.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath("scripts"));
    ASSERT_TRUE(QDir(root.path()).mkpath("librtcpeer/tests/guestcall"));
    ASSERT_TRUE(QDir(root.path()).mkpath("bin"));
    const QString setup = root.filePath("scripts/setup");
    ASSERT_TRUE(QFile::copy(sourceDir() + "/scripts/setup", setup));
    const QString fixture = root.filePath("librtcpeer/tests/guestcall");
    ASSERT_TRUE(QFile::copy(sourceDir() + "/librtcpeer/tests/guestcall/package-lock.json",
                            fixture + "/package-lock.json"));
    const QString bin = root.filePath("bin");
    ASSERT_TRUE(linkTools(bin));
    ASSERT_TRUE(writeScript(bin + "/dpkg-query", QByteArray("echo '") + kInstalled + "'\n"));
    ASSERT_TRUE(writeScript(bin + "/node", "exit 0\n"));

    struct Case {
        const char* name;
        QByteArray npm;
        bool succeeds;
    };
    const Case cases[] = {
        {"the registry unreachable",
         "echo 'npm ERR! code ENOTFOUND' >&2\necho 'npm ERR! network request to the registry failed' >&2\nexit 1\n",
         false},
        {"the packages installed", "mkdir -p node_modules/socket.io\nexit 0\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(fixture + "/node_modules").removeRecursively();
        QFile::remove(bin + "/npm");
        ASSERT_TRUE(writeScript(bin + "/npm", c.npm));

        const SetupRun run = runSetup(setup, bin, {"--test"});
        const QString lockCopy = fixture + "/node_modules/.tq-lock";
        if (c.succeeds) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_TRUE(QFileInfo::exists(lockCopy)) << "the installed lock is noted";
        } else {
            EXPECT_NE(run.exitCode, 0) << "the set-up went on after a failed npm install";
            EXPECT_TRUE(run.err.contains("npm ci failed in librtcpeer/tests/guestcall")) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains("npm ERR! code ENOTFOUND")) << "npm's own words: " << run.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(lockCopy)) << "a failed install is not noted as done";
        }
    }

    // With the lock noted, the next set-up runs no npm at all.
    ASSERT_TRUE(writeScript(bin + "/npm", "echo 'npm ran again' >&2\nexit 1\n"));
    const SetupRun again = runSetup(setup, bin, {"--test"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
}
