// Stream keys through runs of the program on the desktop's real secret service (gnome-keyring on
// a private session bus) while it stops answering. Each run is this test again in a process of
// its own, a whole start and end of the program, on the one home and keyring; the operator works
// the window with the mouse and the keys (the streaming dialog's "+", its server dialog, an
// entry added and one removed, Ctrl+W and the questions at the quit), so the tests run in the
// desktop test program, each on a display of its own.
//
// A start with the keyring stopped, an entry and its server added and another entry removed,
// the keyring answering again later in the run, then a restart: every secret is as the operator
// left it, and the window said at once whose secrets waited for the store, and no longer once it
// had taken them. A quit while the keyring is stopped, with an entry and its server added and
// another entry removed, names whose secrets it has not taken and lets the operator wait for it
// (the program quits once it has taken them all) or quit anyway (at once: the next start lists
// the entry and the server without their keys, and the removed entry's key is still in the
// keyring, as the question said); the system's ending the program (a SIGTERM) while the question
// is open ends it alike, with no question left open.

#include "app/outputs/StreamingManager.h"
#include "app/outputs/StreamingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/shell/ProjectDialog.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/KeyringSession.h"
#include "app/tests/ListRowClick.h"
#include "app/tests/StreamingHands.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/UnstoredSecretsQuestion.h"
#include "app/window/WindowManager.h"
#include "testsupport/ProcessReaper.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

using namespace presettest;

namespace {

// Set in a run of the program: which run it is, and the keyring daemon's process id.
const char* const kRunVariable = "TQ_SECRETS_RUN";
const char* const kDaemonVariable = "TQ_KEYRING_DAEMON";
// A run of the program on a loaded machine: a start, the operator's work and an end.
constexpr int kRunBoundMs = 120000;
// The bound of a run's end after its test (TQ_END_SECONDS): an end that does not come reports
// itself, with its stacks, well within the run's bound.
const char* const kRunEndSeconds = "30";
// Waits for the program's own answers (the store's, the window's) on a loaded machine.
constexpr int kAnswerMs = 60000;

QString run() { return QString::fromLocal8Bit(qgetenv(kRunVariable)); }
QString home() { return QString::fromLocal8Bit(qgetenv("HOME")); }
QString projectPath() { return home() + "/show.tqprj"; }

QString server(const char* title) { return StreamingManager::secretLabel(title); }
QString entry(const char* name) { return StreamingSetup::secretLabel(name); }

// Runs this test again in a process of its own as the run named phase of the program, on the
// keyring's bus, in this home.
void runProgram(const QString& phase, const apptest::KeyringSession& keyring)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRunVariable, phase);
    env.insert(kDaemonVariable, QString::number(keyring.daemon()));
    env.insert("DBUS_SESSION_BUS_ADDRESS", keyring.address());
    if (!env.contains("TQ_END_SECONDS"))
        env.insert("TQ_END_SECONDS", kRunEndSeconds);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForStarted(20000)) << qPrintable(child.errorString());
    // The run leads a process group of its own (every test program does): it ends with this
    // program, also when this one is killed.
    tqtest::endGroupWithTheProgram(pid_t(child.processId()));
    const bool ended = child.waitForFinished(kRunBoundMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    const QByteArray output = child.readAll();
    const bool passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
        output.contains("[  PASSED  ] 1 test");
    std::printf("--- the run \"%s\" of the program %s ---\n%s--- end of the run \"%s\" ---\n", qPrintable(phase),
                passed ? "passed" : "FAILED", passed ? "" : output.constData(), qPrintable(phase));
    EXPECT_TRUE(passed) << "the run \"" << qPrintable(phase) << "\" " << (ended ? "failed" : "did not end");
}

// One run of the program, in a process of its own: started as the operator starts it, on the
// project file once the first run saved it.
class ProgramRun {
public:
    ProgramRun()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The settings of the test's home, as the test program's own are made private.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home());
    }

    void start()
    {
        if (QFileInfo::exists(projectPath())) {
            // The dialog opens the file named and goes on by itself.
            ASSERT_TRUE(manager.initialize(projectPath()));
        } else {
            apptest::answerNext<ProjectDialog>([](ProjectDialog* dialog) { click(dialog->form().createBtn); });
            ASSERT_TRUE(manager.initialize(QString()));
        }
        window = WindowManager::instance();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // The streaming dialog opened with its button; work done in it, then closed with Close.
    void inStreamingDialog(const std::function<void(Hands&)>& work)
    {
        bool worked = false;
        apptest::answerNext<StreamingSetup>(
            [&](StreamingSetup* setup) {
                if (!QTest::qWaitForWindowExposed(setup))
                    ADD_FAILURE() << "the streaming dialog did not show";
                Hands hands{*setup};
                work(hands);
                worked = true;
                click(setup->form()->buttonBox->button(QDialogButtonBox::Close));
            },
            20000);
        click(window->form()->streamingConfig);
        EXPECT_TRUE(worked) << "the streaming dialog did not open";
    }

    // Ctrl+W, and Save at the question whether to save (asked when the project changed).
    void askToQuit()
    {
        apptest::typeShortcut(window, Qt::Key_W);
        if (!apptest::waitUntil([this] { return (window->closeQuestion() && window->closeQuestion()->isVisible()) ||
                                                 !window->isVisible() || questionShown(); },
                                kAnswerMs))
            FAIL() << "Ctrl+W neither asked nor quit";
        if (window->closeQuestion() && window->closeQuestion()->isVisible())
            click(window->closeQuestion()->button(QMessageBox::Yes));
    }

    bool questionShown() const
    {
        return window->unstoredSecretsQuestion() && window->unstoredSecretsQuestion()->isVisible();
    }
    bool ended() const { return !window->isVisible(); }

    // The program's streaming entries by name, with their keys as they are now.
    QMap<QString, QString> entryKeys() const
    {
        QMap<QString, QString> keys;
        for (const CodecPreset& preset : window->streamingSetupDialog()->codecPresets())
            keys.insert(preset.presetName, preset.streaming()->key);
        return keys;
    }
    // The custom servers by title, with their keys as they are now.
    static QMap<QString, QString> serverKeys()
    {
        QMap<QString, QString> keys;
        if (StreamingManager* servers = StreamingManager::instance())
            for (const ServerInfo& info : servers->m_serverInfos)
                keys.insert(info.channel.title, info.channel.streamKey);
        return keys;
    }

    ProjectManager manager;
    WindowManager* window = nullptr;
};

// A custom server of the test's and a streaming entry of it, as the operator adds them.
void addServerAndEntry(Hands& hands, const QString& title, const QString& key, const QString& entryName)
{
    ASSERT_TRUE(choose(hands.base()->providerSelect, "Custom"));
    hands.addServer(title, "rtmp://127.0.0.1:1935/" + title.toLower(), key);
    ASSERT_TRUE(apptest::waitUntil([&] { return hands.base()->customSelect->findText(title) >= 0; }, kAnswerMs));
    ASSERT_TRUE(choose(hands.base()->customSelect, title));
    ASSERT_TRUE(apptest::waitUntil([&] { return hands.ui().addPreset->isEnabled(); }, kAnswerMs))
        << "no codec preset or no key for " << qPrintable(entryName);
    const int before = hands.ui().presetList->count();
    hands.addPreset(entryName);
    ASSERT_EQ(hands.ui().presetList->count(), before + 1);
}

// "-" on the entry, the question answered Yes.
void removeEntry(Hands& hands, const QString& name)
{
    QListWidget* list = hands.ui().presetList;
    ASSERT_TRUE(apptest::clickRow(list, name)) << qPrintable(name);
    const int before = list->count();
    apptest::answerNext<QMessageBox>([](QMessageBox* box) { click(box->button(QMessageBox::Yes)); });
    click(hands.ui().removePreset);
    ASSERT_EQ(list->count(), before - 1);
}

// What the keyring holds for an account, as this run asks it.
StoredSecret stored(const QString& account)
{
    StoredSecret secret;
    apptest::waitUntil(
        [&] { return (secret = CredentialStore::lookUp(StreamingManager::credentialService(), account)).known(); },
        kAnswerMs);
    return secret;
}

// The key account of an entry of a custom server of the test's.
QString entryKeyAccount(const QString& name, const QString& title)
{
    CodecPreset preset;
    preset.presetName = name;
    preset.streaming()->provider = "Custom";
    preset.streaming()->url = "rtmp://127.0.0.1:1935/" + title.toLower();
    return StreamingSetup::presetAccount(preset, "Key");
}

// Whether a file of the home holds the text.
bool aFileHolds(const QByteArray& text)
{
    QDirIterator files(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

bool releaseKeyring() { return apptest::KeyringSession::release(qgetenv(kDaemonVariable).toLongLong()); }

// The end of the run after the one held: no file of the home holds a key, and the program quits.
void endTheNextRun(ProgramRun& program)
{
    for (const QByteArray key : {"studio-key", "spare-key", "late-key"})
        EXPECT_FALSE(aFileHolds(key)) << key.constData() << " is in a file";
    ASSERT_NO_FATAL_FAILURE(program.askToQuit());
    EXPECT_TRUE(apptest::waitUntil([&] { return program.ended(); }, kAnswerMs));
}

// The test's three runs of the program, in a home of their own on a keyring of their own: the
// first with the keyring answering, the one held started with it stopped (it answers again
// when that run says), and the next with it answering.
void runTheRuns()
{
    apptest::TempHome home;
    apptest::KeyringSession keyring;
    ASSERT_FALSE(keyring.address().isEmpty()) << qPrintable(keyring.error());
    ASSERT_NO_FATAL_FAILURE(runProgram("first", keyring));
    ASSERT_TRUE(keyring.hold());
    ASSERT_NO_FATAL_FAILURE(runProgram("held", keyring));
    ASSERT_TRUE(keyring.release());
    ASSERT_NO_FATAL_FAILURE(runProgram("next", keyring));
}

// The first run, with the keyring answering: the entries "Kept" of the server "Studio" and
// "Gone" of "Spare" added, their keys stored, and the project saved to its file.
void firstRun()
{
    ProgramRun program;
    ASSERT_NO_FATAL_FAILURE(program.start());
    program.inStreamingDialog([](Hands& hands) {
        ASSERT_NO_FATAL_FAILURE(addServerAndEntry(hands, "Studio", "studio-key", "Kept"));
        ASSERT_NO_FATAL_FAILURE(addServerAndEntry(hands, "Spare", "spare-key", "Gone"));
    });
    ASSERT_TRUE(apptest::waitUntil([] { return CredentialStore::waitingChanges().isEmpty(); }, kAnswerMs))
        << qPrintable(CredentialStore::waitingChanges().join(", "));
    ASSERT_TRUE(program.window->saveProject(projectPath()));
    ASSERT_NO_FATAL_FAILURE(program.askToQuit());
    EXPECT_TRUE(apptest::waitUntil([&] { return program.ended(); }, kAnswerMs));
    EXPECT_FALSE(program.questionShown()) << "the store had taken every secret";
}

} // namespace

TEST(SecretsAcrossRuns, EverySecretIsAsTheOperatorLeftItAfterARunWhoseStoreAnsweredLate)
{
    if (run() == "first") {
        firstRun();
    } else if (run() == "held") {
        // Started with the keyring stopped: the entries come up without their keys.
        ProgramRun program;
        ASSERT_NO_FATAL_FAILURE(program.start());
        program.inStreamingDialog([&](Hands& hands) {
            EXPECT_EQ(program.entryKeys(), (QMap<QString, QString>{{"Kept", ""}, {"Gone", ""}}));
            ASSERT_NO_FATAL_FAILURE(addServerAndEntry(hands, "Late", "late-key", "Added"));
            ASSERT_NO_FATAL_FAILURE(removeEntry(hands, "Gone"));
            // The window says whose secrets wait for the store.
            const QString waiting = CredentialStore::waitingText({server("Late"), entry("Added"), entry("Gone")});
            EXPECT_TRUE(apptest::waitUntil([&] { return program.window->statusBar()->currentMessage() == waiting; },
                                           kAnswerMs))
                << qPrintable(program.window->statusBar()->currentMessage());
        });
        // Later in the run the keyring answers again: the entries take their keys, the changes
        // reach it, and the words about them go.
        ASSERT_TRUE(releaseKeyring());
        EXPECT_TRUE(apptest::waitUntil(
            [&] {
                return CredentialStore::waitingChanges().isEmpty() && program.window->statusBar()->currentMessage().isEmpty() &&
                    program.entryKeys() == QMap<QString, QString>{{"Kept", "studio-key"}, {"Added", "late-key"}};
            },
            kAnswerMs))
            << qPrintable(CredentialStore::waitingChanges().join(", ")) << " / "
            << qPrintable(program.window->statusBar()->currentMessage());
        ASSERT_NO_FATAL_FAILURE(program.askToQuit());
        EXPECT_TRUE(apptest::waitUntil([&] { return program.ended(); }, kAnswerMs));
        EXPECT_FALSE(program.questionShown());
    } else if (run() == "next") {
        // The restart, the keyring answering: every secret as the operator left it.
        ProgramRun program;
        ASSERT_NO_FATAL_FAILURE(program.start());
        const QMap<QString, QString> entries{{"Kept", "studio-key"}, {"Added", "late-key"}};
        const QMap<QString, QString> servers{{"Studio", "studio-key"}, {"Spare", "spare-key"}, {"Late", "late-key"}};
        EXPECT_TRUE(apptest::waitUntil(
            [&] { return program.entryKeys() == entries && ProgramRun::serverKeys() == servers; }, kAnswerMs))
            << qPrintable(QStringList(program.entryKeys().keys()).join(", ")) << " / "
            << qPrintable(QStringList(ProgramRun::serverKeys().keys()).join(", "));
        EXPECT_EQ(int(stored(entryKeyAccount("Gone", "Spare")).state), int(SecretState::Absent))
            << "the removed entry's key is gone from the keyring";
        EXPECT_EQ(stored(entryKeyAccount("Kept", "Studio")).value, "studio-key");
        ASSERT_NO_FATAL_FAILURE(endTheNextRun(program));
    } else {
        runTheRuns();
    }
}

namespace {

// The operator's answer to the question, or the system's ending the program meanwhile (what
// the program does at a SIGTERM).
enum class Choice { Wait, QuitAnyway, SystemQuit };

struct QuitCase {
    const char* name;
    Choice choice;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class UnstoredSecretsAtQuit : public ::testing::TestWithParam<QuitCase> {};

} // namespace

TEST_P(UnstoredSecretsAtQuit, TheQuitNamesThemAndTheOperatorWaitsForTheStoreOrQuitsWithoutThem)
{
    const Choice choice = GetParam().choice;
    if (run() == "first") {
        firstRun();
    } else if (run() == "held") {
        ProgramRun program;
        ASSERT_NO_FATAL_FAILURE(program.start());
        program.inStreamingDialog([](Hands& hands) {
            ASSERT_NO_FATAL_FAILURE(addServerAndEntry(hands, "Late", "late-key", "Added"));
            ASSERT_NO_FATAL_FAILURE(removeEntry(hands, "Gone"));
        });
        ASSERT_NO_FATAL_FAILURE(program.askToQuit());
        ASSERT_TRUE(apptest::waitUntil([&] { return program.questionShown(); }, kAnswerMs));
        UnstoredSecretsQuestion* question = program.window->unstoredSecretsQuestion();
        const QString whose = CredentialStore::listed({server("Late"), entry("Added"), entry("Gone")});
        EXPECT_TRUE(question->text()->text().contains(whose)) << qPrintable(question->text()->text());
        EXPECT_TRUE(program.window->isVisible()) << "nothing quits before the operator says";
        if (choice == Choice::Wait) {
            click(question->waitButton());
            EXPECT_TRUE(question->text()->text().startsWith("Waiting for the credential store"))
                << qPrintable(question->text()->text());
            EXPECT_TRUE(question->quitButton()->isEnabled()) << "the way out stays";
            // The program runs on meanwhile: the view shows the engine's pictures.
            const qint64 composed = program.window->renderer()->composedPictures();
            EXPECT_TRUE(apptest::waitUntil(
                [&] { return program.window->renderer()->composedPictures() >= composed + 3; }, kAnswerMs));
            EXPECT_TRUE(program.window->isVisible());
            // The keyring answers: the quit goes on by itself once it has taken them.
            ASSERT_TRUE(releaseKeyring());
            EXPECT_TRUE(apptest::waitUntil([&] { return program.ended(); }, kAnswerMs));
            EXPECT_FALSE(program.questionShown());
            EXPECT_TRUE(CredentialStore::waitingChanges().isEmpty());
        } else if (choice == Choice::SystemQuit) {
            program.window->quitFromSystem();
            EXPECT_TRUE(apptest::waitUntil([&] { return program.ended(); }, kAnswerMs));
            EXPECT_FALSE(program.questionShown()) << "no question stays open";
        } else {
            QElapsedTimer quitting;
            quitting.start();
            click(question->quitButton());
            EXPECT_TRUE(apptest::waitUntil([&] { return program.ended(); }, kAnswerMs));
            // The end waits for the store no more (it gave it three seconds before).
            QElapsedTimer end;
            end.start();
            EXPECT_FALSE(CredentialStore::finish(20000));
            std::printf("  the window closed %lld ms after Quit Anyway; the end's wait for the store took %lld ms\n",
                        static_cast<long long>(quitting.elapsed() - end.elapsed()), static_cast<long long>(end.elapsed()));
        }
    } else if (run() == "next") {
        ProgramRun program;
        ASSERT_NO_FATAL_FAILURE(program.start());
        const bool waited = choice == Choice::Wait;
        const QString kept = waited ? "late-key" : "";
        // The entry and its server are listed; with their keys once the keyring has told them,
        // or without, as the question said; the entry removed is not, and its key is gone from
        // the keyring, or stays there, as the question said.
        EXPECT_EQ(stored(entryKeyAccount("Added", "Late")).value, kept);
        EXPECT_EQ(stored(entryKeyAccount("Gone", "Spare")).value, waited ? "" : "spare-key");
        EXPECT_TRUE(apptest::waitUntil(
            [&] {
                return program.entryKeys() == QMap<QString, QString>{{"Kept", "studio-key"}, {"Added", kept}} &&
                    ProgramRun::serverKeys() ==
                    QMap<QString, QString>{{"Studio", "studio-key"}, {"Spare", "spare-key"}, {"Late", kept}};
            },
            kAnswerMs))
            << qPrintable(QStringList(program.entryKeys().values()).join(", "));
        ASSERT_NO_FATAL_FAILURE(endTheNextRun(program));
    } else {
        runTheRuns();
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, UnstoredSecretsAtQuit,
                         ::testing::Values(QuitCase{"WaitForTheStore", Choice::Wait},
                                           QuitCase{"QuitAnyway", Choice::QuitAnyway},
                                           QuitCase{"TheSystemEndsTheProgram", Choice::SystemQuit}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });
