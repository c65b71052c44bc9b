// The program ends when the operator quits it, with a web page, a screen and a clip in its
// slots: asked by the system (SIGTERM) or by the window (Ctrl+W, then "Don't Save"), the
// program and the browser's processes are gone within the stop bound.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "testsupport/MediaFixtures.h"

#include <csignal>
#include <functional>

namespace {

// A program that does not end hangs for good; the bound only tells that from an end slowed by
// the machine. Its end is work (the project saved, the sources and the engine stopped, the
// window's thousands of widgets and the browser's processes let go) that takes 1-2 s on a quiet
// machine and 8-10 s in the sanitizer build with eight of these tests on four cores.
constexpr int kStopBoundMs = 60000;

bool xdotool(const QStringList& args, QString* output = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(tqtest::kHungToolMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return tool.exitCode() == 0;
}

// The first visible top-level window with exactly this title, 0 when there is none.
qulonglong windowNamed(const QString& title)
{
    QString found;
    xdotool({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"}, &found);
    return found.split('\n', Qt::SkipEmptyParts).value(0).toULongLong();
}

// The state letter of a process ('Z' once it has ended and waits to be reaped), 0 when there
// is no such process.
char processState(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

bool ended(qint64 pid)
{
    const char state = processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// Every process below pid, with its command name.
QHash<qint64, QString> descendants(qint64 pid)
{
    QHash<qint64, qint64> parents;
    QHash<qint64, QString> names;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() < 2)
            continue;
        parents.insert(child, fields.at(1).toLongLong());
        names.insert(child, QString::fromLocal8Bit(text.mid(open + 1, close - open - 1)));
    }
    QHash<qint64, QString> below;
    QList<qint64> queue{pid};
    while (!queue.isEmpty()) {
        const qint64 parent = queue.takeFirst();
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == parent && !below.contains(it.key())) {
                below.insert(it.key(), names.value(it.key()));
                queue.append(it.key());
            }
    }
    return below;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

struct QuitWay {
    const char* name;
    // Asks the running program (its main window wid) to end.
    std::function<void(QProcess& program, qulonglong window)> quit;
};

} // namespace

TEST(ProgramQuit, WithAWebPageAScreenAndAClipInSlotsTheProgramAndItsBrowserEndWithinTheBound)
{
    const QList<QuitWay> ways{
        {"SIGTERM", [](QProcess& program, qulonglong) { ::kill(pid_t(program.processId()), SIGTERM); }},
        {"Ctrl+W, Don't Save",
         [](QProcess& program, qulonglong window) {
             ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(window)}));
             ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+w"}));
             // The question's buttons run Save, Don't Save, Cancel; Save has the focus. With
             // nothing to ask the program ends at once instead; a question that comes late (a
             // loaded machine) is still the question, never taken for an end.
             const qint64 pid = program.processId();
             qulonglong question = 0;
             ASSERT_TRUE(waitFor([&] { return (question = windowNamed("Quit")) != 0 || ended(pid); }, kStopBoundMs))
                 << "neither the question nor the end came";
             if (!question)
                 return;
             ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(question)}));
             ASSERT_TRUE(xdotool({"key", "Tab"}));
             ASSERT_TRUE(xdotool({"key", "space"}));
         }},
    };
    for (const QuitWay& way : ways) {
        SCOPED_TRACE(way.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // A page that draws every frame, a clip on the clip slot and the screen.
        QFile page(home.path() + "/page.html");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<!doctype html><html><body style='background:#204060'><div id='b' "
                   "style='width:100px;height:100px;background:red;position:absolute'></div><script>"
                   "let x=0;function f(){x=(x+3)%600;document.getElementById('b').style.left=x+'px';"
                   "requestAnimationFrame(f);}f();</script></body></html>");
        page.close();
        const QString clip = home.path() + "/clip.mp4";
        ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=4", "-c:v", "libx264", clip}));
        const QString project = home.path() + "/quit.tqprj";
        const QJsonObject document{
            {"APPLICATION", QJsonObject{{"APPNAME", "Tornquil"},
                                        {"VERSION", "4.0.0.10849"},
                                        {"RESOLUTION", "1280x720"},
                                        {"FRAMERATE", "25"},
                                        {"INTERLACED", false}}},
            {"CAMERA", QJsonObject{{"CAM 1", QJsonObject{{"TYPE", "BROWSER"},
                                                         {"URL", "file://" + page.fileName()},
                                                         {"WIDTH", 640},
                                                         {"HEIGHT", 360}}},
                                   {"CAM 2", QJsonObject{{"TYPE", "DISPLAY_CAPTURE"},
                                                         {"SCREEN_ID", "0"},
                                                         {"WIDTH", 1920},
                                                         {"HEIGHT", 1080},
                                                         {"CURSOR", true}}}}},
            {"MEDIA", QJsonObject{{"CLIP 1", QJsonArray{QJsonObject{{clip, 0}}}}}}};
        {
            QFile file(project);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(document).toJson());
        }

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.remove("XDG_DOCUMENTS_DIR");
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(TQ_PROGRAM_PATH), {project});
        ASSERT_TRUE(program.waitForStarted(10000));
        const qint64 pid = program.processId();
        qulonglong window = 0;
        ASSERT_TRUE(waitFor([&] { return (window = windowNamed("Tornquil - quit")) != 0 || ended(pid); }, 60000));
        ASSERT_NE(window, 0u) << qPrintable(QString::fromLocal8Bit(program.readAll()));
        // The page runs in the browser's own processes.
        QHash<qint64, QString> browser;
        ASSERT_TRUE(waitFor([&] {
            browser.clear();
            const QHash<qint64, QString> below = descendants(pid);
            for (auto it = below.cbegin(); it != below.cend(); ++it)
                if (it.value().startsWith("QtWebEngine"))
                    browser.insert(it.key(), it.value());
            return browser.size() >= 2; // the zygote and the page's renderer at least
        }, 30000));
        QThread::msleep(1000); // the page draws, the clip and the screen run
        const QByteArray before = [&] {
            QFile file(project);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        QElapsedTimer clock;
        clock.start();
        way.quit(program, window);
        const bool gone = program.waitForFinished(kStopBoundMs);
        EXPECT_TRUE(gone) << "the program still runs " << clock.elapsed() << " ms after the quit";
        if (!gone) {
            program.kill();
            program.waitForFinished(5000);
        } else {
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 0);
        }
        EXPECT_TRUE(waitFor([&] {
            for (qint64 child : browser.keys())
                if (!ended(child))
                    return false;
            return true;
        }, std::max<qint64>(1000, kStopBoundMs - clock.elapsed())))
            << "a browser process outlives the program";
        for (qint64 child : browser.keys())
            if (!ended(child))
                ::kill(pid_t(child), SIGKILL);
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (QString(way.name).contains("Don't Save"))
            EXPECT_EQ(file.readAll(), before) << "Don't Save leaves the file as it was";
        else
            EXPECT_NE(file.readAll(), before) << "the system's request saves a project that has its own file";
    }
}
