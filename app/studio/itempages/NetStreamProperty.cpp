/*
 * Shows a network stream's address, connection state and history, and opens or closes the stream
 * by writing the url in the object's media preset. valueChange is the slot behind the controls: it
 * uses sender() to tell a history pick, the connect button, typing, a transport choice and the
 * shared source rows apart. Connecting goes through connectTo and disconnecting through
 * disconnectFrom; both end in updateObject, which reloads the page with signals held. So the
 * button and the address box follow what the object holds after the write.
 */
#include "app/studio/itempages/NetStreamProperty.h"

#include "app/config/pages/RecentAddresses.h"
#include "app/inputs/SourcePath.h"
#include "app/studio/itempages/ConnectRow.h"
#include "app/studio/itempages/ItemForm.h"
#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/itempages/SourceRows.h"
#include "app/studio/properties/PropertyView.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/media/StreamEditor.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/Menu.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>

using namespace KStudio;

namespace {

constexpr int kKindNetStream = 208;
// The history list and the recall of full addresses share this key; changing it in one place alone
// would part the list from the addresses behind it.
const char* const kHistoryKey = "connectionUrls";
const char* const kRtspScheme = "rtsp://";

} // namespace

void Ui_NetStreamProperty::setupUi(QWidget* page)
{
    const char* context = "NetStreamProperty";
    netStreamGroup = sourcerows::pageGroup(page, context, "netStreamGroup", "gridLayout", &gridLayout, &verticalLayout);
    label_35 = new QLabel(netStreamGroup);
    label_35->setObjectName(QStringLiteral("label_35"));
    label_35->setText(QCoreApplication::translate(context, "type : rtmp, rtsp, mms, tcp, udp"));
    gridLayout->addWidget(label_35, 0, 0, 1, 2);
    auto* addressRow = new QHBoxLayout();
    addressRow->setObjectName(QStringLiteral("horizontalLayout"));
    hostAddress = new QLineEdit(netStreamGroup);
    hostAddress->setObjectName(QStringLiteral("hostAddress"));
    hostAddress->setClearButtonEnabled(true);
    addressRow->addWidget(hostAddress, 1);
    transport = new QComboBox(netStreamGroup);
    transport->setObjectName(QStringLiteral("transport"));
    addressRow->addWidget(transport);
    gridLayout->addLayout(addressRow, 1, 0, 1, 4);
    urlList = new QListWidget(netStreamGroup);
    urlList->setObjectName(QStringLiteral("urlList"));
    urlList->setFocusPolicy(Qt::NoFocus);
    // customContextMenuRequested, which opens the history menu, is emitted only under this policy.
    urlList->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLayout->addWidget(urlList, 2, 0, 1, 4);
    netConnect = new QPushButton(netStreamGroup);
    netConnect->setObjectName(QStringLiteral("netConnect"));
    netConnect->setCheckable(true);
    netConnect->setMinimumWidth(90);
    netConnect->setText(QCoreApplication::translate(context, "Connect"));
    gridLayout->addWidget(netConnect, 3, 0, 1, 4);
    setupSourceRows(netStreamGroup, gridLayout, {4, 0, 5, 1, 3, 1}, context);
}

NetStreamProperty::NetStreamProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void NetStreamProperty::initialize(PropertyView* view)
{
    m_view = view;
    // Filled before the connection below is made: the first item added becomes current, and that
    // change must not reach valueChange.
    transport->addItems({QStringLiteral("tcp"), QStringLiteral("udp"), QStringLiteral("http")});
    transport->hide();
    hostAddress->setPlaceholderText(QStringLiteral("rtmp://host/application/stream"));
    auto* schemes = new QCompleter({QStringLiteral("rtmp://"), QStringLiteral("rtsp://"), QStringLiteral("mms://"),
                                    QStringLiteral("tcp://"), QStringLiteral("udp://")},
                                   this);
    schemes->setCaseSensitivity(Qt::CaseInsensitive);
    hostAddress->setCompleter(schemes);
    // toggled also fires when code changes the button, not just on a click, so the setChecked of a
    // reload needs the hold from blockSignal.
    connect(netConnect, &QPushButton::toggled, this, &NetStreamProperty::valueChange);
    connectSourceRows(this, [this] { valueChange(); });
    connect(urlList, &QListWidget::doubleClicked, this, &NetStreamProperty::valueChange);
    connect(urlList, &QWidget::customContextMenuRequested, this, &NetStreamProperty::contextMenu);
    connect(transport, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NetStreamProperty::valueChange);
    connect(hostAddress, &QLineEdit::textChanged, this, &NetStreamProperty::valueChange);
}

// transport is not in this list; updateObject quiets it with a blocker of its own around the one
// call that changes it.
void NetStreamProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{hostAddress, urlList, netConnect})
        control->blockSignals(block);
    blockSourceRows(block);
}

void NetStreamProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    auto* stream = object && object->editorType() == kKindNetStream ? dynamic_cast<StreamEditor*>(object) : nullptr;
    if (stream) {
        const MediaPreset preset = stream->mediaPreset();
        const QString& transportText = preset.mediaInfo()->transport;
        // The box shows what the history lists: the secrets stay in the object.
        const QString listed = SourcePath::withoutSecrets(preset.mediaInfo()->url);
        hostAddress->setText(listed);
        netConnect->setChecked(stream->isConnected());
        qDebug() << "transport" << transportText;
        // textChanged is held here, so the setText above cannot switch the transport box. It is
        // done by hand, once the text is in place.
        showTransport();
        if (!transportText.isEmpty()) {
            const int at = transport->findText(transportText);
            // A stored transport that the box does not list leaves the current choice as it is.
            if (at >= 0) {
                const QSignalBlocker quiet(transport);
                transport->setCurrentIndex(at);
            }
        }
        connectrow::fillHistory(urlList, kHistoryKey, listed);
        showSourceRows(preset);
    }
    blockSignal(false);
}

// Null while the page has no view, or when the object shown last is no network stream; valueChange
// then stops before it touches anything.
StreamEditor* NetStreamProperty::target() const
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectNetStream))
        return nullptr;
    return dynamic_cast<StreamEditor*>(shown);
}

void NetStreamProperty::showTransport()
{
    transport->setVisible(hostAddress->text().contains(QLatin1String(kRtspScheme)));
}

void NetStreamProperty::showConnected(StreamEditor* stream)
{
    connectrow::showConnected(netConnect, stream->isConnected());
}

void NetStreamProperty::connectTo(StreamEditor* stream, const QString& address)
{
    MediaPreset edited = stream->mediaPreset();
    // The box lists the address without its secrets, so recall is asked for the full one before it
    // goes into the preset.
    edited.mediaInfo()->url = recentaddresses::recall(QLatin1String(kHistoryKey), address);
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // page or its window is off screen, and the transport would then not be written.
    if (!transport->isHidden())
        edited.mediaInfo()->transport = transport->currentText();
    stream->setMediaPreset(edited);
    updateObject(stream);
}

// Clearing the url is the whole disconnect; this method changes no other field of the preset, so
// the transport stays for the next connection.
void NetStreamProperty::disconnectFrom(StreamEditor* stream)
{
    transport->hide();
    MediaPreset edited = stream->mediaPreset();
    edited.mediaInfo()->url.clear();
    stream->setMediaPreset(edited);
    updateObject(stream);
}

void NetStreamProperty::valueChange()
{
    StreamEditor* stream = target();
    if (!stream)
        return;
    const MediaPreset stored = stream->mediaPreset();
    MediaPreset edited = stored;
    // Meaningful only while a signal is being delivered: on a direct call it is null, which
    // matches no branch and goes on to the source rows.
    QObject* from = sender();
    if (from == urlList) {
        const std::optional<QString> picked = connectrow::takeCurrent(urlList, hostAddress);
        if (!picked)
            return;
        // Has to come before connectTo, which writes the transport only if its box is not hidden.
        showTransport();
        connectTo(stream, *picked);
        // The button tells what the object holds: up when the stream could not be opened.
        showConnected(stream);
        return;
    }
    if (from == netConnect) {
        if (!netConnect->isChecked()) {
            disconnectFrom(stream);
            return;
        }
        const std::optional<QString> address = connectrow::addressToConnect(hostAddress, urlList, netConnect);
        if (!address)
            return;
        const QString typed = *address;
        // Looked up before connectTo, whose reload rewrites the address box and fills the history
        // list again; remember gets the full address after that.
        const QString full = recentaddresses::recall(QLatin1String(kHistoryKey), typed);
        connectTo(stream, typed);
        connectrow::remember(urlList, kHistoryKey, full);
        return;
    }
    if (from == hostAddress) {
        // Typing writes nothing to the object; the address waits for the button.
        showTransport();
        return;
    }
    if (from == transport) {
        // Without a connection the choice waits in the box until connectTo picks it up.
        if (!netConnect->isChecked())
            return;
        const QString typed = hostAddress->text().trimmed();
        // The url is emptied first, so that writing the same address again is a change for the
        // object. disconnectFrom would not do here: its reload could put the stored transport back
        // into the box before connectTo reads the new one.
        MediaPreset none = stream->mediaPreset();
        none.mediaInfo()->url.clear();
        stream->setMediaPreset(none);
        connectTo(stream, typed);
        showConnected(stream);
        return;
    }
    // The source rows are what is left. The page loads again only if writeStep returns true.
    editSourceRows(from, edited);
    if (sourcerows::writeStep(stream, stored, edited, "netStream"))
        updateObject(stream);
}

void NetStreamProperty::contextMenu(const QPoint& pos)
{
    connectrow::historyMenu(qobject_cast<QListWidget*>(sender()), kHistoryKey, pos, "NetStreamProperty");
}
