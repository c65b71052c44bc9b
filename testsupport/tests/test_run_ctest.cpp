// The test command's run of the tests (scripts/run-ctest), on a CTest project of the test's own
// in a temporary folder: one test whose first try says and ends one way, and its later tries
// another. A test that fails once is run again and counts by its repeat, but a hang watchdog's,
// a crash's or a sanitizer's report in any try fails the run, also where the test or its repeat
// passed; the run ends listing the tests that needed their repeat, with what the first try said.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Tries {
    const char* what;
    const char* firstSays; // the first try's output
    int firstEnds;         // its exit status; -1: it ends by a segmentation fault
    const char* laterSays; // every later try's
    int laterEnds;
    int runEnds;           // the run's exit status; -1: ctest's own (any but 0 and 1)
    bool repeated;         // listed as needing its repeat
    const char* reported;  // the report the run names, or null
};

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(text);
}

QByteArray ending(int status)
{
    return status < 0 ? QByteArray("kill -SEGV $$\n") : "exit " + QByteArray::number(status) + "\n";
}

struct RunResult {
    int exitCode = -1;
    QString output;
};

// scripts/run-ctest run in the build folder of a CTest project whose CMakeLists.txt says tests.
RunResult runProject(const QTemporaryDir& dir, const QByteArray& tests)
{
    RunResult run;
    const QString project = dir.filePath("project");
    const QString build = dir.filePath("build");
    writeFile(project + "/CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.16)\nproject(fake NONE)\nenable_testing()\n" + tests);
    QProcess configure;
    configure.setProcessChannelMode(QProcess::MergedChannels);
    configure.start(TQ_CMAKE_COMMAND, {"-S", project, "-B", build});
    EXPECT_TRUE(configure.waitForFinished(120000));
    EXPECT_EQ(configure.exitCode(), 0) << configure.readAll().toStdString();

    QProcess ctest;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The same CTest as the tree's build.
    environment.insert("PATH", QFileInfo(TQ_CTEST_COMMAND).absolutePath() + ":" + environment.value("PATH"));
    ctest.setProcessEnvironment(environment);
    ctest.setWorkingDirectory(build);
    ctest.setProcessChannelMode(QProcess::MergedChannels);
    ctest.start(qEnvironmentVariable("TQ_SOURCE_DIR") + "/scripts/run-ctest", QStringList());
    EXPECT_TRUE(ctest.waitForFinished(120000));
    run.exitCode = ctest.exitStatus() == QProcess::NormalExit ? ctest.exitCode() : -1;
    run.output = QString::fromLocal8Bit(ctest.readAll());
    return run;
}

// The project's one test, "Fake.Test", whose tries say and end as told.
RunResult runTries(const Tries& tries)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString project = dir.filePath("project");
    EXPECT_TRUE(QDir().mkpath(project));
    // Each text between quotes of a here-document, said as it stands.
    writeFile(project + "/try.sh",
              "if [ -e tried ]; then\ncat <<'EOF'\n" + QByteArray(tries.laterSays) + "\nEOF\n" + ending(tries.laterEnds) +
                  "fi\ntouch tried\ncat <<'EOF'\n" + QByteArray(tries.firstSays) + "\nEOF\n" + ending(tries.firstEnds));
    return runProject(dir, "add_test(NAME Fake.Test COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/try.sh)\n");
}

// The run's output as this test shows it where it fails, the reports' words changed: the run
// of this test itself must not take the fake reports it shows for reports of its own.
std::string shown(const QString& output)
{
    QString text = output;
    for (const char* words : {"hang watchdog", "test program crashed", "Sanitizer", "runtime error"})
        text.replace(QString::fromLatin1(words), QString::fromLatin1(words).replace(' ', '_').replace("S", "s"));
    return text.toStdString();
}

const char* const kPassed = "[  PASSED  ] 1 test.";
const char* const kFailure = "fake.cpp:12: Failure\nExpected: frames == 20\n  Actual: 19\n[  FAILED  ] 1 test.";

} // namespace

TEST(RunCtest, ATestCountsByItsRepeatButAnyTrysReportFailsTheRunAndTheRepeatedAreListed)
{
    const Tries cases[] = {
        {"passes at once", kPassed, 0, kPassed, 0, 0, false, nullptr},
        {"fails once, passes its repeat", kFailure, 1, kPassed, 0, 0, true, nullptr},
        {"fails both tries", kFailure, 1, kFailure, 1, -1, true, nullptr},
        {"hangs once",
         "hang watchdog: Fake.Test has stopped: its thread has waited in one futex wait (with no time limit) for 30.5 s",
         134, kPassed, 0, 1, true, "hang watchdog: Fake.Test has stopped"},
        {"crashes once", "test program crashed (Segmentation fault) in Fake.Test: every thread's stack:", -1, kPassed, 0,
         1, true, "test program crashed (Segmentation fault) in Fake.Test"},
        {"the address sanitizer's report once",
         "=================================================================\n"
         "==4711==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010",
         1, kPassed, 0, 1, true, "==4711==ERROR: AddressSanitizer: heap-use-after-free"},
        {"a leak report in a try that passes", "==4711==ERROR: LeakSanitizer: detected memory leaks", 0, kPassed, 0, 1,
         false, "ERROR: LeakSanitizer: detected memory leaks"},
        {"an undefined behaviour a test passes over (in a child's output)",
         "/src/libcommon/Curve.cpp:88:17: runtime error: signed integer overflow: 2147483647 + 1 cannot be "
         "represented in type 'int'\n[  PASSED  ] 1 test.",
         0, kPassed, 0, 1, false, "Curve.cpp:88:17: runtime error: signed integer overflow"},
        {"the reports' words in a test's own text",
         "EXPECT_EQ(output.indexOf(\"hang watchdog\"), -1)\nthe page said: Uncaught runtime error: x is undefined\n"
         "a sanitizer build (ERROR: none)",
         0, kPassed, 0, 0, false, nullptr},
    };
    for (const Tries& tries : cases) {
        SCOPED_TRACE(tries.what);
        const RunResult run = runTries(tries);
        const std::string output = run.output.toStdString();
        const std::string said = shown(run.output);
        if (tries.runEnds < 0)
            EXPECT_TRUE(run.exitCode != 0 && run.exitCode != 1) << run.exitCode << "\n" << said;
        else
            EXPECT_EQ(run.exitCode, tries.runEnds) << said;
        if (tries.repeated) {
            const bool passedOnRepeat = tries.laterEnds == 0;
            EXPECT_NE(output.find("Tests that needed their repeat (1):\n  Fake.Test (" +
                                  std::string(passedOnRepeat ? "passed" : "failed") +
                                  " on its repeat; its first try failed after "),
                      std::string::npos)
                << said;
            // What the first try said: its report, or its first failure.
            const std::string first = tries.reported ? tries.reported : "fake.cpp:12: Failure Expected: frames == 20";
            EXPECT_NE(output.find(first, output.rfind("Tests that needed their repeat")), std::string::npos) << said;
        } else {
            EXPECT_NE(output.find("No test needed its repeat."), std::string::npos) << said;
        }
        const size_t reports = output.find("Reports in the tests' output");
        if (tries.reported) {
            ASSERT_NE(reports, std::string::npos) << said;
            EXPECT_NE(output.find("  Fake.Test (a try that ", reports), std::string::npos) << said;
            EXPECT_NE(output.find(tries.reported, reports), std::string::npos) << said;
        } else {
            EXPECT_EQ(reports, std::string::npos) << said;
        }
    }
}

TEST(RunCtest, TestsOfOneNameInTwoProgramsAreTwoTestsRunOnceEach)
{
    // As a test program and its desktop twin hold tests of one name, a skipped one among them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* folder : {"one", "two"}) {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QString("project/") + folder)));
        writeFile(dir.filePath(QString("project/") + folder + "/CMakeLists.txt"),
                  "add_test(NAME Same.Passes COMMAND sh -c \"exit 0\")\n"
                  "add_test(NAME Same.Skipped COMMAND sh -c \"exit 77\")\n"
                  "set_tests_properties(Same.Skipped PROPERTIES SKIP_RETURN_CODE 77)\n");
    }
    const RunResult run = runProject(dir, "add_subdirectory(one)\nadd_subdirectory(two)\n");
    const std::string said = shown(run.output);
    EXPECT_EQ(run.exitCode, 0) << said;
    EXPECT_NE(run.output.indexOf("No test needed its repeat."), -1) << said;
}
