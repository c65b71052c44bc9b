// The guest-call page of a CAM slot's input dialog in the running program: the hosted room's
// guest link (128 random bits in hex, a new one on reset), a pasted link in "Room ID:" leaving
// the id, the bandwidth presets at the project's 25 fps, and the chat: a peer's line shown and
// relayed under its call's name, a peer posing as the host refused.
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/WebrtcConfig.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libcommon/presets/CodecPreset.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using apptest::waitUntil;
using configtest::ConfigDialogTest;

// Checks the chat's line rules through static helpers, without a window, and then the page itself
// inside the real modal dialog. The second test opens the dialog by a click on the tile's gear, so
// its checks sit in a callback registered before that click and run while the dialog is open.
// There the page starts as a host, then switches to joining a call, and last takes chat lines.
TEST(GuestPageChat, PeerLinesCarryTheCallsNameAndNeverPassAsTheHost)
{
    EXPECT_EQ(WebrtcConfig::peerLine("Ann", "hello"), "Ann: hello");
    EXPECT_EQ(WebrtcConfig::peerLine("Ann", "Ann: hello"), "Ann: hello") << "not named twice";
    EXPECT_EQ(WebrtcConfig::peerLine("Ann", "Bob: hello"), "Ann: Bob: hello") << "no other name taken";
    EXPECT_EQ(WebrtcConfig::peerLine("Ann", "HOST: hello"), "");
    // An empty result means the line is refused. The host's name is found after leading blanks and
    // in lower case too.
    EXPECT_EQ(WebrtcConfig::peerLine("Ann", "  host: hello"), "");
    EXPECT_EQ(WebrtcConfig::peerLine("Ann", "   "), "");
    EXPECT_EQ(generateKey(WebrtcConfig::kRoomBytes).size(), 32);
    EXPECT_NE(generateKey(WebrtcConfig::kRoomBytes), generateKey(WebrtcConfig::kRoomBytes));
}

TEST_F(ConfigDialogTest, TheGuestPageHostsAFreshRoomTakesAPastedLinkAndShowsChatAsPlainText)
{
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));

    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        // A failed ASSERT leaves just this lambda, so the guard closes the dialog on that path
        // too; otherwise it would stay open and hold up the test.
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        CameraConfig* camera = dialog->form()->cameraConfig;
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        while (kinds->currentIndex() < CameraConfig::Webrtc)
            QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Webrtc");
        WebrtcConfig* page = camera->form()->webrtcConfig;
        Ui_WebrtcConfig* ui = page->form();
        // The base is escaped since a dot in it would match any character, and the anchors refuse
        // anything but exactly 32 lower-case hex digits after it.
        const QRegularExpression link("^" + QRegularExpression::escape(WebrtcConfig::guestLinkBase()) + "[0-9a-f]{32}$");
        const QString first = ui->guestLink->text();
        EXPECT_TRUE(link.match(first).hasMatch()) << qPrintable(first);
        QTest::mouseClick(ui->reset, Qt::LeftButton);
        EXPECT_TRUE(link.match(ui->guestLink->text()).hasMatch());
        EXPECT_NE(ui->guestLink->text(), first) << "reset makes a new room";

        ASSERT_EQ(ui->bendwidth->count(), 8);
        EXPECT_EQ(ui->bendwidth->itemText(0), "1080p 4000kbps");
        EXPECT_EQ(ui->bendwidth->itemText(7), "360p 300kbps");
        EXPECT_DOUBLE_EQ(ui->bendwidth->itemData(2).value<CodecPreset>().videoCodec()->frameRate, 25.0)
            << "a 25 fps project gives 25 fps presets";

        ui->mode->setFocus();
        QTest::keyClick(ui->mode, Qt::Key_Down);
        ASSERT_EQ(ui->mode->currentText(), "Connect To Call");
        ui->roomID->setFocus();
        // The keys arrive one by one, so the field has to drop the base from text that is still
        // growing. The id left has eight digits: the field does not insist on 32.
        QTest::keyClicks(ui->roomID, WebrtcConfig::guestLinkBase() + "00ff00ff");
        EXPECT_EQ(ui->roomID->text(), "00ff00ff") << "a pasted link leaves the id";

        // No call has this id, so the line gets the fallback name Guest.
        page->onChatMessage("no-such-room", "<b>hello</b>");
        page->onChatMessage("no-such-room", "HOST: take over");
        EXPECT_EQ(ui->textEdit->toPlainText(), "Guest: <b>hello</b>") << "plain text, the host line refused";
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    // Waits for the callback to have run, so that its checks cannot be skipped unnoticed, and for
    // the dialog to be gone.
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));
}
