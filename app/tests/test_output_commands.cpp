// The streaming, recording, per-input recording, playout, grab and output-delay switches as
// the program builds them (dispatcher, model, main window with its setup dialogs): a start
// with nothing configured asks the operator, or from a remote client or macro asks nobody;
// the delegates always end with the value the switch holds; the encoders' failures are shown;
// at the window's default size a second click where the first one landed stops the output; a
// secret saved without a credential store is told once in the window, and a stream whose key
// is empty is refused with a message; Recording with nothing set up says what to set up.

#include "app/config/OutputDelaySetup.h"
#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/IsoCorderSetup.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/OutputSetup.h"
#include "app/outputs/RecordingForm.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingSetup.h"
#include "app/outputs/streaming/BaseWidget.h"
#include "app/outputs/streaming/Ui_StreamingSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/Multiview.h"
#include "app/render/Projector.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/CodecPresetSupport.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/tests/GeneratedSource.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

using apptest::RecordingDelegate;
using apptest::TempHome;

namespace {

std::vector<std::string> values(const std::vector<Model>& records)
{
    std::vector<std::string> out;
    for (const Model& m : records)
        out.push_back(m.strValue.toStdString());
    return out;
}

class OutputCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        new CommandManager(nullptr);
        model = new ModelManager(nullptr);
        new MediaManager;
        new MacroManager(nullptr);
        window = WindowManager::instance();
        window->initModelBinding();
        CommandManager::instance()->addNetworkDelegate(&heard);
    }
    void TearDown() override { CommandManager::instance()->removeNetworkDelegate(&heard); }

    Variant* v(int command) const { return model->variant(command, LayoutType::System, 0); }
    // Answers every modal widget that shows while run() runs with reject, and counts them.
    int modalsDuring(const std::function<void()>& run)
    {
        int seen = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&seen] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++seen;
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    lastMessage = box->text();
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            }
        });
        poll.start(20);
        run();
        poll.stop();
        return seen;
    }

    static inline QString lastMessage;
    TempHome home;
    ProjectManager manager;
    ModelManager* model = nullptr;
    WindowManager* window = nullptr;
    RecordingDelegate heard;
};

TEST_F(OutputCommandsTest, ARemoteStartWithNothingConfiguredOpensNothingAndEndsAtZero)
{
    for (int command : {CommandType::Streaming, CommandType::Recording, CommandType::IsoCorder, CommandType::Playout}) {
        heard.records.clear();
        const int modals = modalsDuring([command] {
            CommandManager::instance()->command(Model(command, LayoutType::System, 0, ValueType::Boolean, "1"));
        });
        EXPECT_EQ(modals, 0) << command;
        EXPECT_EQ(v(command)->strValue, "0") << command;
        EXPECT_EQ(values(heard.of(command)), (std::vector<std::string>{"1", "0"})) << command;
    }
    heard.records.clear();
    EXPECT_EQ(modalsDuring([] {
                  CommandManager::instance()->command(Model(CommandType::Grab, LayoutType::System, 0, ValueType::Mouse, "-1"));
              }),
              0);
}

TEST_F(OutputCommandsTest, TheOperatorsStartWithNothingConfiguredAsksOnceThenEndsAtZero)
{
    for (int command : {CommandType::Streaming, CommandType::Recording, CommandType::IsoCorder, CommandType::Playout}) {
        heard.records.clear();
        const int modals = modalsDuring([this, command] { v(command)->setValue(true); });
        EXPECT_EQ(modals, 1) << command;
        EXPECT_EQ(v(command)->strValue, "0") << command;
        EXPECT_EQ(values(heard.of(command)), (std::vector<std::string>{"1", "0"})) << command;
    }
    EXPECT_EQ(modalsDuring([this] { v(CommandType::Grab)->click(); }), 1);
}

TEST_F(OutputCommandsTest, EncoderFailuresPutTheSwitchBackAndSaySoOnlyWhileItIsOn)
{
    // No engine here: the switch is put on quietly and the encoder's result is sent by hand.
    const struct {
        int command;
        const char* result;
        const char* message;
    } rows[] = {{CommandType::Recording, "recordingResult", "Cannot start recording."},
                {CommandType::Streaming, "streamingResult", "Cannot start streaming."}};
    for (const auto& r : rows) {
        {
            const QSignalBlocker quiet(v(r.command));
            v(r.command)->setValue(true);
        }
        heard.records.clear();
        lastMessage.clear();
        const int modals = modalsDuring([&r] {
            QMetaObject::invokeMethod(CommandManager::instance(), r.result, Q_ARG(int, -1));
        });
        EXPECT_EQ(modals, 1);
        EXPECT_EQ(lastMessage, r.message);
        EXPECT_EQ(v(r.command)->strValue, "0");
        EXPECT_EQ(values(heard.of(r.command)), (std::vector<std::string>{"0"}));
        // Already off: nothing, no message.
        EXPECT_EQ(modalsDuring([&r] { QMetaObject::invokeMethod(CommandManager::instance(), r.result, Q_ARG(int, -1)); }),
                  0);
    }
    // A started recording shows its running time.
    QMetaObject::invokeMethod(CommandManager::instance(), "recordingResult", Q_ARG(int, 0));
    EXPECT_FALSE(window->form()->recordingTime->isHidden());
    {
        const QSignalBlocker quiet(v(CommandType::Recording));
        v(CommandType::Recording)->setValue(true);
    }
    v(CommandType::Recording)->setValue(false);
    EXPECT_TRUE(window->form()->recordingTime->isHidden());
}

// A capture source whose own recording starts or fails as told.
struct RecordableSource : tqtest::GeneratedSource {
    RecordableSource(MediaPreset& preset, bool starts) : GeneratedSource(preset), startsOk(starts) {}
    bool startRecording(CodecPreset*) override
    {
        ++starts;
        return startsOk;
    }
    void stopRecording() override { ++stops; }
    bool startsOk;
    int starts = 0;
    int stops = 0;
};

TEST_F(OutputCommandsTest, PerInputRecordingOffersEachSourceOnceAndStopsAllWhenOneFails)
{
    MediaPreset preset;
    RecordableSource shared(preset, true);
    RecordableSource failing(preset, false);
    MediaManager* inputs = MediaManager::instance();
    inputs->itemOfType(LayoutType::Cam, 0)->setMedia(&shared);
    inputs->itemOfType(LayoutType::Cam, 1)->setMedia(&shared);
    inputs->itemOfType(LayoutType::Cam, 2)->setMedia(&failing);
    const QMap<QString, Media*> offered = CommandManager::recordingSources();
    EXPECT_EQ(offered.keys(), (QStringList{"CAM 1", "CAM 3"}));
    EXPECT_EQ(offered.value("CAM 1"), &shared);

    // The dialog opened by the operator's start offers the same; choosing nothing ends at "0".
    IsoCorderSetup* setup = window->isoCorderSetupDialog();
    EXPECT_EQ(modalsDuring([this] { v(CommandType::IsoCorder)->setValue(true); }), 1);
    EXPECT_EQ(setup->offered(), offered);
    EXPECT_EQ(v(CommandType::IsoCorder)->strValue, "0");

    // One source refuses: every chosen source is stopped, the switch goes back, the operator is told.
    setup->choose({&shared, &failing}, CodecPreset());
    heard.records.clear();
    lastMessage.clear();
    EXPECT_EQ(modalsDuring([this] { v(CommandType::IsoCorder)->setValue(true); }), 1);
    EXPECT_EQ(lastMessage, "Cannot start isocorder.");
    EXPECT_EQ(std::make_pair(shared.starts, failing.starts), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(shared.stops, failing.stops), std::make_pair(1, 1));
    EXPECT_EQ(values(heard.of(CommandType::IsoCorder)), (std::vector<std::string>{"1", "0"}));
    EXPECT_TRUE(window->form()->isoCorderTime->isHidden());

    // All start: the running time shows; off stops every camera slot's recording.
    setup->choose({&shared}, CodecPreset());
    v(CommandType::IsoCorder)->setValue(true);
    EXPECT_EQ(v(CommandType::IsoCorder)->strValue, "1");
    EXPECT_FALSE(window->form()->isoCorderTime->isHidden());
    v(CommandType::IsoCorder)->setValue(false);
    EXPECT_GE(shared.stops, 3) << "both slots that show it stop it";
    EXPECT_TRUE(window->form()->isoCorderTime->isHidden());
    for (int i = 0; i < 3; ++i)
        inputs->itemOfType(LayoutType::Cam, i)->setMedia(nullptr);
}

TEST_F(OutputCommandsTest, PlayoutThatTheEngineRefusesIsToldAndPutBack)
{
    // The project holds one screen row showing the multiview.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString screenName =
        screen->name() + QString(" (%1x%2)").arg(screen->size().width()).arg(screen->size().height());
    manager.write("PLAYOUT", QJsonObject{{"EXTERNAL 1", QJsonObject{{"DeviceName", screenName},
                                                                     {"TextureSource", "MULTIVIEW 5"}}}});
    lastMessage.clear();
    EXPECT_EQ(modalsDuring([this] { v(CommandType::Playout)->setValue(true); }), 1);
    EXPECT_EQ(lastMessage, "Cannot start output.");
    EXPECT_EQ(v(CommandType::Playout)->strValue, "0");
    ASSERT_EQ(window->outputSetup()->outputInfos().size(), 1);
    EXPECT_TRUE(bool(window->outputSetup()->outputInfos().first().createDevice)) << "monitor rows get the factory";
}

TEST_F(OutputCommandsTest, MonitorOutputsAreAMultiviewOnlyForTheMultiviewSource)
{
    OutputInfo info;
    for (int usage : {LayoutType::Multiview, LayoutType::Program, LayoutType::Preview, LayoutType::Cam}) {
        info.usage = usage;
        std::unique_ptr<IOutputDevice> device(CommandManager::CreateMonitorOutput(&info));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(dynamic_cast<Multiview*>(device.get()) != nullptr, usage == LayoutType::Multiview) << usage;
        EXPECT_EQ(dynamic_cast<Projector*>(device.get()) != nullptr, usage != LayoutType::Multiview) << usage;
    }
}

} // namespace

namespace {

// The window at its default size, as a new user first sees it.
void showAtDefaultSize(WindowManager* window)
{
    window->resize(1650, 876);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
}

// Where a button's centre lies in its window.
QPoint placeInWindow(QWidget* button) { return button->mapTo(button->window(), button->rect().center()); }

} // namespace

TEST_F(OutputCommandsTest, ASecondClickWhereTheFirstLandedStopsTheOutputAndOpensNoSettings)
{
    ASSERT_NO_FATAL_FAILURE(showAtDefaultSize(window));
    Ui_WindowManager* ui = window->form();

    // Per-input recording: the first click starts it (every chosen source records) and its
    // running time appears; the button stays put, so the second click there stops it.
    MediaPreset preset;
    RecordableSource source(preset, true);
    MediaGroup* cam = MediaManager::instance()->itemOfType(LayoutType::Cam, 0);
    cam->setMedia(&source);
    auto release = qScopeGuard([cam] { cam->setMedia(nullptr); });
    window->isoCorderSetupDialog()->setSources(CommandManager::recordingSources());
    window->isoCorderSetupDialog()->choose({&source}, CodecPreset());
    const QPoint iso = placeInWindow(ui->isoCorder);
    EXPECT_EQ(modalsDuring([&] { apptest::clickThroughWindow(window, iso); }), 0);
    ASSERT_EQ(v(CommandType::IsoCorder)->strValue, "1");
    ASSERT_TRUE(apptest::waitUntil([&] { return ui->isoCorderTime->isVisible(); }));
    QTest::qWait(50);
    EXPECT_EQ(placeInWindow(ui->isoCorder), iso) << "the running time takes room kept for it";
    EXPECT_EQ(modalsDuring([&] { apptest::clickThroughWindow(window, iso); }), 0) << "no settings dialog";
    EXPECT_EQ(v(CommandType::IsoCorder)->strValue, "0");
    EXPECT_GE(source.stops, 1);

    // Recording and streaming: the encoder reports its start; the button has not moved and a
    // click at its place stops the output without opening its settings.
    const struct {
        int command;
        QPushButton* button;
        QLabel* time;
        const char* result;
    } rows[] = {{CommandType::Recording, ui->recording, ui->recordingTime, "recordingResult"},
                {CommandType::Streaming, ui->streaming, ui->streamingTime, "streamingResult"}};
    for (const auto& r : rows) {
        const QPoint place = placeInWindow(r.button);
        {
            const QSignalBlocker quiet(v(r.command));
            v(r.command)->setValue(true);
        }
        r.button->setChecked(true);
        QMetaObject::invokeMethod(CommandManager::instance(), r.result, Q_ARG(int, 0));
        ASSERT_TRUE(apptest::waitUntil([&] { return r.time->isVisible(); })) << r.result;
        EXPECT_EQ(r.time->text(), "00:00:00") << "hours, minutes, seconds: no timecode's frames";
        QTest::qWait(50);
        EXPECT_EQ(placeInWindow(r.button), place) << r.result;
        EXPECT_EQ(modalsDuring([&] { apptest::clickThroughWindow(window, place); }), 0) << r.result;
        EXPECT_EQ(v(r.command)->strValue, "0") << r.result;
        EXPECT_FALSE(r.time->isVisible()) << r.result;
        EXPECT_EQ(placeInWindow(r.button), place) << r.result;
    }
}

namespace {

// A credential store that cannot be reached (no secret service on the session bus).
struct UnreachableStore : CredentialStore::Backend {
    void read(const QString&, const QString&, ReadDone done) override { done(StoredSecret()); }
    void write(const QString&, const QString&, const QString&, ChangeDone done) override { done(false); }
    void remove(const QString&, const QString&, ChangeDone done) override { done(false); }
};

} // namespace

TEST_F(OutputCommandsTest, ASecretTypedWithoutACredentialStoreIsToldOnceInTheWindow)
{
    CredentialStore::setBackend(std::make_unique<UnreachableStore>());
    auto restore = qScopeGuard([] { CredentialStore::setBackend(nullptr); });
    ASSERT_NO_FATAL_FAILURE(showAtDefaultSize(window));
    QSignalSpy told(window->statusBar(), &QStatusBar::messageChanged);

    // The operator types a stream key in the streaming setup, then a second one.
    StreamingSetup* setup = window->streamingSetupDialog();
    setup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    BaseWidget* base = setup->form()->baseWidget;
    ASSERT_TRUE(presettest::choose(base->providerSelect, "Twitch"));
    base->streamKey->setFocus();
    QTest::keyClicks(base->streamKey, "live_1");
    QTest::keyClicks(base->streamKey, "23");
    setup->hide();
    const QString waiting = CredentialStore::waitingText({"the Twitch destination"});
    EXPECT_EQ(window->statusBar()->currentMessage(), waiting);
    EXPECT_TRUE(waiting.contains("Not stored yet")) << qPrintable(waiting);
    EXPECT_TRUE(waiting.contains("the Twitch destination")) << qPrintable(waiting);
    int shown = 0;
    for (const QList<QVariant>& message : told)
        shown += message.first().toString() == waiting;
    EXPECT_EQ(shown, 1) << "said once, not at every key";
}

TEST_F(OutputCommandsTest, AStreamWhoseKeyIsEmptyIsRefusedWithAMessageAndPublishesNothing)
{
    // The entry as the next start reads it when the credential store lost its key.
    CodecPreset entry;
    entry.presetName = "Show";
    entry.streaming()->enabled = true;
    entry.streaming()->provider = "Custom";
    entry.streaming()->url = "rtmp://127.0.0.1:1/live";
    entry.streaming()->key.clear();
    window->streamingSetupDialog()->setCodecPresets({entry});
    ASSERT_NO_FATAL_FAILURE(showAtDefaultSize(window));

    lastMessage.clear();
    const QPoint place = placeInWindow(window->form()->streaming);
    EXPECT_EQ(modalsDuring([&] { apptest::clickThroughWindow(window, place); }), 1);
    EXPECT_EQ(lastMessage, "Cannot start streaming. Streaming Show could not start: its stream key is empty. Enter it again "
                           "in the streaming setup.");
    EXPECT_EQ(v(CommandType::Streaming)->strValue, "0");
    EXPECT_FALSE(window->form()->streaming->isChecked());

    // From a remote client: refused as well, and no dialog on the operator's screen.
    EXPECT_EQ(modalsDuring([] {
                  CommandManager::instance()->command(Model(CommandType::Streaming, LayoutType::System, 0, ValueType::Boolean, "1"));
              }),
              0);
    EXPECT_EQ(v(CommandType::Streaming)->strValue, "0");
}

TEST_F(OutputCommandsTest, RecordingWithNothingSetUpSaysWhatToSetUpAndOffersTheSoftwareH264Presets)
{
    // The codec presets of a new installation (the shipped ones; the project manager deletes the store).
    new CodecManager(*manager.contentsSettings());
    ASSERT_FALSE(QDir(manager.contentsSettings()->codecProfilesPath).entryList({"H264(Intel)*.json"}).isEmpty());
    ASSERT_NO_FATAL_FAILURE(showAtDefaultSize(window));
    RecordingSetup* setup = window->recordingSetupDialog();
    Ui_RecordingForm* form = setup->form();
    QStringList offered;
    bool hinted = false;
    QString heading;
    int entriesAfter = -1;
    apptest::answerNext<RecordingSetup>([&](RecordingSetup* dialog) {
        hinted = form->emptyHint->isVisible() && form->emptyHint->text().contains("press +");
        heading = form->entriesHeading->text();
        EXPECT_EQ(form->containerList->currentText(), "MP4");
        ComboBox* codecs = form->encoderList->form()->presetList;
        for (int i = 0; i < codecs->count(); ++i)
            offered << codecs->itemText(i);
        // The operator takes the first x264 preset and adds the entry: the hint goes.
        const int x264 = codecs->findText("X264 1080p", Qt::MatchStartsWith);
        if (x264 >= 0) {
            presettest::choose(codecs, codecs->itemText(x264));
            QTest::mouseClick(form->addPreset, Qt::LeftButton);
        }
        entriesAfter = form->presetList->count();
        EXPECT_FALSE(form->emptyHint->isVisible()) << "an entry is listed";
        dialog->reject();
    });
    apptest::clickThroughWindow(window, placeInWindow(window->form()->recording));
    EXPECT_TRUE(hinted) << "the dialog says what to set up";
    EXPECT_EQ(heading, "Recording entries");
    EXPECT_FALSE(offered.filter(QRegularExpression("^X264 ")).isEmpty()) << qPrintable(offered.join(" | "));
    EXPECT_FALSE(offered.filter(QRegularExpression("^H264 ")).isEmpty()) << qPrintable(offered.join(" | "));
    EXPECT_TRUE(offered.filter("(Intel)").isEmpty()) << "no hardware preset this computer lacks";
    EXPECT_EQ(entriesAfter, 1);
    ASSERT_EQ(setup->codecPresets().size(), 1);
    EXPECT_EQ(setup->codecPresets().first().videoCodec()->codec, "X264");
    setup->form()->presetList->clear();
}
