// The streaming dialog as the operator works it: the catalogue of destinations in its order
// with every server list, the form's sizes and the masked stream key; presets named uniquely,
// refused when they repeat a target, kept in the project's "STREAMING" with 27 keys and the
// secrets in the credential store; a custom server added in its dialog and a preset made of it
// streamed to a local RTMP server, the program picture arriving there.

#include "app/outputs/CodecManager.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/StreamingManager.h"
#include "app/outputs/StreamingSetup.h"
#include "app/outputs/streaming/AuthorizeDialog.h"
#include "app/outputs/streaming/BaseWidget.h"
#include "app/outputs/streaming/ServerDialog.h"
#include "app/outputs/streaming/Ui_StreamingSetup.h"
#include "app/outputs/streaming/WebDialog.h"
#include "libcommon/image/ImageOps.h"
#include "libwebview/browser/CefManager.h"
#include "libwebview/webengine/BrowserProfile.h"
#include "app/system/CredentialStore.h"
#include "app/tests/CodecPresetSupport.h"
#include "app/tests/ProviderTestSupport.h"
#include "app/tests/SecretServiceFake.h"
#include "app/tests/StreamingHands.h"
#include "app/tests/WindowPulse.h"
#include "testsupport/MockHttpService.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "testsupport/MediaFixtures.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QHostAddress>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>
#include <QToolButton>

#include <optional>
#include <ostream>

using enginetest::EngineRunTest;
using enginetest::RtmpReceiver;
using enginetest::waitFor;
using namespace presettest;

namespace {

// Stands in for the project: the dialog reads and writes its "STREAMING" array here, in memory.
// The object outlives the dialogs of a test, so a second StreamingSetup made on it finds what the
// first one saved, as after a restart. A write replaces the key's whole value and reports success.
class Document : public OutputInterface {
public:
    QJsonObject jsonObject() override { return document; }
    void setJsonObject(const QJsonObject& d) override { document = d; }
    bool write(const QString& key, const QJsonObject& value) override
    {
        document.insert(key, value);
        return true;
    }
    bool write(const QString& key, const QJsonArray& value) override
    {
        document.insert(key, value);
        return true;
    }
    QJsonObject document;
};

// The preset the tests offer in the encoder list, where they find it again through
// CodecManager::namingFromPreset. The streamed recording is checked against its 640 by 360 size,
// and its 25 frames a second set how many ticks make a second of video.
CodecPreset x264Preset()
{
    CodecPreset p;
    p.videoCodec()->codec = "X264";
    p.videoCodec()->width = 640;
    p.videoCodec()->height = 360;
    p.videoCodec()->frameRate = 25.0;
    p.videoCodec()->bitRate = 2000;
    p.videoCodec()->keyFrame = 1;
    p.videoCodec()->preset = "ultrafast";
    p.audioCodec()->codec = "AAC";
    p.audioCodec()->sampleRate = 44100;
    return p;
}


// Adds the credential store, the custom servers and one stored codec preset to PresetHome. The
// dialog itself is left to the tests, as several of them need to prepare the project first or to
// make the dialog twice.
class StreamingSetupTest : public PresetHome {
protected:
    void SetUp() override
    {
        PresetHome::SetUp();
        // the stored presets' rate: they are offered as stored
        manager->projectPreset()->videoOutput()->frameRate = 25;
        // The backend comes before the StreamingManager, which reads the presets' secrets as it is
        // made. Set later, the manager would have asked whichever store was in place before.
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        // A copy of the codec manager's folders with the server presets moved under the temporary
        // home, so that anyFileHolds also searches those files.
        ContentsSettings folders = *manager->contentsSettings();
        folders.streamingProfilesPath = home.path() + "/StreamingProfiles";
        // No test hands this manager to a dialog, but it has to exist before the first
        // StreamingSetup and outlive the last one. The tests that play a restart call
        // reloadPresets on it before making the second dialog.
        servers = std::make_unique<StreamingManager>(folders);
        ASSERT_TRUE(store->write(x264Preset()));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the manager goes while its store is still in
        // place, then the store, then the home the base class owns.
        servers.reset();
        CredentialStore::setBackend(nullptr);
        PresetHome::TearDown();
    }
    bool anyFileHolds(const QByteArray& text) const
    {
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                return true;
        }
        return false;
    }
    static QStringList names(const QListWidget* list)
    {
        QStringList n;
        for (int i = 0; i < list->count(); ++i)
            n << list->item(i)->text();
        return n;
    }

    Document document;
    std::unique_ptr<StreamingManager> servers;
};

} // namespace

TEST_F(StreamingSetupTest, TheCatalogueOffersElevenDestinationsInItsOrder)
{
    StreamingSetup setup(nullptr, &document);
    BaseWidget* base = setup.form()->baseWidget;
    // The list has twelve rows for eleven providers: the blank text after "Custom" is a row
    // without a destination. Code that turns a row into a provider must allow for it.
    QStringList shown = comboTexts(base->providerSelect);
    EXPECT_EQ(shown, (QStringList{"Custom", "", "Facebook", "Livestream", "Mixer", "Restream", "Smashcast API", "Twitch",
                                  "Twitter", "Vimeo", "YouTube", "YouTube API"}));
    EXPECT_EQ(base->providerSelect->currentText(), "YouTube API");
    EXPECT_EQ(setup.providers().size(), 11);

    // isVisible is false for a child of a hidden window, whatever the form decided about it, so
    // the visibility checks below mean something only once the dialog is on screen.
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    // A count of 0 marks a service with one fixed address: its server list is hidden and the URL
    // comes from the provider itself. For the rest, first is the row selected right after the
    // service is chosen.
    struct Case {
        const char* name;
        int servers;
        const char* first;
    } cases[] = {{"Restream", 21, "Autodetect"}, {"Twitch", 45, "Asia: Hong Kong"}, {"Mixer", 19, "US: Dallas, TX"},
                 {"Twitter", 9, "US West: California"}, {"YouTube", 2, "Main Server"}, {"Vimeo", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(choose(base->providerSelect, c.name));
        EXPECT_EQ(base->serverContainer->isVisible(), c.servers > 0);
        EXPECT_TRUE(base->streamKeyContainer->isVisible());
        EXPECT_FALSE(base->streamUrlContainer->isVisible());
        if (c.servers > 0) {
            EXPECT_EQ(base->serverSelect->count(), c.servers);
            EXPECT_EQ(base->serverSelect->itemText(0), c.first);
            // Choosing a service must also hand its first server to the provider, without the
            // operator touching the list. The row's data carries the URL, its text the label
            // shown.
            EXPECT_EQ(setup.provider()->streamUrl(), base->serverSelect->currentData().toString());
        } else {
            EXPECT_TRUE(setup.provider()->streamUrl().startsWith("rtmp://"));
        }
    }
}

TEST_F(StreamingSetupTest, TheFormHidesTheSavePageSizesItsLabelsAndMasksTheKey)
{
    StreamingSetup setup(nullptr, &document);
    Ui_StreamingSetup& ui = *setup.form();
    BaseWidget* base = ui.baseWidget;
    EXPECT_EQ(ui.tabStreaming->count(), 1);
    EXPECT_EQ(ui.tabStreaming->tabText(0), "Streaming");
    for (QLabel* label : {base->label_provider, base->label_server1, base->label_streamkey, base->label_sharingurl})
        EXPECT_EQ(label->minimumWidth(), 80);
    QPushButton* close = ui.buttonBox->button(QDialogButtonBox::Close);
    // The least width is taken from the dialog's own font, so the check holds whatever font the
    // display has.
    EXPECT_GE(close->minimumWidth(), setup.fontMetrics().horizontalAdvance("Close") + 20);
    EXPECT_EQ(ui.splitTimeList->count(), 10);
    EXPECT_EQ(ui.splitTimeList->currentData().toInt(), 43200);
    EXPECT_FALSE(ui.splitTimeList->isEnabled());
    EXPECT_GT(ui.containerList->count(), 0);

    // The eye changes the echo only; the edit still reaches the provider.
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    // Vimeo has no server list, which leaves the key field as its one input.
    ASSERT_TRUE(choose(base->providerSelect, "Vimeo"));
    EXPECT_EQ(base->streamKey->echoMode(), QLineEdit::Password);
    click(base->showKey);
    EXPECT_EQ(base->streamKey->echoMode(), QLineEdit::Normal);
    Hands::type(base->streamKey, "vimeo-key");
    // The provider has the key as soon as it is typed, with no button pressed to confirm. Showing
    // or hiding the text must not interrupt that link, so the key is typed while it is visible.
    EXPECT_EQ(setup.provider()->streamKey(), "vimeo-key");
    click(base->showKey);
    EXPECT_EQ(base->streamKey->echoMode(), QLineEdit::Password);
    EXPECT_EQ(base->streamKey->text(), "vimeo-key");

    // A custom server's stream URL shows its key only behind the eye.
    ASSERT_TRUE(choose(base->providerSelect, "Custom"));
    Hands{setup}.addServer("Local", "rtmp://127.0.0.1:1/live", "cam1");
    ASSERT_TRUE(waitUntil([&] { return base->customSelect->count() == 1; }));
    // The field joins the server's URL and key with a slash, and here "cam1" is replaced by the
    // asterisks. The text shown is therefore no source for the real target; the provider holds
    // that.
    EXPECT_EQ(base->streamUrl->text(), "rtmp://127.0.0.1:1/live/****");
    click(base->showUrlKey);
    EXPECT_EQ(base->streamUrl->text(), "rtmp://127.0.0.1:1/live/cam1");
    click(base->showUrlKey);
    EXPECT_EQ(base->streamUrl->text(), "rtmp://127.0.0.1:1/live/****");
}

TEST_F(StreamingSetupTest, PresetsAreNamedUniquelyRefusedWhenTheyRepeatATargetAndStoredWithoutSecrets)
{
    StreamingSetup setup(nullptr, &document);
    Hands hands{setup};
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    ASSERT_TRUE(choose(hands.base()->providerSelect, "Custom"));
    hands.addServer("One", "rtmp://127.0.0.1:1/live", "k1");
    ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 1; }));
    // A title already listed is not refused when a server is added; it gets a number, so this one
    // becomes "One 2".
    hands.addServer("One", "rtmp://127.0.0.1:1/live", "k2");
    ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 2; }));
    EXPECT_EQ(comboTexts(hands.base()->customSelect), (QStringList{"One", "One 2"}));
    hands.addServer("Three", "rtmp://127.0.0.1:2/live", "k1"); // only the key equal to "One"'s
    ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 3; }));

    QListWidget* list = hands.ui().presetList;
    // A target is the URL and the key together. "One" and "One 2" share the URL but have k1 and
    // k2; "One" and "Three" share k1 but differ in the port. A comparison on one half alone would
    // refuse one of these three.
    for (const char* server : {"One", "One 2", "Three"}) {
        ASSERT_TRUE(choose(hands.base()->customSelect, server));
        ASSERT_TRUE(hands.ui().addPreset->isEnabled());
        hands.addPreset("");
    }
    EXPECT_EQ(names(list), (QStringList{"Untitled", "Untitled 2", "Untitled 3"}));

    // The same URL and key again.
    ASSERT_TRUE(choose(hands.base()->customSelect, "One 2"));
    QString told;
    // The answer is arranged before the click, because the message box is modal: hands.addPreset
    // does not return until something closes it. The text is copied out, as the box is gone by the
    // time it is compared.
    apptest::answerNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            told = box->text();
        modal->close();
    });
    hands.addPreset("Again");
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, "Check same streaming url!");
    // The refused entry must leave no trace in the list, and the stored array below has three
    // entries for the same reason.
    EXPECT_EQ(list->count(), 3);

    const QJsonArray stored = document.document.value("STREAMING").toArray();
    ASSERT_EQ(stored.size(), 3);
    for (const QJsonValue& v : stored) {
        const QJsonObject o = v.toObject();
        // The count pins the stored form: a key added or dropped changes what projects hold. "Key"
        // and "Password" stay in the object as empty strings, which the default "x" tells apart
        // from missing ones.
        EXPECT_EQ(o.keys().size(), 27);
        EXPECT_EQ(o.value("Key").toString("x"), "");
        EXPECT_EQ(o.value("Password").toString("x"), "");
        EXPECT_EQ(o.value("Provider").toString(), "Custom");
    }
    EXPECT_EQ(stored[1].toObject().value("ServerName").toString(), "One 2");

    // The next start of the program: the keys come back from the store.
    servers->reloadPresets();
    // The project has empty keys by now, so "k2" can reach this dialog from the credential store
    // alone.
    StreamingSetup again(nullptr, &document);
    const QList<CodecPreset> presets = again.codecPresets();
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[1].streaming()->key, "k2");
    EXPECT_TRUE(presets[1].streaming()->enabled);
    EXPECT_FALSE(presets[1].local()->enabled);
    EXPECT_EQ(again.form()->baseWidget->providerSelect->currentText(), "Custom") << "the first preset is recalled";
    EXPECT_EQ(again.form()->baseWidget->customSelect->currentText(), "One");

    // "-" on the second: its secrets go with it.
    apptest::answerNextModal([](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Yes)->click();
        else
            modal->close();
    });
    // Row 1 is "Untitled 2". The presets list was copied before the removal, so its entry still
    // gives the account name under which the secret used to be.
    again.form()->presetList->setCurrentRow(1);
    click(again.form()->removePreset);
    ASSERT_TRUE(waitUntil([&] { return again.form()->presetList->count() == 2; }));
    EXPECT_EQ(CredentialStore::read(StreamingManager::credentialService(),
                                    StreamingSetup::presetAccount(presets[1], "Key")),
              "");
    // The neighbour's key is asked for as well: a removal that cleared more than its own accounts
    // would pass the check above and fail here.
    EXPECT_EQ(CredentialStore::read(StreamingManager::credentialService(),
                                    StreamingSetup::presetAccount(presets[0], "Key")),
              "k1");
}

// A codec preset the encoder cannot open is turned down when a streaming preset is made of it,
// with the encoder's reason; one without a profile (read as 0) takes the encoder's default and
// is taken.
TEST_F(StreamingSetupTest, ACodecPresetTheEncoderRefusesIsTurnedDownWithItsReason)
{
    // Two variants beside the preset SetUp stored. Their bit rates, 2100 and 2200 against 2000,
    // keep the three apart, so that each can be picked from the encoder list by the name made from
    // it.
    CodecPreset refused = x264Preset();
    // x264 has no preset of this name, so opening the encoder fails. The name has to turn up in
    // the message, which shows that the encoder's own reason is passed on.
    refused.videoCodec()->preset = "warpspeed";
    refused.videoCodec()->bitRate = 2100;
    CodecPreset noProfile = x264Preset();
    noProfile.videoCodec()->profile = 0;
    noProfile.videoCodec()->bitRate = 2200;
    ASSERT_TRUE(store->write(refused));
    ASSERT_TRUE(store->write(noProfile));

    StreamingSetup setup(nullptr, &document);
    Hands hands{setup};
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    ASSERT_TRUE(choose(hands.base()->providerSelect, "Custom"));
    hands.addServer("Local", "rtmp://127.0.0.1:1/live", "cam1");
    ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 1; }));

    ASSERT_TRUE(choose(hands.ui().encoderList->form()->presetList, CodecManager::namingFromPreset(&refused)));
    QString told;
    apptest::answerNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            told = box->text();
        modal->close();
    });
    hands.addPreset("Refused");
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_TRUE(told.startsWith("This codec preset cannot be used for streaming: ")) << told.toStdString();
    EXPECT_TRUE(told.contains("warpspeed")) << told.toStdString();
    // The encoder is tried before anything is saved: after the refusal neither the list nor the
    // project has an entry.
    EXPECT_EQ(hands.ui().presetList->count(), 0);
    EXPECT_TRUE(document.document.value("STREAMING").toArray().isEmpty());

    ASSERT_TRUE(choose(hands.ui().encoderList->form()->presetList, CodecManager::namingFromPreset(&noProfile)));
    hands.addPreset("Default profile");
    ASSERT_EQ(hands.ui().presetList->count(), 1);
    // The profile stays 0 in the saved entry. The encoder's default is applied when it opens and
    // is not written back into the preset.
    EXPECT_EQ(setup.codecPresets().value(0).videoCodec()->profile, 0);
}

TEST_F(StreamingSetupTest, StoredPresetsReadAsTheKeysSayAndPlainKeysMoveIntoTheStore)
{
    // A project of an earlier form: the key is plain text and many keys are absent. Absent ones
    // read as a default that differs by key, on for "AudioEnabled" and false for "Authrized".
    QJsonObject old{{"PresetName", "Old"}, {"Provider", "Custom"}, {"Url", "rtmp://h/live"}, {"Key", "plain-key"},
                    {"VideoCodec", "X264"}, {"VideoWidth", 640}, {"VideoHeight", 360}};
    // The opposite case: both flags are present with the other value, and "Key" is the number 5.
    // It is read as empty, not turned into the text "5".
    QJsonObject other{{"PresetName", "Other"}, {"Provider", "Twitch"}, {"Url", "rtmp://t/app"}, {"Key", 5},
                      {"AudioEnabled", false}, {"Authrized", true}};
    document.document.insert("STREAMING", QJsonArray{old, other});
    StreamingSetup setup(nullptr, &document);
    QList<CodecPreset> presets = setup.codecPresets();
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets[0].streaming()->key, "plain-key");
    EXPECT_TRUE(presets[0].audioCodec()->enabled) << "no \"AudioEnabled\": on";
    EXPECT_FALSE(presets[0].streaming()->authorized);
    EXPECT_EQ(presets[1].streaming()->key, "") << "a key of another type reads empty";
    EXPECT_FALSE(presets[1].audioCodec()->enabled);
    EXPECT_TRUE(presets[1].streaming()->authorized);

    // The next write moves the plain key into the store.
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    Hands hands{setup};
    ASSERT_TRUE(choose(hands.base()->providerSelect, "Custom"));
    hands.addServer("New", "rtmp://127.0.0.1:3/live", "new-key");
    ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 1; }));
    // Adding one entry writes the whole array again, old entries included. That is what moves the
    // plain key of entry 0, which nobody edited, into the store.
    hands.addPreset("New");
    const QJsonArray stored = document.document.value("STREAMING").toArray();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].toObject().value("Key").toString("x"), "");
    StreamingSetup again(nullptr, &document);
    // The project no longer has the key, so this second dialog shows that the move kept it rather
    // than just blanking it.
    EXPECT_EQ(again.codecPresets()[0].streaming()->key, "plain-key");
    EXPECT_EQ(again.codecPresets()[2].streaming()->key, "new-key");
}

namespace {

// The same dialog with a running engine behind it, for tests that stream what was set up. It
// builds on EngineRunTest instead of PresetHome, so it makes its own codec and server managers.
// TearDown runs even when SetUp returned early, so it copes with managers that were not made.
class StreamingSetupOutputs : public EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        // A fatal failure or a skip in the base class ends only the base class's SetUp. Without
        // this return the rest would go on with an engine that may not be there.
        if (HasFatalFailure() || IsSkipped())
            return;
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        ContentsSettings folders;
        folders.codecProfilesPath = profiles.path();
        folders.streamingProfilesPath = home.path() + "/StreamingProfiles";
        store = std::make_unique<CodecManager>(folders);
        servers = std::make_unique<StreamingManager>(folders);
        ASSERT_TRUE(store->write(x264Preset()));
    }
    void TearDown() override
    {
        // The slot writes to this fixture, so it is cut off before anything else is taken down; a
        // late result then has nowhere to arrive. Disconnecting a connection that was not made
        // does nothing.
        QObject::disconnect(resultConnection);
        servers.reset();
        store.reset();
        CredentialStore::setBackend(nullptr);
        EngineRunTest::TearDown();
    }
    // What the program does when streaming starts: the project's preset with a stored preset's
    // codecs.
    CodecPreset* profileFor(const CodecPreset& stored) const
    {
        // The stored codecModel brings the streaming target along with the codecs, since nothing
        // else gives the engine the URL and key. The plain pointer is handed on to startStreaming,
        // where the engine takes it over, so the caller must not delete it.
        auto* profile = new CodecPreset(preset);
        profile->codecModel = stored.codecModel;
        return profile;
    }
    // Streams profile (taken over by the engine); the engine answers with success.
    void startStreaming(CodecPreset* profile)
    {
        // -99 means no answer yet. It is set before the start, as the result may come at once, and
        // the wait below ends when some other value replaces it.
        result = -99;
        QObject::disconnect(resultConnection);
        // A direct connection runs the lambda on the thread that emits the signal, which is why
        // result is atomic. The connection of an earlier call is dropped first, so one signal does
        // not report twice.
        resultConnection = QObject::connect(engine.get(), &KinetEngine::streamingResult, engine.get(),
                                            [this](int code) { result = code; }, Qt::DirectConnection);
        engine->addStreamingProfile(profile);
        ASSERT_TRUE(engine->startStreaming());
        ASSERT_TRUE(waitFor([&] { return result.load() != -99; }, 20000));
        ASSERT_EQ(result.load(), 0);
    }
    // No file below the home folder holds any of secrets.
    void expectNoFileHolds(const QList<QByteArray>& secrets) const
    {
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be read fails the check rather than counting as free of secrets.
            // The assertion leaves only this helper, so the callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop with it.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            for (const QByteArray& secret : secrets)
                EXPECT_FALSE(content.contains(secret)) << file.fileName().toStdString();
        }
    }

    apptest::TempHome home;
    QTemporaryDir profiles;
    std::unique_ptr<CodecManager> store;
    std::unique_ptr<StreamingManager> servers;
    Document document;
    std::atomic<int> result{-99};
    QMetaObject::Connection resultConnection;
};

// Gives ffprobe's entry for the first video stream. Without one, or without a readable file, the
// object is empty, and the comparisons on codec and size then fail on "" and 0.
QJsonObject videoOf(const QString& file)
{
    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object();
    for (const QJsonValue& s : probe.value("streams").toArray())
        if (s.toObject().value("codec_type").toString() == "video")
            return s.toObject();
    return QJsonObject();
}

} // namespace

TEST_F(StreamingSetupOutputs, ACustomServerPresetStreamsTheProgramToTheLocalServer)
{
    auto dir = tqtest::scratchDir();
    RtmpReceiver receiver;
    // The receiver starts first because its port is part of the server's URL typed below.
    ASSERT_TRUE(receiver.start(dir->path()));
    // The quadrants make the picture unsymmetrical. A plain colour would look the same upside down
    // or mirrored, and the check on the recorded frame could not fail.
    programSource(QColor(0, 200, 0))->setQuadrants(true);
    ASSERT_TRUE(tick());

    StreamingSetup setup(nullptr, &document);
    Hands hands{setup};
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    ASSERT_TRUE(choose(hands.base()->providerSelect, "Custom"));
    hands.addServer("Local", QString("rtmp://127.0.0.1:%1/live").arg(receiver.port), "cam1");
    ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 1; }));
    const CodecPreset x264 = x264Preset();
    ASSERT_TRUE(choose(hands.ui().encoderList->form()->presetList, CodecManager::namingFromPreset(&x264)));
    hands.addPreset("Local");
    // Closing hides the dialog without ending it: its presets are still read from it further down,
    // as they are when streaming starts.
    click(hands.ui().buttonBox->button(QDialogButtonBox::Close));
    EXPECT_FALSE(setup.isVisible());

    const QJsonArray stored = document.document.value("STREAMING").toArray();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toObject().keys().size(), 27);
    EXPECT_EQ(stored[0].toObject().value("Key").toString("x"), "");
    ASSERT_NO_FATAL_FAILURE(expectNoFileHolds({"cam1"}));

    // What the program does when streaming starts: each preset merged with the project.
    const QList<CodecPreset> presets = setup.codecPresets();
    ASSERT_EQ(presets.size(), 1);
    CodecPreset* profile = profileFor(presets[0]);
    profile->presetName = presets[0].presetName;
    ASSERT_NO_FATAL_FAILURE(startStreaming(profile));
    // A turn gives the engine one picture and two blocks of zero bytes as sound, then waits for
    // the video queue to empty, so that the loop does not run ahead of the encoder. Fifty pictures
    // at 25 a second are about two seconds of video.
    std::vector<unsigned char> block(3840, 0);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(tick());
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        waitFor([&] { return engine->streamingEncoder()->queuedVideoFrames(0) == 0; }, 5000);
    }
    ASSERT_TRUE(engine->stopStreaming());

    // The receiver names the recording after the stream, so a file called "cam1.flv" shows that
    // the key left out of the project still reached the server.
    const QString file = dir->path() + "/rec/cam1.flv";
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).size() > 0; }, 5000));
    // The size is above 0 from the first bytes on. The pause gives the receiver time to write the
    // rest before the file is read.
    QThread::msleep(300);
    const QJsonObject video = videoOf(file);
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("width").toInt(), 640);
    EXPECT_EQ(video.value("height").toInt(), 360);
    // The middle frame shows the program's quadrants the right way up.
    const QString png = dir->path() + "/middle.png";
    // One second in is the middle of the two seconds sent.
    ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-ss", "1", "-i", file, "-frames:v", "1", "-y", png}));
    const QImage frame(png);
    ASSERT_FALSE(frame.isNull());
    QString why;
    EXPECT_TRUE(enginetest::quadrantsUpright(ImageOps::converted(frame, QImage::Format_RGB888), &why)) << why.toStdString();
}

namespace {

// The Smashcast service of the mock: the password sign-in, one ingest on the local RTMP
// server and the media key.
struct SignInService {
    // The delay applies to the sign-in answer alone, for the test that removes the dialog while
    // waiting. The mock is a member and so is ready before the constructor's body, and it has to
    // live as long as the dialog may send requests.
    explicit SignInService(quint16 rtmpPort, int delayMs = 0)
    {
        // The provider is listed as "Smashcast API", but its settings go by the name "Hitbox".
        // Both the web addresses and the RTMP address are redirected there, so nothing leaves the
        // machine.
        apptest::pointServiceAt("Hitbox", mock, {"apiBase", "revokeBase", "webBase"});
        QSettings().setValue("tq.service.Hitbox/rtmpBase", QString("rtmp://127.0.0.1:%1").arg(rtmpPort));
        QSettings().setValue("tq.service.Hitbox/appPath", "tornquiltest/7");
        tqtest::MockResponse login = tqtest::MockResponse::json(R"({"authToken":"token-T1"})");
        login.delayMs = delayMs;
        mock.route("POST", "/auth/login", login);
        mock.route("GET", "/ingests/default_list",
                   tqtest::MockResponse::json(R"([{"ingest_location":"Local","ingest_url":"rtmp://127.0.0.1/live"}])"));
        // The key's path has the user name typed in signIn, "viewer". The two are joined into the
        // stream key "viewer?key=K9", so changing the name in one place means changing it in the
        // other.
        mock.route("GET", "/mediakey/viewer", tqtest::MockResponse::json(R"({"streamKey":"K9"})"));
        mock.route("DELETE", "/oauthapps/tornquiltest/7", tqtest::MockResponse::json("{}"));
    }
    tqtest::MockHttpService mock;
};

// Signs in with the password dialog the Authorize button opens.
void signIn(StreamingSetup& setup, bool queued = false)
{
    // Arranged before the button is pressed, since the sign-in dialog is modal and holds the click
    // until it is answered. Another kind of window is closed and reported, as leaving it open
    // would block the test.
    apptest::answerNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<AuthorizeDialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "no sign-in dialog";
            modal->close();
            return;
        }
        Hands::type(dialog->id, "viewer");
        Hands::type(dialog->pw, "secret-pw");
        click(dialog->buttonBox->button(QDialogButtonBox::Ok));
    });
    if (queued) // the button may go with the dialog while its click runs
        QTimer::singleShot(0, setup.form()->baseWidget->authorize, &QPushButton::click);
    else
        click(setup.form()->baseWidget->authorize);
}

} // namespace

TEST_F(StreamingSetupOutputs, ASignedInAccountStreamsToTheIngestTheServiceNames)
{
    auto dir = tqtest::scratchDir();
    // The application has the service's ingest name ("push").
    RtmpReceiver receiver;
    ASSERT_TRUE(receiver.start(dir->path(), "push"));
    SignInService service(receiver.port);
    programSource(QColor(0, 200, 0))->setQuadrants(true);
    ASSERT_TRUE(tick());

    StreamingSetup setup(nullptr, &document);
    Hands hands{setup};
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    ASSERT_TRUE(choose(hands.base()->providerSelect, "Smashcast API"));
    EXPECT_EQ(hands.base()->authorize->text(), "Authorize");
    signIn(setup);
    // Connected comes after several answers in turn, with the sign-in first and the media key
    // needed for the stream key compared next.
    ASSERT_TRUE(waitUntil([&] { return setup.provider()->isConnected(); }, 10000));
    EXPECT_EQ(setup.provider()->streamKey(), "viewer?key=K9");
    const CodecPreset x264 = x264Preset();
    ASSERT_TRUE(choose(hands.ui().encoderList->form()->presetList, CodecManager::namingFromPreset(&x264)));
    ASSERT_TRUE(hands.ui().addPreset->isEnabled());
    hands.addPreset("Account");
    const QJsonArray stored = document.document.value("STREAMING").toArray();
    ASSERT_EQ(stored.size(), 1);
    // The entry remembers which service it came from, while the account's key and password stay
    // out of the project as they do for a custom server.
    EXPECT_EQ(stored[0].toObject().value("Provider").toString(), "Smashcast API");
    EXPECT_EQ(stored[0].toObject().value("Key").toString("x"), "");
    EXPECT_EQ(stored[0].toObject().value("Password").toString("x"), "");

    const QList<CodecPreset> presets = setup.codecPresets();
    ASSERT_EQ(presets.size(), 1);
    ASSERT_NO_FATAL_FAILURE(startStreaming(profileFor(presets[0])));
    // One second of pictures without sound is enough here: the test asks whether the stream
    // arrives under the right name, not what it shows.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(tick());
    ASSERT_TRUE(engine->stopStreaming());
    // The server takes what follows "?" as arguments, so "viewer?key=K9" is recorded as
    // "viewer.flv".
    const QString file = dir->path() + "/rec/viewer.flv";
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).size() > 0; }, 5000)) << "nginx got the service's stream name";

    // No secret of the account in any file.
    ASSERT_NO_FATAL_FAILURE(expectNoFileHolds({"token-T1", "secret-pw"}));

    // Signing out.
    click(hands.base()->authorize);
    EXPECT_FALSE(setup.provider()->isConnected());
    EXPECT_EQ(hands.base()->authorize->text(), "Authorize");
    // Signing out must also tell the service, which shows as a request to the application's path.
    // Changing the button's text alone would not pass.
    EXPECT_FALSE(service.mock.requestsTo("/oauthapps/tornquiltest/7").isEmpty());
}

TEST_F(StreamingSetupTest, TheDialogGoneDuringASlowSignInLeavesNothingBehind)
{
    // The times fit together: the answer takes 1500 ms, the dialog is deleted at 700 ms, in the
    // middle of the request, and the further wait of 1200 ms reaches to about 1900 ms, past the
    // answer. Changing one of them means checking the others. Port 1 is a filler, as nothing is
    // streamed.
    SignInService service(1, 1500);
    // Made with new because the timer deletes it, not the end of the scope. The QPointer turns
    // null at that moment, which is what the wait looks for.
    auto* setup = new StreamingSetup(nullptr, &document);
    setup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    ASSERT_TRUE(choose(setup->form()->baseWidget->providerSelect, "Smashcast API"));
    QPointer<StreamingSetup> watched(setup);
    // While the sign-in waits for the service, the window holding the dialog goes.
    QTimer::singleShot(700, [&] { delete watched.data(); });
    // The click is queued, so this reference is used just to set things up and is not touched
    // after the dialog has gone.
    signIn(*setup, true);
    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); }, 10000));
    QTest::qWait(1200); // the late answer arrives
    // Without a request on record the dialog would have gone before the sign-in began, and the
    // test would have shown nothing.
    EXPECT_FALSE(service.mock.requestsTo("/auth/login").isEmpty());
}

TEST_F(StreamingSetupOutputs, AYouTubeAccountSignedInThroughItsPagesStreamsToItsBroadcast)
{
    auto dir = tqtest::scratchDir();
    RtmpReceiver receiver;
    ASSERT_TRUE(receiver.start(dir->path()));
    QTemporaryDir browserFolder;
    // The folder is named before the browser is made, so its cookies and other data go to a
    // temporary place. The folder object is declared first and therefore outlives the browser.
    CefManager::setStorageFolder(browserFolder.filePath("profile"));
    auto browser = std::make_unique<CefManager>();
    browser->initialize();

    tqtest::MockHttpService mock;
    apptest::pointServiceAt("YouTube", mock, {"signInBase", "apiBase", "watchBase", "webBase"});
    // The sign-in ends at this address, on the mock instead of the real service. It must match the
    // address the sign-in page below goes to.
    QSettings().setValue("tq.service.YouTube/redirect", mock.base() + "/oauth2callback");
    // Plays the service's sign-in page: after 200 ms its script goes to the redirect address, as
    // if the user had agreed. The state of the request is sent back unchanged, decoded and then
    // encoded again for the query, because OAuth uses it to match the answer to its request.
    mock.route("GET", "/o/oauth2/auth", [&mock](const tqtest::MockRequest&) {
        const QUrlQuery auth(mock.requestsTo("/o/oauth2/auth").value(0).query);
        const QString back = mock.base() + "/oauth2callback?code=abc&state=" +
            QString::fromLatin1(QUrl::toPercentEncoding(auth.queryItemValue("state", QUrl::FullyDecoded)));
        return tqtest::MockResponse::html("<!doctype html><html><body>Sign in<script>setTimeout(function () { location.href = '" +
                                          back.toUtf8() + "'; }, 200);</script></body></html>");
    });
    mock.route("GET", "/oauth2callback", tqtest::MockResponse::html("<html><body>Done</body></html>"));
    mock.route("POST", "/o/oauth2/revoke", tqtest::MockResponse::json("{}"));
    mock.route("POST", "/o/oauth2/token", tqtest::MockResponse::json(R"({"access_token":"tok-web-secret"})"));
    // The answers form a chain: the default broadcast "b1" is bound to stream "s1", and "s1" names
    // the receiver's address and the stream name "ytkey". Breaking an id in one of them leaves the
    // provider without a key.
    mock.route("GET", "/youtube/v3/liveBroadcasts",
               tqtest::MockResponse::json(R"({"items":[{"id":"b1","contentDetails":{"boundStreamId":"s1"},"snippet":{"title":"Show","isDefaultBroadcast":true}}]})"));
    mock.route("GET", "/youtube/v3/liveStreams",
               tqtest::MockResponse::json(QString(R"({"items":[{"id":"s1","cdn":{"ingestionInfo":{"ingestionAddress":"rtmp://127.0.0.1:%1/live","streamName":"ytkey"}}}]})")
                                              .arg(receiver.port)
                                              .toUtf8()));
    mock.route("GET", "/youtube/v3/videos", tqtest::MockResponse::json(R"({"items":[{"id":"b1","snippet":{"categoryId":"20"}}]})"));
    mock.route("GET", "/youtube/v3/videoCategories", tqtest::MockResponse::json(R"({"items":[]})"));
    programSource(QColor(0, 200, 0))->setQuadrants(true);
    ASSERT_TRUE(tick());

    {
        StreamingSetup setup(nullptr, &document);
        Hands hands{setup};
        setup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
        EXPECT_EQ(hands.base()->providerSelect->currentText(), "YouTube API");
        click(hands.base()->authorize);
        // Two waits, because the account may be connected while the window with the sign-in pages
        // is still closing.
        ASSERT_TRUE(waitUntil([&] { return setup.provider()->isConnected(); }, 30000));
        ASSERT_TRUE(waitUntil([&] { return !setup.webDialog()->isVisible(); }, 10000));
        EXPECT_EQ(setup.provider()->streamKey(), "ytkey");
        const CodecPreset x264 = x264Preset();
        ASSERT_TRUE(choose(hands.ui().encoderList->form()->presetList, CodecManager::namingFromPreset(&x264)));
        hands.addPreset("Show");
        const QList<CodecPreset> presets = setup.codecPresets();
        ASSERT_EQ(presets.size(), 1);
        ASSERT_NO_FATAL_FAILURE(startStreaming(profileFor(presets[0])));
        for (int i = 0; i < 25; ++i)
            ASSERT_TRUE(tick());
        ASSERT_TRUE(engine->stopStreaming());
        ASSERT_TRUE(waitFor([&] { return QFileInfo(dir->path() + "/rec/ytkey.flv").size() > 0; }, 5000))
            << "nginx got the stream name the service gave";
        EXPECT_EQ(hands.base()->authorize->text(), "Deauthorize");

        // The browser (the one the sign-in pages ran in) holds cookies of the service's sign-in
        // and of another site.
        const auto cookieNames = [] {
            // The cookies are read from the browser's profile at each call. They change some time
            // after the call that sets or removes them, so the checks below poll this instead of
            // reading once.
            QStringList names;
            for (const QNetworkCookie& cookie : CefManager::instance()->profile()->cookies())
                names << QString::fromUtf8(cookie.name());
            names.sort();
            return names;
        };
        // SID and NID sit on two different hosts below google.localhost, and "cart" on an
        // unrelated one. Signing out has to find both of the first by their domain and leave the
        // third alone.
        CefManager::setWebCookie("accounts.google.localhost", "http://accounts.google.localhost/", "SID", "signed-in");
        CefManager::setWebCookie("www.google.localhost", "http://www.google.localhost/", "NID", "choices");
        CefManager::setWebCookie("shop.localhost", "http://shop.localhost/", "cart", "kept");
        ASSERT_TRUE(waitUntil([&] { return cookieNames().contains("SID") && cookieNames().contains("NID") && cookieNames().contains("cart"); },
                              20000))
            << cookieNames().join(',').toStdString();

        click(hands.base()->authorize); // signs out
        EXPECT_FALSE(setup.provider()->isConnected());
        EXPECT_EQ(hands.base()->authorize->text(), "Authorize");
        EXPECT_EQ(mock.requestsTo("/o/oauth2/revoke").size(), 1);
        EXPECT_TRUE(waitUntil([&] { return !cookieNames().contains("SID") && !cookieNames().contains("NID"); }, 10000))
            << "the sign-in service's cookies go: " << cookieNames().join(',').toStdString();
        // That something stays cannot be waited for. The pause gives a removal that reached too
        // far the time to show before "cart" is looked up.
        QTest::qWait(200);
        EXPECT_TRUE(cookieNames().contains("cart")) << "other sites' cookies stay: " << cookieNames().join(',').toStdString();
    }
    // Checked after the block, when the dialog is gone and whatever it writes on closing is on
    // disk.
    ASSERT_NO_FATAL_FAILURE(expectNoFileHolds({"tok-web-secret"}));
    // The browser is ended here explicitly, before the mock it talked to and the folder it keeps
    // its profile in are destroyed.
    browser.reset();
}

TEST_F(StreamingSetupTest, TypedKeysComeBackAfterARestartAndAnEditNeverTakesAListedTitle)
{
    {
        StreamingSetup setup(nullptr, &document);
        Hands hands{setup};
        setup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
        ASSERT_TRUE(choose(hands.base()->providerSelect, "Twitch"));
        // The key is typed and no preset is made of it. It has to survive the restart by itself,
        // under the name of the service.
        Hands::type(hands.base()->streamKey, "live_123");
        ASSERT_TRUE(choose(hands.base()->providerSelect, "Custom"));
        hands.addServer("A", "rtmp://127.0.0.1:1/a", "ka");
        ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 1; }));
        hands.addServer("B", "rtmp://127.0.0.1:1/b", "kb-secret");
        ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 2; }));

        // "B" edited to the title "A": refused, both files stay as they were.
        QString told;
        apptest::answerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<ServerDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            Hands::type(dialog->form().title, "A");
            // The refusal opens on top of the server dialog while Ok is still being clicked, so
            // its answer is arranged inside the first handler, before that click. The list and the
            // file are compared after both have been dealt with.
            apptest::answerNextModal([&](QWidget* box) {
                if (auto* message = qobject_cast<QMessageBox*>(box))
                    told = message->text();
                box->close();
            });
            click(dialog->form().buttonBox->button(QDialogButtonBox::Ok));
        });
        click(hands.base()->customEdit);
        ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
        EXPECT_EQ(comboTexts(hands.base()->customSelect), (QStringList{"A", "B"}));
        // The URL tells the two servers apart: a file overwritten with the wrong entry would end
        // in "/a".
        EXPECT_EQ(readJson(home.path() + "/StreamingProfiles/B.json").value("StreamUrl").toString(), "rtmp://127.0.0.1:1/b");

        // "B" renamed "C": the new file, then the old one goes.
        apptest::answerNextModal([&](QWidget* modal) {
            // Nothing but the title is typed. The URL and the key have to be carried over to the
            // new name, which the last check of this test confirms for the key.
            if (auto* dialog = qobject_cast<ServerDialog*>(modal)) {
                Hands::type(dialog->form().title, "C");
                click(dialog->form().buttonBox->button(QDialogButtonBox::Ok));
            } else {
                modal->close();
            }
        });
        click(hands.base()->customEdit);
        // Row 1 is where "B" stood; the renamed server shows up in its place once the list has
        // been filled again.
        ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->itemText(1) == "C"; }));
        EXPECT_FALSE(QFile::exists(home.path() + "/StreamingProfiles/B.json"));
        EXPECT_EQ(readJson(home.path() + "/StreamingProfiles/C.json").value("Title").toString(), "C");
    }
    // The first dialog has been destroyed by now, so a key written on closing would be found too.
    EXPECT_FALSE(anyFileHolds("live_123"));
    EXPECT_FALSE(anyFileHolds("kb-secret"));

    // The next start of the program.
    servers->reloadPresets();
    StreamingSetup setup(nullptr, &document);
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    BaseWidget* base = setup.form()->baseWidget;
    EXPECT_EQ(comboTexts(base->customSelect), (QStringList{"A", "C"}));
    ASSERT_TRUE(choose(base->providerSelect, "Twitch"));
    EXPECT_EQ(base->streamKey->text(), "live_123");
    ASSERT_TRUE(choose(base->providerSelect, "Custom"));
    ASSERT_TRUE(choose(base->customSelect, "C"));
    // The key's account goes by the server's title, so the rename had to move "kb-secret" to "C".
    // This dialog finds it there, though "B" was the name it was typed under.
    EXPECT_EQ(setup.provider()->streamKey(), "kb-secret");
}

// The program reopened without its credential store: the streaming entry and its custom server
// come back without their key. The key typed again in the server's dialog reaches the entry,
// which then starts with it.
TEST_F(StreamingSetupTest, AKeyTypedAgainInTheServersDialogReachesItsStreamingEntry)
{
    {
        StreamingSetup setup(nullptr, &document);
        Hands hands{setup};
        setup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
        ASSERT_TRUE(choose(hands.base()->providerSelect, "Custom"));
        hands.addServer("Studio", "rtmp://127.0.0.1:1/live", "first-key");
        ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->count() == 1; }));
        hands.addPreset("Show");
        ASSERT_EQ(setup.codecPresets().size(), 1);
    }
    // A new memory backend is empty. It is swapped in before the servers are reloaded and the
    // dialog is made, since both take their secrets from the store at that point; the project and
    // the server file remain.
    CredentialStore::setBackend(CredentialStore::memoryBackend()); // the secrets are gone
    servers->reloadPresets();
    StreamingSetup setup(nullptr, &document);
    Hands hands{setup};
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    ASSERT_EQ(setup.codecPresets().size(), 1);
    // The entry itself survives the loss of its key, which leaves something for the new key to be
    // put into.
    ASSERT_EQ(setup.codecPresets()[0].streaming()->key, "");
    ASSERT_TRUE(choose(hands.base()->customSelect, "Studio"));

    bool edited = false;
    apptest::answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<ServerDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // The key is the one field changed. Title and URL stay the same, and they are what the
        // entry "Show" still has in common with its server.
        Hands::type(dialog->form().streamKeyInput, "typed-again");
        click(dialog->form().buttonBox->button(QDialogButtonBox::Ok));
        edited = true;
    });
    click(hands.base()->customEdit);
    ASSERT_TRUE(waitUntil([&] { return edited; }));
    // Read again from the dialog after the edit: the entry was not touched by hand, so its key can
    // only have been passed on from the server.
    const QList<CodecPreset> entries = setup.codecPresets();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].presetName, "Show");
    EXPECT_EQ(entries[0].streaming()->key, "typed-again");
    // The entry has an account of its own besides the server's. Without the key there, the next
    // start would bring the entry up empty again.
    EXPECT_EQ(CredentialStore::read(StreamingManager::credentialService(), StreamingSetup::presetAccount(entries[0], "Key")),
              "typed-again")
        << "kept for the next start";
}

namespace {

// The streaming dialog on the desktop's own secret store (QtKeychain and libsecret over D-Bus)
// as a fake secret service on a private session bus serves it: the entry "e1" of the project
// with its key and password in the service, which holds nothing else.
class StreamingSecretsTest : public StreamingSetupTest {
protected:
    void SetUp() override
    {
        StreamingSetupTest::SetUp();
        // The bus and its address have to be in place before anything here uses D-Bus, because the
        // libraries keep the session connection they open first.
        bus = std::make_unique<apptest::PrivateSessionBus>();
        ASSERT_FALSE(bus->address().isEmpty()) << qPrintable(bus->error());
        // This process talks to its own bus only (each test case runs in a process of its own).
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toLocal8Bit());
        // This copy of the entry serves to work out the store accounts through presetAccount. Its
        // name, provider, URL and server must agree with the stored object below, or the tests
        // would look under accounts the dialog does not use.
        e1.presetName = "e1";
        e1.streaming()->provider = "Custom";
        e1.streaming()->url = "rtmp://127.0.0.1:1/live";
        e1.streaming()->serverName = "S1";
        const QJsonObject stored{{"PresetName", "e1"}, {"Provider", "Custom"}, {"Url", e1.streaming()->url},
                                 {"ServerName", "S1"}, {"Key", ""}, {"Password", ""}, {"Authrized", true},
                                 {"UserName", "u1"}, {"VideoCodec", "X264"}, {"VideoWidth", 640}, {"VideoHeight", 360}};
        document.document.insert("STREAMING", QJsonArray{stored});
    }
    void TearDown() override
    {
        // The program lets go of the store first, then the service ends, and last the bus the
        // service is connected to.
        CredentialStore::setBackend(nullptr);
        secrets.reset();
        bus.reset();
        StreamingSetupTest::TearDown();
    }
    // The service, answering as behaviour says, with e1's secrets; the program's store on it.
    void serve(apptest::FakeSecretService::Behaviour behaviour)
    {
        secrets = std::make_unique<apptest::FakeSecretService>(bus->address(), behaviour, QString());
        ASSERT_TRUE(secrets->isUp()) << qPrintable(secrets->error());
        // The secrets are put into the service directly, before the program's store is switched to
        // it. They are there at the first read, even when the service is holding back its answers.
        secrets->setSecret(service(), StreamingSetup::presetAccount(e1, "Key"), "key-e1");
        secrets->setSecret(service(), StreamingSetup::presetAccount(e1, "Password"), "pw-e1");
        CredentialStore::setBackend(CredentialStore::systemBackend());
    }
    static QString service() { return StreamingManager::credentialService(); }
    std::optional<QString> held(const CodecPreset& preset, const char* field) const
    {
        // Asks the fake itself, not the program's store, so a held service does not block the
        // question. An empty optional means no such secret, which differs from one that was
        // blanked to "".
        return secrets->secret(service(), StreamingSetup::presetAccount(preset, field));
    }
    // The operator adds a custom server S2 with its key and an entry e2 of it.
    void addE2(StreamingSetup& setup)
    {
        // The new entry is made through the dialog, as the operator would. Its save writes the
        // whole list, e1 included, and that is where a secret of e1 not yet read could be lost.
        Hands hands{setup};
        ASSERT_TRUE(choose(hands.base()->providerSelect, "Custom"));
        hands.addServer("S2", "rtmp://127.0.0.1:2/live", "key-e2");
        ASSERT_TRUE(waitUntil([&] { return hands.base()->customSelect->findText("S2") >= 0; }));
        ASSERT_TRUE(choose(hands.base()->customSelect, "S2"));
        ASSERT_TRUE(hands.ui().addPreset->isEnabled());
        hands.addPreset("e2");
        // Holds at once, whether or not the store answers: the entry must not wait for its key to
        // be saved.
        ASSERT_EQ(setup.codecPresets().size(), 2);
    }
    // Once the service holds e2's key (the changes reach it in order), every secret is there.
    void expectEverySecretStored(const StreamingSetup& setup)
    {
        const QList<CodecPreset> entries = setup.codecPresets();
        ASSERT_EQ(entries.size(), 2);
        // e2's key is the change to wait for. Once it has arrived, the checks on the earlier
        // secrets need no waiting of their own.
        EXPECT_TRUE(waitUntil([&] { return held(entries[1], "Key") == QString("key-e2"); }, 30000))
            << "e2's key reached the service";
        EXPECT_EQ(held(e1, "Key"), QString("key-e1"));
        EXPECT_EQ(held(e1, "Password"), QString("pw-e1"));
        EXPECT_EQ(secrets->secret(service(), "StreamingProfiles/S2/StreamKey"), QString("key-e2")) << "the server's key";
        // A request the fake does not know would mean that the store was used in a way this test
        // does not cover.
        EXPECT_TRUE(secrets->unhandled().isEmpty()) << qPrintable(secrets->unhandled().join(", "));
        // The entries hold what the service holds.
        EXPECT_TRUE(waitUntil(
            [&] {
                // The presets are fetched anew at each turn, because e1's key and password come
                // into the dialog some time after the store has answered.
                const CodecPreset first = setup.codecPresets()[0];
                return first.streaming()->key == "key-e1" && first.streaming()->password == "pw-e1";
            },
            30000))
            << qPrintable(setup.codecPresets()[0].streaming()->key) << " "
            << qPrintable(setup.codecPresets()[0].streaming()->password);
    }

    std::unique_ptr<apptest::PrivateSessionBus> bus;
    std::unique_ptr<apptest::FakeSecretService> secrets;
    CodecPreset e1;
};

// The two moments at which e2 is added: with e1's secrets still unread, or after the held requests
// have been answered.
enum class AddedWhen { WhileTheStoreIsHeld, OnceTheStoreAnswers };

struct HeldStartCase {
    const char* name;
    AddedWhen added;
};

// Without this, GoogleTest would print a failing case as the raw bytes of the struct.
void PrintTo(const HeldStartCase& c, std::ostream* out) { *out << c.name; }

class StreamingSecretsHeldStartTest : public StreamingSecretsTest, public ::testing::WithParamInterface<HeldStartCase> {};

} // namespace

// The dialog made (as at the program's start) while the store does not answer: e1 comes up
// without its secrets, and adding e2, before the store answers or after, removes or blanks no
// secret of e1 in the store; e2's reach it, and e1's entry takes its own once the store answers.
TEST_P(StreamingSecretsHeldStartTest, AnEntryAddedAfterALateStartLeavesEveryStoredSecret)
{
    // The service takes requests and keeps the answers back until release, so the dialog is made
    // without hearing from it.
    ASSERT_NO_FATAL_FAILURE(serve(apptest::FakeSecretService::Behaviour::AnswersWhenReleased));
    StreamingSetup setup(nullptr, &document);
    ASSERT_EQ(setup.codecPresets().size(), 1);
    // The empty key means "not known yet", not "no key". A save that took it at its word would
    // blank the stored one, which the checks at the end look for.
    EXPECT_EQ(setup.codecPresets()[0].streaming()->key, "") << "nothing read yet";
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    if (GetParam().added == AddedWhen::OnceTheStoreAnswers) {
        secrets->release();
        // Having no held requests left shows that the answers were sent off before e2 is added,
        // which is what sets this case apart from the other.
        ASSERT_TRUE(waitUntil([&] { return secrets->heldRequests() == 0; }, 30000));
    }
    ASSERT_NO_FATAL_FAILURE(addE2(setup));
    // Lets go of what was held in the first case. In the second the store was released above
    // already.
    secrets->release();
    expectEverySecretStored(setup);
}

// The case's name becomes part of the test's name, so it may consist of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, StreamingSecretsHeldStartTest,
                         ::testing::Values(HeldStartCase{"WhileTheStoreIsHeld", AddedWhen::WhileTheStoreIsHeld},
                                           HeldStartCase{"OnceTheStoreAnswers", AddedWhen::OnceTheStoreAnswers}),
                         [](const ::testing::TestParamInfo<HeldStartCase>& info) { return std::string(info.param.name); });

// The store stops answering while the program runs: the operator's add of a server and an
// entry (each saved at once) holds the dialog's thread no longer than a moment, and the
// secrets reach the store once it answers again.
TEST_F(StreamingSecretsTest, ASaveWhileTheStoreHangsWaitsForNothing)
{
    ASSERT_NO_FATAL_FAILURE(serve(apptest::FakeSecretService::Behaviour::Answers));
    StreamingSetup setup(nullptr, &document);
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    // e1's key is waited for first, so that the dialog has finished loading and what meets the
    // hanging store is the save alone.
    ASSERT_TRUE(waitUntil([&] { return setup.codecPresets()[0].streaming()->key == "key-e1"; }, 30000));

    secrets->hold();
    // The pulse runs just around the addition and measures the longest time the dialog's thread
    // was held up in it. Starting it earlier would count the loading too.
    apptest::WindowPulse pulse;
    ASSERT_NO_FATAL_FAILURE(addE2(setup));
    pulse.stop();
    // Well under the five seconds a request to the store was once waited for.
    EXPECT_LT(pulse.longestMs(), 2500) << "the dialog's thread waited for the store";
    // Shows that the store really was silent during the addition. Had the key arrived already, the
    // short time measured would prove nothing.
    EXPECT_FALSE(held(setup.codecPresets()[1], "Key")) << "the store answered nothing yet";

    secrets->release();
    expectEverySecretStored(setup);
}
