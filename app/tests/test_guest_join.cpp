// A browser guest joins the call a CAM slot hosts, in the running program: the operator sets
// the slot to "Webrtc", connects, and hands out the guest link; a headless Chromium guest (fake
// camera and microphone) opens that link, joins the room through the socket.io relay on
// 127.0.0.1 and chats over the call. Its lines show under its call's name as plain text, a
// line posing as the host is refused, and the host's line reaches it. The whole test runs in a
// private network with only the loopback interface (the relay, the browser and the program's
// call gather loopback candidates alone).
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/WebrtcConfig.h"
#include "app/tests/ConfigDialogFixture.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/tests/BrowserGuest.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "testsupport/MockHttpService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTextEdit>

using apptest::waitUntil;
using configtest::ConfigDialogTest;

namespace {

// The guest page the link opens: joins the room named by the link's last part through the
// relay, answers the host's offer with its fake camera and microphone, says its lines once the
// call's data channel opens, and reports what it hears to the relay twice a second.
QByteArray guestPage(quint16 relayPort, const QString& name, const QStringList& lines)
{
    QByteArray page = R"HTML(<!doctype html>
<html><body><video id="remote" autoplay playsinline muted></video>
<script src="http://127.0.0.1:RELAY/socket.io/socket.io.js"></script>
<script>
const relay = 'http://127.0.0.1:RELAY';
const room = location.pathname.split('/').pop();
const name = NAME, lines = LINES;
const socket = io(relay, { transports: ['websocket'] });
let pc = null, local = null, pending = [], chat = [], opened = false, starting = Promise.resolve(), errors = [];
socket.on('connect', () => socket.emit('join', room));
socket.on('ready', () => { starting = start().catch((e) => errors.push(String(e))); });
async function start() {
  if (pc) pc.close();
  pending = [];
  local = local || await navigator.mediaDevices.getUserMedia({ audio: true, video: { width: 320, height: 240 } });
  pc = new RTCPeerConnection({ iceServers: [] });
  const mine = pc;
  local.getTracks().forEach((t) => pc.addTrack(t, local));
  const channel = pc.createDataChannel('dataChannel', { negotiated: true, id: 0 });
  channel.onmessage = (e) => chat.push(String(e.data));
  channel.onopen = () => { opened = true; lines.forEach((l) => channel.send(l)); };
  pc.onicecandidate = (e) => {
    if (e.candidate && mine === pc)
      socket.emit('candidate', JSON.stringify({ sdpMid: e.candidate.sdpMid, sdpMLineIndex: e.candidate.sdpMLineIndex,
                                                candidate: e.candidate.candidate }), room);
  };
  pc.ontrack = (e) => { document.getElementById('remote').srcObject = e.streams[0] || new MediaStream([e.track]); };
  socket.emit('username', name, room);
}
async function flush() { for (const c of pending) await pc.addIceCandidate(c); pending = []; }
socket.on('offer', async (text) => {
  await starting;
  if (!pc) return;
  try {
    await pc.setRemoteDescription(JSON.parse(text));
    await flush();
    const answer = await pc.createAnswer();
    await pc.setLocalDescription(answer);
    socket.emit('answer', JSON.stringify({ type: answer.type, sdp: answer.sdp }), room);
  } catch (e) { errors.push(String(e)); }
});
socket.on('candidate', async (text) => {
  await starting;
  if (!pc) return;
  const c = JSON.parse(text);
  if (!pc.remoteDescription) pending.push(c); else await pc.addIceCandidate(c);
});
setInterval(() => {
  const report = { room, opened, chat, errors, ice: pc ? pc.iceConnectionState : 'none' };
  fetch(relay + '/report', { method: 'POST', mode: 'no-cors', body: JSON.stringify(report) }).catch(() => {});
}, 500);
</script></body></html>
)HTML";
    QJsonArray said;
    for (const QString& line : lines)
        said.append(line);
    page.replace("RELAY", QByteArray::number(relayPort));
    page.replace("NAME", QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
    page.replace("LINES", QJsonDocument(said).toJson(QJsonDocument::Compact));
    return page;
}

} // namespace

TEST_F(ConfigDialogTest, ABrowserGuestJoinsTheHostedCallAndChatsUnderItsName)
{
    if (!browsertest::inPrivateNetwork()) {
        browsertest::runInPrivateNetwork("ConfigDialogTest.ABrowserGuestJoinsTheHostedCallAndChatsUnderItsName");
        return;
    }
    // Our side gathers the loopback address alone (libnice leaves loopback out by itself).
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    auto addresses = qScopeGuard([] { GuestCallServices::setLocalAddresses({}); });
    browsertest::Relay relay;
    ASSERT_TRUE(relay.start(0)) << "node signal-server.js did not start";
    tqtest::MockHttpService pages;
    ASSERT_TRUE(pages.listening());
    QSettings().setValue("tq.webrtc.server", QString("http://127.0.0.1:%1").arg(relay.listening));
    QSettings().setValue("tq.webrtc.guestLink", pages.base() + "/live/");

    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));

    browsertest::Guest guest;
    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        auto finish = qScopeGuard([&] { modal->close(); });
        CameraConfig* camera = dialog->form()->cameraConfig;
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        while (kinds->currentIndex() < CameraConfig::Webrtc)
            QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Webrtc");
        Ui_WebrtcConfig* ui = camera->form()->webrtcConfig->form();
        ASSERT_EQ(ui->mode->currentIndex(), 0) << "hosting";
        const QString link = ui->guestLink->text();
        ASSERT_TRUE(link.startsWith(pages.base() + "/live/")) << qPrintable(link);
        const QString room = link.split('/').last();
        pages.route("GET", "/live/" + room,
                    tqtest::MockResponse::html(guestPage(relay.listening, "Ann", {"hello", "HOST: hello", "bye"})));

        QTest::mouseClick(ui->connect, Qt::LeftButton);
        ASSERT_TRUE(ui->connect->isChecked());
        ASSERT_TRUE(waitUntil([&] { relay.read(); return relay.joins >= 1; }, 10000)) << "the host joins its room";
        ASSERT_TRUE(guest.start(link));
        const bool joined = waitUntil([&] {
            relay.read();
            return ui->textEdit->toPlainText().contains("Ann: bye") || !guest.running();
        }, 60000);
        EXPECT_TRUE(joined && guest.running())
            << QJsonDocument(relay.report).toJson().constData() << guest.state().toStdString();
        EXPECT_GE(relay.joins, 2) << "the guest joined the room";
        EXPECT_EQ(ui->textEdit->toPlainText(), "Ann: hello\nAnn: bye")
            << "the guest's lines under its name, the one posing as the host refused";

        // The host's line reaches the guest.
        ui->message->setFocus();
        QTest::keyClicks(ui->message, "welcome <b>Ann</b>");
        QTest::keyClick(ui->message, Qt::Key_Return);
        EXPECT_TRUE(ui->textEdit->toPlainText().endsWith("HOST: welcome <b>Ann</b>"));
        EXPECT_TRUE(waitUntil([&] {
            relay.read();
            return relay.report.value("chat").toArray().contains("HOST: welcome <b>Ann</b>");
        }, 10000)) << QJsonDocument(relay.report).toJson().constData();
        QTest::mouseClick(ui->connect, Qt::LeftButton);
        EXPECT_FALSE(ui->connect->isChecked());
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 120000));
    guest.stop();
}
