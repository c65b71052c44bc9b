// The PTZ tab of a CAM slot's input dialog in the running program: the operator adds a network
// link to a camera through the port manager, picks it with a protocol, stores and recalls
// presets, and the camera (a TCP server the test starts on 127.0.0.1) receives the command
// bytes; what the project's PTZ entry then keeps. The add-IP dialog's refusals.
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/PtzConfig.h"
#include "app/config/ptz/PtzAddress.h"
#include "app/config/ptz/SerialConfig.h"
#include "app/config/ptz/PtzSerial.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/registry/PtzManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using apptest::waitUntil;
using configtest::ConfigDialogTest;

namespace {

// The longest wait for what a click sends to reach the camera, or for a refusal's box: the bytes
// go out through the event loop, which in a sanitizer build on a loaded machine takes seconds.
// A click is judged by the frame it sends among the bytes the camera got since: other frames may
// come before or after it (the PTZ panel recalls the first linked camera's first preset a second
// after the project loaded, which on a busy machine falls at any step of a test).
constexpr int kLinkWaitMs = 30000;

// A camera on 127.0.0.1 that keeps every byte it is sent.
class MockCamera {
public:
    // Listens on a port the system picks and gathers the bytes of each connection in one buffer.
    // Accepting and reading both run from Qt signals, so `received` grows only while the event
    // loop turns; a test has to poll it with waitUntil instead of reading it right after a click.
    MockCamera()
    {
        // Port 0 asks the system for a free port, so the test does not depend on a fixed one being
        // unused. If listening fails, port() returns 0, which the test checks before it goes on.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = server.nextPendingConnection())
                QObject::connect(peer, &QTcpSocket::readyRead, [this, peer] { received += peer->readAll(); });
        });
    }
    quint16 port() const { return server.serverPort(); }
    QTcpServer server;
    QByteArray received;
};

// Answers the next warning box with OK; its text lands in *text.
void answerWarning(QString* text)
{
    // The box is met later, while the click that opens it is being handled, so this must be called
    // before that click and *text must outlive the answer. Title and text are joined with ": ",
    // the form the expected messages have. A modal that is no message box leaves *text empty.
    apptest::answerNextModal([text](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            *text = box->windowTitle() + ": " + box->text();
            box->accept();
        }
    });
}

// Replaces the field's content with real key events, so the field's own input checks apply as they
// do for an operator. An empty text sends no keys after the Delete and leaves the field empty.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void clickRow(QListWidget* list, int row)
{
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

// Builds a seven-byte Pelco-D frame: sync, address, two command bytes, two data bytes, checksum.
// Command 0x03 stores a preset and 0x07 recalls one. pelco(1, 0x03, 1) gives FF 01 00 03 00 01 05.
QByteArray pelco(int address, int c2, int data2)
{
    QByteArray frame;
    frame.append(char(0xFF)).append(char(address)).append(char(0)).append(char(c2)).append(char(0)).append(char(data2));
    // The checksum is the sum modulo 256 of the bytes after the sync byte; the two zero bytes add
    // nothing. For pelco(1, 0x07, 3) it is 1 + 7 + 3 = 11, so 0B.
    frame.append(char((address + c2 + data2) & 0xFF));
    return frame;
}

} // namespace

// Three dialogs nest here: input dialog, port manager, add-IP dialog. Each handler is armed before
// the click that opens its dialog, because that click does not return until the dialog is done. An
// ASSERT inside a handler leaves just that handler, so the flags `ran`, `managed` and `added` tell
// the code outside whether each one was reached.
TEST_F(ConfigDialogTest, AnAddedIpLinkTakesPelcoPresetsThatTheCameraReceivesAndTheProjectKeeps)
{
    MockCamera camera;
    ASSERT_GT(camera.port(), 0);
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    // Slots count from 0 here, while the project names them from 1: slot 1 is the entry "CAM 2"
    // read at the end.
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    // The gear's rectangle is empty at first, and the click below is aimed at its centre, so the
    // test waits until there is something to hit.
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));

    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        // Closes the dialog on each way out of the handler, a failed ASSERT included; otherwise
        // the modal dialog would stay open.
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        QTabWidget* tabs = dialog->form()->cameraConfig->form()->tabWidget;
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        ASSERT_EQ(tabs->currentIndex(), 1);
        PtzConfig* page = dialog->form()->cameraConfig->form()->ptzWidget;
        Ui_PtzConfig* ui = page->form();
        ASSERT_EQ(ui->presetList->count(), PtzConfig::kPresets);
        EXPECT_EQ(ui->presetList->item(0)->text(), "1");
        EXPECT_EQ(ui->presetList->item(15)->text(), "16");
        ASSERT_EQ(ui->addressList->count(), PtzConfig::kAddresses);
        EXPECT_EQ(ui->addressList->itemText(7), "8");
        EXPECT_EQ(ui->portList->currentText(), "None");
        EXPECT_FALSE(ui->protocolList->isEnabled());

        // The gear: port manager, Add IP with the camera's address over TCP.
        bool managed = false;
        apptest::answerNextModal([&](QWidget* manager) {
            managed = true;
            auto* ports = qobject_cast<SerialConfig*>(manager);
            ASSERT_NE(ports, nullptr);
            // Runs as the handler ends, after the add-IP dialog has come and gone, and also when
            // an ASSERT returns early.
            auto close = qScopeGuard([&] { QTest::mouseClick(ports->form()->close, Qt::LeftButton); });
            EXPECT_EQ(ports->windowTitle(), "PTZ Port Manager");
            bool added = false;
            apptest::answerNextModal([&](QWidget* adder) {
                added = true;
                auto* ip = qobject_cast<PtzAddress*>(adder);
                ASSERT_NE(ip, nullptr);
                // The port field follows the link type: 52381 for UDP, 5678 once Key_Up has moved
                // the list to TCP. The type is therefore chosen first, and the camera's own port
                // typed over the default afterwards.
                EXPECT_EQ(ip->form()->ipType->currentText(), "UDP");
                EXPECT_EQ(ip->form()->port->text(), "52381");
                ip->form()->ipType->setFocus();
                QTest::keyClick(ip->form()->ipType, Qt::Key_Up);
                EXPECT_EQ(ip->form()->ipType->currentText(), "TCP");
                EXPECT_EQ(ip->form()->port->text(), "5678");
                typeInto(ip->form()->ipAddress, "127.0.0.1");
                typeInto(ip->form()->port, QString::number(camera.port()));
                QTest::mouseClick(ip->form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            QTest::mouseClick(ports->form()->addIP, Qt::LeftButton);
            EXPECT_TRUE(added);
            ASSERT_EQ(ports->form()->portList->count(), 1);
            // The list shows address and port, but the link's name is the address alone;
            // findPtzControl() and the page's port list below both use that name.
            EXPECT_EQ(ports->form()->portList->item(0)->text(), QString("127.0.0.1 : %1").arg(camera.port()));
            EXPECT_EQ(ports->settings().portName, "127.0.0.1");
        });
        QTest::mouseClick(ui->portConfig, Qt::LeftButton);
        ASSERT_TRUE(managed);
        ASSERT_NE(PtzManager::m_instance->findPtzControl("127.0.0.1"), nullptr);
        EXPECT_EQ(ui->portList->currentText(), "127.0.0.1");
        EXPECT_TRUE(ui->protocolList->isEnabled());
        EXPECT_EQ(ui->protocolList->currentText(), "Visca") << "a TCP link starts on VISCA";

        // PelcoD: Set on the first preset stores preset 1; picking the third recalls preset 3.
        ui->protocolList->setFocus();
        // Two steps down from Visca reach PelcoD at index 2, which is the "2" the project keeps
        // under PROTOCOL.
        QTest::keyClick(ui->protocolList, Qt::Key_Down);
        QTest::keyClick(ui->protocolList, Qt::Key_Down);
        ASSERT_EQ(ui->protocolList->currentText(), "PelcoD");
        // Drops what the link sent before, so that the wait below judges bytes that came since. A
        // stray recall of preset 1 cannot pass for the Set, as its command byte is 0x07 and not
        // 0x03.
        camera.received.clear();
        ui->presetList->setCurrentRow(0);
        typeInto(ui->presetName, "Stage");
        QTest::mouseClick(ui->presetSet, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return camera.received.contains(pelco(1, 0x03, 1)); }, kLinkWaitMs))
            << camera.received.toHex().constData();
        EXPECT_EQ(ui->presetList->item(0)->text(), "1 - Stage");
        camera.received.clear();
        // Rows count from 0 and presets from 1, so row 2 must send preset 3: FF 01 00 07 00 03 0B.
        clickRow(ui->presetList, 2);
        EXPECT_EQ(ui->presetList->currentRow(), 2);
        EXPECT_TRUE(waitUntil([&] { return camera.received.contains(pelco(1, 0x07, 3)); }, kLinkWaitMs))
            << camera.received.toHex().constData();
        // The name field follows the current row: empty for the third preset, which has no name,
        // and "Stage" again once the first is picked.
        EXPECT_EQ(ui->presetName->text(), "");
        clickRow(ui->presetList, 0);
        EXPECT_EQ(ui->presetName->text(), "Stage");
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    // Both conditions are needed: the dialog is also invisible before it has opened, so its
    // visibility alone would end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));

    // `manager` is the fixture's here, not the handler parameter of that name above. The link type
    // is stored as a number, port and protocol as strings, and preset names under their row
    // counted from 0, so "Stage" is at "0".
    const QJsonObject entry = manager.jsonObject().value("PTZ").toObject().value("CAM 2").toObject();
    EXPECT_EQ(entry.value("PTZ_TYPE").toInt(), int(PtzSettings::LINK_TCP));
    EXPECT_EQ(entry.value("PORTNAME").toString(), "127.0.0.1");
    EXPECT_EQ(entry.value("PORT").toString(), QString::number(camera.port()));
    EXPECT_EQ(entry.value("PROTOCOL").toString(), "2");
    EXPECT_EQ(entry.value("PRESET").toObject().value("0").toString(), "Stage");
}

// Runs a table of refusals against a manager that already holds one link named 127.0.0.1. Each row
// must end in its own warning, with the dialog not accepted and its settings still without a link.
TEST_F(ConfigDialogTest, TheAddIpDialogRefusesEmptyOutOfRangeAndDuplicateAddresses)
{
    PtzManager* links = PtzManager::m_instance;
    ASSERT_NE(links, nullptr);
    auto* existing = new PtzControl;
    PtzSettings taken = PtzManager::defaultSetting();
    taken.type = PtzSettings::LINK_NONE; // registered without a transport
    taken.portName = "127.0.0.1";
    // The control gets `taken`, and with it the name the duplicate row runs into, through this
    // call, so it comes before the registration.
    ASSERT_TRUE(existing->openSerialPort(taken));
    links->addPtzControl(existing);
    // The manager is reached through a static pointer and not owned by this test, so the link is
    // taken out again on each way out.
    auto cleanup = qScopeGuard([&] { links->removePtzControl("127.0.0.1"); });

    // What is typed and what the field then shows are kept apart, so that a field which drops or
    // cuts characters would be noticed. 70000 stays whole: the range is judged at OK, not while
    // typing.
    struct Case {
        QString address, typedPort, shownPort, message;
    };
    // 0 and 70000 lie on either side of the valid range, while port 1 is its lowest value and so
    // gets as far as opening. The rows before the last use "localhost", a different name from the
    // registered one, so they do not meet the duplicate refusal.
    const QVector<Case> cases{
        {"", "5678", "5678", "Add IP Address: The IP address or port is empty."},
        {"localhost", "", "", "Add IP Address: The IP address or port is empty."},
        {"localhost", "0", "0", "Add IP Address: The port must be between 1 and 65535."},
        {"localhost", "70000", "70000", "Add IP Address: The port must be between 1 and 65535."},
        {"localhost", "1", "1", "Add IP Address: Failed to open IP address"},
        {"127.0.0.1", "5678", "5678", "Add IP Address: The IP address already exists."},
    };
    for (const Case& c : cases) {
        // Each row gets a new dialog, so no text or result carries over. result() is Rejected from
        // the start, and the check below therefore means that OK did not accept.
        PtzAddress ip;
        ip.show();
        ip.form()->ipType->setCurrentIndex(0); // TCP: a closed local port fails to open at once
        typeInto(ip.form()->ipAddress, c.address);
        typeInto(ip.form()->port, c.typedPort);
        EXPECT_EQ(ip.form()->port->text(), c.shownPort) << qPrintable(c.typedPort);
        QString message;
        answerWarning(&message);
        QTest::mouseClick(ip.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !message.isEmpty(); }, kLinkWaitMs));
        EXPECT_EQ(message, c.message) << qPrintable(c.address + " " + c.typedPort);
        EXPECT_EQ(ip.result(), int(QDialog::Rejected));
        EXPECT_EQ(ip.settings.type, int(PtzSettings::LINK_NONE));
    }
    // Still the one link registered above: no refused address left an entry behind.
    EXPECT_EQ(links->ptzControls().size(), 1);

    // Either string is enough for a match, and letter case counts: the lower-case pair is turned
    // down.
    EXPECT_TRUE(PtzSerial::isCaptureCardPort("Decklink serial", ""));
    EXPECT_TRUE(PtzSerial::isCaptureCardPort("", "Blackmagic Design"));
    EXPECT_FALSE(PtzSerial::isCaptureCardPort("decklink serial", "blackmagic"));
}

namespace {

// A camera on a serial line: a raw pseudo-terminal pair whose slave the link opens by its path.
struct SerialCamera {
    // On failure `path` stays empty, which the test checks, and both descriptors stay -1, so the
    // destructor closes nothing.
    SerialCamera()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        // Raw mode keeps the line from altering bytes. With output processing on, 0A would arrive
        // as 0D 0A, and 0A can occur in a frame: the checksum of pelco(2, 0x07, 1) is 2 + 7 + 1 =
        // 10. The master is made non-blocking so that received() can return when nothing is
        // waiting.
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
    }
    ~SerialCamera()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // What the camera received so far.
    QByteArray received()
    {
        char buffer[256];
        // Reads until the line is drained; the non-blocking read then returns -1 and ends the
        // loop. Bytes are added to `got` across calls, so a frame that arrives in two parts is
        // still found whole by a later poll.
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            got.append(buffer, int(n));
        return got;
    }
    int master = -1;
    // Held open beside the link's own descriptor: on Linux, reading the master fails once no slave
    // is open.
    int slave = -1;
    QString path;
    QByteArray got;
};

} // namespace

TEST_F(ConfigDialogTest, ASerialLinkAddedInThePortManagerCarriesPelcoPresetsToTheCamera)
{
    SerialCamera camera;
    ASSERT_FALSE(camera.path.isEmpty()) << "openpty failed";
    // Declared after `camera`, so it runs first: the link is removed before the pseudo-terminal is
    // closed.
    auto cleanup = qScopeGuard([&] {
        if (PtzManager::m_instance)
            PtzManager::m_instance->removePtzControl(camera.path);
    });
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
        auto finish = qScopeGuard([&] { modal->close(); });
        QTabWidget* tabs = dialog->form()->cameraConfig->form()->tabWidget;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
        Ui_PtzConfig* ui = dialog->form()->cameraConfig->form()->ptzWidget->form();

        apptest::answerNextModal([&](QWidget* manager) {
            auto* ports = qobject_cast<SerialConfig*>(manager);
            ASSERT_NE(ports, nullptr);
            auto close = qScopeGuard([&] { QTest::mouseClick(ports->form()->close, Qt::LeftButton); });
            bool added = false;
            apptest::answerNextModal([&](QWidget* adder) {
                added = true;
                auto* serial = qobject_cast<PtzSerial*>(adder);
                ASSERT_NE(serial, nullptr);
                // The system lists no pseudo-terminals as serial ports: the camera's line is
                // put in the list as a USB adapter would be.
                serial->form()->serialPortList->addItem(camera.path);
                // addItem() appends, so the camera's line is the last entry however many ports the
                // machine itself lists.
                serial->form()->serialPortList->setCurrentIndex(serial->form()->serialPortList->count() - 1);
                EXPECT_EQ(serial->form()->baudRateList->currentText(), "9600");
                QTest::mouseClick(serial->form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            QTest::mouseClick(ports->form()->addSerial, Qt::LeftButton);
            ASSERT_TRUE(added);
            ASSERT_EQ(ports->form()->portList->count(), 1);
            EXPECT_EQ(ports->form()->portList->item(0)->text(), camera.path + " : 9600");
        });
        QTest::mouseClick(ui->portConfig, Qt::LeftButton);
        PtzControl* link = PtzManager::m_instance->findPtzControl(camera.path);
        ASSERT_NE(link, nullptr) << "the serial link opened";
        EXPECT_EQ(link->settings().type, int(PtzSettings::LINK_SERIAL));
        EXPECT_EQ(ui->portList->currentText(), camera.path);
        EXPECT_EQ(ui->protocolList->currentText(), "Visca") << "a serial link starts on VISCA";

        ui->protocolList->setFocus();
        QTest::keyClick(ui->protocolList, Qt::Key_Down);
        QTest::keyClick(ui->protocolList, Qt::Key_Down);
        ASSERT_EQ(ui->protocolList->currentText(), "PelcoD");
        ui->addressList->setFocus();
        // Address 2 instead of the first entry shows that the chosen address reaches the frame:
        // one sent with address 1 would not match below.
        QTest::keyClick(ui->addressList, Qt::Key_Down);
        EXPECT_EQ(ui->addressList->currentText(), "2");
        // Draining comes before clearing: bytes still waiting in the line would otherwise be read
        // by the next poll and counted as sent after the click.
        camera.received();
        camera.got.clear();
        ui->presetList->setCurrentRow(0);
        QTest::mouseClick(ui->presetSet, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return camera.received().contains(pelco(2, 0x03, 1)); }, kLinkWaitMs))
            << camera.got.toHex().constData();
        camera.got.clear();
        // Row 4 is preset 5, so the frame expected is FF 02 00 07 00 05 0E.
        clickRow(ui->presetList, 4);
        EXPECT_TRUE(waitUntil([&] { return camera.received().contains(pelco(2, 0x07, 5)); }, kLinkWaitMs))
            << camera.got.toHex().constData();
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));

    const QJsonObject entry = manager.jsonObject().value("PTZ").toObject().value("CAM 2").toObject();
    EXPECT_EQ(entry.value("PTZ_TYPE").toInt(), int(PtzSettings::LINK_SERIAL));
    EXPECT_EQ(entry.value("PORTNAME").toString(), camera.path);
}
