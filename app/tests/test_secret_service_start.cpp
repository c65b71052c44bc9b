// The start with the desktop's secret service as it may be: one that answers, one that answers
// only after the program has stopped waiting, one that answers with an error, none on the bus
// and no bus at all. Each case runs a session bus of its own with a fake service on it, the
// program's own store (QtKeychain and libsecret over D-Bus) and the start as the operator makes
// it (Create in the project dialog). In every case the window comes up and the start runs
// nothing queued before it until it has ended (no event loop inside it, where a timer, a socket
// or a late answer would reach a half-made window) and waits for no answer; the destinations
// take the store's keys when its answers come, late ones too; a store that does not answer in
// time is told in the status bar, and the words go once it has answered; a store that cannot
// be had keeps a typed secret for the run and says there at once whose secret waits for it; a
// bus that stops under the running program leaves it running.
#include "app/outputs/StreamingManager.h"
#include "app/outputs/StreamingSetup.h"
#include "app/outputs/providers/SimpleProvider.h"
#include "app/outputs/providers/StreamKeys.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/shell/ProjectDialog.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/SecretServiceFake.h"
#include "app/window/WindowManager.h"
#include "testsupport/EventWait.h"

#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using apptest::FakeSecretService;
using apptest::PrivateSessionBus;

namespace {

enum class Service { Answers, AnswersLate, Fails, NotOnTheBus, NoBus };

struct ServiceCase {
    const char* name;
    Service service;
};

// The case's name, in the test's name and its report.
void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.name; }

const char* const kServiceSecret = "live_from_the_service";

// The stream keys the fixed-list destinations read from the store as the window was made.
QStringList destinationKeys(WindowManager* window)
{
    QStringList keys;
    if (StreamingSetup* setup = window->streamingSetupDialog())
        for (Provider* provider : setup->providers())
            if (dynamic_cast<SimpleProvider*>(provider))
                keys << provider->streamKey();
    return keys;
}

class SecretServiceStart : public ::testing::TestWithParam<ServiceCase> {};

} // namespace

TEST_P(SecretServiceStart, TheWindowComesUpAndNoAnswerReachesTheStartOrTheWindowLate)
{
    const Service service = GetParam().service;
    apptest::TempHome home;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // This process talks to its own bus only (each test case runs in a process of its own).
    std::unique_ptr<PrivateSessionBus> bus;
    std::unique_ptr<FakeSecretService> secrets;
    if (service == Service::NoBus) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    } else {
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_FALSE(bus->address().isEmpty()) << qPrintable(bus->error());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toLocal8Bit());
    }
    if (service == Service::Answers || service == Service::AnswersLate || service == Service::Fails) {
        const auto behaviour = service == Service::Answers     ? FakeSecretService::Behaviour::Answers
                               : service == Service::AnswersLate ? FakeSecretService::Behaviour::AnswersWhenReleased
                                                                 : FakeSecretService::Behaviour::Fails;
        secrets = std::make_unique<FakeSecretService>(bus->address(), behaviour, kServiceSecret);
        ASSERT_TRUE(secrets->isUp()) << qPrintable(secrets->error());
    }
    CredentialStore::setBackend(CredentialStore::systemBackend());
    auto restore = qScopeGuard([] { CredentialStore::setBackend(nullptr); });

    ProjectManager manager;
    // Queued as the operator clicks Create: it runs once the start is over, never inside it.
    bool probeRan = false;
    bool ranDuringStart = false;
    apptest::answerNextModal([&](QWidget* modal) {
        QPointer<ProjectDialog> dialog = qobject_cast<ProjectDialog*>(modal);
        if (!dialog)
            return;
        QTimer::singleShot(0, [&probeRan, &ranDuringStart, dialog] {
            probeRan = true;
            ranDuringStart = dialog && dialog->isAccepting();
        });
        dialog->form().createBtn->click();
    });
    ASSERT_TRUE(manager.initialize(QString()));
    WindowManager* window = WindowManager::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tornquil - Untitled");
    ASSERT_TRUE(tqtest::pumpUntil([&probeRan] { return probeRan; }, 20000));
    EXPECT_FALSE(ranDuringStart) << "the start ran what was queued before it";

    const QStringList keys = destinationKeys(window);
    ASSERT_FALSE(keys.isEmpty());
    RenderViewGL* view = window->renderer();
    const auto keepsShowing = [view] {
        const qint64 composed = view->composedPictures();
        return tqtest::pumpUntil([view, composed] { return view->composedPictures() >= composed + 3; }, 20000);
    };
    const auto allKeysAre = [window](const QString& key) {
        const QStringList now = destinationKeys(window);
        return now.count(key) == now.size();
    };
    if (service == Service::Answers) {
        // The control: the fake's answers reach the destinations.
        EXPECT_TRUE(tqtest::pumpUntil([&] { return allKeysAre(kServiceSecret); }, 20000))
            << qPrintable(destinationKeys(window).join(", "));
        // The bus stops under the running program: the store can no longer be reached, the
        // key typed then waits for it, and the program goes on (GLib's connection would end
        // the process on its own).
        secrets.reset();
        bus.reset();
        StreamKeys::write("Twitch", "typed_after_the_bus");
        const QString waiting = CredentialStore::waitingText({"the Twitch destination"});
        EXPECT_TRUE(tqtest::pumpUntil([&] { return window->statusBar()->currentMessage() == waiting; }, 20000))
            << qPrintable(window->statusBar()->currentMessage());
        EXPECT_EQ(StreamKeys::read("Twitch"), "typed_after_the_bus");
        EXPECT_TRUE(keepsShowing()) << "the view shows the engine's pictures";
        return;
    }
    EXPECT_EQ(keys.count(QString()), keys.size()) << qPrintable(keys.join(", "));

    // A store that has not answered in time is told in the status bar, as one that cannot be
    // reached is.
    const QString told = service == Service::AnswersLate ? CredentialStore::lateText() : CredentialStore::unreachableText();
    EXPECT_TRUE(tqtest::pumpUntil([window, &told] { return window->statusBar()->currentMessage() == told; }, 20000))
        << qPrintable(window->statusBar()->currentMessage());

    // A key typed now counts at once, and the status bar says at once whose secret waits for
    // the store.
    const QString typedAccount = QStringLiteral("tq.stream.key/Vimeo");
    CredentialStore::write(StreamingManager::credentialService(), typedAccount, "typed_vimeo_key", "the Vimeo destination");
    EXPECT_EQ(CredentialStore::read(StreamingManager::credentialService(), typedAccount), "typed_vimeo_key");
    const QString waiting = CredentialStore::waitingText({"the Vimeo destination"});
    EXPECT_EQ(window->statusBar()->currentMessage(), waiting);

    if (service != Service::AnswersLate)
        return;
    // The service answers the request the start asked: the destinations take its keys (Vimeo
    // the one typed), and the key typed meanwhile reaches the service after them.
    secrets->release();
    EXPECT_TRUE(tqtest::pumpUntil(
        [&] {
            const QStringList now = destinationKeys(window);
            return now.count(kServiceSecret) == now.size() - 1 && now.count("typed_vimeo_key") == 1;
        },
        60000))
        << qPrintable(destinationKeys(window).join(", "));
    EXPECT_TRUE(tqtest::pumpUntil(
        [&] { return secrets->secret(StreamingManager::credentialService(), typedAccount) == QString("typed_vimeo_key"); },
        20000));
    EXPECT_EQ(CredentialStore::read(StreamingManager::credentialService(), typedAccount), "typed_vimeo_key");
    // The store has answered and taken the key: the words about it go.
    EXPECT_TRUE(tqtest::pumpUntil([window] { return window->statusBar()->currentMessage().isEmpty(); }, 20000))
        << qPrintable(window->statusBar()->currentMessage());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(keepsShowing()) << "the view shows the engine's pictures";
}

INSTANTIATE_TEST_SUITE_P(Services, SecretServiceStart,
                         ::testing::Values(ServiceCase{"Answers", Service::Answers},
                                           ServiceCase{"AnswersAfterTheTimeOut", Service::AnswersLate},
                                           ServiceCase{"AnswersWithAnError", Service::Fails},
                                           ServiceCase{"NotOnTheBus", Service::NotOnTheBus},
                                           ServiceCase{"NoBus", Service::NoBus}),
                         [](const ::testing::TestParamInfo<ServiceCase>& info) { return std::string(info.param.name); });
