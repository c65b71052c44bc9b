// The HLS page of the Property group on a master play list of three renditions served on
// 127.0.0.1: the variants read "HLS <w>x<h> <size>", choosing one switches without an undo step,
// and the shared history keeps the address without its user name and password.
#include "app/config/pages/NetworkConfig.h"
#include "app/common/Identity.h"
#include "app/studio/itempages/HlsStreamProperty.h"
#include "app/system/CredentialStore.h"
#include "app/tests/ItemPageFixture.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/media/StreamEditor.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"
#include "testsupport/MediaFixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// One test builds a small HLS tree with ffmpeg, serves it through a python3 child process and
// connects the page to it; the delay test works on the same stream object without any source. Both
// compare the object's media record with the page's widgets and count undo steps. The fixture
// keeps credentials in a memory backend for as long as the studio exists, and ends the child
// process before the studio is taken down.
class HlsPage : public ItemPageStudio<HlsStreamProperty> {
protected:
    QString documentScript() const override
    {
        return "new\ncreate HlsStream - Live {\"displayType\":true,\"mediaPreset\":{\"mediaInfo\":{\"kind\":64,"
               "\"live\":true,\"playlist\":-1,\"bandwidth\":-1}}}\n";
    }
    // The memory backend goes in before the base set-up, so it is already in place for whatever
    // the studio does with credentials while it starts.
    void SetUp() override
    {
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        ItemPageStudio<HlsStreamProperty>::SetUp();
    }
    // The server runs only in the test that called serve(), hence the check. The backend is reset
    // last, after the base tear-down, in the reverse order of SetUp.
    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(3000);
        }
        ItemPageStudio<HlsStreamProperty>::TearDown();
        CredentialStore::setBackend(nullptr);
    }
    // Three renditions and their master list in a folder served by python's http.server.
    bool serve(const QString& folder, quint16* port)
    {
        // The bandwidths are only declared in the master list, not measured from the files. They
        // are spread so that the labels come out in MB, KB and bytes.
        const struct {
            const char* name;
            int width, height, bandwidth;
        } renditions[] = {{"hd", 1280, 720, 1500000}, {"sd", 640, 360, 810000}, {"low", 320, 180, 900}};
        QString master = "#EXTM3U\n";
        for (const auto& r : renditions) {
            const QString dir = folder + "/" + r.name;
            // ffmpeg does not create the output folder of a play list, so it has to exist first.
            QDir().mkpath(dir);
            // Four seconds at 25 frames a second with a key frame every 25 frames allow a cut at
            // each full second, which the one-second segments need. List size 0 keeps every
            // segment in the play list.
            if (!tqtest::ffmpeg({"-f", "lavfi", "-i", QString("testsrc=size=%1x%2:rate=25").arg(r.width).arg(r.height),
                                 "-t", "4", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-f", "hls",
                                 "-hls_time", "1", "-hls_list_size", "0", dir + "/index.m3u8"}))
                return false;
            // The entries are relative, such as "hd/index.m3u8", so they resolve against the
            // master's address whatever port is picked later.
            master += QString("#EXT-X-STREAM-INF:BANDWIDTH=%1,RESOLUTION=%2x%3\n%4/index.m3u8\n")
                          .arg(r.bandwidth)
                          .arg(r.width)
                          .arg(r.height)
                          .arg(r.name);
        }
        QFile file(folder + "/master.m3u8");
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(master.toUtf8());
        file.close();
        QTcpServer probe;
        // Port 0 makes the system pick a free port. The probe only learns its number and must be
        // closed again before python can bind to it.
        probe.listen(QHostAddress::LocalHost, 0);
        *port = probe.serverPort();
        probe.close();
        // http.server serves its working directory, which puts master.m3u8 at the root of the
        // address.
        server.setWorkingDirectory(folder);
        server.start("python3", {"-m", "http.server", "--bind", "127.0.0.1", QString::number(*port)});
        if (!server.waitForStarted(5000))
            return false;
        // A started process is not yet a listening one, so connections are tried for up to 10
        // seconds until one is accepted.
        return apptest::waitUntil(
            [&] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, *port);
                return socket.waitForConnected(200);
            },
            10000);
    }
    QStringList variants() const
    {
        QStringList texts;
        for (int i = 0; i < page->hlsBandwidth->count(); ++i)
            texts << page->hlsBandwidth->itemText(i);
        return texts;
    }

    // As a member the process stays within reach of TearDown, even when a failed assertion leaves
    // the test early.
    QProcess server;
};

} // namespace

TEST(HlsVariantLabels, SizesReadInBinaryUnitsChosenBeforeRounding)
{
    // 1048575 is one byte short of a megabyte, so KB is chosen first and 1023.999 then rounds to
    // "1024.0KB" instead of turning into "1.0MB". Likewise 1500000 / 1048576 gives 1.4, and 900
    // stays in bytes because it is below 1024.
    const struct {
        qint64 value;
        const char* text;
    } cases[] = {{1500000, "1.4MB"}, {810000, "791.0KB"}, {900, "900.0bytes"}, {1048575, "1024.0KB"}, {2048, "2.0KB"}};
    for (const auto& c : cases)
        EXPECT_EQ(NetworkConfig::sizeText(c.value), c.text) << c.value;
}

TEST_F(HlsPage, ServedRenditionsShowAsVariantsAndTheHistoryKeepsNoSecret)
{
    auto scratch = tqtest::scratchDir();
    quint16 port = 0;
    ASSERT_TRUE(serve(scratch->path(), &port));
    auto* stream = object<KStudio::StreamEditor>("Live");
    choose(stream);
    EXPECT_FALSE(page->hlsBandwidth->isVisibleTo(page)) << "no source, no variants";

    const QString full = QString("http://user:pw@127.0.0.1:%1/master.m3u8").arg(port);
    // The address without the user part is what the settings list holds, and it also serves as the
    // key under which the credential store keeps the full one.
    const QString listed = QString("http://127.0.0.1:%1/master.m3u8").arg(port);
    page->hlsAddress->setFocus();
    QTest::keyClicks(page->hlsAddress, full);
    // Taken after the typing and before the connect, so the comparison at the end covers both
    // connecting and choosing a variant.
    const int steps = undo()->position();
    QTest::mouseClick(page->hlsConnect, Qt::LeftButton);
    ASSERT_TRUE(stream->isConnected());
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->url, full);
    EXPECT_EQ(QSettings().value("hlsRecentUrls").toStringList(), QStringList{listed});
    EXPECT_EQ(CredentialStore::read(Identity::product(), "hlsRecentUrls/" + listed), full);

    // The variants appear once the source has read the master list.
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            // The source may still be null while the stream opens, so it is checked before its
            // variants are counted.
            Media* source = stream->media();
            return source && source->hlsStreams().size() == 3;
        },
        30000));
    // The page was filled before the source knew its variants, so it has to read the object again.
    page->updateObject(stream);
    ASSERT_TRUE(page->hlsBandwidth->isVisibleTo(page));
    QStringList shown = variants();
    // Both lists are sorted because only the set of labels matters here, not the order in which
    // the source reports them.
    shown.sort();
    QStringList expected{"HLS 1280x720 1.4MB", "HLS 640x360 791.0KB", "HLS 320x180 900.0bytes"};
    expected.sort();
    EXPECT_EQ(shown, expected);

    page->hlsBandwidth->setCurrentIndex(page->hlsBandwidth->findText("HLS 320x180 900.0bytes"));
    // The record's "bandwidth" holds the row in the list, not bits per second. The row is looked
    // up in a fresh variants() call because "shown" has been sorted.
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->bandwidth, variants().indexOf("HLS 320x180 900.0bytes"));
    EXPECT_EQ(undo()->position(), steps) << "connecting and choosing a variant make no undo step";
}

// "Audio Delay:": 350 typed into the box is one undo step, written on Return, and one undo gives
// the old delay back; a number typed and left by the focus is one more; a drag of the slider,
// jump included, is one step at the release, the box following the handle meanwhile.
TEST_F(HlsPage, ATypedDelayAndADraggedSliderAreOneUndoStepEach)
{
    auto* stream = object<KStudio::StreamEditor>("Live");
    choose(stream);
    const auto delay = [&] { return stream->mediaPreset().mediaInfo()->audioDelay; };
    const int before = delay();
    const int steps = undo()->position();
    SpinBox* box = page->audioDelaySpin;
    // The focus moves between the page's fields only in the active window.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page, 5000));
    // Selecting everything first makes the digits replace the old number; otherwise the later 120
    // would be typed into the 350 already there.
    const auto typeInto = [&](const QString& digits) {
        QTest::mouseClick(box, Qt::LeftButton);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, digits);
    };
    typeInto("350");
    EXPECT_EQ(undo()->position(), steps) << "nothing is written digit by digit";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(delay(), 350);
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(page->audioDelaySlider->value(), 350);
    undo()->undo();
    EXPECT_EQ(delay(), before) << "one undo takes the whole number back";
    // The redo puts 350 and the position steps + 1 back, which the counts below build on.
    undo()->redo();
    EXPECT_EQ(delay(), 350);

    typeInto("120");
    page->hlsAddress->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(delay(), 120) << "leaving the box writes it";
    EXPECT_EQ(undo()->position(), steps + 2);

    // Pressed on the groove's first quarter, dragged to its three quarters, released.
    Slider* slider = page->audioDelaySlider;
    const int y = slider->height() / 2;
    // The events go straight to the slider at half its height. The held buttons are passed in
    // because a move has to report the left button down and the release none.
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), slider->mapToGlobal(QPoint(x, y)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };
    const int w = slider->width();
    send(QEvent::MouseButtonPress, w / 4, Qt::LeftButton);
    // The moves run from a quarter to three quarters of the width in steps of 4 pixels: a slider
    // 200 wide gets x = 50, 54 and so on up to 150.
    for (int x = w / 4; x <= 3 * w / 4; x += 4)
        send(QEvent::MouseMove, x, Qt::LeftButton);
    EXPECT_EQ(undo()->position(), steps + 2) << "nothing is written while the handle moves";
    EXPECT_EQ(box->value(), slider->sliderPosition()) << "the box follows the handle";
    send(QEvent::MouseButtonRelease, 3 * w / 4, Qt::NoButton);
    EXPECT_EQ(undo()->position(), steps + 3);
    // The exact delay depends on the slider's width, so it is only required to exceed the old 120
    // and to agree with the box.
    EXPECT_GT(delay(), 120);
    EXPECT_EQ(delay(), box->value());
    // One undo leads straight back to 120, with no stop at a place the handle passed.
    undo()->undo();
    EXPECT_EQ(delay(), 120);
}
