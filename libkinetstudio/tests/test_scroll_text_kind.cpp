// The ticker kind with the engine's scrolling-text source: typed text and OSC mode, OSC text
// sent with oscsend to this machine's loopback address, another port after a settings change,
// a port that cannot be opened reported rather than taken for success, and the finish actions.
#include "libkinetstudio/media/ScrollTextEditor.h"
#include "libkinetstudio/tests/SceneFileSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/scrolltext/ScrollText.h"
#include "testsupport/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <memory>

using namespace KStudio;

namespace {

// Polls a condition while running Qt's event loop by hand, because these tests have no loop of
// their own and queued events would otherwise go undelivered. The condition is evaluated once more
// after the time limit, so a change made by the last round of events still counts. Conditions may
// therefore be called many times and must not have side effects.
bool waitUntil(const std::function<bool()>& cond, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return cond();
}

// A UDP port that was free a moment ago.
quint16 freePort()
{
    // Binding to port 0 lets the system choose. The socket closes on return, which frees the port
    // for the ticker to open.
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Sends one string argument with the external tool. True means that the tool ran and exited with
// 0, not that the message was received, since UDP gives no answer; callers wait for the ticker to
// change. A missing tool gives false.
bool oscsend(quint16 port, const QString& address, const QString& text)
{
    QProcess process;
    process.start("oscsend", {"127.0.0.1", QString::number(port), address, "s", text});
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

// Creates tickers in a fresh document for each test, next to an engine object that renders no
// frames here. The tests look past the editor at its ScrollText source to see what really arrived.
class TickerKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<StudioTest::Doc>(library);
        doc->newScene();
    }
    void TearDown() override
    {
        // The document and its tickers go first, while the engine member still stands.
        doc.reset();
        engine.setInitialize(0);
    }

    // Hands over the media preset and the text settings in one map, so the source has its text
    // from creation. The result is null if the created object is not a ScrollTextEditor.
    ScrollTextEditor* makeTicker(const RollTextPreset& text)
    {
        MediaPreset p;
        p.mediaInfo()->kind = EnumType::MediaTicker;
        p.mediaInfo()->width = 640;
        p.mediaInfo()->height = 64;
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(p), QString()});
        map.insert("rollTextPreset", PropertyValue{PT_ROLL_TEXT_PRESET, QVariant::fromValue(text), QString()});
        return dynamic_cast<ScrollTextEditor*>(doc->doc->createEditorObject(doc->scene, "ScrollText", map, false, true, true));
    }
    ScrollText* source(ScrollTextEditor* ticker) { return dynamic_cast<ScrollText*>(ticker->media()); }
    // Uses the source without a null check, so a test has to assert that the source exists first.
    int glyphs(ScrollTextEditor* ticker) { return source(ticker)->state().queuedGlyphs; }

    KinetEngine engine;
    LibKinetStudio library;
    std::unique_ptr<StudioTest::Doc> doc;
};

} // namespace

TEST_F(TickerKind, OscTextOnTheLoopbackPortChangesTheTickerAndOtherAddressesDoNot)
{
    RollTextPreset osc;
    osc.oscMode = 1;
    osc.oscPort = freePort();
    osc.oscAddress = "/text";
    // The capture has to exist before the ticker is made, because the receiver logs its opening
    // during creation.
    tqtest::LogCapture log;
    ScrollTextEditor* ticker = makeTicker(osc);
    ASSERT_NE(ticker, nullptr);
    ASSERT_NE(source(ticker), nullptr);
    EXPECT_TRUE(ticker->oscListening());
    EXPECT_TRUE(tqtest::LogCapture::all().contains("is opened: true"));

    // The unwanted message goes first: if its address were accepted, NOPE would add 4 glyphs and
    // the count would be 9 instead of 5.
    ASSERT_TRUE(oscsend(osc.oscPort, "/other", "NOPE"));
    ASSERT_TRUE(oscsend(osc.oscPort, "/text", "HELLO"));
    ASSERT_TRUE(waitUntil([&] { return glyphs(ticker) > 0; }));
    EXPECT_EQ(glyphs(ticker), 5) << "HELLO only, nothing of /other";

    // Another port after a change of the settings.
    RollTextPreset moved = osc;
    moved.oscPort = freePort();
    ticker->setRollTextPreset(moved, false);
    EXPECT_TRUE(ticker->oscListening());
    ASSERT_TRUE(oscsend(moved.oscPort, "/text", "ABC"));
    // The 5 glyphs of HELLO stay queued across the change of port and ABC adds 3.
    ASSERT_TRUE(waitUntil([&] { return glyphs(ticker) == 8; })) << glyphs(ticker);
}

TEST_F(TickerKind, AReceiverThatCannotOpenIsReportedAndLogged)
{
    // The holder keeps its port bound until the test ends, so the ticker's attempt to open the
    // same port has to fail.
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    RollTextPreset osc;
    osc.oscMode = 1;
    osc.oscPort = holder.localPort();
    tqtest::LogCapture log;
    ScrollTextEditor* ticker = makeTicker(osc);
    ASSERT_NE(ticker, nullptr);
    EXPECT_FALSE(ticker->oscListening());
    EXPECT_TRUE(ticker->oscStatus().contains(QString::number(osc.oscPort)));
    EXPECT_TRUE(tqtest::LogCapture::has(QtWarningMsg, "did not open"));
    EXPECT_TRUE(tqtest::LogCapture::contains("is opened: false"));
    EXPECT_EQ(ticker->rollTextPreset(), osc) << "the settings are kept all the same";
}

TEST_F(TickerKind, TextReachesTheSourceAtCreationAndTheFinishActionDecidesTheEndOfARun)
{
    // The default text still reaches a new source.
    ScrollTextEditor* ticker = makeTicker(RollTextPreset());
    ASSERT_NE(source(ticker), nullptr);
    source(ticker)->waitForRender();
    EXPECT_TRUE(waitUntil([&] { return source(ticker)->playState() == 2; })) << "rendered and playing";
    EXPECT_GT(source(ticker)->state().tileCount, 0);

    ticker->setFinishAction(ScrollTextEditor::Stop);
    // The end of a run is triggered directly instead of waiting for the text to scroll out.
    ticker->endPlayCallback();
    EXPECT_EQ(source(ticker)->playState(), 1);
    ticker->setFinishAction(ScrollTextEditor::Loop);
    // No end callback is involved: choosing Loop is enough to restart the ticker.
    EXPECT_EQ(source(ticker)->playState(), 2) << "Loop sets a stopped ticker running";
    ticker->setFinishAction(2);
    // Paused first, so that a callback which wrongly restarted the ticker would show as state 2.
    source(ticker)->pause();
    ticker->endPlayCallback();
    EXPECT_EQ(source(ticker)->playState(), 1) << "other actions do nothing";

    // A second preset leaves the first source in place.
    Media* first = ticker->media();
    MediaPreset other = ticker->mediaPreset();
    other.mediaInfo()->url = "another";
    ticker->setMediaPreset(other);
    EXPECT_EQ(ticker->media(), first);

    // The ticker always takes its source's picture size.
    ticker->setNativeRect(QRectF(0, 0, 10, 10));
    first->mediaPreset()->mediaInfo()->width = 1921;
    first->mediaPreset()->mediaInfo()->height = 100;
    ticker->initializeCallback();
    // The 10 x 10 rectangle set above is replaced. The left edge is 1921 / 2 in whole numbers, 960
    // and not 960.5, so an odd width still starts on a whole pixel.
    EXPECT_EQ(ticker->nativeRect(), QRectF(-960, -50, 1921, 100));
}
