/*
 * Checks how LogWriter turns Qt messages into lines of a file or of the console, where it puts the
 * file, and how it hands the message handler back. The fixture gives each test a scratch folder
 * and installs a recording handler first, so a message that bypasses the writer lands in a list
 * the test can inspect. Tests that expect the opened line in the file call install() before
 * init(), because that line travels as a Qt message through the installed handler. Handler,
 * current writer and standard error belong to the whole process, so each test has to put back what
 * it changes.
 */
#include "libcommon/log/LogWriter.h"
#include "libcommon/log/UserException.h"
#include "testsupport/MediaFixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// An unreadable file gives one marker entry while an empty file gives an empty list, so a missing
// log cannot pass for an empty one.
QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {"<unreadable>"};
    QString text = QString::fromUtf8(f.readAll());
    // Drops just the final line feed, which would otherwise add an empty last entry. "a\n\n" still
    // yields "a" and an empty line, so empty messages stay countable.
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return text.split('\n');
}

// Splits "<date>\t<Kind>\t<text>" (or "<date>\t<text>" without a kind); the date must parse back.
struct Line {
    // Stays false until the whole line has been accepted; kind and text mean nothing before that.
    bool ok = false;
    QString kind;
    QString text;
};

// Cuts at the first tab for the date and, when a kind is expected, at the next one. Further tabs
// remain part of the text. A line that does not fit comes back with ok false and an empty text, so
// comparing the text with a real message fails as well.
Line parse(const QString& line, bool withKind = true)
{
    Line out;
    const int tab = line.indexOf('\t');
    if (tab < 0 || !QDateTime::fromString(line.left(tab), Qt::TextDate).isValid())
        return out;
    QString rest = line.mid(tab + 1);
    if (withKind) {
        // Without this second tab the line has no kind column, and taking the text for a kind
        // would hide the mistake.
        const int second = rest.indexOf('\t');
        if (second < 0)
            return out;
        out.kind = rest.left(second);
        rest = rest.mid(second + 1);
    }
    out.text = rest;
    out.ok = true;
    return out;
}

// Captures what is written to the standard error stream while it lives.
class StderrCapture {
public:
    // Redirects descriptor 2 itself rather than the stderr stream, so output is caught whichever
    // way it is written. The flush comes first so that bytes already buffered go to the old target
    // and not into the capture.
    StderrCapture()
        : file(std::tmpfile())
    {
        std::fflush(stderr);
        saved = dup(2);
        dup2(fileno(file), 2);
    }
    ~StderrCapture()
    {
        restore();
        std::fclose(file);
    }
    // Ends the capture before reading: whatever is written to standard error afterwards goes to
    // the real stream again. Call it once the messages of interest have been sent.
    QString text()
    {
        restore();
        std::fflush(file);
        // Descriptor 2 shared its file offset with this stream, so the position stands behind the
        // last byte written; reading has to start over from the beginning.
        std::rewind(file);
        QByteArray bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, static_cast<int>(n));
        // Decodes with the 8-bit codec of the locale, so non-ASCII comparisons depend on the
        // locale the tests run in.
        return QString::fromLocal8Bit(bytes);
    }

private:
    // Runs from text() and again from the destructor. Setting saved to -1 makes the second call do
    // nothing, so a descriptor number that has been reused meanwhile is not closed by mistake.
    void restore()
    {
        if (saved < 0)
            return;
        // Pushes out text still buffered in stderr while descriptor 2 points at the capture file;
        // after the dup2 it would appear on the real stream instead.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        saved = -1;
    }
    FILE* file;
    int saved = -1;
};

// Records messages that reach the handler in place before a writer is installed.
struct Recorder {
    // Static because a Qt message handler is a plain function without a context argument. It
    // points at the list of the running test and is null between tests, when messages are dropped.
    static inline QStringList* sink = nullptr;
    static void handler(QtMsgType, const QMessageLogContext&, const QString& m)
    {
        if (sink)
            sink->append(m);
    }
};

// Sets up the state before a writer exists: Recorder is the handler in place, so it is also what a
// writer finds when it is installed and what it should give back. Writers are locals of the test
// bodies and are therefore gone before TearDown runs.
class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = tqtest::scratchDir();
        path = dir->path() + "/app.log";
        // Set before the handler is installed, so that no message arrives without a list to go to.
        Recorder::sink = &recorded;
        previous = qInstallMessageHandler(&Recorder::handler);
    }
    void TearDown() override
    {
        // The handler goes first and the sink after it; the list dies with the fixture, so the
        // static pointer must not outlive it.
        qInstallMessageHandler(previous);
        Recorder::sink = nullptr;
    }
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    QStringList recorded;
    QtMessageHandler previous = nullptr;
};

// The writer's own marker lines, compared with the text column after the date and kind have been
// cut off.
const char* opened = "------------------------ Log Opened. ------------------------";
const char* cleared = "------------------------ Log Cleared. ------------------------";
const char* closed = "------------------------ Log Closed. ------------------------";

} // namespace

// Sends each message through the real Qt logging calls and compares the file line by line. A
// message of n lines gives n dated lines after the opened line: "a\n\nb" makes three, so the file
// holds four.
TEST_F(LogWriterTest, EveryMessageBecomesDatedLinesOfItsKind)
{
    struct Case {
        QtMsgType type;
        QString message;
        QString kind; // empty: a type without a word
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {QtDebugMsg, "hello", "Debug", {"hello"}},
        {QtWarningMsg, "one\ntwo", "Warning", {"one", "two"}},
        {QtCriticalMsg, "", "Critical", {""}},                       // header only
        {QtWarningMsg, "ends with a line feed\n", "Warning", {"ends with a line feed", ""}},
        {QtDebugMsg, "a\n\nb", "Debug", {"a", "", "b"}},             // empty lines stay
        {QtInfoMsg, "info", "", {"info"}},
        {QtWarningMsg, QString::fromUtf8("Grüße ✓ 日本語"), "Warning", {QString::fromUtf8("Grüße ✓ 日本語")}},
    };
    for (const Case& c : cases) {
        // The writer appends to an existing file, so lines of the previous case would upset the
        // count.
        QFile::remove(path);
        LogWriter writer;
        writer.install();
        ASSERT_TRUE(writer.init(true, false, path, QString()));
        const QByteArray utf8 = c.message.toUtf8();
        switch (c.type) {
        case QtDebugMsg:
            // The message is passed as an argument and not as the format, so a percent sign in a
            // case would be taken literally.
            qDebug("%s", utf8.constData());
            break;
        case QtWarningMsg:
            qWarning("%s", utf8.constData());
            break;
        case QtCriticalMsg:
            qCritical("%s", utf8.constData());
            break;
        default:
            qInfo("%s", utf8.constData());
            break;
        }
        // Read while the writer is still alive: the messages must already have reached the file,
        // and the closed line is not there yet.
        const QStringList lines = fileLines(path);
        ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.message.toStdString();
        EXPECT_EQ(parse(lines[0]).text, opened);
        EXPECT_EQ(parse(lines[0]).kind, "Debug");
        for (int i = 0; i < c.lines.size(); ++i) {
            // For a type without a word the kind column is absent altogether, not empty, so the
            // parser must not look for a second tab.
            const Line l = parse(lines[i + 1], !c.kind.isEmpty());
            ASSERT_TRUE(l.ok) << lines[i + 1].toStdString();
            EXPECT_EQ(l.kind, c.kind);
            EXPECT_EQ(l.text, c.lines[i]) << c.message.toStdString();
        }
        EXPECT_TRUE(recorded.isEmpty()) << "messages went to the writer only";
    }
}

TEST_F(LogWriterTest, OlderHandlerFormReadsUtf8)
{
    LogWriter writer;
    ASSERT_TRUE(writer.init(true, false, path, QString()));
    const QString text = QString::fromUtf8("Größe: 4 µs");
    LogWriter::qtMessageHandler(QtWarningMsg, text.toUtf8().constData());
    // A null text must still give a line with its own date and kind.
    LogWriter::qtMessageHandler(QtCriticalMsg, nullptr);
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 2); // handler not installed: the opened line is not in the file
    EXPECT_EQ(parse(lines[0]).kind, "Warning");
    EXPECT_EQ(parse(lines[0]).text, text);
    EXPECT_EQ(parse(lines[1]).kind, "Critical");
    EXPECT_EQ(parse(lines[1]).text, "");
}

TEST_F(LogWriterTest, AppendsToAnExistingFileAndClears)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier line\n");
    }
    LogWriter writer;
    writer.install();
    ASSERT_TRUE(writer.init(true, false, path, QString()));
    EXPECT_EQ(writer.filePath(), path);
    qWarning("first");
    QStringList lines = fileLines(path);
    // The earlier line, the opened line and the warning: opening keeps the old content.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_EQ(parse(lines[2]).text, "first");

    ASSERT_TRUE(writer.clearLog());
    qWarning("after clearing");
    lines = fileLines(path);
    // Clearing drops the old content including the opened line; the cleared line takes the first
    // place, and the same writer keeps logging to the file.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(parse(lines[0]).text, cleared);
    EXPECT_EQ(parse(lines[1]).text, "after clearing");
}

// Takes the folder away while the log is open, so that clearing cannot open the file again. The
// writer then reports false, closes, and turns console output on although init() was called with
// it off.
TEST_F(LogWriterTest, FailedReopenDegradesToTheConsole)
{
    const QString folder = dir->path() + "/logs";
    ASSERT_TRUE(QDir().mkpath(folder));
    LogWriter writer;
    writer.install();
    ASSERT_TRUE(writer.init(true, false, folder + "/app.log", QString()));
    ASSERT_TRUE(QDir(folder).removeRecursively());

    // Starts before clearLog() because the failure notice itself goes to standard error.
    StderrCapture err;
    EXPECT_FALSE(writer.clearLog());
    qWarning("still here");
    const QString console = err.text();
    EXPECT_TRUE(writer.writesToConsole());
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(console.contains("clearLog: Failed to reopen the log file.\n")) << console.toStdString();
    EXPECT_TRUE(console.contains("still here\n")) << console.toStdString();
}

TEST_F(LogWriterTest, FallsBackToTheLogsFolder)
{
    // A path below a plain file cannot be created, whoever runs the test.
    const QString blocker = dir->path() + "/plain";
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The test does not create this folder, so init() has to make it when the requested path
    // fails.
    const QString fallback = dir->path() + "/Logs";
    {
        LogWriter writer;
        writer.install();
        ASSERT_TRUE(writer.init(true, false, blocker + "/app.log", fallback));
        EXPECT_EQ(writer.filePath(), fallback + "/app.log");
        qWarning("in the fallback");
        const QStringList lines = fileLines(fallback + "/app.log");
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(parse(lines[1]).text, "in the fallback");
    }
    {
        // Neither place usable: init fails, messages are harmless.
        LogWriter writer;
        // Both candidates lie below the plain file here. After the failed init() the path is
        // empty, and a message sent through the installed handler must simply disappear.
        writer.install();
        EXPECT_FALSE(writer.init(true, false, blocker + "/app.log", blocker + "/Logs"));
        EXPECT_FALSE(writer.isOpen());
        EXPECT_TRUE(writer.filePath().isEmpty());
        qWarning("nowhere to go");
    }
}

TEST_F(LogWriterTest, DefaultPathIsBesideTheProgramButNotTheProgram)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString log = LogWriter::defaultFilePath();
    EXPECT_NE(log, program);
    // The test program's name has no .exe ending, so the suffix is added. With such an ending it
    // would be replaced, as the cases below show.
    EXPECT_EQ(log, program + ".log");
    EXPECT_TRUE(LogWriter::userLogsFolder().endsWith("/Logs"));

    struct Case {
        const char* program;
        const char* log;
    };
    // An .exe ending is replaced in the last path component alone: "/opt/a.exe/b.exe" becomes
    // "/opt/a.exe/b.log", and the folder keeps its name.
    const std::vector<Case> cases = {
        {"/usr/bin/tornquil", "/usr/bin/tornquil.log"},
        {"C:/Program Files/Tornquil/tornquil.exe", "C:/Program Files/Tornquil/tornquil.log"},
        {"/opt/tools.exe.d/tornquil", "/opt/tools.exe.d/tornquil.log"}, // folders stay as they are
        {"/opt/a.exe/b.exe", "/opt/a.exe/b.log"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogWriter::logFilePathFor(c.program), QString(c.log)) << c.program;
}

TEST_F(LogWriterTest, ConsoleCopyHasNoHeader)
{
    LogWriter writer;
    writer.install();
    ASSERT_TRUE(writer.init(false, true, path, QString()));
    // Created after init(), so anything written while opening stays out of the exact comparison
    // below.
    StderrCapture err;
    qWarning("one\ntwo");
    qDebug("%s", "Grüße");
    const QString console = err.text();
    EXPECT_EQ(console, QString::fromUtf8("one\ntwo\nGrüße\n"));
    // An empty list also proves that the file exists and can be read, since a missing one would
    // give the marker entry. init() creates the file even with file copying off.
    EXPECT_TRUE(fileLines(path).isEmpty()) << "file copying is off";
}

TEST_F(LogWriterTest, DestructionRestoresThePreviousHandler)
{
    {
        LogWriter writer;
        writer.install();
        ASSERT_TRUE(writer.init(true, false, path, QString()));
        EXPECT_EQ(LogWriter::get(), &writer);
        qWarning("to the file");
    }
    EXPECT_EQ(LogWriter::get(), nullptr);
    qWarning("to the earlier handler");
    // Exactly one entry: the warning sent while the writer lived must not have been passed on to
    // the earlier handler.
    EXPECT_EQ(recorded, QStringList{"to the earlier handler"});
    QStringList lines = fileLines(path);
    // Opened line, message, closed line; the last is written by the destructor.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(parse(lines[1]).text, "to the file");
    EXPECT_EQ(parse(lines[2]).text, closed);

    // The handler itself does nothing without a writer.
    LogWriter::messageHandler(QtWarningMsg, QMessageLogContext(), "late");
    LogWriter::qtMessageHandler(QtWarningMsg, "late");
    EXPECT_EQ(fileLines(path).size(), 3);

    // A writer that was never opened still puts the earlier handler back.
    recorded.clear();
    {
        // Installed but not initialised: it takes the messages and has nowhere to put them, so
        // "swallowed" must not show up in the recorded list.
        LogWriter writer;
        writer.install();
        qWarning("swallowed");
    }
    qWarning("back again");
    EXPECT_EQ(recorded, QStringList{"back again"});

    // A handler installed after the writer's is left in place.
    {
        LogWriter writer;
        writer.install();
        qInstallMessageHandler(&Recorder::handler);
    }
    // Qt has no call that just reads the handler in place, so it is learned from the return value
    // of installing another one.
    QtMessageHandler current = qInstallMessageHandler(nullptr);
    EXPECT_EQ(current, &Recorder::handler);

    // Installed by its owner by hand: the default handler comes back.
    qInstallMessageHandler(&LogWriter::messageHandler);
    {
        // install() was not called, so this writer knows no earlier handler to restore. Its
        // destructor must still remove messageHandler, which would otherwise stay in place without
        // a writer.
        LogWriter writer;
    }
    current = qInstallMessageHandler(&Recorder::handler);
    EXPECT_NE(current, &LogWriter::messageHandler);
}

// The first writer stays the current one. The second complains through a Qt message, cannot be
// initialised, and must not clear the current pointer when it is destroyed.
TEST_F(LogWriterTest, SecondWriterIsRefused)
{
    LogWriter first;
    {
        LogWriter second;
        EXPECT_EQ(LogWriter::get(), &first);
        EXPECT_FALSE(second.init(true, false, path, QString()));
        EXPECT_FALSE(second.isOpen());
    }
    EXPECT_EQ(LogWriter::get(), &first);
    EXPECT_TRUE(recorded.contains("More than one LogWriter instance created!"));
}

TEST_F(LogWriterTest, MessagesFromManyThreadsStayWhole)
{
    LogWriter writer;
    writer.install();
    ASSERT_TRUE(writer.init(true, false, path, QString()));
    constexpr int threads = 4, messages = 200;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // Captures t by value, since the loop changes it while earlier threads are still running.
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < messages; ++i)
                qWarning("t%d-%d-first\nt%d-%d-second", t, i, t, i);
        }));
        workers.back()->start();
    }
    // The threads must have finished before the file is counted and before the writer is
    // destroyed.
    for (auto& w : workers)
        ASSERT_TRUE(w->wait(60000));

    const QStringList lines = fileLines(path);
    // One opened line plus 4 * 200 messages of two lines, 1601 in all. The odd total also keeps
    // lines[i + 1] in range in the loop below.
    ASSERT_EQ(lines.size(), 1 + threads * messages * 2);
    // The two lines of a message are written together.
    for (int i = 1; i < lines.size(); i += 2) {
        const Line a = parse(lines[i]), b = parse(lines[i + 1]);
        ASSERT_TRUE(a.ok && b.ok) << lines[i].toStdString();
        ASSERT_TRUE(a.text.endsWith("-first")) << a.text.toStdString();
        // Cuts off the five letters of "first" and appends "second": "t2-17-first" must be
        // followed by "t2-17-second". Messages may come in any order across threads, but nothing
        // may fall between the two halves.
        EXPECT_EQ(b.text, a.text.left(a.text.size() - 5) + "second");
    }
}

TEST_F(LogWriterTest, FatalMessageIsWrittenThenEndsTheProgram)
{
    // The other style starts the program afresh and would run SetUp again in the child.
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must write to this test's file
    LogWriter writer;
    ASSERT_TRUE(writer.init(true, false, path, QString()));
    // The call runs in a forked child, so the parent survives. The line must be in the file before
    // the child ends, because the parent reads it afterwards.
    EXPECT_DEATH(LogWriter::qtMessageHandler(QtFatalMsg, "cannot go on"), "");
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(parse(lines[0]).kind, "Fatal");
    EXPECT_EQ(parse(lines[0]).text, "cannot go on");
}

TEST(UserExceptionRecord, PrintsFourLines)
{
    try {
        throw UserException(QString::fromUtf8("disk full"), "recorder/Writer.cpp", 42, "Writer::write");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "disk full");
        // Succeeds only if the exception was caught by reference with its full type intact.
        const auto* u = dynamic_cast<const UserException*>(&e);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->message(), "disk full");
        std::ostringstream out;
        out << *u;
        EXPECT_EQ(out.str(), "message: disk full\n"
                             "source file: recorder/Writer.cpp\n"
                             "source line: 42\n"
                             "function: Writer::write\n");
    }
}
