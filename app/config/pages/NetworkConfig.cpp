/*
 * Turns a typed address, a recent entry or a discovered NDI source into a MediaPreset and sets it
 * in the slot named by m_layoutType and m_layoutIndex. The checkable connect buttons act as
 * switches: their toggled signal opens or empties the slot, and double clicks or a new transport
 * work by flipping them. NDI sources skip the buttons and open on a click. In the other direction
 * setLayoutType reads the running source back into the widgets, with their signals blocked so that
 * showing a slot does not restart it. Field and list texts go through recall before opening, and
 * remember returns the text to list.
 */
#include "app/config/pages/NetworkConfig.h"

#include "app/config/pages/PageRows.h"
#include "app/config/pages/RecentAddresses.h"
#include "app/inputs/NotifycationManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/config/pages/AudioCaptureConfig.h"
#include "app/project/ProjectManager.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/devices/DeviceManager.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/playback/playlist/HlsParser.h"
#include "libkinetengine/sources/Media.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The first three keys name the recent lists handed to recentaddresses, one for each page with a
// list. The fourth is read and written directly in QSettings by hlsLocalFile.
const char* const kStreamKey = "connectionUrls";
const char* const kSrtKey = "srtConnectionUrls";
const char* const kHlsKey = "hlsRecentUrls";
const char* const kHlsDirKey = "lastHlsDir";
// Fills the SRT mode list and is also what modeIn searches for, so the words serve as display text
// and as part of the address. They must stay untranslated and in lower case, as the search is
// case-sensitive.
const QStringList kSrtModes{QStringLiteral("caller"), QStringLiteral("listener"), QStringLiteral("rendezvous")};

// Gives code outside the page class, such as retranslateUi, the translation context
// "NetworkConfig".
QString tr(const char* text)
{
    return QCoreApplication::translate("NetworkConfig", text);
}

QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLineEdit* addressField(QWidget* page, const char* name)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setClearButtonEnabled(true);
    return edit;
}

QListWidget* recentList(QWidget* page, const char* name)
{
    auto* list = new QListWidget(page);
    list->setObjectName(QLatin1String(name));
    list->setFocusPolicy(Qt::NoFocus);
    // With this policy Qt emits customContextMenuRequested on a right click, which showContextMenu
    // is connected to for the three recent lists. The playlist is built here too but has no such
    // connection.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

QPushButton* connectButton(QWidget* page, const char* name)
{
    auto* button = new QPushButton(page);
    button->setObjectName(QLatin1String(name));
    // The checked state stands for "connected". Since toggled is also emitted when code calls
    // setChecked with a new value, the handlers can be driven from the lists as well as by a
    // click.
    button->setCheckable(true);
    return button;
}

QCompleter* completer(QObject* owner, const QStringList& words)
{
    auto* c = new QCompleter(words, owner);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// The mode word an SRT URL carries: the first of the three contained in the text.
QString modeIn(const QString& text)
{
    for (const QString& mode : kSrtModes)
        if (text.contains(mode))
            return mode;
    // Callers test for the empty result: restoreSrt then leaves the mode list as it is, and
    // rebuildRecent stores no mode with the item.
    return QString();
}

// The address of an SRT list item ("[mode] address"), empty when the text does not read back.
QString srtItemAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    return parts.size() == 2 ? parts.at(1) : QString();
}

} // namespace

void Ui_NetworkConfig::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("NetworkConfig"));
    page->resize(557, 269);
    gridLayout = new QGridLayout(page);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    label_4 = new QLabel(page);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setMinimumWidth(100);
    label_4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(label_4, 0, 0);
    networkList = new ComboBox(page);
    networkList->setObjectName(QStringLiteral("networkList"));
    gridLayout->addWidget(networkList, 0, 1);
    stackedWidget = new QStackedWidget(page);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    gridLayout->addWidget(stackedWidget, 1, 0, 1, 2);

    // The four pages enter the stack as Stream, SRT, HLS and NDI, indexes 0 to 3. The network list
    // stores the same numbers as item data, and that data is used directly as the stack index, so
    // both orders have to change together.
    stream = new QWidget(stackedWidget);
    stream->setObjectName(QStringLiteral("stream"));
    QVBoxLayout* streamLayout = pageLayout(stream);
    label_5 = new QLabel(stream);
    label_5->setObjectName(QStringLiteral("label_5"));
    streamLayout->addWidget(label_5);
    auto* hostRow = new QHBoxLayout;
    hostAddress = addressField(stream, "hostAddress");
    hostRow->addWidget(hostAddress);
    transport = new QComboBox(stream);
    transport->setObjectName(QStringLiteral("transport"));
    hostRow->addWidget(transport);
    streamLayout->addLayout(hostRow);
    urlList = recentList(stream, "urlList");
    streamLayout->addWidget(urlList);
    connect = connectButton(stream, "connect");
    streamLayout->addWidget(connect);
    stackedWidget->addWidget(stream);

    srt = new QWidget(stackedWidget);
    srt->setObjectName(QStringLiteral("srt"));
    QVBoxLayout* srtLayout = pageLayout(srt);
    label_7 = new QLabel(srt);
    label_7->setObjectName(QStringLiteral("label_7"));
    srtLayout->addWidget(label_7);
    auto* srtRow = new QHBoxLayout;
    srtAddress = addressField(srt, "srtAddress");
    srtRow->addWidget(srtAddress);
    srtMode = new QComboBox(srt);
    srtMode->setObjectName(QStringLiteral("srtMode"));
    srtRow->addWidget(srtMode);
    srtLayout->addLayout(srtRow);
    srtList = recentList(srt, "srtList");
    srtLayout->addWidget(srtList);
    srtConnect = connectButton(srt, "srtConnect");
    srtLayout->addWidget(srtConnect);
    stackedWidget->addWidget(srt);

    hls = new QWidget(stackedWidget);
    hls->setObjectName(QStringLiteral("hls"));
    QVBoxLayout* hlsLayout = pageLayout(hls);
    label_6 = new QLabel(hls);
    label_6->setObjectName(QStringLiteral("label_6"));
    hlsLayout->addWidget(label_6);
    auto* hlsRow = new QHBoxLayout;
    hlsAddress = addressField(hls, "hlsAddress");
    hlsRow->addWidget(hlsAddress);
    hlsLocalFile = new QToolButton(hls);
    hlsLocalFile->setObjectName(QStringLiteral("hlsLocalFile"));
    hlsLocalFile->setIcon(QIcon(QStringLiteral(":/resources/appicons/fileopen.png")));
    hlsLocalFile->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    hlsRow->addWidget(hlsLocalFile);
    hlsLayout->addLayout(hlsRow);
    splitter_2 = new QSplitter(Qt::Vertical, hls);
    splitter_2->setObjectName(QStringLiteral("splitter_2"));
    splitter_2->setChildrenCollapsible(false);
    hlsRecentUrls = recentList(splitter_2, "hlsRecentUrls");
    splitter_2->addWidget(hlsRecentUrls);
    hlsPlaylist = recentList(splitter_2, "hlsPlaylist");
    splitter_2->addWidget(hlsPlaylist);
    hlsLayout->addWidget(splitter_2);
    auto* hlsConnectRow = new QHBoxLayout;
    hlsConnect = connectButton(hls, "hlsConnect");
    hlsConnectRow->addWidget(hlsConnect);
    hlsBandwidth = new QComboBox(hls);
    hlsBandwidth->setObjectName(QStringLiteral("hlsBandwidth"));
    hlsConnectRow->addWidget(hlsBandwidth);
    hlsLayout->addLayout(hlsConnectRow);
    stackedWidget->addWidget(hls);

    ndi = new QWidget(stackedWidget);
    ndi->setObjectName(QStringLiteral("ndi"));
    QVBoxLayout* ndiLayout = pageLayout(ndi);
    ndiLayout->setSpacing(2);
    auto* ndiGrid = new QGridLayout;
    audioListLabel = new QLabel(ndi);
    audioListLabel->setObjectName(QStringLiteral("audioListLabel"));
    audioListLabel->setMinimumWidth(100);
    audioListLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ndiGrid->addWidget(audioListLabel, 0, 0);
    audioList = new ComboBox(ndi);
    audioList->setObjectName(QStringLiteral("audioList"));
    ndiGrid->addWidget(audioList, 0, 1);
    channelsLabel = new QLabel(ndi);
    channelsLabel->setObjectName(QStringLiteral("channelsLabel"));
    channelsLabel->setMinimumWidth(100);
    channelsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ndiGrid->addWidget(channelsLabel, 1, 0);
    channels = new ComboBox(ndi);
    channels->setObjectName(QStringLiteral("channels"));
    ndiGrid->addWidget(channels, 1, 1);
    ndiLayout->addLayout(ndiGrid);
    auto* ndiRow = new QHBoxLayout;
    lowBandwidth = new CheckBox(ndi);
    lowBandwidth->setObjectName(QStringLiteral("lowBandwidth"));
    ndiRow->addWidget(lowBandwidth);
    audioOnly = new CheckBox(ndi);
    audioOnly->setObjectName(QStringLiteral("audioOnly"));
    ndiRow->addWidget(audioOnly);
    ndiRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label = new QLabel(ndi);
    label->setObjectName(QStringLiteral("label"));
    ndiRow->addWidget(label);
    refresh = new QToolButton(ndi);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setIcon(QIcon(QStringLiteral(":/resources/sync.png")));
    ndiRow->addWidget(refresh);
    ndiLayout->addLayout(ndiRow);
    premultipliedAlpha = new CheckBox(ndi);
    premultipliedAlpha->setObjectName(QStringLiteral("premultipliedAlpha"));
    ndiLayout->addWidget(premultipliedAlpha);
    splitter = new QSplitter(Qt::Vertical, ndi);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    ndiNames = new ListWidget(splitter);
    ndiNames->setObjectName(QStringLiteral("ndiNames"));
    ndiNames->setFocusPolicy(Qt::NoFocus);
    splitter->addWidget(ndiNames);
    ndiInputs = new ListWidget(splitter);
    ndiInputs->setObjectName(QStringLiteral("ndiInputs"));
    ndiInputs->setFocusPolicy(Qt::NoFocus);
    splitter->addWidget(ndiInputs);
    ndiLayout->addWidget(splitter);
    stackedWidget->addWidget(ndi);
    // Just the state before first use; setLayoutType and networkTypeChange choose the page from
    // the data of the network list's entry.
    stackedWidget->setCurrentIndex(3);
    retranslateUi(page);
}

// The transport and SRT mode words are left out on purpose of function: their text is copied into
// the preset or the address, so a translated word would change what is opened.
void Ui_NetworkConfig::retranslateUi(QWidget*)
{
    label_4->setText(tr("Network:"));
    label_5->setText(tr("type : rtmp, rtsp, mms, tcp, udp"));
    connect->setText(tr("Connect"));
    label_7->setText(tr("type : srt"));
    srtConnect->setText(tr("Connect"));
    label_6->setText(tr("type : http, https"));
    hlsLocalFile->setText(tr("Local"));
    hlsConnect->setText(tr("Connect"));
    audioListLabel->setText(tr("Audio Device:"));
    channelsLabel->setText(tr("Audio Channels:"));
    lowBandwidth->setText(tr("Low Bandwidth"));
    audioOnly->setText(tr("Audio Only"));
    label->setText(tr("Refresh"));
    premultipliedAlpha->setText(tr("Premultiplied Alpha"));
}

NetworkConfig::NetworkConfig(QWidget* parent) : QWidget(parent), ui(new Ui_NetworkConfig)
{
    ui->setupUi(this);
    // Registration lets these types travel as arguments of queued signal connections, where Qt has
    // to copy them by type name.
    qRegisterMetaType<QList<NdiInfo>>("QList<NdiInfo>");
    qRegisterMetaType<NdiInfo>("NdiInfo");
    const char* kinds[] = {"Stream", "SRT", "HLS", "NDI"};
    // Filled before the connections are made, because the first item changes the current index and
    // would otherwise run networkTypeChange, which empties a slot.
    for (int i = 0; i < 4; ++i)
        ui->networkList->addItem(tr(kinds[i]), i);
    ui->transport->addItems({QStringLiteral("tcp"), QStringLiteral("udp"), QStringLiteral("http")});
    ui->transport->hide();
    ui->srtMode->addItems(kSrtModes);
    ui->srtMode->setCurrentText(QStringLiteral("listener"));
    // This entry carries no data, and audioDeviceChange reads that as "sound of the NDI source
    // itself". Row 1 becomes the separator, so capture devices begin at row 2.
    ui->audioList->addItem(tr("NDI"));
    ui->audioList->insertSeparator(1);
    ProjectManager* project = ProjectManager::instance();
    if (DeviceManager* devices = project ? project->deviceManager() : nullptr)
        for (const MediaModel::AudioDevice& device : devices->audioInputDevices())
            ui->audioList->addItem(device.name, QVariant::fromValue(device));
    ui->channels->hide();
    ui->channelsLabel->hide();
    m_searchTimer.setInterval(1000);
    m_sourceTimer.setInterval(1000);

    connect(ui->audioList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NetworkConfig::audioDeviceChange);
    connect(ui->channels, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NetworkConfig::channelsChange);

    connect(ui->connect, &QPushButton::toggled, this, &NetworkConfig::connectHost);
    connect(ui->srtConnect, &QPushButton::toggled, this, &NetworkConfig::srtConnectHost);
    connect(ui->urlList, &QListWidget::doubleClicked, this, &NetworkConfig::urlChange);
    connect(ui->urlList, &QWidget::customContextMenuRequested, this, &NetworkConfig::showContextMenu);
    connect(ui->srtList, &QListWidget::doubleClicked, this, &NetworkConfig::srtUrlChange);
    connect(ui->srtList, &QWidget::customContextMenuRequested, this, &NetworkConfig::showContextMenu);
    connect(ui->networkList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NetworkConfig::networkTypeChange);
    connect(ui->ndiNames, &QListWidget::currentItemChanged, this,
            QOverload<QListWidgetItem*, QListWidgetItem*>::of(&NetworkConfig::ndiChange));
    // itemClicked comes from the mouse alone, not from setCurrentItem, so the code can mark the
    // running source in this list without opening it again.
    connect(ui->ndiInputs, &QListWidget::itemClicked, this, &NetworkConfig::ndiDeviceChange);
    // clicked is not emitted by setChecked, while the toggled signal used for premultiplied alpha
    // is. Code that restores the third box must therefore block its signals, or it would write to
    // the running preset.
    connect(ui->lowBandwidth, &QCheckBox::clicked, this, &NetworkConfig::ndiBandwidthChange);
    connect(ui->audioOnly, &QCheckBox::clicked, this, &NetworkConfig::ndiBandwidthChange);
    connect(ui->premultipliedAlpha, &QCheckBox::toggled, this, &NetworkConfig::premultipliedChange);
    connect(&m_searchTimer, &QTimer::timeout, this, &NetworkConfig::ndiRefreshTimer);
    connect(&m_sourceTimer, &QTimer::timeout, this, &NetworkConfig::ndiDeviceChangeTimer);
    connect(ui->refresh, &QToolButton::clicked, this, &NetworkConfig::ndiRefresh);
    connect(ui->hlsBandwidth, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NetworkConfig::bandwidthChange);
    connect(ui->hlsLocalFile, &QToolButton::clicked, this, &NetworkConfig::hlsLocalFile);
    connect(ui->hlsConnect, &QPushButton::toggled, this, &NetworkConfig::hlsConnectHost);
    connect(ui->hlsRecentUrls, &QWidget::customContextMenuRequested, this, &NetworkConfig::showContextMenu);
    connect(ui->hlsRecentUrls, &QListWidget::doubleClicked, this, &NetworkConfig::hlsUrlChange);
    connect(ui->hlsPlaylist, &QListWidget::doubleClicked, this, &NetworkConfig::hlsUrlChange);
    // One slot serves the transport list and the address field and tells them apart by sender(); a
    // direct call would match neither branch.
    connect(ui->transport, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NetworkConfig::transportChange);
    connect(ui->hostAddress, &QLineEdit::textChanged, this, &NetworkConfig::transportChange);
    ui->splitter->setSizes({0, 200});

    ui->hostAddress->setPlaceholderText(QStringLiteral("rtmp://host/application/stream"));
    ui->srtAddress->setPlaceholderText(QStringLiteral("srt://host:port"));
    ui->hlsAddress->setPlaceholderText(QStringLiteral("http://host/index.m3u8"));
    ui->hostAddress->setCompleter(completer(this, {QStringLiteral("rtmp://"), QStringLiteral("rtsp://"),
                                                   QStringLiteral("mms://"), QStringLiteral("tcp://"),
                                                   QStringLiteral("udp://")}));
    ui->srtAddress->setCompleter(completer(this, {QStringLiteral("srt://")}));
    ui->hlsAddress->setCompleter(completer(this, {QStringLiteral("http://"), QStringLiteral("https://")}));
    // The finder starts five seconds after the page is built. Passing this as context drops the
    // call if the page is destroyed before then.
    QTimer::singleShot(5000, this, &NetworkConfig::initNdiFinder);
    ui->hlsBandwidth->hide();
    // A source's playlist and variants may be known only after it was opened, so the HLS lists are
    // refilled on these notifications.
    if (NotifycationManager* notify = NotifycationManager::instance())
        connect(notify, &NotifycationManager::notifycation, this, &NetworkConfig::mediaChanged);
}

NetworkConfig::~NetworkConfig()
{
    // Deletes the struct of pointers; the widgets belong to their Qt parents.
    delete ui;
}

MediaGroup* NetworkConfig::group() const
{
    // Looked up on each call instead of being kept, so a caller sees the slot as it is now and has
    // to check for null.
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

int NetworkConfig::currentNetworkType() const
{
    return ui->networkList->currentIndex();
}

void NetworkConfig::setCurrentNetworkType(int type)
{
    // Works through the list's signal: a different type runs networkTypeChange and so empties the
    // slot, while setting the current type again does nothing.
    ui->networkList->setCurrentIndex(type);
}

QString NetworkConfig::sizeText(qint64 bytes)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    QString unit = QStringLiteral("bytes");
    // Steps by 1024 and stops at the last unit, so larger values simply grow in TB. 1536 becomes
    // 1.5 and reads "1.5KB"; 512 skips the loop and reads "512.0bytes".
    for (int i = 0; i < 4 && value >= 1024.0; ++i) {
        value /= 1024.0;
        unit = QLatin1String(units[i]);
    }
    return QString::number(value, 'f', 1) + unit;
}

QString NetworkConfig::bitRateText(qint64 bitsPerSecond)
{
    // An HLS variant's BANDWIDTH is in bits per second: shown in decimal bit-rate units.
    static const char* const units[] = {"kbit/s", "Mbit/s", "Gbit/s", "Tbit/s"};
    // Small rates are shown as whole numbers and negative ones as 0. What gets past this is at
    // least 1000 and so enters the loop below at least once, which means the unit is set by the
    // end.
    if (bitsPerSecond < 1000)
        return QStringLiteral("%1 bit/s").arg(std::max<qint64>(0, bitsPerSecond));
    double value = double(bitsPerSecond);
    QString unit;
    // 999.95 and up shows as the next unit, never as "1000.0".
    for (int i = 0; i < 4 && value >= 999.95; ++i) {
        // 2500000 is divided twice and shows "2.5 Mbit/s". 999960 becomes 999.96, which is still
        // over the limit, so it is divided again and shows "1.0 Mbit/s".
        value /= 1000.0;
        unit = QLatin1String(units[i]);
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(unit);
}

QString NetworkConfig::srtItemText(const QString& entry, QString* mode)
{
    const QStringList parts = entry.split(QLatin1Char('?'));
    if (parts.size() != 2)
        return QString();
    const QString word = modeIn(parts.at(1));
    if (mode)
        *mode = word;
    return QStringLiteral("[%1] %2").arg(word, parts.at(0));
}

// Shows the slot's running source without changing it: each branch sets the network type, the
// matching connect button and the fields from the source's preset. A slot without a preset resets
// the choices and buttons but leaves typed addresses in their fields.
void NetworkConfig::setLayoutType(int layoutType, int layoutIndex)
{
    m_loading = true;
    // These widgets lead to handlers that open, empty or save the slot. The address field and the
    // transport list are not among them, so the field's text change still reaches transportChange,
    // which shows or hides the transport list.
    QWidget* blocked[] = {ui->networkList, ui->ndiNames,   ui->ndiInputs,  ui->lowBandwidth,
                          ui->audioOnly,   ui->premultipliedAlpha, ui->connect, ui->srtConnect,
                          ui->hlsConnect,  ui->hlsRecentUrls, ui->hlsPlaylist, ui->hlsBandwidth};
    for (QWidget* w : blocked)
        w->blockSignals(true);
    ui->hlsPlaylist->clear();
    ui->hlsBandwidth->hide();
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* preset = source ? source->mediaPreset() : nullptr;
    if (!preset) {
        ui->networkList->setCurrentIndex(Stream);
        ui->ndiNames->setCurrentRow(-1);
        ui->ndiInputs->clear();
        ui->connect->setChecked(false);
        ui->srtConnect->setChecked(false);
        ui->hlsConnect->setChecked(false);
        const QSignalBlocker channelsBlock(ui->channels);
        const QSignalBlocker audioBlock(ui->audioList);
        ui->audioList->setCurrentIndex(0);
        ui->channels->clear();
        ui->channels->hide();
        ui->channelsLabel->hide();
    } else if (preset->mediaInfo()->kind == EnumType::MediaNdi) {
        restoreNdi(preset);
    } else if (preset->mediaInfo()->kind == EnumType::MediaStream) {
        const QString path = SourcePath::withoutSecrets(SourcePath::of(*preset));
        // An HLS source is recognised by its lists, not by its address. An http address whose
        // source offers neither playlist nor variants is therefore shown on the Stream page.
        const bool hlsLists = !source->playList().isEmpty() || !source->hlsStreams().isEmpty();
        if (!hlsLists && !QUrl(path).scheme().contains(QLatin1String("srt"))) {
            ui->networkList->setCurrentIndex(Stream);
            // Checked while the button's signals are blocked, so nothing connects. If setting the
            // transport below makes transportChange flip this button, those toggles stay silent
            // too.
            ui->connect->setChecked(true);
            ui->hostAddress->setText(path);
            if (!preset->mediaInfo()->transport.isEmpty())
                ui->transport->setCurrentText(preset->mediaInfo()->transport);
        } else if (!hlsLists) {
            restoreSrt(path);
        } else {
            ui->networkList->setCurrentIndex(Hls);
            ui->hlsConnect->setChecked(true);
            ui->hlsAddress->setText(path);
            fillPlaylist(slot);
            fillBandwidth(slot);
        }
    }
    // The network list could not pass its change on, so the stack is turned by hand from the
    // entry's data.
    const int kind = ui->networkList->currentData().toInt();
    ui->stackedWidget->setCurrentIndex(kind);
    // NDI must be kept out, because rebuildRecent treats whatever is neither Stream nor SRT as
    // HLS.
    if (kind != Ndi)
        rebuildRecent(kind, true);
    for (QWidget* w : blocked)
        w->blockSignals(false);
    m_loading = false;
}

void NetworkConfig::restoreSrt(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('?'));
    if (parts.size() != 2)
        return;
    ui->networkList->setCurrentIndex(Srt);
    const QString mode = modeIn(path);
    if (!mode.isEmpty())
        ui->srtMode->setCurrentText(mode);
    ui->srtConnect->setChecked(true);
    ui->srtAddress->setText(parts.at(0));
}

void NetworkConfig::networkTypeChange(int value)
{
    MediaManager* inputs = MediaManager::instance();
    if (!inputs)
        return;
    inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
    MediaGroup* slot = group();
    // Choosing the Stream entry also clears the saved setting here; the other types leave that to
    // the connect buttons unchecked further down.
    if (value == Stream && slot)
        slot->saveCameraSetting(nullptr);
    const int kind = ui->networkList->currentData().toInt();
    ui->stackedWidget->setCurrentIndex(kind);
    // An SRT row is preselected just if the SRT button is still checked at this point, so this has
    // to come before the buttons are reset.
    if (kind != Ndi)
        rebuildRecent(kind, ui->srtConnect->isChecked());
    // Unchecking a button that was checked runs its handler with false, which empties the slot and
    // clears the saved setting. The closing setMedia leaves the slot empty even when no button was
    // checked.
    if (value > 0 && !m_loading) {
        ui->ndiInputs->setCurrentRow(-1);
        ui->connect->setChecked(false);
        ui->srtConnect->setChecked(false);
        ui->hlsConnect->setChecked(false);
        inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
    }
}

// Refills one recent list from the stored entries and marks the row that matches the fields, or
// none. For SRT the mark is made only when selectSrt asks for it.
void NetworkConfig::rebuildRecent(int kind, bool selectSrt)
{
    QListWidget* list = kind == Stream ? ui->urlList : kind == Srt ? ui->srtList : ui->hlsRecentUrls;
    const QString key = QLatin1String(kind == Stream ? kStreamKey : kind == Srt ? kSrtKey : kHlsKey);
    const QSignalBlocker block(list);
    list->clear();
    QStringList entries = recentaddresses::entries(key);
    entries.removeAll(QString());
    const QString shown = kind == Stream ? ui->hostAddress->text() : ui->hlsAddress->text();
    QListWidgetItem* selected = nullptr;
    for (const QString& entry : entries) {
        if (kind == Srt) {
            QString mode;
            const QString text = srtItemText(entry, &mode);
            if (text.isEmpty())
                continue;
            auto* item = new QListWidgetItem(text, list);
            if (!mode.isEmpty())
                item->setData(Qt::UserRole, mode);
            // Address and mode must both agree, and the first match wins. The care matters because
            // srtConnectHost lets the current row overwrite the field: a wrongly marked row would
            // replace what was typed.
            if (!selected && selectSrt && srtItemAddress(text) == ui->srtAddress->text() &&
                mode == ui->srtMode->currentText())
                selected = item;
        } else {
            auto* item = new QListWidgetItem(entry, list);
            if (!selected && entry == shown)
                selected = item;
        }
    }
    // Null clears the current row, so an address that is not in the list leaves no row marked.
    list->setCurrentItem(selected);
}

void NetworkConfig::refuse(QPushButton* button)
{
    QMessageBox box(QMessageBox::Critical, tr("critical"), tr("Cannot start streaming."), QMessageBox::Ok);
    box.exec();
    // Unchecking with signals on would run the handler with false, which empties the slot and
    // clears its saved setting. Blocked, a refused address leaves the present source running.
    const QSignalBlocker block(button);
    button->setChecked(false);
}

bool NetworkConfig::open(MediaPreset& preset)
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    // The setting is saved after setMedia has accepted the preset, so a failed open does not
    // replace the saved one. The manager and the slot are tested first, as setMedia is called
    // through one and the save through the other.
    if (!inputs || !slot || !inputs->setMedia(m_layoutType, m_layoutIndex, &preset))
        return false;
    slot->saveCameraSetting(&preset);
    return true;
}

QString NetworkConfig::remember(const QString& key, const QString& address)
{
    return recentaddresses::remember(key, address);
}

void NetworkConfig::forget(const QString& key, const QString& listed)
{
    recentaddresses::forget(key, listed);
}

// The counterpart of remember: it takes the text shown in a field or list and gives the address to
// open. Handlers must send shown text through here, because the listed form may differ from the
// address itself.
QString NetworkConfig::recall(const QString& key, const QString& listed)
{
    return recentaddresses::recall(key, listed);
}

void NetworkConfig::connectHost(bool value)
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    if (!inputs || !slot)
        return;
    // Switching off empties the slot and clears its saved setting as well, so both stay in step.
    if (!value) {
        inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
        slot->saveCameraSetting(nullptr);
        return;
    }
    // An empty field borrows the current row of the recent list; typed text takes precedence. The
    // SRT page does it the other way round.
    if (ui->hostAddress->text().isEmpty() && ui->urlList->currentItem())
        ui->hostAddress->setText(ui->urlList->currentItem()->text());
    ui->hostAddress->setText(ui->hostAddress->text().trimmed());
    KinetEngine* engine = KinetEngine::instance();
    MediaPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    preset.mediaInfo()->kind = EnumType::MediaStream;
    preset.mediaInfo()->live = true;
    const QString path = recall(QLatin1String(kStreamKey), ui->hostAddress->text());
    SourcePath::set(preset, path);
    if (ui->transport->isVisibleTo(this))
        preset.mediaInfo()->transport = ui->transport->currentText();
    const QUrl url(path, QUrl::TolerantMode);
    if (url.scheme().isEmpty() || url.host().isEmpty()) {
        refuse(ui->connect);
        return;
    }
    if (!open(preset))
        return;
    const QString listed = remember(QLatin1String(kStreamKey), path);
    {
        // The field now takes the listed form. Its signal is blocked so that this swap does not
        // run transportChange.
        const QSignalBlocker block(ui->hostAddress);
        ui->hostAddress->setText(listed);
    }
    // The exact, case-sensitive search prevents a second row for an address opened again.
    if (ui->urlList->findItems(listed, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        new QListWidgetItem(listed, ui->urlList);
}

void NetworkConfig::transportChange()
{
    if (sender() == ui->hostAddress) {
        ui->transport->setVisible(ui->hostAddress->text().contains(QLatin1String("rtsp://")));
    } else if (sender() == ui->transport && ui->connect->isChecked()) {
        // A running connection takes the new transport by reconnecting: false empties the slot,
        // true builds a fresh preset with the chosen transport.
        ui->connect->setChecked(false);
        ui->connect->setChecked(true);
    }
}

void NetworkConfig::urlChange()
{
    QListWidgetItem* item = ui->urlList->currentItem();
    if (!item)
        return;
    ui->hostAddress->setText(item->text());
    // setChecked(true) on a checked button emits nothing. It is unchecked first so that the
    // following call really connects to the chosen address.
    if (ui->connect->isChecked())
        ui->connect->setChecked(false);
    ui->connect->setChecked(true);
}

void NetworkConfig::showContextMenu(const QPoint& p)
{
    auto* list = qobject_cast<QListWidget*>(sender());
    // Shared by the three recent lists, so the list comes from sender(), while the key to delete
    // from follows the network type in front. Both agree because just that type's page is visible.
    if (!list || list->count() == 0)
        return;
    QListWidgetItem* item = list->itemAt(p);
    if (!item)
        return;
    Menu menu;
    QAction* remove = menu.addAction(tr("Remove"));
    // exec returns null when the menu is dismissed, which also ends here without removing
    // anything.
    if (menu.exec(QCursor::pos()) != remove)
        return;
    switch (ui->networkList->currentData().toInt()) {
    case Stream:
        forget(QLatin1String(kStreamKey), item->text());
        break;
    case Srt: {
        const QString address = srtItemAddress(item->text());
        if (!address.isEmpty())
            forget(QLatin1String(kSrtKey), address + QStringLiteral("?mode=") + item->data(Qt::UserRole).toString());
        break;
    }
    case Hls:
        forget(QLatin1String(kHlsKey), item->text());
        break;
    default:
        break;
    }
    // Deleting the item also takes it out of its list widget. It must come last, as the cases
    // above still read its text and data.
    delete item;
}

void NetworkConfig::srtConnectHost(bool value)
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    if (!inputs || !slot)
        return;
    if (!value) {
        // Otherwise the old row would still be current at the next connect and overwrite a newly
        // typed address.
        ui->srtList->setCurrentRow(-1);
        inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
        slot->saveCameraSetting(nullptr);
        return;
    }
    // A current row wins over the field and the mode list, both of which are set from it. To use
    // typed text, no other row may be current.
    if (QListWidgetItem* item = ui->srtList->currentItem()) {
        const QString address = srtItemAddress(item->text());
        if (!address.isEmpty())
            ui->srtAddress->setText(address);
        if (item->data(Qt::UserRole).isValid())
            ui->srtMode->setCurrentText(item->data(Qt::UserRole).toString());
    }
    ui->srtAddress->setText(ui->srtAddress->text().trimmed());
    KinetEngine* engine = KinetEngine::instance();
    MediaPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    preset.mediaInfo()->kind = EnumType::MediaStream;
    preset.mediaInfo()->live = true;
    const QString mode = ui->srtMode->currentText();
    const QString listedPath = ui->srtAddress->text() + QStringLiteral("?mode=") + mode;
    const QString path = recall(QLatin1String(kSrtKey), listedPath);
    SourcePath::set(preset, path);
    const QUrl url(path, QUrl::TolerantMode);
    if (url.scheme().isEmpty() || url.host().isEmpty()) {
        refuse(ui->srtConnect);
        return;
    }
    if (!open(preset))
        return;
    const QString listed = remember(QLatin1String(kSrtKey), path);
    QString listedMode;
    const QString text = srtItemText(listed, &listedMode);
    if (text.isEmpty())
        return;
    // Rows are compared by their full text, which holds mode and address, so the same address in
    // another mode gets a row of its own. An existing row is made current instead of being added
    // twice.
    for (int row = 0; row < ui->srtList->count(); ++row)
        if (ui->srtList->item(row)->text() == text) {
            ui->srtList->setCurrentRow(row);
            return;
        }
    auto* item = new QListWidgetItem(text, ui->srtList);
    item->setData(Qt::UserRole, mode);
    ui->srtList->setCurrentItem(item);
}

void NetworkConfig::srtUrlChange()
{
    QListWidgetItem* item = ui->srtList->currentItem();
    if (!item)
        return;
    // The address is set here, while the mode follows in srtConnectHost, which reads it from the
    // current row. That row must therefore survive until the button is checked.
    const QString address = srtItemAddress(item->text());
    if (!address.isEmpty())
        ui->srtAddress->setText(address);
    if (ui->srtConnect->isChecked()) {
        // Switching off clears the current row; keep it for the connect that follows.
        const int row = ui->srtList->currentRow();
        ui->srtConnect->setChecked(false);
        ui->srtList->setCurrentRow(row);
    }
    ui->srtConnect->setChecked(true);
}

void NetworkConfig::hlsConnectHost(bool value)
{
    {
        // Titles of the former source go in both directions of the switch. The list is filled
        // again by mediaChanged when the new source reports its entries.
        const QSignalBlocker block(ui->hlsPlaylist);
        ui->hlsPlaylist->clear();
    }
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    if (!inputs || !slot)
        return;
    if (!value) {
        ui->hlsBandwidth->hide();
        inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
        slot->saveCameraSetting(nullptr);
        return;
    }
    if (ui->hlsAddress->text().isEmpty() && ui->hlsRecentUrls->currentItem())
        ui->hlsAddress->setText(ui->hlsRecentUrls->currentItem()->text());
    ui->hlsAddress->setText(ui->hlsAddress->text().trimmed());
    KinetEngine* engine = KinetEngine::instance();
    MediaPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    preset.mediaInfo()->kind = EnumType::MediaStream;
    preset.mediaInfo()->live = true;
    const QString path = recall(QLatin1String(kHlsKey), ui->hlsAddress->text());
    SourcePath::set(preset, path);
    // Just an empty path is refused. The scheme and host test of the other pages would turn away
    // local playlist files, which hlsLocalFile puts in this same field.
    if (path.isEmpty()) {
        refuse(ui->hlsConnect);
        return;
    }
    if (!open(preset))
        return;
    const QString listed = remember(QLatin1String(kHlsKey), path);
    {
        const QSignalBlocker block(ui->hlsAddress);
        ui->hlsAddress->setText(listed);
    }
    if (ui->hlsRecentUrls->findItems(listed, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        new QListWidgetItem(listed, ui->hlsRecentUrls);
}

void NetworkConfig::hlsLocalFile()
{
    QSettings settings;
    QString folder = settings.value(QLatin1String(kHlsDirKey), QString()).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath(); // never the folder the program was started in
    // Joining "m3u" and "m3u8" with " *." gives "m3u *.m3u8", and the pattern around it completes
    // the filter to "*.m3u *.m3u8".
    const QString filter = tr("Playlist Files (*.%1)").arg(QStringList{"m3u", "m3u8"}.join(QStringLiteral(" *.")));
    const QString file = QFileDialog::getOpenFileName(nullptr, QString(), folder, filter);
    // A cancelled dialog returns an empty name; the field, the stored folder and the connection
    // then stay as they were.
    if (file.isEmpty())
        return;
    settings.setValue(QLatin1String(kHlsDirKey), QFileInfo(file).absolutePath());
    settings.sync();
    ui->hlsAddress->setText(file);
    // Unchecked first, because a button that is already checked would emit nothing and the chosen
    // file would not be opened.
    if (ui->hlsConnect->isChecked())
        ui->hlsConnect->setChecked(false);
    ui->hlsConnect->setChecked(true);
}

void NetworkConfig::hlsUrlChange()
{
    // A recent address reconnects through the button, whereas a playlist title switches inside the
    // running source and leaves the connection alone.
    if (sender() == ui->hlsRecentUrls) {
        QListWidgetItem* item = ui->hlsRecentUrls->currentItem();
        if (!item)
            return;
        ui->hlsAddress->setText(item->text());
        if (ui->hlsConnect->isChecked())
            ui->hlsConnect->setChecked(false);
        ui->hlsConnect->setChecked(true);
    } else if (sender() == ui->hlsPlaylist) {
        MediaGroup* slot = group();
        Media* source = slot ? slot->media() : nullptr;
        if (!ui->hlsPlaylist->currentItem() || !source)
            return;
        // The row is the playlist index; -1 fills the place of the variant, which this choice does
        // not concern. bandwidthChange passes the same pair the other way round. The running
        // source's own preset is then saved.
        source->setHlsChange(ui->hlsPlaylist->currentRow(), -1);
        slot->saveCameraSetting(source->mediaPreset());
    }
}

void NetworkConfig::bandwidthChange(int idx)
{
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    if (!source)
        return;
    source->setHlsChange(-1, idx);
    slot->saveCameraSetting(source->mediaPreset());
}

// Expects a slot with a running source, which both callers check. If the source has no entries,
// the list keeps its present content.
void NetworkConfig::fillPlaylist(MediaGroup* slot)
{
    Media* source = slot->media();
    const QList<HlsTitleInfo> entries = source->playList();
    if (entries.isEmpty())
        return;
    const QSignalBlocker block(ui->hlsPlaylist);
    ui->hlsPlaylist->clear();
    for (const HlsTitleInfo& entry : entries) {
        auto* item = new QListWidgetItem(entry.title, ui->hlsPlaylist);
        item->setData(Qt::UserRole, entry.url);
    }
    ui->hlsPlaylist->setCurrentRow(source->mediaPreset()->mediaInfo()->playlist);
}

void NetworkConfig::fillBandwidth(MediaGroup* slot)
{
    Media* source = slot->media();
    const QList<HlsStreamInfo> streams = source->hlsStreams();
    if (streams.isEmpty())
        return;
    // Clearing, filling and selecting would each emit currentIndexChanged and so ask the source to
    // switch variants. On leaving, the blocker restores the earlier state, so signals that
    // setLayoutType had blocked remain blocked.
    const QSignalBlocker block(ui->hlsBandwidth);
    ui->hlsBandwidth->show();
    ui->hlsBandwidth->clear();
    for (const HlsStreamInfo& info : streams)
        ui->hlsBandwidth->addItem(QStringLiteral("HLS %1x%2 %3").arg(info.width).arg(info.height).arg(bitRateText(info.bandwidth)),
                                  QVariant::fromValue(info));
    ui->hlsBandwidth->setCurrentIndex(source->mediaPreset()->mediaInfo()->bandwidth);
}

void NetworkConfig::mediaChanged(int, MediaGroup* media)
{
    // Notifications arrive for other slots too and are dropped here, as are those for a slot
    // without a source. A hidden page also ignores them; setLayoutType fills the lists when the
    // slot is bound again.
    if (!isVisible() || !media || media->layoutType() != m_layoutType || media->layoutIndex() != m_layoutIndex ||
        !media->media())
        return;
    fillPlaylist(media);
    fillBandwidth(media);
}

void NetworkConfig::showChannels(const MediaModel::AudioDevice& device)
{
    const bool multichannel = device.api == AudioCaptureConfig::kMultichannelApi;
    ui->channels->setVisible(multichannel);
    ui->channelsLabel->setVisible(multichannel);
    if (!multichannel)
        return;
    // Filling the list makes its first entry current. With signals on, channelsChange would take
    // that for a choice and change the slot's external audio.
    const QSignalBlocker block(ui->channels);
    ui->channels->clear();
    // Each entry stores its index in device.formats, which channelsChange later writes to the
    // device's format, with the entry's text as its id.
    for (int i = 0; i < device.formats.size(); ++i)
        ui->channels->addItem(device.formats.at(i).name, i);
}

void NetworkConfig::initNdiFinder()
{
    NdiManager* ndi = NdiManager::instance();
    if (!ndi)
        return;
    // Runs once after the start delay and again on refresh, so the connection has to be unique; a
    // second one would rebuild the lists twice for each report.
    ndi->resetFinder();
    connect(ndi, &NdiManager::ndiChanged, this, QOverload<QList<NdiInfo>>::of(&NetworkConfig::ndiChange),
            Qt::UniqueConnection);
}

void NetworkConfig::ndiRefresh()
{
    // The timer works as a rest period: while it runs, a click restarts it without searching. With
    // clicks at 0, 0.6 and 1.4 seconds the first alone resets the finder, since the second extends
    // the wait to 1.6 and the third to 2.4.
    if (m_searchTimer.isActive()) {
        m_searchTimer.start(1000);
        return;
    }
    initNdiFinder();
    m_searchTimer.start(1000);
}

void NetworkConfig::ndiRefreshTimer()
{
    // Stopping the repeating timer ends the rest period, and the next click may search again.
    m_searchTimer.stop();
}

void NetworkConfig::ndiDeviceChangeTimer()
{
    // From now on the same NDI source may be opened again by a click; see the isActive test in
    // ndiDeviceChange.
    m_sourceTimer.stop();
}

void NetworkConfig::addNdiSources(const NdiInfo& info, const QString& display, bool setOptions, MediaPreset* running)
{
    for (const NdiSource& source : info.sources) {
        auto* item = new QListWidgetItem(source.name, ui->ndiInputs);
        item->setData(Qt::UserRole, QVariant::fromValue(source.addresses));
        // The running source is matched by containment. The test for an empty name is needed
        // because every string contains the empty one, so a nameless source would be marked as
        // running.
        if (!display.isEmpty() && display.contains(source.name) && !source.name.isEmpty()) {
            ui->ndiInputs->setCurrentItem(item);
            if (setOptions && running) {
                ui->lowBandwidth->setChecked(running->mediaInfo()->lowBandwidth);
                ui->audioOnly->setChecked(running->mediaInfo()->audioOnly);
                ui->premultipliedAlpha->setChecked(running->mediaInfo()->premultipliedAlpha);
            }
        }
    }
}

void NetworkConfig::ndiChange(QList<NdiInfo> ndiInfos)
{
    // Both lists are rebuilt silently. Otherwise clearing and selecting would run the other
    // ndiChange, which refills the inputs and overwrites m_lastNdiMachine, the memory this rebuild
    // relies on.
    const QSignalBlocker names(ui->ndiNames);
    const QSignalBlocker inputs(ui->ndiInputs);
    ui->ndiNames->clear();
    ui->ndiInputs->clear();
    for (const NdiInfo& info : ndiInfos) {
        auto* item = new QListWidgetItem(info.machine, ui->ndiNames);
        item->setData(Qt::UserRole, QVariant::fromValue(info));
        // The machine chosen last gets its selection back when it is still reported; the running
        // source's machine is a fallback further down.
        if (info.machine == m_lastNdiMachine)
            ui->ndiNames->setCurrentItem(item);
    }
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    if (running && running->mediaInfo()->kind == EnumType::MediaNdi) {
        const QString full = running->mediaInfo()->source;
        for (int row = 0; row < ui->ndiNames->count(); ++row) {
            QListWidgetItem* item = ui->ndiNames->item(row);
            if (!full.contains(item->text()))
                continue;
            if (!ui->ndiNames->currentItem())
                ui->ndiNames->setCurrentItem(item);
            // Inputs are added here just when the selected machine belongs to the running source.
            // If the user was looking at another machine, that choice stands and the next step
            // lists its sources.
            if (full.contains(ui->ndiNames->currentItem()->text()))
                addNdiSources(item->data(Qt::UserRole).value<NdiInfo>(), running->mediaInfo()->display, false, nullptr);
        }
    }
    // Reached with an empty list when nothing runs or another machine is selected. The empty
    // display name makes sure no row is marked as running.
    if (ui->ndiInputs->count() == 0 && ui->ndiNames->currentItem()) {
        addNdiSources(ui->ndiNames->currentItem()->data(Qt::UserRole).value<NdiInfo>(), QString(), false, nullptr);
        ui->ndiInputs->setCurrentRow(-1);
    }
}

void NetworkConfig::ndiChange(QListWidgetItem* current, QListWidgetItem*)
{
    // Qt reports a null item when the selection is lost, for example as the list is cleared.
    if (!current)
        return;
    {
        const QSignalBlocker a(ui->ndiInputs);
        const QSignalBlocker b(ui->lowBandwidth);
        const QSignalBlocker c(ui->audioOnly);
        // addNdiSources may set this box to the running source's value; its toggled signal would
        // write the preset and save the setting for nothing.
        const QSignalBlocker d(ui->premultipliedAlpha);
        ui->ndiInputs->clear();
        MediaGroup* slot = group();
        Media* source = slot ? slot->media() : nullptr;
        MediaPreset* running = source ? source->mediaPreset() : nullptr;
        addNdiSources(current->data(Qt::UserRole).value<NdiInfo>(), running ? running->mediaInfo()->display : QString(),
                      true, running);
        if (!running)
            ui->ndiInputs->setCurrentRow(-1);
    }
    // Remembered by name, because the next report from the finder deletes the items and creates
    // new ones.
    if (ui->ndiNames->currentItem())
        m_lastNdiMachine = ui->ndiNames->currentItem()->text();
}

MediaPreset NetworkConfig::ndiPreset(QListWidgetItem* item) const
{
    const auto addresses = item->data(Qt::UserRole).value<QMap<QString, QString>>();
    KinetEngine* engine = KinetEngine::instance();
    MediaPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    MediaModel::MediaInfo* info = preset.mediaInfo();
    info->kind = EnumType::MediaNdi;
    info->live = true;
    info->display = item->text();
    // first and firstKey need a map that is not empty. QMap sorts by key, so with several
    // addresses the one with the smallest key is taken: its value becomes the source and the key
    // becomes ndiUrl.
    if (!addresses.isEmpty()) {
        info->source = addresses.first();
        info->ndiUrl = addresses.firstKey();
    }
    info->lowBandwidth = ui->lowBandwidth->isChecked();
    info->audioOnly = ui->audioOnly->isChecked();
    info->premultipliedAlpha = ui->premultipliedAlpha->isChecked();
    return preset;
}

void NetworkConfig::ndiDeviceChange(QListWidgetItem* current)
{
    // CameraConfig passes null when the network kind is chosen. The current row then stands in for
    // a click, and the connect buttons are unchecked silently so that their handlers do not empty
    // the slot again.
    if (!current) {
        current = ui->ndiInputs->currentItem();
        for (QPushButton* button : {ui->connect, ui->srtConnect, ui->hlsConnect}) {
            const QSignalBlocker block(button);
            button->setChecked(false);
        }
        ui->hlsBandwidth->hide();
        if (!current)
            return;
    }
    // An item without addresses has nothing to open, so the slot is left as it is.
    if (current->data(Qt::UserRole).value<QMap<QString, QString>>().isEmpty()) {
        m_sourceTimer.start(1000);
        return;
    }
    MediaGroup* slot = group();
    MediaManager* inputs = MediaManager::instance();
    if (!slot || !inputs)
        return;
    MediaPreset* running = slot->mediaPreset();
    // A double click delivers more than one click. Within a second of the last one, a click on the
    // source already running just extends the wait instead of restarting it; another source opens
    // at once.
    if (running && running->mediaInfo()->display == current->text() && m_sourceTimer.isActive()) {
        m_sourceTimer.start(1000);
        return;
    }
    MediaPreset preset = ndiPreset(current);
    inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
    inputs->setMedia(m_layoutType, m_layoutIndex, &preset);
    slot->saveCameraSetting(&preset);
    m_sourceTimer.start(1000);
}

void NetworkConfig::ndiBandwidthChange()
{
    QListWidgetItem* current = ui->ndiInputs->currentItem();
    MediaGroup* slot = group();
    MediaManager* inputs = MediaManager::instance();
    if (!current || !slot || !inputs || current->data(Qt::UserRole).value<QMap<QString, QString>>().isEmpty())
        return;
    // Bandwidth and audio-only are part of the preset a source is opened with, so the source is
    // reopened with the boxes as they now stand. Without a current input, or with one that has no
    // addresses, nothing happens.
    MediaPreset preset = ndiPreset(current);
    inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
    inputs->setMedia(m_layoutType, m_layoutIndex, &preset);
    slot->saveCameraSetting(&preset);
}

void NetworkConfig::premultipliedChange(bool value)
{
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    if (!running)
        return;
    // Unlike the other two boxes, this one is written into the running preset and saved without
    // reopening the source.
    running->mediaInfo()->premultipliedAlpha = value;
    slot->saveCameraSetting(running);
}

void NetworkConfig::restoreNdi(MediaPreset* running)
{
    ui->networkList->setCurrentIndex(Ndi);
    const QString full = running->mediaInfo()->source;
    bool matched = false;
    bool chosen = false;
    for (int row = 0; row < ui->ndiNames->count(); ++row) {
        QListWidgetItem* item = ui->ndiNames->item(row);
        // The source text of the preset is expected to contain the machine's name. Every matching
        // machine refills the input list, so the last match is the one that stays shown.
        if (!full.contains(item->text()))
            continue;
        matched = true;
        ui->ndiNames->setCurrentItem(item);
        ui->ndiInputs->clear();
        const NdiInfo info = item->data(Qt::UserRole).value<NdiInfo>();
        for (const NdiSource& source : info.sources) {
            auto* input = new QListWidgetItem(source.name, ui->ndiInputs);
            input->setData(Qt::UserRole, QVariant::fromValue(source.addresses));
            // Here the name must be equal, not just contained, before the row is marked and the
            // option boxes take the running values.
            if (source.name == running->mediaInfo()->display) {
                chosen = true;
                ui->ndiInputs->setCurrentItem(input);
                ui->lowBandwidth->setChecked(running->mediaInfo()->lowBandwidth);
                ui->audioOnly->setChecked(running->mediaInfo()->audioOnly);
                ui->premultipliedAlpha->setChecked(running->mediaInfo()->premultipliedAlpha);
            }
        }
    }
    if (matched && !chosen)
        ui->ndiInputs->setCurrentRow(-1);
    // The finder may not have reported the machine yet. Both lists are left without a choice, and
    // ndiChange selects the machine once it appears in a report.
    if (!matched) {
        ui->ndiNames->setCurrentRow(-1);
        ui->ndiInputs->clear();
    }
    const QSignalBlocker channels(ui->channels);
    const QSignalBlocker audio(ui->audioList);
    // Row 0, the sound of the NDI source, is the default and stays selected unless a device below
    // matches.
    ui->audioList->setCurrentIndex(0);
    const MediaModel::AudioDevice* now = running->audioDevice();
    for (int i = 0; i < ui->audioList->count(); ++i) {
        const QVariant data = ui->audioList->itemData(i);
        if (i == 1 && !data.isValid())
            continue; // the separator
        const MediaModel::AudioDevice device =
            pagerows::audioDeviceOf(data);
        // Name and interface must both agree, since one device can be listed under several
        // interfaces. The first match ends the search.
        if (device.name != now->name || device.api != now->api)
            continue;
        ui->audioList->setCurrentIndex(i);
        showChannels(device);
        if (device.api == AudioCaptureConfig::kMultichannelApi)
            pagerows::selectChannelEntry(ui->channels, now->format, now->id);
        break;
    }
}

void NetworkConfig::audioDeviceChange(int)
{
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    const QVariant data = ui->audioList->currentData();
    // Device rows carry an AudioDevice, the NDI row carries nothing and fails this test. The
    // channel list is adapted even when no source runs; the slot is changed and saved just with a
    // running one.
    if (data.canConvert<MediaModel::AudioDevice>()) {
        const auto device = data.value<MediaModel::AudioDevice>();
        showChannels(device);
        if (running) {
            slot->externalAudioChange(device);
            slot->saveCameraSetting(running);
        }
        return;
    }
    ui->channels->hide();
    ui->channelsLabel->hide();
    if (!running)
        return;
    if (AudioMonitor* monitor = slot->audioMonitor())
        monitor->reset();
    {
        const QSignalBlocker block(ui->channels);
        ui->channels->clear();
    }
    // A default-constructed device takes the place of the external one, which is how the choice of
    // the NDI row reaches the slot. The channel list was emptied silently beforehand, so
    // channelsChange does not run in between.
    slot->externalAudioChange(MediaModel::AudioDevice());
    slot->saveCameraSetting(running);
}

void NetworkConfig::channelsChange(int)
{
    const QVariant data = ui->audioList->currentData();
    // An index of -1 means that the channel list is empty, so there is no format to apply.
    if (!data.canConvert<MediaModel::AudioDevice>() || ui->channels->currentIndex() < 0)
        return;
    // A copy of the list's device: the chosen channel entry replaces its id and format for the
    // slot, while the entry in the audio list keeps its own values.
    MediaModel::AudioDevice device = data.value<MediaModel::AudioDevice>();
    device.id = ui->channels->currentText();
    device.format = ui->channels->currentData().toInt();
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* running = source ? source->mediaPreset() : nullptr;
    if (!running)
        return;
    slot->externalAudioChange(device);
    slot->saveCameraSetting(running);
}
