/*
 * Builds and drives the page that ties one input slot to a WebRTC call, as host with a generated
 * room link or as guest with a typed room ID. setLayoutType() selects the slot and fills the
 * widgets from its running source or from the preset kept with the slot; toggling the Connect
 * button then runs connectWebrtc(), which sets or clears the slot's media. The slot is looked up
 * anew through group() and the engine's WebrtcManager through bridge(), so either can be null and
 * the handlers test for it. Chat lines travel separately, through sendChatMessage() and
 * onChatMessage().
 */
#include "app/config/pages/WebrtcConfig.h"

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

namespace {

// Looks texts up under the fixed context WebrtcConfig. Translation entries are keyed by that name,
// so renaming it here alone leaves the page untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("WebrtcConfig", text);
}

// Null when there is no engine. Callers then skip only the peer step, so a chat line still appears
// in the local log.
WebrtcManager* bridge()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->webrtcManager() : nullptr;
}

// peerLine() compares this without regard to case. sendChatMessage() writes the same label as a
// literal of its own, so the two have to change together.
const QString kHostPrefix = QStringLiteral("HOST:");

} // namespace

// Returns the random bytes as hex text, which is twice as long as the number asked for: 8 bytes
// give 16 characters. The array starts uninitialized because the loop writes each byte of it.
QByteArray generateKey(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(random->bounded(256));
    return raw.toHex();
}

void Ui_WebrtcConfig::setupUi(QWidget* widget)
{
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("WebrtcConfig"));
    widget->resize(329, 503);
    widget->setWindowTitle(tr("Form"));
    auto* grid = new QGridLayout(widget);
    mode = new ComboBox(widget);
    mode->setObjectName(QStringLiteral("mode"));
    mode->addItem(tr("Host a Call"), 0);
    mode->addItem(tr("Connect To Call"), 1);
    grid->addWidget(mode, 0, 0, 1, 2);
    modeContainer = new QStackedWidget(widget);
    modeContainer->setObjectName(QStringLiteral("modeContainer"));
    page = new QWidget(modeContainer);
    page->setObjectName(QStringLiteral("page"));
    auto* hostLayout = new QGridLayout(page);
    hostLayout->addWidget(new QLabel(tr("Guest Link"), page), 0, 0, 1, 3);
    guestLink = new QLineEdit(page);
    guestLink->setObjectName(QStringLiteral("guestLink"));
    guestLink->setReadOnly(true);
    hostLayout->addWidget(guestLink, 1, 0);
    copy = new QToolButton(page);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setIcon(QIcon(QStringLiteral(":/resources/appicons/copy.png")));
    hostLayout->addWidget(copy, 1, 1);
    reset = new QToolButton(page);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    hostLayout->addWidget(reset, 1, 2);
    modeContainer->addWidget(page);
    page_2 = new QWidget(modeContainer);
    page_2->setObjectName(QStringLiteral("page_2"));
    auto* joinLayout = new QGridLayout(page_2);
    joinLayout->addWidget(new QLabel(tr("Room ID:"), page_2), 0, 0);
    roomID = new QLineEdit(page_2);
    roomID->setObjectName(QStringLiteral("roomID"));
    roomID->setPlaceholderText(QStringLiteral("1234567890"));
    joinLayout->addWidget(roomID, 0, 1);
    joinLayout->addWidget(new QLabel(tr("Name:"), page_2), 1, 0);
    name = new QLineEdit(QStringLiteral("Guest"), page_2);
    name->setObjectName(QStringLiteral("name"));
    joinLayout->addWidget(name, 1, 1);
    modeContainer->addWidget(page_2);
    grid->addWidget(modeContainer, 1, 0, 1, 2);
    bendwidth = new ComboBox(widget);
    bendwidth->setObjectName(QStringLiteral("bendwidth"));
    grid->addWidget(bendwidth, 2, 0);
    connect = new QPushButton(tr("Connect"), widget);
    connect->setObjectName(QStringLiteral("connect"));
    connect->setCheckable(true);
    grid->addWidget(connect, 2, 1);
    textEdit = new QTextEdit(widget);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setFocusPolicy(Qt::NoFocus);
    textEdit->setReadOnly(true);
    grid->addWidget(textEdit, 3, 0, 1, 2);
    message = new QLineEdit(widget);
    message->setObjectName(QStringLiteral("message"));
    grid->addWidget(message, 4, 0);
    send = new QPushButton(tr("SEND"), widget);
    send->setObjectName(QStringLiteral("send"));
    grid->addWidget(send, 4, 1);
    // In this class the name connect is the button, hence the qualified call. List row and stacked
    // page share their numbers, 0 to host and 1 to join, and connectWebrtc() stores the same
    // number as the transport; a new mode needs its row and its page added in the same order.
    QObject::connect(mode, QOverload<int>::of(&QComboBox::currentIndexChanged), modeContainer,
                     &QStackedWidget::setCurrentIndex);
}

// The room is appended to this text as it stands, and connectWebrtc() gets it back as the part
// after the last slash, so a configured base has to end in a slash. A base ending in /live/ with
// room 3fa9 gives a link ending in /live/3fa9, which yields 3fa9 again.
QString WebrtcConfig::guestLinkBase()
{
    return QSettings().value(QStringLiteral("tq.webrtc.guestLink"), QStringLiteral("https://127.0.0.1/live/")).toString();
}

// Read at each call and written into the preset by connectWebrtc(), so a changed setting reaches a
// slot when it is next connected.
QString WebrtcConfig::signallingServer()
{
    return QSettings().value(QStringLiteral("tq.webrtc.server"), QStringLiteral("http://127.0.0.1:3000")).toString();
}

WebrtcConfig::WebrtcConfig(QWidget* parent) : QWidget(parent), ui(new Ui_WebrtcConfig)
{
    ui->setupUi(this);
    ui->guestLink->setText(guestLinkBase() + QString::fromLatin1(generateKey(kRoomBytes)));
    connect(ui->copy, &QToolButton::clicked, this, &WebrtcConfig::copyLink);
    connect(ui->reset, &QToolButton::clicked, this, &WebrtcConfig::reset);
    connect(ui->connect, &QPushButton::toggled, this, &WebrtcConfig::connectWebrtc);
    connect(ui->send, &QPushButton::clicked, this, &WebrtcConfig::sendChatMessage);
    connect(ui->message, &QLineEdit::returnPressed, this, &WebrtcConfig::sendChatMessage);
    // The rows go in before currentIndexChanged is connected: the first row added to an empty list
    // moves the index from -1 to 0, which would otherwise call changeBandwidth().
    addItem(1920, 1080, 4000, 30);
    addItem(1920, 1080, 2500, 30);
    addItem(1280, 720, 2000, 30);
    addItem(1280, 720, 1200, 30);
    addItem(960, 540, 1000, 30);
    addItem(960, 540, 600, 30);
    addItem(640, 360, 500, 30);
    addItem(640, 360, 300, 30);
    if (WebrtcManager* peers = bridge())
        connect(peers, &WebrtcManager::onChatMessage, this, &WebrtcConfig::onChatMessage);
    connect(ui->bendwidth, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WebrtcConfig::changeBandwidth);
    connect(ui->roomID, &QLineEdit::textChanged, this, &WebrtcConfig::roomIdChange);
    // Keeps the restored selection below from calling changeBandwidth().
    const QSignalBlocker block(ui->bendwidth);
    if (MediaManager* inputs = MediaManager::instance()) {
        const CodecPreset stored = inputs->loadWebrtcSetting();
        for (int row = 0; row < ui->bendwidth->count(); ++row) {
            const CodecPreset p = ui->bendwidth->itemData(row).value<CodecPreset>();
            // Height and bit rate are enough to tell the eight rows apart, since each height comes
            // with two different rates. The frame rate is left out because addItem() may have
            // lowered it to the project's. Without a match, row 0 stays selected and the manager
            // is given no preset here.
            if (p.videoCodec()->height == stored.videoCodec()->height &&
                p.videoCodec()->bitRate == stored.videoCodec()->bitRate) {
                ui->bendwidth->setCurrentIndex(row);
                if (WebrtcManager* peers = bridge())
                    peers->setCodecPreset(stored);
                break;
            }
        }
    }
}

WebrtcConfig::~WebrtcConfig()
{
    // Frees the holder of the pointers; the widgets themselves are children of this page and go
    // with it.
    delete ui;
}

// Stores a complete CodecPreset as the row's data, based on a copy of the project's preset, so
// that connectWebrtc() and changeBandwidth() can hand the current row straight to the manager. The
// label shows height and bit rate only, such as 1080p 4000kbps.
void WebrtcConfig::addItem(int width, int height, int bitRate, double frameRate)
{
    KinetEngine* engine = KinetEngine::instance();
    CodecPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    CodecModel::VideoCodec* video = preset.videoCodec();
    video->width = width;
    video->height = height;
    video->bitRate = bitRate;
    video->quality = 1;
    // The project's output rate is the ceiling: 30 becomes 25 in a project at 25, and stays 30 in
    // one at 60. It is read once, when the row is built.
    video->frameRate = engine ? qMin(frameRate, engine->projectPreset()->videoOutput()->frameRate) : frameRate;
    preset.audioCodec()->enabled = false;
    preset.audioCodec()->bitRate = 128;
    preset.streaming()->enabled = false;
    preset.local()->enabled = false;
    ui->bendwidth->addItem(QStringLiteral("%1p %2kbps").arg(height).arg(bitRate), QVariant::fromValue(preset));
}

// Resolves the two stored numbers on each call instead of keeping a pointer, so there is none to
// renew when the page is bound to another slot.
MediaGroup* WebrtcConfig::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

// Shows the state of the chosen slot without connecting or disconnecting anything. If no slot is
// found, the new numbers are kept but the widgets still show their former contents.
void WebrtcConfig::setLayoutType(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaGroup* slot = group();
    if (!slot)
        return;
    Media* source = slot->media();
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    // setChecked() below emits toggled when the state changes; unblocked, that would run
    // connectWebrtc() and set or clear the media of the slot just selected.
    const QSignalBlocker block(ui->connect);
    if (running && running->mediaInfo()->kind == EnumType::MediaWebrtc) {
        const MediaModel::MediaInfo* info = running->mediaInfo();
        ui->guestLink->setText(guestLinkBase() + info->id);
        ui->connect->setChecked(true);
        ui->reset->setEnabled(false);
        // Forces the stored text onto a valid row: text that is no number converts to 0 and thus
        // to hosting, while 7 is cut to 1.
        const int mode = qBound(0, info->transport.toInt(), 1);
        ui->mode->setCurrentIndex(mode);
        if (mode == 1)
            ui->roomID->setText(info->id);
        ui->name->setText(info->display);
    } else {
        const MediaModel::MediaInfo* kept = slot->keptPreset.mediaInfo();
        const int mode = qBound(0, kept->transport.toInt(), 1);
        if (mode == 1) {
            ui->roomID->setText(kept->id);
        } else {
            // A slot that has kept no room gets a new key; otherwise the link it had before comes
            // back unchanged.
            ui->guestLink->setText(guestLinkBase() +
                                   (kept->id.isEmpty() ? QString::fromLatin1(generateKey(kRoomBytes)) : kept->id));
            ui->roomID->clear();
        }
        ui->connect->setChecked(false);
        ui->reset->setEnabled(true);
        ui->mode->setCurrentIndex(mode);
    }
    if (WebrtcManager* peers = bridge()) {
        // The preset comes from the manager and not from the slot, so the row shown does not
        // depend on which slot is selected. If no row matches, the selection stays as it was.
        const CodecPreset current = peers->codecPreset();
        const QSignalBlocker rows(ui->bendwidth);
        for (int row = 0; row < ui->bendwidth->count(); ++row) {
            const CodecPreset p = ui->bendwidth->itemData(row).value<CodecPreset>();
            if (p.videoCodec()->height == current.videoCodec()->height &&
                p.videoCodec()->bitRate == current.videoCodec()->bitRate) {
                ui->bendwidth->setCurrentIndex(row);
                break;
            }
        }
    }
}

void WebrtcConfig::copyLink()
{
    QClipboard* clipboard = QApplication::clipboard();
    // With its signals blocked, the clipboard object does not announce the new text to listeners
    // inside this program.
    const QSignalBlocker block(clipboard);
    clipboard->setText(ui->guestLink->text());
}

// The new room is used at the next connect. The button is disabled while a call is connected, so
// the link shown stays that of the call.
void WebrtcConfig::reset()
{
    ui->guestLink->setText(guestLinkBase() + QString::fromLatin1(generateKey(kRoomBytes)));
}

// Lets a whole guest link be pasted where only the room belongs: the link base followed by 3fa9 is
// cut to 3fa9. setText() would emit textChanged and enter this method again, hence the blocker.
void WebrtcConfig::roomIdChange()
{
    QString text = ui->roomID->text();
    text.remove(guestLinkBase());
    const QSignalBlocker block(ui->roomID);
    ui->roomID->setText(text);
}

// Runs when the Connect button changes state, with on as its new state. Both directions build a
// preset from the project's and finish by copying room, name and mode into the slot's kept preset,
// from which setLayoutType() can restore mode and room once the media is gone.
void WebrtcConfig::connectWebrtc(bool on)
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    if (!inputs || !slot)
        return;
    const int mode = ui->mode->currentIndex();
    const QString room = mode == 1 ? ui->roomID->text() : ui->guestLink->text().split(QLatin1Char('/')).last();
    KinetEngine* engine = KinetEngine::instance();
    MediaPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    MediaModel::MediaInfo* info = preset.mediaInfo();
    info->kind = EnumType::MediaWebrtc;
    SourcePath::set(preset, signallingServer());
    info->transport = QString::number(mode);
    info->id = room;
    info->display = ui->name->text();
    info->connect = on;
    if (on) {
        // An empty room is turned down before setMedia() is tried, and the codec preset is passed
        // on and saved only after the media was accepted.
        if (!room.isEmpty() && inputs->setMedia(m_layoutType, m_layoutIndex, &preset)) {
            if (WebrtcManager* peers = bridge())
                peers->setCodecPreset(ui->bendwidth->currentData().value<CodecPreset>());
            inputs->saveWebrtcSetting();
            ui->reset->setEnabled(false);
        } else {
            // Taking the check mark back would emit toggled and run this method again in its
            // disconnecting branch, which clears the slot's media.
            const QSignalBlocker block(ui->connect);
            ui->connect->setChecked(false);
            ui->reset->setEnabled(true);
        }
    } else {
        inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
        ui->reset->setEnabled(true);
    }
    MediaModel::MediaInfo* kept = slot->keptPreset.mediaInfo();
    kept->id = room;
    kept->display = info->display;
    kept->transport = info->transport;
    kept->connect = on;
    slot->saveCameraSetting(&preset);
}

// Acts only while the slot holds media. For an empty slot the choice simply stays in the list,
// where connectWebrtc() reads it later. A list without a current row has invalid data and is
// ignored.
void WebrtcConfig::changeBandwidth()
{
    MediaGroup* slot = group();
    MediaManager* inputs = MediaManager::instance();
    if (!slot || !slot->media() || !inputs || !ui->bendwidth->currentData().isValid())
        return;
    if (WebrtcManager* peers = bridge())
        peers->setCodecPreset(ui->bendwidth->currentData().value<CodecPreset>());
    inputs->saveWebrtcSetting();
}

void WebrtcConfig::appendLine(const QString& line)
{
    // append() interprets text that looks like markup, so tags in a chat line are escaped to show
    // up as typed.
    ui->textEdit->append(line.toHtmlEscaped());
}

void WebrtcConfig::sendChatMessage()
{
    MediaGroup* slot = group();
    if (ui->message->text().isEmpty() || !slot || !slot->media())
        return;
    // The arg() call with two arguments fills both markers in one pass, so a name that itself
    // contains %2 is not replaced by the message.
    const QString text = ui->mode->currentIndex() == 0 ? QStringLiteral("HOST: %1").arg(ui->message->text())
                                                       : QStringLiteral("%1: %2").arg(ui->name->text(), ui->message->text());
    appendLine(text);
    // The operator's own lines go out with an empty room; onChatMessage() passes the room a line
    // came from.
    if (WebrtcManager* peers = bridge())
        peers->sendChatMessage(QString(), text);
    ui->message->clear();
}

// Puts a peer's text under the name known here for its room. For the name Ann, both "hi" and "Ann:
// hi" become "Ann: hi", while "Bob: hi" becomes "Ann: Bob: hi". Text that starts with the host
// label, or has nothing left after trimming and removing the name, gives a null string, which the
// caller drops.
QString WebrtcConfig::peerLine(const QString& senderName, const QString& text)
{
    QString body = text.trimmed();
    if (body.startsWith(kHostPrefix, Qt::CaseInsensitive))
        return QString();
    const QString own = senderName + QStringLiteral(": ");
    if (body.startsWith(own))
        body = body.mid(own.size());
    if (body.isEmpty())
        return QString();
    return own + body;
}

// The first WebRTC source with this room and a non-empty display name decides; a matching source
// without a name is passed over and the search goes on.
QString WebrtcConfig::nameOfRoom(const QString& room) const
{
    if (MediaManager* inputs = MediaManager::instance())
        for (MediaGroup* slot : inputs->mediaItems()) {
            Media* source = slot ? slot->media() : nullptr;
            MediaPreset* p = source ? source->mediaPreset() : nullptr;
            if (p && p->mediaInfo()->kind == EnumType::MediaWebrtc && p->mediaInfo()->id == room &&
                !p->mediaInfo()->display.isEmpty())
                return p->mediaInfo()->display;
        }
    return QStringLiteral("Guest");
}

// The rebuilt line is both shown and passed on, never the raw text, so the log and the relayed
// message agree.
void WebrtcConfig::onChatMessage(const QString& room, const QString& text)
{
    const QString line = peerLine(nameOfRoom(room), text);
    if (line.isEmpty())
        return;
    appendLine(line);
    if (WebrtcManager* peers = bridge())
        peers->sendChatMessage(room, line);
}
