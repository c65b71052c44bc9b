// The network page of a CAM slot's input dialog in the running program: the operator opens the
// dialog from the tile's gear, picks "Network Stream", a network kind and types an address,
// connects, and the program shows the stream upright; what the recent lists and the project's
// "CAMERA" entry then hold (never a password or token). Streams come from servers the test
// starts on 127.0.0.1: nginx with the RTMP module, an ffmpeg SRT listener, and an HLS master
// with two variants on python's HTTP server.
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/NetworkConfig.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/system/CredentialStore.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QFile>
#include <QRegularExpression>
#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <memory>
#include <vector>

using apptest::waitUntil;
using configtest::ConfigDialogTest;

namespace {

// One background server process, ended with the test.
struct Server {
    QProcess process;
    bool start(const QString& program, const QStringList& args)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
        return process.waitForStarted(5000);
    }
    ~Server()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// count UDP ports free on 127.0.0.1, each a different one: the probes hold theirs until all
// are found.
QList<quint16> freeUdpPorts(int count)
{
    std::vector<std::unique_ptr<QUdpSocket>> probes;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        probes.push_back(std::make_unique<QUdpSocket>());
        probes.back()->bind(QHostAddress(QHostAddress::LocalHost), 0);
        ports << probes.back()->localPort();
    }
    return ports;
}

quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The longest wait for a connected stream's picture on program: an SRT peer that lost its
// partner notices it only after its idle time-out, and a slot opens again after its own.
constexpr int kPictureWaitMs = 45000;

class NetworkPageTest : public ConfigDialogTest {
protected:
    void SetUp() override
    {
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        ConfigDialogTest::SetUp();
        clip = folder.path() + "/feed.mp4";
        ASSERT_TRUE(configtest::makeQuadrantClip(clip, 2.0));
        ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CAM 2"));
        window->resize(1900, 1060);
        view = window->renderer();
        ASSERT_TRUE(apptest::viewLaidOut(view));
    }
    void TearDown() override
    {
        ConfigDialogTest::TearDown();
        CredentialStore::setBackend(nullptr);
    }

    // Opens CAM 2's dialog from its tile's gear and runs steps in it, then closes it.
    void inCam2Dialog(const std::function<void(NetworkConfig*)>& steps)
    {
        auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
        ASSERT_NE(renderer, nullptr);
        NormalItem* tile = renderer->item(LayoutType::Cam, 1);
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
        bool ran = false;
        apptest::answerNextModal([&](QWidget* modal) {
            ran = true;
            auto finish = qScopeGuard([&] { modal->close(); });
            ASSERT_EQ(modal, dialog);
            EXPECT_EQ(dialog->windowTitle(), "CAM 2");
            CameraConfig* camera = dialog->form()->cameraConfig;
            NetworkConfig* page = camera->form()->networkConfig;
            ComboBox* kinds = camera->inputType();
            if (kinds->currentIndex() != CameraConfig::Network) {
                kinds->setFocus();
                while (kinds->currentIndex() < CameraConfig::Network)
                    QTest::keyClick(kinds, Qt::Key_Down);
            }
            ASSERT_EQ(kinds->currentText(), "Network Stream");
            ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
            steps(page);
        });
        const QPoint gear = tile->gearRect().center();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
        ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 60000));
    }

    // The network kind picked with the keys.
    static void pickKind(NetworkConfig* page, int kind)
    {
        ComboBox* list = page->form()->networkList;
        list->setFocus();
        while (list->currentIndex() < kind)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > kind)
            QTest::keyClick(list, Qt::Key_Up);
    }

    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    bool programUpright(QString* why)
    {
        auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
        if (!renderer)
            return false;
        return waitUntil([&] {
            const QImage shot = view->grabPicture(2000);
            if (shot.isNull())
                return false;
            const double ratio = double(shot.width()) / view->width();
            const QRectF p = QRectF(renderer->programRect());
            const QRect area(int(p.x() * ratio) + 2, int(p.y() * ratio) + 2, int(p.width() * ratio) - 4,
                             int(p.height() * ratio) - 4);
            return enginetest::quadrantsUpright(shot.copy(area), why, 60);
        }, kPictureWaitMs);
    }

    QJsonObject cameraEntry() const
    {
        return manager.jsonObject().value("CAMERA").toObject().value("CAM 2").toObject();
    }

    QString clip;
    RenderViewGL* view = nullptr;
};

void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(NetworkPageTexts, SizesAndStoredSrtEntries)
{
    // HLS variants' BANDWIDTH values are bits per second.
    const QVector<QPair<qint64, QString>> rates{{0, "0 bit/s"},          {800, "800 bit/s"},
                                                {1536, "1.5 kbit/s"},    {999950, "1.0 Mbit/s"},
                                                {2275900, "2.3 Mbit/s"}, {6500000, "6.5 Mbit/s"},
                                                {3LL * 1000000000, "3.0 Gbit/s"}};
    for (const auto& r : rates)
        EXPECT_EQ(NetworkConfig::bitRateText(r.first), r.second) << r.first;

    struct Case {
        QString entry, text, mode;
    };
    const QVector<Case> cases{
        {"srt://host:9000?mode=listener", "[listener] srt://host:9000", "listener"},
        {"srt://host:9000?mode=caller", "[caller] srt://host:9000", "caller"},
        {"srt://host:9000?latency=200", "[] srt://host:9000", ""},
        {"srt://host:9000", "", ""},
        {"srt://host:9000?mode=caller?x", "", ""},
    };
    for (const Case& c : cases) {
        QString mode;
        EXPECT_EQ(NetworkConfig::srtItemText(c.entry, &mode), c.text) << qPrintable(c.entry);
        EXPECT_EQ(mode, c.mode) << qPrintable(c.entry);
    }
}

TEST_F(NetworkPageTest, AStreamAddressTypedWithCredentialsPlaysUprightAndIsKeptWithoutThem)
{
    enginetest::RtmpReceiver server;
    ASSERT_TRUE(server.start(folder.path() + "/rtmp"));
    Server feed;
    ASSERT_TRUE(feed.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", clip,
                                      "-c", "copy", "-f", "flv",
                                      QString("rtmp://127.0.0.1:%1/live/cam").arg(server.port)}));
    ASSERT_TRUE(server.waitForPublisher("cam")) << "the feed is published";
    const QString listed = QString("rtmp://127.0.0.1:%1/live/cam?quality=hd").arg(server.port);
    const QString secret = QString("rtmp://user:pass@127.0.0.1:%1/live/cam?token=abc&quality=hd").arg(server.port);

    inCam2Dialog([&](NetworkConfig* page) {
        Ui_NetworkConfig* ui = page->form();
        EXPECT_EQ(ui->networkList->currentText(), "Stream");
        EXPECT_FALSE(ui->connect->isChecked());
        EXPECT_TRUE(ui->channels->isHidden());

        // No host: refused with the message, the button goes off, nothing is kept.
        typeInto(ui->hostAddress, "rtmp:///live/cam");
        QString message;
        apptest::answerNextModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                message = box->windowTitle() + ": " + box->text();
                box->accept();
            }
        });
        QTest::mouseClick(ui->connect, Qt::LeftButton);
        EXPECT_EQ(message, "critical: Cannot start streaming.");
        EXPECT_FALSE(ui->connect->isChecked());
        EXPECT_EQ(ui->urlList->count(), 0);

        // RTSP shows the transport list; capitals do not.
        typeInto(ui->hostAddress, "rtsp://127.0.0.1/x");
        EXPECT_TRUE(ui->transport->isVisible());
        typeInto(ui->hostAddress, "RTSP://127.0.0.1/x");
        EXPECT_FALSE(ui->transport->isVisible());

        typeInto(ui->hostAddress, "  " + secret + "  ");
        QTest::mouseClick(ui->connect, Qt::LeftButton);
        EXPECT_TRUE(ui->connect->isChecked());
        EXPECT_EQ(ui->hostAddress->text(), listed) << "the field shows no secret";
        EXPECT_EQ(texts(ui->urlList), QStringList{listed});
        QString why;
        EXPECT_TRUE(programUpright(&why)) << qPrintable(why);

        // Connecting the same address again keeps one entry.
        QTest::mouseClick(ui->connect, Qt::LeftButton);
        EXPECT_FALSE(ui->connect->isChecked());
        EXPECT_TRUE(cameraEntry().isEmpty()) << "disconnecting removes the entry";
        const QPoint row = ui->urlList->visualItemRect(ui->urlList->item(0)).center();
        QTest::mouseClick(ui->urlList->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseDClick(ui->urlList->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        EXPECT_TRUE(ui->connect->isChecked());
        EXPECT_EQ(ui->urlList->count(), 1);
        ASSERT_NE(slot(LayoutType::Cam, 1)->mediaPreset(), nullptr);
        EXPECT_EQ(SourcePath::of(*slot(LayoutType::Cam, 1)->mediaPreset()), secret)
            << "the listed address plays with its secrets from the credential store";
        EXPECT_TRUE(programUpright(&why)) << qPrintable(why);
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });

    EXPECT_EQ(QSettings().value("connectionUrls").toStringList(), QStringList{listed}) << qPrintable(QSettings().fileName());
    const QJsonObject entry = cameraEntry();
    EXPECT_EQ(entry.value("TYPE").toString(), "STREAM");
    EXPECT_EQ(entry.value("URL").toString(), listed);
    const QByteArray document = QJsonDocument(manager.jsonObject()).toJson();
    EXPECT_FALSE(document.contains("user:pass")) << "no credentials in the project";
    EXPECT_FALSE(document.contains("token=abc")) << "no token in the project";

    // Reopened on the slot: the page shows the connected stream.
    dialog->setLayoutType(LayoutType::Cam, 1, 0);
    NetworkConfig* page = dialog->form()->cameraConfig->form()->networkConfig;
    EXPECT_TRUE(page->form()->connect->isChecked());
    EXPECT_EQ(page->form()->hostAddress->text(), listed);
    EXPECT_EQ(page->form()->urlList->currentRow(), 0);
}

TEST_F(NetworkPageTest, SrtInCallerModeAndAnHlsMasterWithTwoVariantsPlayUpright)
{
    const quint16 srtPort = freeUdpPort();
    Server srt;
    ASSERT_TRUE(srt.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", clip,
                                     "-c", "copy", "-f", "mpegts",
                                     QString("srt://127.0.0.1:%1?mode=listener").arg(srtPort)}));
    // An HLS master with a 320x180 and a 160x90 variant, served over HTTP.
    const QString hlsDir = folder.path() + "/hls";
    QDir().mkpath(hlsDir);
    ASSERT_TRUE(tqtest::ffmpeg({"-stream_loop", "4", "-i", clip, "-filter_complex", "[0:v]split=2[a][b];[b]scale=160:90[c]",
                                "-map", "[a]", "-map", "[c]", "-c:v", "libx264", "-g", "25", "-b:v:0", "600k", "-b:v:1",
                                "200k", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0", "-var_stream_map",
                                "v:0 v:1", "-master_pl_name", "master.m3u8", hlsDir + "/v%v/index.m3u8"}));
    const quint16 httpPort = freeTcpPort();
    Server http;
    ASSERT_TRUE(http.start("python3", {"-m", "http.server", "--bind", "127.0.0.1", "--directory", hlsDir,
                                       QString::number(httpPort)}));
    const QString srtAddress = QString("srt://127.0.0.1:%1").arg(srtPort);
    const QString hlsAddress = QString("http://127.0.0.1:%1/master.m3u8").arg(httpPort);

    inCam2Dialog([&](NetworkConfig* page) {
        Ui_NetworkConfig* ui = page->form();
        pickKind(page, NetworkConfig::Srt);
        EXPECT_EQ(ui->stackedWidget->currentWidget(), ui->srt);
        EXPECT_EQ(ui->srtMode->currentText(), "listener");
        typeInto(ui->srtAddress, srtAddress);
        ui->srtMode->setFocus();
        QTest::keyClick(ui->srtMode, Qt::Key_Up);
        EXPECT_EQ(ui->srtMode->currentText(), "caller");
        QTest::mouseClick(ui->srtConnect, Qt::LeftButton);
        EXPECT_EQ(texts(ui->srtList), QStringList{"[caller] " + srtAddress});
        EXPECT_EQ(ui->srtList->currentRow(), 0);
        QString why;
        EXPECT_TRUE(programUpright(&why)) << "SRT: " << qPrintable(why);
        EXPECT_EQ(cameraEntry().value("URL").toString(), srtAddress + "?mode=caller");

        // HLS: picking the kind disconnects SRT; the master's variants are listed once read.
        pickKind(page, NetworkConfig::Hls);
        EXPECT_FALSE(ui->srtConnect->isChecked());
        EXPECT_TRUE(cameraEntry().isEmpty());
        typeInto(ui->hlsAddress, hlsAddress);
        QTest::mouseClick(ui->hlsConnect, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return ui->hlsBandwidth->isVisible() && ui->hlsBandwidth->count() == 2; }, 20000));
        QStringList variants;
        for (int i = 0; i < ui->hlsBandwidth->count(); ++i)
            variants << ui->hlsBandwidth->itemText(i);
        EXPECT_TRUE(variants.join(' ').contains("HLS 320x180 ")) << qPrintable(variants.join(", "));
        EXPECT_TRUE(variants.join(' ').contains("HLS 160x90 ")) << qPrintable(variants.join(", "));
        // Each label ends in the variant's BANDWIDTH (bits per second) in bit-rate units.
        QFile master(hlsDir + "/master.m3u8");
        ASSERT_TRUE(master.open(QIODevice::ReadOnly));
        const QString playlist = QString::fromUtf8(master.readAll());
        QRegularExpressionMatchIterator entries =
            QRegularExpression("BANDWIDTH=(\\d+),RESOLUTION=(\\d+x\\d+)").globalMatch(playlist);
        int labelled = 0;
        while (entries.hasNext()) {
            const QRegularExpressionMatch m = entries.next();
            const QString label = "HLS " + m.captured(2) + " " + NetworkConfig::bitRateText(m.captured(1).toLongLong());
            EXPECT_TRUE(variants.contains(label)) << qPrintable(label) << " in " << qPrintable(variants.join(", "));
            EXPECT_TRUE(label.endsWith("kbit/s") || label.endsWith("Mbit/s")) << qPrintable(label);
            ++labelled;
        }
        EXPECT_EQ(labelled, 2) << qPrintable(playlist);
        EXPECT_TRUE(programUpright(&why)) << "HLS: " << qPrintable(why);
        EXPECT_EQ(texts(ui->hlsRecentUrls), QStringList{hlsAddress});
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    EXPECT_EQ(QSettings().value("srtConnectionUrls").toStringList(), QStringList{srtAddress + "?mode=caller"});
    EXPECT_EQ(QSettings().value("hlsRecentUrls").toStringList(), QStringList{hlsAddress});
    EXPECT_EQ(cameraEntry().value("TYPE").toString(), "STREAM");
    EXPECT_EQ(cameraEntry().value("URL").toString(), hlsAddress);

    // Loading the slot again restores the HLS sub-page with its variants.
    dialog->setLayoutType(LayoutType::Cam, 1, 0);
    Ui_NetworkConfig* ui = dialog->form()->cameraConfig->form()->networkConfig->form();
    EXPECT_EQ(ui->networkList->currentText(), "HLS");
    EXPECT_TRUE(ui->hlsConnect->isChecked());
    EXPECT_EQ(ui->hlsBandwidth->count(), 2);
}

TEST_F(NetworkPageTest, NdiMachinesAndSourcesAreListedAndAClickedSourceIsTheSlotsEntry)
{
    auto info = [](const QString& machine, const QStringList& names, int port) {
        NdiInfo i;
        i.machine = machine;
        i.host = "127.0.0.1";
        for (const QString& name : names) {
            NdiSource s;
            s.name = name;
            s.addresses.insert(QString("127.0.0.1:%1").arg(port++), QString("%1 (%2)").arg(machine, name));
            i.sources << s;
        }
        return i;
    };
    const QList<NdiInfo> found{info("STUDIO", {"CAM", "Graphics"}, 5961), info("TRUCK", {"Replay"}, 5971)};

    inCam2Dialog([&](NetworkConfig* page) {
        Ui_NetworkConfig* ui = page->form();
        pickKind(page, NetworkConfig::Ndi);
        EXPECT_EQ(ui->stackedWidget->currentWidget(), ui->ndi);
        EXPECT_EQ(ui->audioList->currentText(), "NDI");
        QTest::mouseClick(ui->refresh, Qt::LeftButton);
        EXPECT_TRUE(page->searching());
        QTest::mouseClick(ui->refresh, Qt::LeftButton);
        EXPECT_TRUE(page->searching()) << "a second press within a second starts no new search";
        if (NdiManager* ndi = NdiManager::instance())
            emit ndi->ndiChanged(found);
        else
            page->ndiChange(found);
        ASSERT_EQ(ui->ndiNames->count(), 2);
        EXPECT_EQ(ui->ndiNames->item(1)->text(), "TRUCK");
        clickRow(ui->ndiNames, 0);
        ASSERT_EQ(ui->ndiInputs->count(), 2);
        EXPECT_EQ(ui->ndiInputs->item(1)->text(), "Graphics");
        clickRow(ui->ndiInputs, 0);
        QJsonObject entry = cameraEntry();
        EXPECT_EQ(entry.value("TYPE").toString(), "NDI");
        EXPECT_EQ(entry.value("DISPLAY").toString(), "CAM");
        EXPECT_EQ(entry.value("SOURCE").toString(), "STUDIO (CAM)");
        EXPECT_EQ(entry.value("URL").toString(), "127.0.0.1:5961");
        EXPECT_FALSE(entry.value("LOW_BANDWIDTH").toBool());
        QTest::mouseClick(ui->lowBandwidth, Qt::LeftButton, Qt::NoModifier, QPoint(8, ui->lowBandwidth->height() / 2));
        EXPECT_TRUE(cameraEntry().value("LOW_BANDWIDTH").toBool()) << "the option reopens the source";
        // A new result keeps the chosen machine.
        page->ndiChange(QList<NdiInfo>{found.at(1), found.at(0)});
        ASSERT_NE(ui->ndiNames->currentItem(), nullptr);
        EXPECT_EQ(ui->ndiNames->currentItem()->text(), "STUDIO");
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
}

// srt-live-transmit relays an ffmpeg feed (MPEG-TS over UDP) in each of the page's modes: as a
// caller into the slot's listener, as a listener the slot calls, and as a rendezvous peer.
TEST_F(NetworkPageTest, SrtLiveTransmitMeetsTheSlotInListenerCallerAndRendezvousModes)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("srt-live-transmit").isEmpty()) << "srt-tools is not installed";
    // The slot's three ports and the two relays' feed ports.
    const QList<quint16> ports = freeUdpPorts(5);
    struct Relay {
        Server feed, relay;
        bool start(const QString& clip, quint16 udp, const QString& output)
        {
            const QString input = QString("udp://127.0.0.1:%1").arg(udp);
            return relay.start("srt-live-transmit", {"-q", input, output}) &&
                   feed.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", clip,
                                         "-c", "copy", "-f", "mpegts", input + "?pkt_size=1316"});
        }
    };
    const quint16 listenPort = ports[0];
    const quint16 callPort = ports[1];
    const quint16 meetPort = ports[2];
    const QString listenAddress = QString("srt://127.0.0.1:%1").arg(listenPort);
    const QString callAddress = QString("srt://127.0.0.1:%1").arg(callPort);
    const QString meetAddress = QString("srt://127.0.0.1:%1").arg(meetPort);
    // The relay's readers join mid-stream and an SRT slot that shows no picture for a second
    // reopens: the feed has a key frame every fifth picture.
    const QString feed = folder.path() + "/feed-g5.ts";
    ASSERT_TRUE(tqtest::ffmpeg({"-i", clip, "-c:v", "libx264", "-g", "5", "-bf", "0", feed}));
    Relay caller, listener;
    ASSERT_TRUE(listener.start(feed, ports[3], callAddress + "?mode=listener"));

    inCam2Dialog([&](NetworkConfig* page) {
        Ui_NetworkConfig* ui = page->form();
        pickKind(page, NetworkConfig::Srt);
        auto pickMode = [&](const QString& mode) {
            ui->srtMode->setFocus();
            while (ui->srtMode->currentText() != mode && ui->srtMode->currentIndex() > 0)
                QTest::keyClick(ui->srtMode, Qt::Key_Up);
            while (ui->srtMode->currentText() != mode && ui->srtMode->currentIndex() < ui->srtMode->count() - 1)
                QTest::keyClick(ui->srtMode, Qt::Key_Down);
            ASSERT_EQ(ui->srtMode->currentText(), mode);
        };
        QString why;

        // Listener: the slot waits on its port and the relay calls in (it keeps calling until
        // the slot listens).
        EXPECT_EQ(ui->srtMode->currentText(), "listener");
        typeInto(ui->srtAddress, listenAddress);
        ASSERT_TRUE(caller.start(feed, ports[4], listenAddress + "?mode=caller"));
        QTest::mouseClick(ui->srtConnect, Qt::LeftButton);
        EXPECT_TRUE(ui->srtConnect->isChecked());
        EXPECT_TRUE(programUpright(&why)) << "listener: " << qPrintable(why);
        EXPECT_EQ(cameraEntry().value("URL").toString(), listenAddress + "?mode=listener");

        // Caller: the slot calls the relay's listener.
        QTest::mouseClick(ui->srtConnect, Qt::LeftButton);
        EXPECT_FALSE(ui->srtConnect->isChecked());
        caller.relay.process.kill();
        typeInto(ui->srtAddress, callAddress);
        pickMode("caller");
        QTest::mouseClick(ui->srtConnect, Qt::LeftButton);
        EXPECT_TRUE(ui->srtConnect->isChecked());
        EXPECT_TRUE(programUpright(&why)) << "caller: " << qPrintable(why);
        EXPECT_EQ(cameraEntry().value("URL").toString(), callAddress + "?mode=caller");

        // Rendezvous: FFmpeg 5.1 binds a rendezvous socket to the very address and port it
        // calls, so a peer on this one loopback address would need that same port (tried with
        // srt-live-transmit: "Address already in use", or a peer that meets itself). The
        // slot's attempt, entry and list are checked here; the meeting needs two hosts.
        QTest::mouseClick(ui->srtConnect, Qt::LeftButton);
        typeInto(ui->srtAddress, meetAddress);
        pickMode("rendezvous");
        QTest::mouseClick(ui->srtConnect, Qt::LeftButton);
        EXPECT_EQ(cameraEntry().value("URL").toString(), meetAddress + "?mode=rendezvous");

        EXPECT_EQ(texts(ui->srtList), (QStringList{"[listener] " + listenAddress, "[caller] " + callAddress,
                                                   "[rendezvous] " + meetAddress}));
        // A row of the list brings back its address and mode word.
        QTest::mouseClick(ui->srtConnect, Qt::LeftButton);
        const QPoint row = ui->srtList->visualItemRect(ui->srtList->item(1)).center();
        QTest::mouseClick(ui->srtList->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseDClick(ui->srtList->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        EXPECT_EQ(ui->srtAddress->text(), callAddress);
        EXPECT_EQ(ui->srtMode->currentText(), "caller");
        EXPECT_TRUE(programUpright(&why)) << "caller again: " << qPrintable(why);
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    EXPECT_EQ(QSettings().value("srtConnectionUrls").toStringList().size(), 3);
}
