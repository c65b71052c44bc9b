// The program end to end: the tornquil executable started in a private account under the
// test display, its user folder and settings, the window it shows, the layout it keeps between
// starts and an orderly end, and the open-files limit it raises; and what the set-up installs for
// running and for testing, and what it says where it cannot install.
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMultiMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

class ProgramRun {
public:
    explicit ProgramRun(const QString& home) : m_home(home) {}

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home);
        env.insert("XDG_CONFIG_HOME", m_home + "/.config");
        env.insert("XDG_CACHE_HOME", m_home + "/.cache");
        env.insert("XDG_DATA_HOME", m_home + "/.local/share");
        env.remove("XDG_DOCUMENTS_DIR");
        return env;
    }

    void start(const QStringList& arguments)
    {
        const QString binary = QStringLiteral(TQ_PROGRAM_PATH);
        m_process.setProcessEnvironment(environment());
        m_process.setWorkingDirectory(m_home);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(binary, arguments);
        ASSERT_TRUE(m_process.waitForStarted(10000)) << qPrintable(binary);
    }

    // Waits for a top-level window with exactly this title (xdotool asks the X server).
    bool waitForWindow(const QString& title, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs && m_process.state() == QProcess::Running) {
            QProcess search;
            search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"});
            search.waitForFinished(5000);
            if (!search.readAllStandardOutput().trimmed().isEmpty())
                return true;
            m_process.waitForFinished(250); // few X connections: other tests share the display
        }
        return false;
    }

    // Asks the program to end as the system does and returns its exit code (-1: it did not end).
    int terminate(int timeoutMs = 60000)
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(timeoutMs)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }
    QProcess& process() { return m_process; }

private:
    QString m_home;
    QProcess m_process;
};

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeProject(const QString& path, const QString& resolution, const QString& rate)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"APPLICATION", QJsonObject{{"APPNAME", "Tornquil"},
                                                                      {"VERSION", "4.0.0.10849"},
                                                                      {"RESOLUTION", resolution},
                                                                      {"FRAMERATE", rate},
                                                                      {"INTERLACED", false}}}})
                   .toJson());
}

} // namespace

TEST(Startup, FirstStartOpensTheNamedProjectAndAnOrderlyEndSavesIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A fresh account: no Documents folder, no settings.
    const QString project = home.path() + "/t.tqprj";
    writeProject(project, "1280x720", "50");

    ProgramRun run(home.path());
    run.start({project});
    ASSERT_TRUE(run.waitForWindow("Tornquil - t")) << qPrintable(run.output());

    // The user folder of the first start, under an absolute, newly made documents folder.
    const QString user = home.path() + "/Documents/Tornquil/";
    EXPECT_EQ(QDir(user + "Settings/CodecProfiles").entryList({"*.json"}, QDir::Files).size(), 11);
    EXPECT_TRUE(QFile::exists(user + "Settings/Macros/demo.json"));
    for (const char* folder : {"Pips", "Titles", "Transitions", "VirtualStudios"})
        EXPECT_TRUE(QDir(user + "Contents/" + folder).exists()) << folder;
    EXPECT_EQ(QDir(user + "Contents/Pips").entryList({"*.ksprj"}, QDir::Files).size(), 4);
    EXPECT_EQ(QDir(user + "Contents/Titles").entryList({"*.ksprj"}, QDir::Files).size(), 5);
    EXPECT_EQ(QDir(user + "Contents/VirtualStudios").entryList({"*.ksprj"}, QDir::Files).size(), 2);
    EXPECT_TRUE(QFile::exists(user + "Templates/News.tqprj"));
    EXPECT_TRUE(QFile::exists(user + "Logs/Tornquil.log"));
    for (const char* absent : {"Demo", "Settings/Hotkeys", "Settings/StreamingProfiles", "Settings/Watchfolders"})
        EXPECT_FALSE(QDir(user + absent).exists()) << absent;

    EXPECT_EQ(run.terminate(), 0) << qPrintable(run.output());

    const QSettings settings(home.path() + "/.config/Brellin/Tornquil.conf", QSettings::IniFormat);
    EXPECT_EQ(settings.value("version").toString(), "4.0.0.10849");
    EXPECT_EQ(settings.value("contentsVersion").toString(), "4.0.0.10849");
    EXPECT_EQ(settings.value("enableEffect").toInt(), 1);
    EXPECT_EQ(settings.value("outputVideoQueueSize").toString(), "10");
    EXPECT_EQ(settings.value("lastProject").toString(), project);
    EXPECT_EQ(settings.value("recentProjectFiles").toStringList(), QStringList{project});
    EXPECT_FALSE(settings.value("fullscreen").toBool());
    EXPECT_TRUE(settings.contains("windowGeometry"));

    // The end saved the project into its own file: thumbnail, control values, slot titles.
    const QJsonObject saved = readJson(project);
    EXPECT_FALSE(saved.value("APPLICATION").toObject().value("SNAPSHOT").toString().isEmpty());
    EXPECT_EQ(saved.value("APPLICATION").toObject().value("RESOLUTION").toString(), "1280x720");
    EXPECT_FALSE(saved.value("COMMAND").toObject().isEmpty());
    EXPECT_EQ(saved.value("TITLE").toObject().value("CAM 1").toString(), "CAM 1");

    // The log holds the start and the end (info lines), not the debug lines of the shutdown.
    QFile log(user + "Logs/Tornquil.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(log.readAll());
    EXPECT_TRUE(text.contains("Start Tornquil")) << qPrintable(text);
    EXPECT_TRUE(text.contains("End Tornquil")) << qPrintable(text);
    EXPECT_LT(text.indexOf("Start Tornquil"), text.indexOf("End Tornquil"));
    EXPECT_FALSE(text.contains("destory start ProjectManager"));
}

TEST(Startup, SecondStartWithLastOpensTheRecentProjectAndIgnoresAnUpperCaseSuffix)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.path() + "/show.day1.tqprj";
    writeProject(project, "1920 x 1080", "25");
    {
        ProgramRun first(home.path());
        first.start({project});
        ASSERT_TRUE(first.waitForWindow("Tornquil - show")) << qPrintable(first.output());
        ASSERT_EQ(first.terminate(), 0);
    }
    {
        ProgramRun second(home.path());
        second.start({"last"});
        EXPECT_TRUE(second.waitForWindow("Tornquil - show")) << qPrintable(second.output());
        EXPECT_EQ(second.terminate(), 0);
    }
    // A suffix in upper case is not a project file: the dialog waits for the operator.
    // The display is shared with other tests: a name of this test's own.
    const QString base = "upper" + QFileInfo(home.path()).fileName().remove('.');
    const QString upper = home.path() + "/" + base + ".TQPRJ";
    writeProject(upper, "1280x720", "50");
    ProgramRun third(home.path());
    third.start({upper});
    EXPECT_TRUE(third.waitForWindow("Tornquil")) << "the start dialog waits for the operator";
    EXPECT_FALSE(third.waitForWindow("Tornquil - " + base, 1500));
    // A termination request in the start dialog rejects it: the program ends cleanly.
    EXPECT_EQ(third.terminate(), 0);
}

TEST(Startup, PanelPositionsComeBackAtTheNextStart)
{
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.path() + "/layout.tqprj";
    writeProject(project, "1280x720", "50");
    const QString conf = home.path() + "/.config/Brellin/Tornquil.conf";
    {
        ProgramRun first(home.path());
        first.start({project});
        ASSERT_TRUE(first.waitForWindow("Tornquil - layout")) << qPrintable(first.output());
        ASSERT_EQ(first.terminate(), 0);
    }
    QList<int> main;
    QList<int> media;
    {
        QSettings settings(conf, QSettings::IniFormat);
        main = settings.value("mainSplitter").value<QList<int>>();
        media = settings.value("mediaSplitter").value<QList<int>>();
        ASSERT_EQ(main.size(), 2);
        ASSERT_EQ(media.size(), 2);
        // The operator moved both splitters (the totals stay, so the window gives the same).
        main = {main[0] - 30, main[1] + 30}; // the top keeps above its least height
        media = {media[0] + 100, media[1] - 100};
        settings.setValue("mainSplitter", QVariant::fromValue(main));
        settings.setValue("mediaSplitter", QVariant::fromValue(media));
    }
    ProgramRun second(home.path());
    second.start({project});
    ASSERT_TRUE(second.waitForWindow("Tornquil - layout")) << qPrintable(second.output());
    ASSERT_EQ(second.terminate(), 0);
    const QString output = second.output();
    EXPECT_FALSE(output.contains("unknown user type")) << qPrintable(output);
    // The second run stored what it had restored.
    const QSettings settings(conf, QSettings::IniFormat);
    EXPECT_EQ(settings.value("mainSplitter").value<QList<int>>(), main);
    EXPECT_EQ(settings.value("mediaSplitter").value<QList<int>>(), media);
}

TEST(Startup, ALowerThirdSavedOnAirIsOnAirAfterEachRestartAndSavedSo)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The band: a still whose halves differ, keyed by DSK 1, saved while on air.
    const QString still = home.path() + "/band.png";
    QImage band(320, 60, QImage::Format_ARGB32);
    band.fill(QColor(200, 30, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 320; ++x)
            band.setPixelColor(x, y, QColor(250, 250, 250));
    ASSERT_TRUE(band.save(still));
    const QString project = home.path() + "/band.tqprj";
    writeProject(project, "1280x720", "25");
    QJsonObject document = readJson(project);
    document.insert("MEDIA", QJsonObject{{"STILL 1", QJsonArray{QJsonObject{{still, 0}}}}});
    document.insert("COMMAND", QJsonObject{{"DSK 1", QJsonObject{{"[DSK] SELECT MEDIA", "STILL 1"}, {"[DSK] TAKE", "1"}}}});
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(document).toJson());
    }
    const auto takeSaved = [&project] {
        return readJson(project).value("COMMAND").toObject().value("DSK 1").toObject().value("[DSK] TAKE").toString();
    };
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ProgramRun run(home.path());
        run.start({project});
        ASSERT_TRUE(run.waitForWindow("Tornquil - band")) << qPrintable(run.output());
        QThread::msleep(1500); // the still is loaded
        ASSERT_EQ(run.terminate(), 0) << qPrintable(run.output());
        EXPECT_EQ(readJson(project).value("MEDIA").toObject().value("STILL 1").toArray().size(), 1);
        EXPECT_EQ(takeSaved(), "1") << "the end's save writes what is on air";
    }
}

TEST(Startup, TheRemoteServerSwitchedOnIsOnAgainAtTheNextStartWithThePageOnItsPort)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.path() + "/remote.tqprj";
    writeProject(project, "1280x720", "25");
    // The operator switched the server on in an earlier run.
    {
        QDir().mkpath(home.path() + "/.config/Brellin");
        QSettings settings(home.path() + "/.config/Brellin/Tornquil.conf", QSettings::IniFormat);
        settings.setValue("remoteServer", true);
    }
    quint16 ports[2] = {0, 0};
    for (quint16& port : ports) {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    ProgramRun run(home.path());
    qputenv("TQ_REMOTE_HTTP_PORT", QByteArray::number(ports[0]));
    qputenv("TQ_REMOTE_WS_PORT", QByteArray::number(ports[1]));
    run.start({project});
    qunsetenv("TQ_REMOTE_HTTP_PORT");
    qunsetenv("TQ_REMOTE_WS_PORT");
    ASSERT_TRUE(run.waitForWindow("Tornquil - remote")) << qPrintable(run.output());
    QString page;
    for (int attempt = 0; attempt < 20 && !page.contains("Web Switcher Client"); ++attempt) {
        QProcess curl;
        curl.start("curl", {"-s", "-m", "3", QString("http://127.0.0.1:%1/").arg(ports[0])});
        curl.waitForFinished(5000);
        page = QString::fromUtf8(curl.readAllStandardOutput());
        if (!page.contains("Web Switcher Client"))
            QThread::msleep(250);
    }
    EXPECT_TRUE(page.contains("Web Switcher Client")) << "the page is served on its port";
    EXPECT_TRUE(page.contains("\"CAM 24\"")) << "every input";
    EXPECT_TRUE(page.contains(QString("var wsPort = %1;").arg(ports[1])));
    EXPECT_EQ(run.terminate(), 0) << qPrintable(run.output());
    const QSettings settings(home.path() + "/.config/Brellin/Tornquil.conf", QSettings::IniFormat);
    EXPECT_TRUE(settings.value("remoteServer").toBool());
}

namespace {

// The processes below pid (children, their children, ...), from /proc.
QList<qint64> descendantsOf(qint64 pid)
{
    QMultiMap<qint64, qint64> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        QFile stat("/proc/" + entry + "/stat");
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), child);
    }
    QList<qint64> found;
    QList<qint64> next{pid};
    while (!next.isEmpty())
        for (qint64 child : children.values(next.takeFirst())) {
            found << child;
            next << child;
        }
    return found;
}

QString commandOf(qint64 pid)
{
    QFile file(QString("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().replace('\0', ' ')).trimmed() : QString();
}

// The soft and hard open-files limits of a process; -1 each when it is gone.
QPair<qint64, qint64> openFilesOf(qint64 pid)
{
    QFile limits(QString("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QRegularExpressionMatch line =
        QRegularExpression("Max open files\\s+(\\d+)\\s+(\\d+)").match(QString::fromLatin1(limits.readAll()));
    return line.hasMatch() ? qMakePair(line.captured(1).toLongLong(), line.captured(2).toLongLong()) : qMakePair(-1LL, -1LL);
}

// Starts the program under a desktop's usual soft open-files limit of 1,024 (this process has
// its own back at once), its hard limit this process's; false when that leaves nothing to raise.
bool startAtDesktopLimit(ProgramRun& run, const QStringList& arguments, rlimit* ours)
{
    if (getrlimit(RLIMIT_NOFILE, ours) != 0 || ours->rlim_max <= rlim_t(1024))
        return false;
    rlimit lowered = *ours;
    lowered.rlim_cur = 1024;
    if (setrlimit(RLIMIT_NOFILE, &lowered) != 0)
        return false;
    run.start(arguments);
    setrlimit(RLIMIT_NOFILE, ours);
    return true;
}

} // namespace

// Started under a desktop's usual soft limit of 1,024 open files, the program raises its own
// soft limit to the hard one.
TEST(Startup, UnderADesktopsOpenFilesLimitTheProgramRaisesItToTheHardLimit)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = home.path() + "/files.tqprj";
    writeProject(project, "1280x720", "25");
    ProgramRun run(home.path());
    rlimit ours{};
    ASSERT_TRUE(startAtDesktopLimit(run, {project}, &ours)) << "the hard limit leaves nothing to raise";
    ASSERT_TRUE(run.waitForWindow("Tornquil - files")) << qPrintable(run.output());
    const QPair<qint64, qint64> limits = openFilesOf(run.process().processId());
    ASSERT_GE(limits.first, 0);
    EXPECT_EQ(limits.first, qint64(ours.rlim_max)) << "soft limit";
    EXPECT_EQ(limits.second, qint64(ours.rlim_max)) << "hard limit";
    EXPECT_EQ(run.terminate(), 0) << qPrintable(run.output());
}

// Under a desktop's soft limit of 1,024 the program raises its own, and the programs it starts
// get the 1,024 it was given, under the same hard limit: a web page input's browser starts its
// helper processes (the zygotes, the page's renderer, the GPU and utility processes), and each
// of them runs at 1,024.
TEST(Startup, TheProgramsItStartsGetTheOpenFilesLimitItWasGiven)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString html = home.path() + "/page.html";
    {
        QFile page(html);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<!doctype html><html><body style=\"background:#0f0\">page</body></html>");
    }
    const QString project = home.path() + "/pages.tqprj";
    writeProject(project, "1280x720", "25");
    {
        QJsonObject document = readJson(project);
        document.insert("CAMERA", QJsonObject{{"CAM 1", QJsonObject{{"TYPE", "BROWSER"},
                                                                    {"URL", QUrl::fromLocalFile(html).toString()},
                                                                    {"WIDTH", 320},
                                                                    {"HEIGHT", 180}}}});
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(document).toJson());
    }
    ProgramRun run(home.path());
    rlimit ours{};
    ASSERT_TRUE(startAtDesktopLimit(run, {project}, &ours)) << "the hard limit leaves nothing to raise";
    ASSERT_TRUE(run.waitForWindow("Tornquil - pages")) << qPrintable(run.output());
    const qint64 program = run.process().processId();
    EXPECT_EQ(openFilesOf(program).first, qint64(ours.rlim_max)) << "the program itself runs at its hard limit";

    // The browser's processes as they are once the page's renderer runs. The wrapper they start
    // through is passed over: it sets the limit in its first steps and then becomes the helper.
    const QString wrapper = QFileInfo(QStringLiteral(TQ_PROGRAM_PATH)).path() + "/givenlimits";
    QMap<qint64, QString> helpers;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000 && run.process().state() == QProcess::Running) {
        helpers.clear();
        for (qint64 pid : descendantsOf(program))
            if (QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid)) != wrapper)
                helpers.insert(pid, commandOf(pid));
        if (!QStringList(helpers.values()).filter("--type=renderer").isEmpty())
            break;
        run.process().waitForFinished(250);
    }
    ASSERT_FALSE(QStringList(helpers.values()).filter("--type=renderer").isEmpty())
        << "the page's renderer runs: " << qPrintable(QStringList(helpers.values()).join("\n"));
    EXPECT_FALSE(QStringList(helpers.values()).filter("--type=zygote").isEmpty()) << qPrintable(QStringList(helpers.values()).join("\n"));
    for (auto it = helpers.cbegin(); it != helpers.cend(); ++it) {
        const QPair<qint64, qint64> limit = openFilesOf(it.key());
        if (limit.first < 0)
            continue; // ended meanwhile
        EXPECT_EQ(limit.first, 1024) << "soft limit of " << qPrintable(it.value().left(200));
        EXPECT_EQ(limit.second, qint64(ours.rlim_max)) << "hard limit of " << qPrintable(it.value().left(200));
    }
    EXPECT_EQ(run.terminate(), 0) << qPrintable(run.output());
}

// Installing needs root: as root the set-up runs apt-get, from another account sudo apt-get.
// Wherever it cannot install (no sudo, a sudo that refuses the account, an apt-get that fails)
// it says so after the refusal's own words, names what root must install with the apt-get line
// to run, and stops. The account, the package database and the installers are stand-ins on a
// PATH of the test's own.
TEST(Setup, WithoutRootOrSudoItSaysWhatIsNeededAndInstallsNothing)
{
    const QString setup = qEnvironmentVariable("TQ_SOURCE_DIR") + "/scripts/setup";
    const char* const sudo = "export RUN_AS=sudo; exec \"$@\"";
    const char* const refusing = "echo 'tester is not in the sudoers file.' >&2; exit 1";
    const struct {
        const char* uid;
        const char* sudo;  // the stand-in sudo's body; none when null
        int aptStatus;     // what the stand-in apt-get exits with
        int exitCode;
        const char* ranAs; // how apt-get was run, empty when it was not
        const char* told;  // what the set-up says it could not do; empty when it installs
    } cases[] = {{"0", nullptr, 0, 0, "root", ""},
                 {"1000", sudo, 0, 0, "sudo", ""},
                 {"1000", nullptr, 0, 1, "", "installing them needs root: this account is not root and there is no sudo command"},
                 {"1000", refusing, 0, 1, "", "sudo apt-get update failed (exit status 1)"},
                 {"0", nullptr, 100, 1, "root", "apt-get update failed (exit status 100)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("uid ") + c.uid + (c.sudo ? " with sudo " + std::string(c.sudo) : " without sudo") +
                     ", apt-get exits " + std::to_string(c.aptStatus));
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const auto tool = [&bin](const QString& name, const QString& body) {
            QFile file(bin.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        };
        for (const char* real : {"bash", "grep"})
            ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(real), bin.filePath(real))) << real;
        tool("id", QString("echo %1").arg(c.uid));
        tool("dpkg-query", "exit 1"); // nothing is installed
        tool("apt-get", QString("echo \"${RUN_AS:-root} $*\" >> '%1'; exit %2").arg(bin.filePath("apt.log")).arg(c.aptStatus));
        if (c.sudo)
            tool("sudo", c.sudo);
        QProcess run;
        QProcessEnvironment env;
        env.insert("PATH", bin.path());
        run.setProcessEnvironment(env);
        run.start(setup, QStringList());
        ASSERT_TRUE(run.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
        EXPECT_EQ(run.exitCode(), c.exitCode) << qPrintable(errors);
        QFile log(bin.filePath("apt.log"));
        const QString ran = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
        EXPECT_FALSE(errors.contains("command not found")) << qPrintable(errors);
        if (*c.ranAs)
            EXPECT_TRUE(ran.startsWith(QString(c.ranAs) + " update")) << qPrintable(ran);
        else
            EXPECT_TRUE(ran.isEmpty()) << "apt-get was not run: " << qPrintable(ran);
        if (c.exitCode == 0) {
            EXPECT_TRUE(ran.contains(QString(c.ranAs) + " install -y -qq --no-install-recommends build-essential"))
                << qPrintable(ran);
            continue;
        }
        EXPECT_FALSE(ran.contains("install")) << qPrintable(ran);
        EXPECT_TRUE(errors.contains(c.told)) << qPrintable(errors);
        EXPECT_TRUE(errors.contains("apt-get update && apt-get install --no-install-recommends build-essential"))
            << "what root runs: " << qPrintable(errors);
        EXPECT_TRUE(errors.contains("qtbase5-dev")) << qPrintable(errors);
        if (c.sudo) {
            EXPECT_TRUE(errors.startsWith("tester is not in the sudoers file.")) << "sudo's own words first: " << qPrintable(errors);
        }
    }
}

TEST(Setup, RunningInstallsWhatTheProgramNeedsAndTestingTheTestServersOnTop)
{
    const QString setup = qEnvironmentVariable("TQ_SOURCE_DIR") + "/scripts/setup";
    const auto packages = [&setup](const QStringList& arguments) {
        QProcess list;
        list.start(setup, arguments);
        EXPECT_TRUE(list.waitForFinished(10000));
        EXPECT_EQ(list.exitCode(), 0) << qPrintable(QString::fromLocal8Bit(list.readAllStandardError()));
        return QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    const QStringList run = packages({"--list"});
    const QStringList test = packages({"--test", "--list"});
    for (const char* needed : {"qtbase5-dev", "libavcodec-dev", "qtwebengine5-dev", "pocl-opencl-icd", "libgl1-mesa-dri"})
        EXPECT_TRUE(run.contains(needed)) << needed;
    for (const char* testOnly : {"nginx", "libnginx-mod-rtmp", "chromium", "xvfb", "xdotool", "srt-tools", "pulseaudio", "ffmpeg"}) {
        EXPECT_FALSE(run.contains(testOnly)) << testOnly;
        EXPECT_TRUE(test.contains(testOnly)) << testOnly;
    }
    for (const QString& p : run)
        EXPECT_TRUE(test.contains(p)) << qPrintable(p) << ": the tests build the program too";
}
