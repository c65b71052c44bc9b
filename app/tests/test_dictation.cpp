// Dictation for a scrolling text: the row records what it hears between press and release,
// sends it as a 16 kHz mono WAV file to the speech service (a mock on 127.0.0.1 that checks the
// requests) and hands the recognised text to the scrolling text's OSC address on this machine.
// The key comes from the credential store, the language from the settings; nothing of the
// answer is logged, the window never waits for the service, and a row deleted while an answer
// is on its way hears nothing of it.
#include "app/media/RollTextItem.h"
#include "app/media/SpeechClient.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/LiveLayers.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MockHttpService.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using apptest::TempHome;
using apptest::waitUntil;
using tqtest::MockHttpService;
using tqtest::MockRequest;
using tqtest::MockResponse;

namespace {

const QString Key = "0123456789abcdef0123456789abcdef";
const char* const Recognised = "the quick brown fox";

// seconds of a 440 Hz tone as the engine hands sound over: 48 kHz, 16-bit, stereo.
QByteArray tone(double seconds)
{
    const int frames = int(48000 * seconds);
    // A frame is two channels of two bytes, so 2.5 s give 120000 frames and 480000 bytes. The loop
    // below fills all of them, so the buffer need not be cleared. Both channels get the same
    // sample, so mixing them to mono keeps the tone's loudness.
    QByteArray out(frames * 4, Qt::Uninitialized);
    auto* s = reinterpret_cast<qint16*>(out.data());
    for (int i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = qint16(8000 * std::sin(2 * M_PI * 440 * i / 48000.0));
    return out;
}

// Reads four bytes as they stand in a WAV header, whatever the machine's byte order. The caller
// must make sure that at + 4 bytes exist.
quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

// Sets up the whole path of a dictation: key store, speech service, a scrolling text in a scene,
// and a UDP socket in the place of its OSC receiver.
class DictationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps keys in memory, away from the user's real credential store; it must be in place
        // before the key is stored on the next line.
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        SpeechClient::storeSubscriptionKey(Key);
        QSettings settings;
        // Token and recognition requests both go to the mock. Its address is on this machine,
        // which is why plain HTTP is accepted for the key.
        settings.setValue("speechTokenHost", service.base());
        settings.setValue("speechRecognitionHost", service.base());
        settings.setValue("speechLanguage", "de-DE");
        // Port 0 lets the system choose a free port; the preset below passes the chosen one on to
        // the scrolling text.
        ASSERT_TRUE(osc.bind(QHostAddress(QHostAddress::LocalHost), 0));
        document = KStudio::SceneManager::createSceneManager(false);
        KStudio::SceneEditor* scene = document->createScene(false, false, QSizeF(320, 180));
        QMap<QString, KStudio::PropertyValue> map;
        map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
        // The cast gives null if the editor object is of another type, and the check after it
        // stops the setup before the pointer is used.
        ticker = dynamic_cast<KStudio::ScrollTextEditor*>(
            document->createEditorObject(scene, "ScrollText", map, false, true, false));
        ASSERT_NE(ticker, nullptr);
        KStudio::RollTextPreset preset;
        preset.oscMode = 2;
        preset.oscPort = osc.localPort();
        preset.oscAddress = "/ticker";
        ticker->setRollTextPreset(preset);
        // The length 14 is given because a plain C string would end at the NUL: 9 characters, the
        // NUL, and 4 more. The first test checks that the rest is cut off.
        service.route("POST", SpeechClient::TokenPath, MockResponse{200, QByteArray("token-abc\0junk", 14), "text/plain", {}, 0});
        service.route("POST", SpeechClient::RecognitionPath,
                      MockResponse::json(QByteArray("{\"RecognitionStatus\":\"Success\",\"DisplayText\":\"") +
                                         Recognised + "\"}"));
    }
    void TearDown() override
    {
        KStudio::SceneManager::destorySceneManager(document);
        CredentialStore::setBackend(nullptr);
    }
    // Holds the button while the engine's thread delivers sound, then lets go.
    void speak(RollTextItem& row, const QByteArray& sound)
    {
        // The recording has to be on before the first block arrives.
        QTest::mousePress(row.form()->speech, Qt::LeftButton);
        // The sound is captured by value and the row by reference; the row stays valid because
        // this function waits for the thread. The blocks hold 48000 * 0.02 * 4 = 3840 bytes, so
        // 2.5 s make 125 of them.
        QThread* source = QThread::create([&row, sound] {
            for (int at = 0; at < sound.size(); at += 3840) // 20 ms blocks
                row.decodedAudioCallback(reinterpret_cast<unsigned char*>(const_cast<char*>(sound.constData()) + at),
                                         qMin(3840, sound.size() - at));
        });
        source->start();
        // Blocks the window's thread until all sound is delivered, so the release comes after the
        // last block. The callback therefore must not wait for the window's thread, or both would
        // hang.
        source->wait();
        // Deleted after it has finished; destroying a running QThread ends the program.
        delete source;
        // Times the release alone, to show that it does not wait for the service.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseRelease(row.form()->speech, Qt::LeftButton);
        releaseMs = clock.elapsed();
    }

    TempHome home;
    MockHttpService service;
    QUdpSocket osc;
    KStudio::SceneManager* document = nullptr;
    KStudio::ScrollTextEditor* ticker = nullptr;
    qint64 releaseMs = -1;
};

TEST_F(DictationTest, TheReleaseSendsTheRecordingAsWavAndTheTextReachesTheScrollingText)
{
    // Started before the row exists, so that whatever the row logs during its life is searched
    // below.
    tqtest::LogCapture log(tqtest::LogCapture::Passing::PassedOn);
    RollTextItem row;
    row.setLayer(ticker);
    ASSERT_EQ(row.form()->comboBox->count(), 1) << "no CAM slots: NONE only";
    EXPECT_EQ(row.form()->comboBox->currentText(), "NONE");
    // Connected before speaking; the answer itself is handled while wait() runs the event loop.
    QSignalSpy done(&row, &RollTextItem::recognitionFinished);
    speak(row, tone(2.5));
    EXPECT_LT(releaseMs, 200) << "the release does not wait for the service";
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.first().at(0).toString(), Recognised);
    EXPECT_EQ(row.recognisedText(), Recognised);

    const QList<MockRequest> tokens = service.requestsTo(SpeechClient::TokenPath);
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens[0].header("Ocp-Apim-Subscription-Key"), Key.toUtf8());
    EXPECT_EQ(tokens[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(tokens[0].body, "{}");
    const QList<MockRequest> asks = service.requestsTo(SpeechClient::RecognitionPath);
    ASSERT_EQ(asks.size(), 1);
    const MockRequest& ask = asks[0];
    EXPECT_EQ(ask.query.queryItemValue("language"), "de-DE") << "the language is a setting";
    EXPECT_EQ(ask.query.queryItemValue("format"), "simple");
    EXPECT_EQ(ask.header("Accept"), "application/json;text/xml");
    EXPECT_EQ(ask.header("Content-Type"), "audio/wav; codecs=audio/pcm; samplerate=16000");
    EXPECT_EQ(ask.header("Ocp-Apim-Subscription-Key"), Key.toUtf8());
    EXPECT_EQ(ask.header("Authorization"), "Bearer token-abc") << "the token ends at its first NUL";

    // 2.5 s at 16 kHz mono are about 80000 bytes: the header counts two whole seconds, all follow.
    const QByteArray& wav = ask.body;
    // 44 bytes is the length of the header; the fixed offsets below are read only if it is
    // complete.
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    // The data size plus the 36 header bytes that follow this field: 64000 + 36.
    EXPECT_EQ(le32(wav, 4), 64036u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 24), 16000u);
    // 16000 samples of two bytes each second.
    EXPECT_EQ(le32(wav, 28), 32000u);
    EXPECT_EQ(wav.mid(36, 4), "data");
    // Two whole seconds at 32000 bytes each; the last half second is not counted.
    EXPECT_EQ(le32(wav, 40), 64000u);
    // 2.5 s at 32000 bytes are 80000; the lower limit leaves room for samples lost in the
    // conversion to 16 kHz.
    EXPECT_GT(wav.size() - 44, 79000);
    EXPECT_LE(wav.size() - 44, 80000);
    EXPECT_EQ(wav, row.lastUpload());
    // The recording is the tone, not silence.
    const auto* samples = reinterpret_cast<const qint16*>(wav.constData() + 44);
    int loud = 0;
    for (int i = 0; i < (wav.size() - 44) / 2; ++i)
        loud += std::abs(samples[i]) > 4000;
    // A sine of height 8000 is above 4000 for two thirds of the time, so about 26600 of 40000
    // samples should count. Silence gives 0.
    EXPECT_GT(loud, 20000);

    // The text arrives at the scrolling text's own OSC address.
    ASSERT_TRUE(waitUntil([&] { return osc.hasPendingDatagrams(); }, 3000));
    QByteArray datagram(int(osc.pendingDatagramSize()), 0);
    // Takes the first datagram off the socket, so that the wait after the click on Clear sees a
    // new one.
    osc.readDatagram(datagram.data(), datagram.size());
    EXPECT_TRUE(datagram.contains("/ticker"));
    EXPECT_TRUE(datagram.contains(Recognised));
    QTest::mouseClick(row.form()->clear, Qt::LeftButton);
    EXPECT_TRUE(row.recognisedText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return osc.hasPendingDatagrams(); }, 3000)) << "Clear sends an empty text";

    // Nothing of the answer, the token or the key in the log or the settings.
    for (const QString& line : tqtest::LogCapture::lines()) {
        EXPECT_FALSE(line.contains(Recognised)) << qPrintable(line);
        EXPECT_FALSE(line.contains("token-abc")) << qPrintable(line);
        EXPECT_FALSE(line.contains(Key)) << qPrintable(line);
    }
    QSettings settings;
    // Searches the values of all settings, not just those of the speech service, for a copy of the
    // key.
    for (const QString& key : settings.allKeys())
        EXPECT_FALSE(settings.value(key).toString().contains(Key)) << qPrintable(key);
}

TEST_F(DictationTest, AShortPressSendsAnEmptyHeaderAndOnlySuccessCounts)
{
    RollTextItem row;
    row.setLayer(ticker);
    QSignalSpy done(&row, &RollTextItem::recognitionFinished);
    speak(row, tone(0.5));
    ASSERT_TRUE(done.wait(10000));
    const QByteArray wav = service.requestsTo(SpeechClient::RecognitionPath).value(0).body;
    ASSERT_GE(wav.size(), 44);
    // Less than one whole second counts as 0, which leaves the 36 header bytes.
    EXPECT_EQ(le32(wav, 4), 36u);
    EXPECT_EQ(le32(wav, 40), 0u);
    // 0.5 s are about 16000 bytes of sound.
    EXPECT_GT(wav.size(), 44 + 15000) << "the half second still follows the header";

    // The status must be exactly the text "Success" inside an object. Other letters, a number, a
    // missing field, an array or broken JSON all give no text and found = false.
    const struct {
        const char* reply;
        bool found;
        const char* text;
    } replies[] = {
        {R"({"RecognitionStatus":"Success","DisplayText":"Hi."})", true, "Hi."},
        {R"({"RecognitionStatus":"success","DisplayText":"Hi."})", false, ""},
        {R"({"RecognitionStatus":"NoMatch","DisplayText":"Hi."})", false, ""},
        {R"({"RecognitionStatus":1,"DisplayText":"Hi."})", false, ""},
        {R"({"DisplayText":"Hi."})", false, ""},
        {R"(["Success"])", false, ""},
        {"not json", false, ""},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.reply);
        // Starts as the opposite of what is expected, so a call that leaves the flag untouched
        // fails.
        bool found = !r.found;
        EXPECT_EQ(SpeechClient::recognisedText(r.reply, &found), QString(r.text));
        EXPECT_EQ(found, r.found);
    }
    // A status in other letters gives no text through the whole path either.
    service.route("POST", SpeechClient::RecognitionPath,
                  MockResponse::json(R"({"RecognitionStatus":"SUCCESS","DisplayText":"no"})"));
    // Without this, first() below would still be the result of the first recording.
    done.clear();
    speak(row, tone(0.1));
    ASSERT_TRUE(done.wait(10000));
    // The end is reported even without a usable text, so that a listener is not left waiting.
    EXPECT_TRUE(done.first().at(0).toString().isEmpty());
    EXPECT_EQ(row.recognisedText(), Recognised) << "the text recognised before stays";
}

TEST_F(DictationTest, TheKeyGoesOnlyToSecureHostsOrThisMachine)
{
    // HTTPS may go anywhere and plain HTTP only to a loopback address, IPv4 or IPv6. Another
    // machine in the local network is refused, and so are other schemes and an empty address.
    const struct {
        const char* host;
        bool allowed;
    } hosts[] = {{"https://speech.example.org", true}, {"http://127.0.0.1:8080", true}, {"http://[::1]:99", true},
                 {"http://speech.example.org", false}, {"http://10.0.0.1", false},     {"ftp://127.0.0.1", false},
                 {"", false}};
    for (const auto& h : hosts)
        EXPECT_EQ(SpeechClient::isAllowedHost(QUrl(h.host)), h.allowed) << h.host;

    SpeechClient client;
    SpeechClient::Settings plain = client.settings();
    EXPECT_EQ(plain.subscriptionKey, Key) << "read from the credential store";
    // Only the recognition host is changed; the token host is still the allowed mock. That no
    // request arrives shows that both hosts are checked before the first one goes out.
    plain.recognitionHost = QUrl("http://speech.example.org");
    client.setSettings(plain);
    QSignalSpy failed(&client, &SpeechClient::failed);
    client.recognize(SpeechClient::wavHeader(0));
    // wait() counts signals emitted after it starts, so the refusal has to come through the event
    // loop and not from inside recognize().
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_TRUE(service.requests().isEmpty()) << "nothing is sent";

    // A refused token ends the attempt before any upload.
    service.route("POST", SpeechClient::TokenPath, MockResponse{401, "denied", "text/plain", {}, 0});
    // A new client takes its settings from the store again, so the host changed above does not
    // affect it.
    SpeechClient denied;
    QSignalSpy deniedFailed(&denied, &SpeechClient::failed);
    QSignalSpy deniedText(&denied, &SpeechClient::recognized);
    denied.recognize(SpeechClient::wavHeader(0));
    ASSERT_TRUE(deniedFailed.wait(5000));
    EXPECT_TRUE(deniedText.isEmpty());
    EXPECT_TRUE(service.requestsTo(SpeechClient::RecognitionPath).isEmpty());
    // Drops the refused token request, so that the last check of this test sees the keyless
    // client's requests alone.
    service.clearRequests();

    // A key typed into the settings moves into the store and out of the settings.
    SpeechClient::storeSubscriptionKey(QString());
    QSettings().setValue("speechSubscriptionKey", "ffeeddccbbaa99887766554433221100");
    // Reading the settings is what moves the key. The store was emptied before, so the value can
    // only come from the settings entry.
    EXPECT_EQ(SpeechClient::storedSettings().subscriptionKey, "ffeeddccbbaa99887766554433221100");
    EXPECT_FALSE(QSettings().contains("speechSubscriptionKey"));
    EXPECT_EQ(CredentialStore::read(SpeechClient::KeyService, SpeechClient::KeyAccount),
              "ffeeddccbbaa99887766554433221100");

    // Emptied before the client is created, because a client reads its key when it is built.
    SpeechClient::storeSubscriptionKey(QString());
    SpeechClient keyless;
    QSignalSpy refused(&keyless, &SpeechClient::failed);
    keyless.recognize(SpeechClient::wavHeader(0));
    ASSERT_TRUE(refused.wait(2000));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(DictationTest, DeletingTheRowWhileTheAnswerIsOnItsWayCrashesNothing)
{
    service.route("POST", SpeechClient::RecognitionPath,
                  MockResponse{200, R"({"RecognitionStatus":"Success","DisplayText":"late"})", "application/json", {}, 800});
    auto* row = new RollTextItem;
    row->setLayer(ticker);
    // Becomes null when the client is destroyed, which shows that it goes together with the row.
    QPointer<SpeechClient> client = row->speechClient();
    speak(*row, tone(0.3));
    // The row is deleted after the service has the request and before the delayed answer, which is
    // the moment under test.
    ASSERT_TRUE(waitUntil([&] { return !service.requestsTo(SpeechClient::RecognitionPath).isEmpty(); }, 5000));
    delete row;
    EXPECT_TRUE(client.isNull());
    // The late answer arrives at nobody.
    QTest::qWait(1200);
    EXPECT_FALSE(osc.hasPendingDatagrams());

    // A slow token answer likewise.
    service.route("POST", SpeechClient::TokenPath, MockResponse{200, "slow", "text/plain", {}, 800});
    auto* second = new RollTextItem;
    // This row has no layer. It gets no further than the token request, whose answer is delayed in
    // the same way.
    speak(*second, tone(0.1));
    // The count includes the first row's token request, so 2 means that the second row's has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo(SpeechClient::TokenPath).size() == 2; }, 5000));
    delete second;
    QTest::qWait(1200);
    // The one upload is the first row's: a token that arrives after the deletion starts nothing.
    EXPECT_EQ(service.requestsTo(SpeechClient::RecognitionPath).size(), 1) << "no second upload";
}
