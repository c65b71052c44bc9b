// The network-stream page of the Property group: the transport list follows the typed scheme,
// the shared history keeps one entry per exact text and never a user name or password (the full
// address stays in the object and the credential store), a history double-click connects again
// with the full address and the Connect button tells what the object holds, and a stream
// published to a local RTMP server plays in the object.
#include "app/studio/itempages/NetStreamProperty.h"
#include "app/common/Identity.h"
#include "app/system/CredentialStore.h"
#include "app/tests/ItemPageFixture.h"
#include "app/tests/ListMenuDriver.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/media/StreamEditor.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/RtmpServer.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>

namespace {

class NetStreamPage : public ItemPageStudio<NetStreamProperty> {
protected:
    // As the canvas menu's "Stream" makes it: a live stream without an address.
    QString documentScript() const override
    {
        return "new\ncreate NetStream - Net {\"displayType\":true,\"mediaPreset\":{\"mediaInfo\":"
               "{\"kind\":64,\"live\":true,\"id\":\"stream-1\"}}}\n";
    }
    void SetUp() override
    {
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        ItemPageStudio<NetStreamProperty>::SetUp();
    }
    void TearDown() override
    {
        ItemPageStudio<NetStreamProperty>::TearDown();
        CredentialStore::setBackend(nullptr);
    }
    void typeAddress(const QString& text)
    {
        page->hostAddress->setFocus();
        page->hostAddress->selectAll();
        QTest::keyClick(page->hostAddress, Qt::Key_Delete);
        QTest::keyClicks(page->hostAddress, text);
    }
    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void doubleClick(QListWidgetItem* item)
    {
        QWidget* port = page->urlList->viewport();
        const QPoint at = page->urlList->visualItemRect(item).center();
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, at);
    }
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < page->urlList->count(); ++i)
            texts << page->urlList->item(i)->text();
        return texts;
    }
    static QStringList history() { return QSettings().value("connectionUrls").toStringList(); }
    QStringList menuOn(int row, const QString& entry) { return listmenu::choose(page->urlList, row, entry); }
    static QByteArray settingsFile()
    {
        QSettings settings;
        settings.sync();
        QFile file(settings.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A port on which nothing listens.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
};

} // namespace

TEST_F(NetStreamPage, TransportShowsForLowerCaseRtspOnly)
{
    choose(object<KStudio::StreamEditor>("Net"));
    const struct {
        const char* typed;
        bool shown;
    } cases[] = {{"rtsp://127.0.0.1/cam", true},
                 {"rtmp://127.0.0.1/live/t", false},
                 {"RTSP://127.0.0.1/cam", false},
                 {"udp://127.0.0.1:5000?via=rtsp://x", true}};
    for (const auto& c : cases) {
        typeAddress(c.typed);
        EXPECT_EQ(page->transport->isVisible(), c.shown) << c.typed;
    }
    EXPECT_EQ(object<KStudio::StreamEditor>("Net")->mediaPreset().mediaInfo()->url, "") << "typing writes nothing";
}

TEST_F(NetStreamPage, HistoryHoldsOneEntryPerExactTextAndNoSecret)
{
    auto* stream = object<KStudio::StreamEditor>("Net");
    choose(stream);
    const QString port = QString::number(closedPort());
    const QString full = "rtmp://user:pw@127.0.0.1:" + port + "/live/t";
    const QString listed = "rtmp://127.0.0.1:" + port + "/live/t";
    const QString otherCase = "rtmp://127.0.0.1:" + port + "/live/T";
    const int steps = undo()->position();

    typeAddress(full);
    press(page->netConnect);
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->url, full) << "the object keeps the full address";
    EXPECT_EQ(page->hostAddress->text(), listed);
    EXPECT_EQ(history(), QStringList{listed});
    EXPECT_FALSE(settingsFile().contains("pw")) << settingsFile().toStdString();
    EXPECT_EQ(CredentialStore::read(Identity::product(), "connectionUrls/" + listed), full);

    // Again, with the listed form in the box: the same entry, the full address again.
    press(page->netConnect);
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->url, "");
    EXPECT_EQ(page->hostAddress->text(), "") << "a disconnect empties the box";
    typeAddress(listed);
    press(page->netConnect);
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->url, full);
    EXPECT_EQ(history(), QStringList{listed});

    press(page->netConnect);
    typeAddress(otherCase);
    press(page->netConnect);
    EXPECT_EQ(history(), (QStringList{listed, otherCase})) << "case counts";
    EXPECT_EQ(rows(), (QStringList{listed, otherCase}));

    // Only blanks: an empty path, an empty entry kept but never shown after a reload.
    press(page->netConnect);
    typeAddress("   ");
    press(page->netConnect);
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->url, "");
    EXPECT_EQ(history(), (QStringList{listed, otherCase, ""}));
    page->updateObject(stream);
    EXPECT_EQ(rows(), (QStringList{listed, otherCase}));

    // A double-click on the first row connects its full address; the button shows the object.
    if (page->netConnect->isChecked())
        press(page->netConnect);
    doubleClick(page->urlList->item(0));
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->url, full);
    EXPECT_EQ(page->netConnect->isChecked(), stream->isConnected());
    EXPECT_EQ(undo()->position(), steps) << "connecting and disconnecting make no undo step";
}

TEST_F(NetStreamPage, ARefusedAddressLeavesConnectUpAfterADoubleClick)
{
    auto* stream = object<KStudio::StreamEditor>("Net");
    QSettings().setValue("connectionUrls", QStringList{"file:///etc/passwd"});
    choose(stream);
    ASSERT_EQ(rows(), QStringList{"file:///etc/passwd"});
    doubleClick(page->urlList->item(0));
    EXPECT_FALSE(stream->isConnected());
    EXPECT_FALSE(page->netConnect->isChecked()) << "the button shows the object, which holds no stream";
}

TEST_F(NetStreamPage, AStreamPublishedWithCredentialsPlaysInTheObject)
{
    auto scratch = tqtest::scratchDir();
    tqtest::RtmpServer server;
    ASSERT_TRUE(server.start(scratch->path(), "live", false));
    const QString published = QString("rtmp://127.0.0.1:%1/live/t").arg(server.port);
    QProcess publisher;
    publisher.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                               "testsrc=size=320x180:rate=25", "-t", "60", "-c:v", "libx264", "-preset",
                               "ultrafast", "-tune", "zerolatency", "-g", "25", "-f", "flv", published});
    ASSERT_TRUE(publisher.waitForStarted());
    auto stop = qScopeGuard([&] {
        publisher.kill();
        publisher.waitForFinished();
    });
    QTest::qWait(1500);

    auto* stream = object<KStudio::StreamEditor>("Net");
    choose(stream);
    typeAddress(QString("rtmp://user:pw@127.0.0.1:%1/live/t").arg(server.port));
    press(page->netConnect);
    ASSERT_TRUE(stream->isConnected());
    // The source reports the published picture's size once it decodes.
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            Media* source = stream->media();
            return source && source->mediaPreset()->mediaInfo()->width == 320 &&
                   source->mediaPreset()->mediaInfo()->height == 180;
        },
        30000));
    page->updateObject(stream);
    EXPECT_TRUE(page->netConnect->isChecked());
    EXPECT_EQ(history(), QStringList{published});
    EXPECT_FALSE(settingsFile().contains("user:pw"));
}

// The history's menu: "Remove" forgets the entry under the pointer, in the list, the settings
// and the credential store; a dismissed menu keeps it.
TEST_F(NetStreamPage, TheHistorysRemoveForgetsTheEntryAndItsFullAddress)
{
    auto* stream = object<KStudio::StreamEditor>("Net");
    choose(stream);
    const QString port = QString::number(closedPort());
    const QString full = "rtmp://user:pw@127.0.0.1:" + port + "/live/a";
    const QString listed = "rtmp://127.0.0.1:" + port + "/live/a";
    const QString other = "rtmp://127.0.0.1:" + port + "/live/b";
    for (const QString& address : {full, other}) {
        typeAddress(address);
        press(page->netConnect);
        press(page->netConnect);
    }
    ASSERT_EQ(rows(), (QStringList{listed, other}));

    EXPECT_EQ(menuOn(0, QString()), QStringList{"Remove"});
    EXPECT_EQ(rows(), (QStringList{listed, other})) << "a dismissed menu removes nothing";

    menuOn(0, "Remove");
    EXPECT_EQ(rows(), QStringList{other});
    EXPECT_EQ(history(), QStringList{other});
    EXPECT_EQ(CredentialStore::read(Identity::product(), "connectionUrls/" + listed), "");
    EXPECT_EQ(stream->mediaPreset().mediaInfo()->url, "") << "the object is not touched";
}
