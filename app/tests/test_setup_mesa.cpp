// The set-up's Mesa step (scripts/setup --test, its last): the tests need Mesa 25.0 or later,
// which on bookworm comes from bookworm-backports and replaces the Mesa every program of the
// machine draws with. The step says so, with the versions installed now, before it changes
// anything; it judges the version installed and the version apt offers, not the package's
// presence; it adds the backports source only where apt reads none (a line commented out and a
// file apt leaves aside count for nothing), keeps it once Mesa is installed, and takes it out
// again where the install cannot be done (backports out of reach, apt-get failing), after the
// rest of the set-up is done, naming what root must run. The script runs for real as root with
// a PATH of its own: the real apt-get lists the sources (through an apt configuration naming
// the test's own sources) and apt-config says where they live; the package database, apt-get's
// update and install, apt-cache's offer, node and npm are stand-ins.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const char* const kOldMesa = "22.3.6-1+deb12u1";
const char* const kBackportsMesa = "25.0.7-2~bpo12+1";
const char* const kMesaPackages[] = {"mesa-libgallium", "libgl1-mesa-dri", "libglx-mesa0", "libegl-mesa0",
                                     "libgbm1", "libgl1-mesa-dev", "libegl1-mesa-dev"};

struct MesaCase {
    const char* name;
    const char* sourcesList;  // the machine's sources.list
    const char* asideFile;    // a file in sources.list.d (name, then its text), or null
    const char* asideText;
    const char* installed;    // mesa-libgallium's version ("": none; the other Mesa packages at 22.3)
    const char* offered;      // the mesa-libgallium apt-cache offers
    int installStatus;        // what apt-get install exits with
    int exitCode;
    const char* from;         // the -t option of the install ("": none), null when nothing is installed
    bool writesSource;        // the step adds the backports source
    bool sourceAdded;         // the backports source is there after the step
    const char* told;         // what the step says went wrong, empty when nothing did
    const char* uid = "0";    // the account the set-up runs as (none has sudo)
};

// The case's name, in the test's name and its report.
void PrintTo(const MesaCase& c, std::ostream* out) { *out << c.name; }

const char* const kBookworm = "deb http://deb.debian.org/debian bookworm main\n";
const char* const kBackports = "Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm-backports\nComponents: main\n";

class SetupMesa : public ::testing::TestWithParam<MesaCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"tree/scripts", "tree/librtcpeer/tests/guestcall", "bin", "apt/sources.list.d"})
            ASSERT_TRUE(QDir(root.path()).mkpath(folder)) << folder;
        setup = at("tree/scripts/setup");
        const QString source = qEnvironmentVariable("TQ_SOURCE_DIR");
        ASSERT_TRUE(QFile::copy(source + "/scripts/setup", setup));
        ASSERT_TRUE(QFile::copy(source + "/librtcpeer/tests/guestcall/package-lock.json",
                                at("tree/librtcpeer/tests/guestcall/package-lock.json")));
        for (const char* real : {"bash", "grep", "cat", "tee", "rm", "dirname", "cmp", "cp", "tail", "mkdir",
                                 "readlink", "dpkg", "apt-config"}) {
            const QString path = QStandardPaths::findExecutable(real);
            ASSERT_FALSE(path.isEmpty()) << real;
            ASSERT_TRUE(QFile::link(path, at("bin/") + real)) << real;
        }
        const QString realAptGet = QStandardPaths::findExecutable("apt-get");
        ASSERT_FALSE(realAptGet.isEmpty());
        tool("id", QString("echo %1").arg(GetParam().uid));
        tool("node", "exit 0");
        tool("npm", "mkdir -p node_modules; exit 0");
        // The package database: a package of the versions file at its version, the Mesa
        // packages missing from it not installed, every other package installed.
        tool("dpkg-query", QString("[ \"$1\" = -W ] || exit 1\n"
                                   "eval \"p=\\${$#}\"\n"
                                   "v=$(grep \"^$p \" '%1' | cut -d' ' -f2)\n"
                                   "case \" %2 \" in *\" $p \"*) [ -n \"$v\" ] || exit 1 ;; *) v=${v:-1.0} ;; esac\n"
                                   "echo \"install ok installed|$v\"")
                               .arg(at("versions"), mesaPackages()));
        ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable("cut"), at("bin/cut")));
        // apt-get lists the sources for real; its update and install are noted, and an install
        // that succeeds puts the offered Mesa in the database.
        tool("apt-get", QString("[ \"$1\" = indextargets ] && exec '%1' \"$@\"\n"
                                "echo \"$*\" >> '%2'\n"
                                "[ \"$1\" = update ] && exit 0\n"
                                "s=$(cat '%3')\n"
                                "[ \"$s\" = 0 ] || exit \"$s\"\n"
                                "for p in %4; do echo \"$p $(cat '%5')\"; done > '%6'\n")
                            .arg(realAptGet, at("apt.log"), at("install-status"), mesaPackages(), at("offered"),
                                 at("versions")));
        tool("apt-cache", QString("[ \"$1\" = policy ] || shift 2\necho 'mesa-libgallium:'\n"
                                  "echo \"  Candidate: $(cat '%1')\"")
                              .arg(at("offered")));
        write("apt/apt.conf", QString("Dir::Etc::sourcelist \"%1\";\nDir::Etc::sourceparts \"%2\";\n")
                                  .arg(at("apt/sources.list"), at("apt/sources.list.d")));
    }

    QString at(const QString& relative) const { return root.filePath(relative); }
    static QString mesaPackages()
    {
        QStringList names;
        for (const char* p : kMesaPackages)
            names << p;
        return names.join(' ');
    }
    void write(const QString& relative, const QString& text)
    {
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(relative);
        file.write(text.toUtf8());
    }
    void tool(const QString& name, const QString& body)
    {
        ASSERT_NO_FATAL_FAILURE(write("bin/" + name, "#!/bin/sh\n" + body + "\n"));
        QFile(at("bin/" + name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString read(const QString& relative) const
    {
        QFile file(at(relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir root;
    QString setup;
};

} // namespace

TEST_P(SetupMesa, SaysWhatItChangesInstallsTheVersionItNeedsAndLeavesNothingWhereItFails)
{
    const MesaCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(write("apt/sources.list", c.sourcesList));
    if (c.asideFile) {
        ASSERT_NO_FATAL_FAILURE(write(QString("apt/sources.list.d/") + c.asideFile, c.asideText));
    }
    QString versions;
    for (const char* p : kMesaPackages)
        if (QString(p) != "mesa-libgallium")
            versions += QString("%1 %2\n").arg(p, kOldMesa);
    if (*c.installed)
        versions += QString("mesa-libgallium %1\n").arg(c.installed);
    ASSERT_NO_FATAL_FAILURE(write("versions", versions));
    ASSERT_NO_FATAL_FAILURE(write("offered", c.offered));
    ASSERT_NO_FATAL_FAILURE(write("install-status", QString::number(c.installStatus)));

    QProcess run;
    QProcessEnvironment env;
    env.insert("PATH", at("bin"));
    env.insert("HOME", root.path());
    env.insert("APT_CONFIG", at("apt/apt.conf"));
    run.setProcessEnvironment(env);
    run.start(at("bin/bash"), {setup, "--test"});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    const QString ran = read("apt.log");
    SCOPED_TRACE(("out: " + out + "\nerr: " + err + "\napt-get: " + ran).toStdString());
    EXPECT_EQ(run.exitCode(), c.exitCode);
    EXPECT_FALSE(err.contains("command not found")) << "a tool the step needs is missing";
    const QString source = at("apt/sources.list.d/bookworm-backports.sources");
    EXPECT_EQ(QFileInfo::exists(source), c.sourceAdded);
    if (c.sourceAdded) {
        EXPECT_TRUE(read("apt/sources.list.d/bookworm-backports.sources").contains("Suites: bookworm-backports"));
    }
    // The rest of the set-up is done first: the fixture's packages are installed.
    EXPECT_TRUE(QFileInfo::exists(at("tree/librtcpeer/tests/guestcall/node_modules/.tq-lock")));

    if (QString(c.uid) != "0") {
        // Not root and no sudo: nothing is changed, and what root runs is named.
        EXPECT_TRUE(ran.isEmpty());
        EXPECT_TRUE(err.contains(c.told));
        EXPECT_TRUE(err.contains("apt-get update && apt-get install --no-install-recommends -t bookworm-backports " + mesaPackages()));
        return;
    }
    if (!c.from) {
        EXPECT_TRUE(ran.isEmpty()) << "apt-get ran with Mesa " << c.installed << " installed";
        EXPECT_FALSE(out.contains("Mesa")) << "nothing said of a step with nothing to do";
        return;
    }
    // Before it changes anything, it says what it replaces.
    EXPECT_TRUE(out.contains("replaces the Mesa every program on this machine draws with")) << "not said";
    EXPECT_TRUE(out.contains(QString("libgl1-mesa-dri %1").arg(kOldMesa))) << "the versions installed now are named";
    EXPECT_TRUE(out.contains(QString("this system has %1.").arg(*c.installed ? c.installed : "none")));
    const bool wrote = c.writesSource;
    EXPECT_EQ(out.contains("it adds the source " + source), wrote) << "the source it adds is named";
    EXPECT_TRUE(ran.startsWith("update")) << "apt-get's lists are read first";
    const QString install = QString("install -y -qq --no-install-recommends %1%2%3")
                                .arg(c.from, *c.from ? " " : "", mesaPackages());
    if (!*c.told) {
        EXPECT_TRUE(ran.contains(install));
        EXPECT_TRUE(out.contains(QString("Mesa %1 installed%2").arg(c.offered, *c.from ? " from bookworm-backports" : "")));
        EXPECT_TRUE(err.isEmpty());
        return;
    }
    EXPECT_EQ(ran.contains("install"), c.installStatus != 0) << "installed only a Mesa of the version needed";
    EXPECT_TRUE(err.contains(c.told));
    EXPECT_EQ(err.contains("the source " + source + " is taken out again"), wrote);
    if (wrote) {
        EXPECT_TRUE(ran.endsWith("update -qq\n")) << "apt forgets what it read from the source taken out";
    }
    EXPECT_TRUE(err.contains("apt-get update && apt-get install --no-install-recommends -t bookworm-backports " + mesaPackages()))
        << "what root runs is named";
}

INSTANTIATE_TEST_SUITE_P(
    Machines, SetupMesa,
    ::testing::Values(
        MesaCase{"BookwormWithBackportsOnlyCommentedOut",
                 "deb http://deb.debian.org/debian bookworm main\n# deb http://deb.debian.org/debian bookworm-backports main\n",
                 nullptr, nullptr, "", kBackportsMesa, 0, 0, "-t bookworm-backports", true, true, ""},
        MesaCase{"BookwormWithBackportsInAFileAptLeavesAside", kBookworm, "backports.sources.save", kBackports, "",
                 kBackportsMesa, 0, 0, "-t bookworm-backports", true, true, ""},
        MesaCase{"BookwormWithBackports", kBookworm, "backports.sources", kBackports, "", kBackportsMesa, 0, 0,
                 "-t bookworm-backports", false, false, ""},
        MesaCase{"BookwormWithAMesaOlderThanNeeded", kBookworm, "backports.sources", kBackports, "24.2.8-1~bpo12+1",
                 kBackportsMesa, 0, 0, "-t bookworm-backports", false, false, ""},
        MesaCase{"BookwormWithMesa25", kBookworm, nullptr, nullptr, kBackportsMesa, kBackportsMesa, 0, 0, nullptr, false,
                 false, ""},
        MesaCase{"AReleaseWithMesa25OfItsOwn", "deb http://deb.debian.org/debian trixie main\n", nullptr, nullptr, "",
                 "25.0.7-3", 0, 0, "", false, false, ""},
        MesaCase{"BackportsOutOfReach", "deb http://deb.debian.org/debian bookworm main\n#bookworm-backports\n", nullptr,
                 nullptr, "", "(none)", 0, 1, "-t bookworm-backports", true, false,
                 "apt offers mesa-libgallium (none) with bookworm-backports (is the source reachable?)"},
        MesaCase{"AnInstallThatFails", "deb http://deb.debian.org/debian bookworm main\n#bookworm-backports\n", nullptr,
                 nullptr, "", kBackportsMesa, 100, 1, "-t bookworm-backports", true, false,
                 "apt-get install failed (exit status 100)"},
        MesaCase{"BookwormWithoutRoot", kBookworm, nullptr, nullptr, "", kBackportsMesa, 0, 1, "-t bookworm-backports",
                 false, false, "installing it needs root", "1000"}),
    [](const ::testing::TestParamInfo<MesaCase>& info) { return std::string(info.param.name); });
