/*
 * Runs the dialog that joins a streaming destination with codec settings and keeps the results as
 * entries of the project's "STREAMING" array. Most page controls call signalMapper() with an id;
 * it acts on the current Provider and then refreshes the address line and the add button. Adding
 * an entry copies the provider's state and the encoder settings into a list item, and selecting an
 * item puts them back through recall(). The list items are the working data from which
 * saveSetting() rebuilds the array, while secrets go to the credential store and return through
 * fillInSecrets(). The dialog can be deleted while a question or a service call runs, hence the
 * QPointer checks after them.
 */
#include "app/outputs/StreamingSetup.h"

#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/FileNamingDialog.h"
#include "app/outputs/StreamingManager.h"
#include "app/outputs/providers/SimpleProvider.h"
#include "app/outputs/providers/StreamKeys.h"
#include "app/outputs/streaming/AuthorizeDialog.h"
#include "app/outputs/streaming/BandwidthWidget.h"
#include "app/outputs/streaming/BaseWidget.h"
#include "app/outputs/streaming/EventDialog.h"
#include "app/outputs/streaming/ServerDialog.h"
#include "app/outputs/streaming/SplashWidget.h"
#include "app/outputs/streaming/Ui_StreamingSetup.h"
#include "app/outputs/streaming/WebDialog.h"
#include "app/system/CredentialStore.h"
#include "libcommon/presets/SecretMask.h"
#include "libwebview/browser/CefManager.h"
#include "libencoder/core/PresetCheck.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>

namespace {

constexpr int ChannelRole = Qt::UserRole + 1;
constexpr int AuthRole = Qt::UserRole + 2;
// Has the same number as ChannelRole, but the two never meet: this one is used on items of
// presetList, ChannelRole on rows of customSelect.
constexpr int ProviderRole = Qt::UserRole + 1;

QString text(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

int integer(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // QJsonValue::toInt() gives 0 for a number with a fraction, so 29.97 would read as 0 here;
    // that is why the frame rate has to go through real().
    return v.isDouble() ? v.toInt() : 0;
}

double real(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// The value of missing is also returned for a value of another type: a text "true" counts as
// missing.
bool boolean(const QJsonObject& o, const char* key, bool missing)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : missing;
}

// The key names pair with those in jsonFromPreset(), unusual spellings such as "Authrized" and
// "AudioBitPerSamples" included. A name changed on one side only would make saved projects read
// back empty texts, zeros or default switches.
CodecPreset presetFromJson(const QJsonObject& o)
{
    CodecPreset p;
    CodecModel::VideoCodec* v = p.videoCodec();
    v->codec = text(o, "VideoCodec");
    v->width = integer(o, "VideoWidth");
    v->height = integer(o, "VideoHeight");
    v->frameRate = real(o, "VideoFrameRate");
    v->field = integer(o, "VideoField");
    v->bitRate = integer(o, "VideoBitRate");
    v->keyFrame = integer(o, "VideoKeyFrame");
    v->preset = text(o, "VideoPreset");
    v->tune = text(o, "VideoTune");
    v->profile = integer(o, "VideoProfile");
    v->bFrames = integer(o, "VideoBframes");
    CodecModel::AudioCodec* a = p.audioCodec();
    a->enabled = boolean(o, "AudioEnabled", true);
    a->codec = text(o, "AudioCodec");
    a->channels = integer(o, "AudioChannels");
    a->sampleRate = integer(o, "AudioSampleRate");
    a->bitRate = integer(o, "AudioBitRate");
    a->bitsPerSample = integer(o, "AudioBitPerSamples");
    p.presetName = text(o, "PresetName");
    CodecModel::Streaming* s = p.streaming();
    s->url = text(o, "Url");
    s->key = text(o, "Key");
    s->authorized = boolean(o, "Authrized", false);
    s->username = text(o, "Username");
    s->password = text(o, "Password");
    s->provider = text(o, "Provider");
    s->serverName = text(o, "ServerName");
    s->pageName = text(o, "PageName");
    s->channelName = text(o, "ChannelName");
    // These two switches are not stored. Whatever the file holds, an entry read here is marked as
    // streaming and not as a local recording.
    s->enabled = true;
    p.local()->enabled = false;
    return p;
}

// The stored form: the secrets are left empty (they go to the credential store).
QJsonObject jsonFromPreset(const CodecPreset& p)
{
    const CodecModel::VideoCodec* v = p.videoCodec();
    const CodecModel::AudioCodec* a = p.audioCodec();
    const CodecModel::Streaming* s = p.streaming();
    QJsonObject o;
    o.insert(QStringLiteral("VideoCodec"), v->codec);
    o.insert(QStringLiteral("VideoWidth"), v->width);
    o.insert(QStringLiteral("VideoHeight"), v->height);
    o.insert(QStringLiteral("VideoFrameRate"), v->frameRate);
    o.insert(QStringLiteral("VideoField"), v->field);
    o.insert(QStringLiteral("VideoBitRate"), v->bitRate);
    o.insert(QStringLiteral("VideoKeyFrame"), v->keyFrame);
    o.insert(QStringLiteral("VideoPreset"), v->preset);
    o.insert(QStringLiteral("VideoTune"), v->tune);
    o.insert(QStringLiteral("VideoProfile"), v->profile);
    o.insert(QStringLiteral("VideoBframes"), v->bFrames);
    o.insert(QStringLiteral("AudioEnabled"), a->enabled);
    o.insert(QStringLiteral("AudioCodec"), a->codec);
    o.insert(QStringLiteral("AudioChannels"), a->channels);
    o.insert(QStringLiteral("AudioSampleRate"), a->sampleRate);
    o.insert(QStringLiteral("AudioBitRate"), a->bitRate);
    o.insert(QStringLiteral("AudioBitPerSamples"), a->bitsPerSample);
    o.insert(QStringLiteral("PresetName"), p.presetName);
    o.insert(QStringLiteral("Url"), s->url);
    o.insert(QStringLiteral("Key"), QString());
    o.insert(QStringLiteral("Authrized"), s->authorized);
    o.insert(QStringLiteral("Username"), s->username);
    o.insert(QStringLiteral("Password"), QString());
    o.insert(QStringLiteral("Provider"), s->provider);
    o.insert(QStringLiteral("ServerName"), s->serverName);
    o.insert(QStringLiteral("PageName"), s->pageName);
    o.insert(QStringLiteral("ChannelName"), s->channelName);
    return o;
}

QString uniqueName(const QString& base, const QStringList& texts)
{
    QString candidate = base;
    int counter = 2;
    for (const QString& t : texts)
        if (t == candidate)
            candidate = base + QStringLiteral(" %1").arg(counter++);
    return candidate;
}

QString moviesFolder()
{
    // Located with an empty file name, the movies folder comes back with a slash at its end, so
    // the application's name can be appended directly.
    return QStandardPaths::locate(QStandardPaths::MoviesLocation, QString(), QStandardPaths::LocateDirectory) +
        QCoreApplication::applicationName();
}

} // namespace

StreamingSetup::StreamingSetup(QWidget* parent, OutputInterface* outputInterface)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), m_ui(new Ui_StreamingSetup),
      m_outputInterface(outputInterface)
{
    // Queued connections need these registrations to copy arguments of the four types.
    qRegisterMetaType<Channel>("Channel");
    qRegisterMetaType<OAuth>("OAuth");
    qRegisterMetaType<Page>("Page");
    qRegisterMetaType<CodecPreset>("CodecPreset");
    m_ui->setupUi(this);
    m_ui->tabStreaming->removeTab(1);
    QPushButton* close = m_ui->buttonBox->button(QDialogButtonBox::Close);
    close->setText(tr("Close"));
    close->setMinimumWidth(fontMetrics().horizontalAdvance(close->text()) + 20);

    const QMap<int, QString>& containers = StreamingManager::containerTable();
    // A QMap iterates in key order, so turning the table round lists the containers by name
    // instead of by code; the code stays with each row as its data.
    QMap<QString, int> byName;
    for (auto it = containers.cbegin(); it != containers.cend(); ++it)
        byName.insert(it.value(), it.key());
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        m_ui->containerList->addItem(it.key(), it.value());
    m_ui->folder->setText(moviesFolder());
    m_ui->saveGroup->setEnabled(false);
    m_ui->splitTimeList->setEnabled(false);
    // The number is the length in seconds and becomes the row's data: 12 hours is 12 * 3600 =
    // 43200.
    const QList<QPair<QString, int>> splits{{tr("5 minutes"), 300},  {tr("15 minutes"), 900}, {tr("30 minutes"), 1800},
                                            {tr("45 minutes"), 2700}, {tr("1 hour"), 3600},    {tr("2 hours"), 7200},
                                            {tr("4 hours"), 14400},   {tr("8 hours"), 28800},  {tr("12 hours"), 43200},
                                            {tr("24 hours"), 86400}};
    for (const auto& split : splits)
        m_ui->splitTimeList->addItem(split.first, split.second);
    // The row is found by its translated text, so this must remain the same source text as in the
    // table above, or the default is not selected.
    m_ui->splitTimeList->setCurrentText(tr("12 hours"));
    connect(m_ui->browse, &QPushButton::clicked, this, &StreamingSetup::existingDirectory);
    connect(m_ui->namingEdit, &QToolButton::clicked, this, &StreamingSetup::showNamingEdit);
    m_ui->namingEdit->setToolTip(tr("Edit Naming"));

    m_networkAccessManager = new QNetworkAccessManager(this);
    const QColor orange(237, 110, 0, 255);
    m_bandwidthWidget = new BandwidthWidget(this);
    m_bandwidthWidget->setFixedSize(320, 36);
    m_bandwidthWidget->setColor(orange);
    m_splashWidget = new SplashWidget(this);
    m_splashWidget->setFixedSize(100, 100);
    m_splashWidget->setColor(orange);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_splashWidget->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, m_splashWidget->size(),
                                                        screen->availableGeometry()));
    m_ui->addPreset->setEnabled(false);
    // The providers must exist before initializeUi(), which fills the provider box from
    // m_providers and then uses the chosen one at once.
    initializeProvider();
    initializeUi();
}

StreamingSetup::~StreamingSetup()
{
    // The provider box holds the bare addresses of these objects and is itself deleted only later,
    // by the base class. From here on provider() must not be used.
    for (Provider* p : m_providers)
        delete p;
    m_providers.clear();
    delete m_ui;
}

// The order matters: the provider box is filled before its signal is connected, the custom servers
// are listed next, one direct signalMapper() call sets up the page, and only then are the entries
// loaded, because loading selects the first one and recalls it.
void StreamingSetup::initializeUi()
{
    m_webDialog = new WebDialog(this);
    m_webDialog->setModal(true);
    EncoderListWidget* encoders = m_ui->encoderList;
    encoders->initialize(PresetMode::Streaming, 24703, 3);
    encoders->buildCodecs(24703, 3);
    // All five connections below lead to updatePreset(), which tells them apart by sender().
    // Called directly, outside a signal, it finds no known sender and does nothing.
    connect(m_ui->addPreset, &QToolButton::clicked, this, &StreamingSetup::updatePreset);
    connect(m_ui->removePreset, &QToolButton::clicked, this, &StreamingSetup::updatePreset);
    connect(m_ui->presetList, &QListWidget::currentRowChanged, this, &StreamingSetup::updatePreset);
    connect(m_ui->presetList, &QListWidget::itemDoubleClicked, this, &StreamingSetup::updatePreset);
    connect(encoders, &EncoderListWidget::presetChanged, this, &StreamingSetup::updatePreset);
    BaseWidget* base = m_ui->baseWidget;
    // Queued, so the server box changes from the event loop and not in the middle of the bandwidth
    // widget's emission.
    connect(m_bandwidthWidget, &BandwidthWidget::bestServerChanged, base->serverSelect, &QComboBox::setCurrentText,
            Qt::QueuedConnection);

    for (Provider* p : m_providers) {
        base->providerSelect->setMinimumHeight(20);
        // The void pointer is made from a Provider*, and provider() casts it back to exactly that
        // type. Storing the address of a derived class without the cast could give a wrong
        // pointer.
        base->providerSelect->addItem(QIcon(p->icon()), p->displayName(),
                                      QVariant::fromValue(static_cast<void*>(p)));
        // The separator goes to row 1, so it follows "Custom" only while that provider is the
        // first in m_providers. It is a row without data, which recall() has to skip.
        if (p->name() == QLatin1String("Custom"))
            base->providerSelect->insertSeparator(1);
        base->providerSelect->setIconSize(QSize(18, 18));
    }
    // The last provider is the default, and reloadPresets() goes back to the same one. Nothing is
    // connected yet, so this selection starts no action.
    if (!m_providers.isEmpty())
        base->providerSelect->setCurrentText(m_providers.last()->displayName());

    // Each widget reaches signalMapper with its id. Direct connections rather than a signal
    // mapper: the dialog may go while an action waits for a service, and a mapper deleted
    // inside its own emission would be used after it is gone.
    const auto mapIndex = [this](QComboBox* box, int id) {
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, id] { signalMapper(id); });
    };
    const auto mapClick = [this](QAbstractButton* button, int id) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { signalMapper(id); });
    };
    mapIndex(base->providerSelect, ProviderChange);
    mapClick(base->authorize, AuthorizeClick);
    mapClick(base->signUp, SignUpClick);
    mapIndex(base->serverSelect, ServerChange);
    mapClick(base->serverBandwidth, ServerBandwidthClick);
    mapIndex(base->customSelect, CustomChange);
    mapClick(base->customAdd, CustomAddClick);
    mapClick(base->customRemove, CustomRemoveClick);
    mapClick(base->customEdit, CustomEditClick);
    mapIndex(base->channelSelect, ChannelChange);
    mapClick(base->channelAdd, ChannelAddClick);
    mapClick(base->channelRemove, ChannelRemoveClick);
    mapClick(base->channelEdit, ChannelEditClick);
    mapClick(base->sharingUrlOpen, SharingUrlOpenClick);
    mapIndex(base->pageSelect, PageChange);
    mapClick(base->pageReload, PageReloadClick);
    // textEdited is emitted for typing but not for setText(). Showing a provider's key on a
    // provider change therefore doesn't write it to StreamKeys again.
    connect(base->streamKey, &QLineEdit::textEdited, this, [this] { signalMapper(StreamKeyEdit); });
    connect(base->showUrlKey, &QToolButton::toggled, this, &StreamingSetup::showStreamUrl);

    // The custom servers are listed before the presets load, so that recalling a preset
    // of a custom server finds it.
    if (StreamingManager* store = StreamingManager::instance()) {
        for (const ServerInfo& info : store->m_serverInfos) {
            // The first addItem() selects its row before the row has data. Without the blocker
            // CustomChange would run at that moment and hand an empty channel to the provider.
            const QSignalBlocker blocker(base->customSelect);
            base->customSelect->addItem(info.channel.title);
            const int index = base->customSelect->count() - 1;
            base->customSelect->setItemData(index, QVariant::fromValue(info.channel), ChannelRole);
            base->customSelect->setItemData(index, QVariant::fromValue(info.auth), AuthRole);
            base->customSelect->setCurrentIndex(index);
        }
    }
    // The selection made above was not reported to anyone, so the page is set up for the default
    // provider by hand.
    signalMapper(ProviderChange);
    loadSetting();
    connect(CredentialStore::notifier(), &CredentialNotifier::answered, this, &StreamingSetup::fillInSecrets);
    m_ui->addPreset->setToolTip(tr("Add Presets"));
    m_ui->removePreset->setToolTip(tr("Remove Presets"));
    // loadSetting() may just have enabled this button by selecting row 0; it is turned off again
    // until the selection changes.
    m_ui->removePreset->setEnabled(false);
}

// Null when the box is empty or the current row has no data. The provider is looked up on each
// call, so a new choice counts at once; it stays owned by m_providers.
Provider* StreamingSetup::provider()
{
    const QVariant data = m_ui->baseWidget->providerSelect->currentData(Qt::UserRole);
    return data.isValid() ? static_cast<Provider*>(data.value<void*>()) : nullptr;
}

QNetworkAccessManager* StreamingSetup::networkManager()
{
    return m_networkAccessManager;
}

void StreamingSetup::openWebAuthorize(const QUrl& url)
{
    // Connected before loadUrl(), so the first address is reported as well. Each call needs its
    // closeWebAuthorize(): a second connection would run webAuthorizeUrlChange() twice for one
    // address.
    connect(m_webDialog, &WebDialog::urlChanged, this, &StreamingSetup::webAuthorizeUrlChange);
    m_webDialog->loadUrl(url);
    m_webDialog->show();
}

void StreamingSetup::closeWebAuthorize()
{
    // Disconnected before the default page is loaded, so that this change of address is not taken
    // for a step of the sign-in.
    disconnect(m_webDialog, &WebDialog::urlChanged, this, &StreamingSetup::webAuthorizeUrlChange);
    m_webDialog->defaultHtml();
    m_webDialog->hide();
}

void StreamingSetup::bandwidthTest()
{
    m_bandwidthWidget->start(provider());
}

// Writes to whichever provider is current. The server's title is not handed over; a new entry
// takes it from customSelect instead.
void StreamingSetup::setFromCustom(const Channel& channel, const OAuth& auth)
{
    Provider* p = provider();
    if (!p)
        return;
    p->setStreamUrl(channel.streamUrl);
    p->setStreamKey(channel.streamKey);
    p->setAuthorized(auth.authorized);
    p->setId(auth.userId);
    p->setPassword(auth.password);
}

// Runs one action on the current provider. A case that ends with break reaches the common end,
// which stops the splash and refreshes the address line and the add button. A plain return is kept
// for the case that the dialog is gone, when none of its members may be touched.
void StreamingSetup::signalMapper(int id)
{
    BaseWidget* base = m_ui->baseWidget;
    Provider* p = provider();
    if (!p)
        return;
    // Stands for base and p as well: the providers are deleted with the dialog, so after a call
    // that may wait neither can be used before this has been tested.
    QPointer<StreamingSetup> alive(this);
    base->authorize->setText(p->isConnected() ? QStringLiteral("Deauthorize") : QStringLiteral("Authorize"));
    if (!alive)
        return;

    switch (id) {
    case ProviderChange:
        // Three kinds of provider: "Custom" takes address and secrets from the selected server,
        // one with a typed key shows that key and its server list, and the rest need a sign-in,
        // without which disableUi() takes the other rows away.
        if (p->name() == QLatin1String("Custom")) {
            if (base->customSelect->currentIndex() >= 0)
                setFromCustom(base->customSelect->currentData(ChannelRole).value<Channel>(),
                              base->customSelect->currentData(AuthRole).value<OAuth>());
            enableUi();
        } else if (p->viewFlags() & ViewStreamKey) {
            base->streamKey->setText(p->streamKey());
            enableUi();
            if (!p->servers().isEmpty()) {
                // Without the blockers clear() and the first addItem() would run ServerChange,
                // which overwrites the provider's server name before setCurrentText() below reads
                // it.
                const QSignalBlocker servers(base->serverSelect);
                const QSignalBlocker channels(base->channelSelect);
                base->serverSelect->clear();
                for (const Server& s : p->servers())
                    base->serverSelect->addItem(s.name, s.url);
                base->serverSelect->setCurrentText(p->serverName());
                // ServerChange is blocked here, so the address of the selected server is set by
                // hand.
                p->setStreamUrl(base->serverSelect->currentData(Qt::UserRole).toString());
            }
        } else if (p->isConnected()) {
            enableUi();
            updateUi(true);
            // updateUi() has just hidden the channel and sharing rows if their list is empty. For
            // these two services they are shown again, empty; DailyMotion also needs its
            // categories to be known.
            if ((p->name() == QLatin1String("DailyMotion") && p->channels().isEmpty() && !p->categories().isEmpty()) ||
                (p->name() == QLatin1String("Facebook") && p->channels().isEmpty()))
                updateChannelUi();
        } else {
            disableUi();
        }
        break;
    case AuthorizeClick:
        if (p->isConnected()) {
            const bool revoked = p->revoke();
            if (!alive)
                return;
            if (revoked) {
                base->authorize->setText(QStringLiteral("Authorize"));
                disableUi();
                // YouTube signs in through Google, so its cookies are looked for under that name.
                // If they stayed, the embedded browser could still be signed in at the next
                // authorization.
                CefManager::deleteCookies({p->name() == QLatin1String("YouTube API") ? QStringLiteral("google") : p->name()});
            }
        } else if (p->viewFlags() & UseWebAuthorize) {
            // An empty address starts the web sign-in; the addresses that follow reach the same
            // method through webAuthorizeUrlChange(), which lets valid ones through only.
            p->webAuthorize(QUrl());
            if (!alive)
                return;
        } else {
            // It lives on the stack without a parent, so deleting the streaming dialog while this
            // one is open doesn't delete it as a child.
            AuthorizeDialog dialog(nullptr);
            dialog.id->setText(p->id());
            if (dialog.exec() == QDialog::Accepted && alive) {
                m_splashWidget->start();
                const bool ok = p->authorize(dialog.id->text(), dialog.pw->text());
                if (!alive)
                    return;
                if (ok) {
                    enableUi();
                    updateUi(false);
                } else {
                    errorMessage();
                }
            }
            if (!alive)
                return;
        }
        break;
    case SignUpClick:
        QDesktopServices::openUrl(p->homeUrl());
        break;
    case ServerChange:
        p->setServerName(base->serverSelect->currentText());
        p->setStreamUrl(base->serverSelect->currentData(Qt::UserRole).toString());
        break;
    case ServerBandwidthClick:
        m_bandwidthWidget->start(p);
        break;
    case CustomChange:
        setFromCustom(base->customSelect->currentData(ChannelRole).value<Channel>(),
                      base->customSelect->currentData(AuthRole).value<OAuth>());
        break;
    case CustomAddClick:
        addCustomServer();
        if (!alive)
            return;
        break;
    case CustomRemoveClick:
        if (base->customSelect->count() > 0 &&
            QMessageBoxEx::question(this, tr("Preset"), tr("Are you sure you want to remove this item?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes) {
            if (!alive)
                return;
            // The store is told first: removeItem() makes another row current, and currentText()
            // would then name the wrong server.
            if (StreamingManager* store = StreamingManager::instance())
                store->remove(base->customSelect->currentText());
            // The change of row runs CustomChange inside this call, and the provider takes over
            // the neighbouring server. After the last row is gone there is no data left, so it
            // receives a default channel instead.
            base->customSelect->removeItem(base->customSelect->currentIndex());
        }
        if (!alive)
            return;
        break;
    case CustomEditClick:
        editCustomServer();
        if (!alive)
            return;
        break;
    case ChannelChange: {
        // With no row selected the data is invalid and value() gives a default Channel, so the
        // provider's channel fields are reset rather than left at the previous channel.
        const Channel c = base->channelSelect->currentData(Qt::UserRole).value<Channel>();
        p->setTitle(c.title);
        p->setStreamUrl(c.streamUrl);
        p->setStreamKey(c.streamKey);
        p->setSharingUrl(c.sharingUrl);
        p->setChannelId(c.channelId);
        base->sharingUrlInput->setText(c.sharingUrl);
        base->sharingUrlInput->setCursorPosition(0);
        break;
    }
    case ChannelAddClick: {
        EventDialog dialog(this);
        if (dialog.run(p, nullptr, false) == QDialog::Accepted && alive)
            sendChannel(p, dialog.channelDesc, &Provider::channelAdd, false);
        if (!alive)
            return;
        break;
    }
    case ChannelRemoveClick: {
        const ChannelDesc* found = chosenChannel(p);
        if (!found)
            break;
        // A copy, because the question runs an event loop in which the provider may rebuild the
        // list that found points into.
        const ChannelDesc desc = *found;
        if (QMessageBoxEx::question(this, tr("Channel"), tr("Are you sure you want to remove this item?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes && alive) {
            m_splashWidget->start();
            const bool ok = p->channelRemove(desc);
            if (!alive)
                return;
            ok ? updateUi(false) : errorMessage();
        }
        if (!alive)
            return;
        break;
    }
    case ChannelEditClick: {
        const ChannelDesc* found = chosenChannel(p);
        if (!found)
            break;
        const ChannelDesc before = *found;
        EventDialog dialog(this);
        // An edit that changed nothing is not sent to the service.
        if (dialog.run(p, &before, true) == QDialog::Accepted && alive && dialog.channelDesc != before)
            sendChannel(p, dialog.channelDesc, &Provider::channelEdit, true);
        if (!alive)
            return;
        break;
    }
    case SharingUrlOpenClick:
        QDesktopServices::openUrl(QUrl(base->sharingUrlInput->text(), QUrl::TolerantMode));
        break;
    case PageChange:
        pageChange();
        break;
    case PageReloadClick:
        m_splashWidget->start();
        p->update();
        if (!alive)
            return;
        pageChange();
        break;
    case StreamKeyEdit:
        // Runs for each typed character. The key is stored under the provider's name, where
        // fillInSecrets() looks for it again.
        p->setStreamKey(base->streamKey->text());
        StreamKeys::write(p->name(), p->streamKey());
        break;
    default:
        break;
    }

    m_splashWidget->stop();
    showStreamUrl();
    updateAddButton();
}

// The box holds only the short Channel; the full description that editing and removing need is
// looked up in the provider by channel id. Callers have to handle a null result.
const ChannelDesc* StreamingSetup::chosenChannel(Provider* p) const
{
    const Channel c = m_ui->baseWidget->channelSelect->currentData(Qt::UserRole).value<Channel>();
    return p->currentChannelDesc(c.channelId);
}

// Shared by adding and editing: send is the provider method to call, and block is passed on to
// updateUi(), false after an addition and true after an edit.
void StreamingSetup::sendChannel(Provider* p, ChannelDesc desc, bool (Provider::*send)(const ChannelDesc&),
                                 bool block)
{
    QPointer<StreamingSetup> alive(this);
    m_splashWidget->start();
    const bool ok = (p->*send)(desc);
    if (!alive)
        return;
    if (ok) {
        // With block set, updateUi() selects the channel whose text is the provider's title, so
        // the new title has to be in place before it.
        p->setTitle(desc.title);
        updateUi(block);
    } else {
        errorMessage();
    }
}

void StreamingSetup::showStreamUrl()
{
    Provider* p = provider();
    BaseWidget* base = m_ui->baseWidget;
    if (!p || !(p->viewFlags() & ViewStreamUrl))
        return;
    const QString& url = p->streamUrl();
    const QString& key = p->streamKey();
    // The text needs both parts, but the row's visibility depends on the key alone: a key without
    // an address shows an empty line, and no key hides the row.
    if (url.isEmpty() || key.isEmpty())
        base->streamUrl->clear();
    else
        base->streamUrl->setText(url + QLatin1Char('/') + (base->showUrlKey->isChecked() ? key : SecretMask::mask()));
    base->streamUrlContainer->setVisible(!key.isEmpty());
}

void StreamingSetup::updateAddButton()
{
    Provider* p = provider();
    // Secrets that the credential store tells late count as well: fillInSecrets() ends with this
    // check, so the button can become enabled without any action on the page.
    m_ui->addPreset->setEnabled(p && !p->streamUrl().isEmpty() && !p->streamKey().isEmpty() &&
                                m_ui->encoderList->codecCount() != 0);
}

void StreamingSetup::addCustomServer()
{
    BaseWidget* base = m_ui->baseWidget;
    QPointer<StreamingSetup> alive(this);
    ServerDialog dialog(this);
    if (dialog.run(nullptr, nullptr) != QDialog::Accepted || !alive)
        return;
    QStringList titles;
    for (int i = 0; i < base->customSelect->count(); ++i)
        titles << base->customSelect->itemText(i);
    // The store finds a server's file by its title, so a second "Studio" would overwrite the
    // first. It becomes "Studio 2" here, before anything is written.
    dialog.channel()->title = uniqueName(dialog.channel()->title, titles);
    const Channel channel = *dialog.channel();
    const OAuth auth = *dialog.auth();
    StreamingManager* store = StreamingManager::instance();
    // Without a store the server lives in the box only. When the file can't be written the server
    // is not listed at all, so the page doesn't show one that would be missing next time.
    if (store && !store->write(channel, auth)) {
        QMessageBoxEx::warning(this, tr("Custom Server"), tr("The server could not be saved."));
        return;
    }
    {
        // Blocked because the row may become current before its data is set; setFromCustom() below
        // then does what CustomChange would have done.
        const QSignalBlocker blocker(base->customSelect);
        base->customSelect->addItem(channel.title);
        const int index = base->customSelect->count() - 1;
        base->customSelect->setItemData(index, QVariant::fromValue(channel), ChannelRole);
        base->customSelect->setItemData(index, QVariant::fromValue(auth), AuthRole);
        base->customSelect->setCurrentIndex(index);
    }
    setFromCustom(channel, auth);
}

void StreamingSetup::editCustomServer()
{
    BaseWidget* base = m_ui->baseWidget;
    const int index = base->customSelect->currentIndex();
    if (index < 0)
        return;
    QPointer<StreamingSetup> alive(this);
    // Fetched before the dialog opens: the old title is still needed to remove the old file and to
    // find the entries that use this server.
    const QString oldTitle = base->customSelect->currentText();
    const Channel before = base->customSelect->itemData(index, ChannelRole).value<Channel>();
    const OAuth beforeAuth = base->customSelect->itemData(index, AuthRole).value<OAuth>();
    ServerDialog dialog(this);
    if (dialog.run(&before, &beforeAuth) != QDialog::Accepted || !alive)
        return;
    const Channel channel = *dialog.channel();
    const OAuth auth = *dialog.auth();
    // Another listed server of that title would be overwritten: the edit is refused.
    for (int i = 0; i < base->customSelect->count(); ++i)
        if (i != index && base->customSelect->itemText(i) == channel.title) {
            QMessageBoxEx::warning(this, tr("Custom Server"), tr("A server of this title exists already."));
            return;
        }
    // The new file first; the old one goes only once the new one is written.
    if (StreamingManager* store = StreamingManager::instance()) {
        if (channel.title != oldTitle) {
            if (!store->write(channel, auth)) {
                QMessageBoxEx::warning(this, tr("Custom Server"), tr("The server could not be saved."));
                return;
            }
            store->remove(oldTitle);
        } else if (!store->write(channel, auth)) {
            QMessageBoxEx::warning(this, tr("Custom Server"), tr("The server could not be saved."));
            return;
        }
    }
    if (!alive)
        return;
    // Changing the text and data of a row doesn't emit currentIndexChanged, so the provider is
    // updated by the direct call below.
    base->customSelect->setItemText(index, channel.title);
    base->customSelect->setItemData(index, QVariant::fromValue(channel), ChannelRole);
    base->customSelect->setItemData(index, QVariant::fromValue(auth), AuthRole);
    setFromCustom(channel, auth);
    updateEntriesOfServer(oldTitle, channel);
}

// Entries hold copies of a server's address and secrets, so an edit has to be carried into each
// entry that names the old title. The new values are read from the provider, which is why
// setFromCustom() must have run before. Entries of other servers stay as they are.
void StreamingSetup::updateEntriesOfServer(const QString& oldTitle, const Channel& channel)
{
    Provider* p = provider();
    if (!p || p->name() != QLatin1String("Custom"))
        return;
    bool changed = false;
    QListWidget* list = m_ui->presetList;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        CodecPreset preset = item->data(Qt::UserRole).value<CodecPreset>();
        CodecModel::Streaming* s = preset.streaming();
        if (s->provider != p->name() || s->serverName != oldTitle)
            continue;
        s->url = p->streamUrl();
        s->key = p->streamKey();
        s->authorized = p->isAuthorized();
        s->username = p->id();
        s->password = p->password();
        s->serverName = channel.title;
        item->setData(Qt::UserRole, QVariant::fromValue(preset));
        changed = true;
    }
    if (!changed)
        return;
    removeSetting();
    saveSetting();
}

void StreamingSetup::pageChange()
{
    Provider* p = provider();
    BaseWidget* base = m_ui->baseWidget;
    const Page page = base->pageSelect->currentData(Qt::UserRole).value<Page>();
    p->setPageId(page.id);
    p->setPageName(page.name);
    p->setPageToken(page.accessToken);
    // The signals stay on: clearing a filled list resets the provider's channel through
    // ChannelChange, and the first channel added for the page becomes its new one.
    base->channelSelect->clear();
    const QList<Channel> channels = p->channels();
    for (const Channel& c : channels)
        if (c.pageId == page.id)
            base->channelSelect->addItem(c.title, QVariant::fromValue(c));
}

void StreamingSetup::enableUi()
{
    Provider* p = provider();
    if (!p)
        return;
    const ViewFlags flags = p->viewFlags();
    BaseWidget* b = m_ui->baseWidget;
    // Containers and the controls in them have flags of their own, so a control shows only when
    // both are set. A new control needs a row here, and one in disableUi() if it must vanish
    // without a sign-in.
    const QList<QPair<QWidget*, ViewFlag>> rows{
        {b->serverContainer, ViewServer},        {b->customContainer, ViewCustom},
        {b->channelContainer, ViewChannel},      {b->streamUrlContainer, ViewStreamUrl},
        {b->streamKeyContainer, ViewStreamKey},  {b->sharingContainer, ViewSharingUrl},
        {b->pageContainer, ViewPage},            {b->authorize, ViewAuthorize},
        {b->signUp, ViewSignUp},                 {b->serverSelect, ViewServerSelect},
        {b->serverBandwidth, ViewServerBandwidth}, {b->customSelect, ViewCustomSelect},
        {b->customAdd, ViewCustomAdd},           {b->customRemove, ViewCustomRemove},
        {b->customEdit, ViewCustomEdit},         {b->channelSelect, ViewChannelSelect},
        {b->channelAdd, ViewChannelAdd},         {b->channelRemove, ViewChannelRemove},
        {b->channelEdit, ViewChannelEdit},       {b->sharingUrlInput, ViewSharingUrlInput},
        {b->sharingUrlOpen, ViewSharingUrlOpen}, {b->pageSelect, ViewPageSelect},
        {b->pageReload, ViewPageReload},
    };
    for (const auto& row : rows)
        row.first->setVisible(flags.testFlag(row.second));
}

// The state before a sign-in: the server, custom, channel, address, sharing and page rows go,
// while the two buttons still follow the provider's flags. Without a provider the empty flag set
// hides those buttons too.
void StreamingSetup::disableUi()
{
    Provider* p = provider();
    BaseWidget* b = m_ui->baseWidget;
    const ViewFlags flags = p ? p->viewFlags() : ViewFlags();
    b->authorize->setVisible(flags.testFlag(ViewAuthorize));
    b->signUp->setVisible(flags.testFlag(ViewSignUp));
    for (QWidget* w : {static_cast<QWidget*>(b->serverContainer), static_cast<QWidget*>(b->serverSelect),
                       static_cast<QWidget*>(b->serverBandwidth), static_cast<QWidget*>(b->customContainer),
                       static_cast<QWidget*>(b->customSelect), static_cast<QWidget*>(b->customAdd),
                       static_cast<QWidget*>(b->customRemove), static_cast<QWidget*>(b->customEdit),
                       static_cast<QWidget*>(b->channelContainer), static_cast<QWidget*>(b->channelSelect),
                       static_cast<QWidget*>(b->channelAdd), static_cast<QWidget*>(b->channelRemove),
                       static_cast<QWidget*>(b->channelEdit), static_cast<QWidget*>(b->streamUrlContainer),
                       static_cast<QWidget*>(b->streamKeyContainer), static_cast<QWidget*>(b->sharingContainer),
                       static_cast<QWidget*>(b->sharingUrlInput), static_cast<QWidget*>(b->sharingUrlOpen),
                       static_cast<QWidget*>(b->pageContainer), static_cast<QWidget*>(b->pageSelect)})
        w->setVisible(false);
}

// Refills the server, page and channel boxes from the provider. With block true the provider keeps
// its server and channel while this happens; with false the changes in the boxes reach
// signalMapper(), which copies the selected server and channel into the provider.
void StreamingSetup::updateUi(bool block)
{
    Provider* p = provider();
    if (!p)
        return;
    BaseWidget* b = m_ui->baseWidget;
    QPointer<StreamingSetup> alive(this);
    // blockSignals() returns the earlier state, and the end of this method restores it, so a block
    // that was already set when the call came is not lifted.
    const bool serversBlocked = b->serverSelect->blockSignals(block);
    const bool channelsBlocked = b->channelSelect->blockSignals(block);
    b->serverSelect->clear();
    for (const Server& s : p->servers())
        b->serverSelect->addItem(s.name, s.url);
    b->serverSelect->setCurrentText(p->serverName());

    b->pageSelect->clear();
    for (const Page& page : p->pages())
        b->pageSelect->addItem(page.name, QVariant::fromValue(page));
    b->pageSelect->setCurrentText(p->pageName());
    // Read after the page box has settled, because the channel list below is filtered by this page
    // for Facebook; other services list all their channels.
    const Page page = b->pageSelect->currentData(Qt::UserRole).value<Page>();

    b->channelSelect->clear();
    const QList<Channel> channels = p->channels();
    for (const Channel& c : channels)
        if (p->name() != QLatin1String("Facebook") || c.pageId == page.id)
            b->channelSelect->addItem(c.title, QVariant::fromValue(c));
    b->channelSelect->setCurrentText(p->title());

    b->sharingUrlInput->clear();
    const Channel current = b->channelSelect->currentData(Qt::UserRole).value<Channel>();
    // The sharing address always follows the channel that ended up selected; with none selected it
    // is taken from a default Channel.
    p->setSharingUrl(current.sharingUrl);
    b->sharingUrlInput->setText(p->sharingUrl());
    b->sharingUrlInput->setCursorPosition(0);

    // Rows that the flags allow are hidden while their list is empty and shown once it has
    // something. Rows without the flag are not touched, so enableUi() has to have set them before.
    if (p->name() != QLatin1String("Custom")) {
        const ViewFlags flags = p->viewFlags();
        if (flags & ViewServer)
            b->serverContainer->setVisible(!p->servers().isEmpty());
        if (flags & ViewChannel)
            b->channelContainer->setVisible(!p->channels().isEmpty());
        if (flags & ViewSharingUrl)
            b->sharingContainer->setVisible(!p->channels().isEmpty());
        if (flags & ViewPage)
            b->pageContainer->setVisible(!p->pages().isEmpty());
    }
    b->serverSelect->blockSignals(serversBlocked);
    b->channelSelect->blockSignals(channelsBlocked);
}

void StreamingSetup::updateChannelUi()
{
    BaseWidget* b = m_ui->baseWidget;
    b->channelSelect->clear();
    b->sharingUrlInput->clear();
    b->channelContainer->show();
    b->sharingContainer->show();
}

void StreamingSetup::errorMessage()
{
    m_splashWidget->stop();
    Provider* p = provider();
    if (!p)
        return;
    // The error is expected as "title,message" with exactly one comma. A text with no comma splits
    // into one part, one with two commas into three, and neither opens a box.
    const QStringList parts = p->errorString().split(QLatin1Char(','));
    if (parts.size() == 2)
        QMessageBox::warning(this, parts[0], parts[1], QMessageBox::Ok);
}

// Runs for each address the embedded page moves to during a sign-in. A true result is not yet the
// end of it: the controls appear only once the provider reports that it is connected.
void StreamingSetup::webAuthorizeUrlChange(const QUrl& url)
{
    if (!url.isValid())
        return;
    Provider* p = provider();
    if (!p)
        return;
    QPointer<StreamingSetup> alive(this);
    m_splashWidget->start();
    const bool ok = p->webAuthorize(url);
    if (!alive)
        return;
    if (!ok) {
        errorMessage();
    } else if (p->isConnected()) {
        enableUi();
        updateUi(false);
        if ((p->name() == QLatin1String("DailyMotion") && p->channels().isEmpty() && !p->categories().isEmpty()) ||
            (p->name() == QLatin1String("Facebook") && p->channels().isEmpty()))
            updateChannelUi();
    }
    m_splashWidget->stop();
    showStreamUrl();
    updateAddButton();
}

void StreamingSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Secrets the store has not told yet are asked for again (answered later, never waited for).
    fillInSecrets();
    // The codec lists are rebuilt first, and the selected entry is then recalled so that its
    // settings are chosen in the new lists.
    m_ui->encoderList->buildCodecs();
    if (QListWidgetItem* item = m_ui->presetList->currentItem()) {
        const bool removable = m_ui->removePreset->isEnabled();
        recall(item);
        m_ui->removePreset->setEnabled(removable);
    }
    updateAddButton();
}

void StreamingSetup::hideEvent(QHideEvent* event)
{
    // An open popup, such as that of a combo box, is a window of its own and could stay on the
    // screen after the dialog has gone.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QDialog::hideEvent(event);
}

// Presets.

QString StreamingSetup::presetAccount(const CodecPreset& preset, const QString& field)
{
    // A change of provider, name or address gives another account, and saveSetting() then drops
    // the old one. The four texts go into a single arg() call, so a preset name that contains "%3"
    // is not taken for a placeholder.
    return QStringLiteral("STREAMING/%1/%2/%3/%4")
        .arg(preset.streaming()->provider, preset.presetName, SecretMask::url(preset.streaming()->url), field);
}

// The item has no owner until the caller adds it to the list. The provider's name is kept in a
// role of its own, which recall() reads to find the provider.
QListWidgetItem* StreamingSetup::presetItem(const CodecPreset& preset, const QString& provider)
{
    auto* item = new QListWidgetItem(preset.presetName);
    item->setData(Qt::UserRole, QVariant::fromValue(preset));
    item->setData(ProviderRole, provider);
    return item;
}

void StreamingSetup::loadSetting()
{
    // With no interface the list is left alone, so entries added in this session survive a
    // reloadPresets().
    if (!m_outputInterface)
        return;
    m_ui->presetList->clear();
    const QJsonArray array = m_outputInterface->jsonObject().value(QStringLiteral("STREAMING")).toArray();
    m_storedAccounts.clear();
    {
        const QSignalBlocker blocker(m_ui->presetList);
        for (const QJsonValue& value : array) {
            CodecPreset preset = presetFromJson(value.toObject());
            CodecModel::Streaming* s = preset.streaming();
            // Plain secrets of earlier versions are used as they are and move at the next write.
            // A secret the store has not told stays empty until it does (fillInSecrets).
            if (s->key.isEmpty())
                s->key = CredentialStore::read(StreamingManager::credentialService(), presetAccount(preset, QStringLiteral("Key")));
            if (s->password.isEmpty())
                s->password = CredentialStore::read(StreamingManager::credentialService(), presetAccount(preset, QStringLiteral("Password")));
            // Noted even when no secret was found. saveSetting() compares this record with the
            // accounts then in use to find those that no entry needs any more.
            m_storedAccounts.insert(presetAccount(preset, QStringLiteral("Key")), secretLabel(preset.presetName));
            m_storedAccounts.insert(presetAccount(preset, QStringLiteral("Password")), secretLabel(preset.presetName));
            m_ui->presetList->addItem(presetItem(preset, s->provider));
        }
    }
    // Done after the blocker has ended, so that selecting the first row is reported and recall()
    // fills the page with it.
    if (m_ui->presetList->count() > 0)
        m_ui->presetList->setCurrentRow(0);
}

// saveSetting() appends to the array in the document, so this has to run before it; otherwise the
// earlier entries would stay in front of the new ones and appear twice.
void StreamingSetup::removeSetting()
{
    if (m_outputInterface)
        m_outputInterface->write(QStringLiteral("STREAMING"), QJsonArray());
}

void StreamingSetup::saveSetting()
{
    if (!m_outputInterface)
        return;
    QHash<QString, QString> accounts;
    for (int i = 0; i < m_ui->presetList->count(); ++i) {
        const CodecPreset preset = m_ui->presetList->item(i)->data(Qt::UserRole).value<CodecPreset>();
        const QString key = presetAccount(preset, QStringLiteral("Key"));
        const QString password = presetAccount(preset, QStringLiteral("Password"));
        const QString label = secretLabel(preset.presetName);
        // jsonFromPreset() writes both secrets empty, so without these two calls they would be
        // lost when the project is opened again.
        storeSecret(key, preset.streaming()->key, label);
        storeSecret(password, preset.streaming()->password, label);
        accounts.insert(key, label);
        accounts.insert(password, label);
        // The array is read back for each entry and grows by one: with three entries it is written
        // with one, two and then three objects.
        QJsonArray array = m_outputInterface->jsonObject().value(QStringLiteral("STREAMING")).toArray();
        array.append(jsonFromPreset(preset));
        m_outputInterface->write(QStringLiteral("STREAMING"), array);
    }
    // An entry whose account changed loses the secrets of the old one (those the store has
    // told: one it has not may be the secret the entry still needs, its new account empty
    // until the operator types it again). A removed entry's go whatever the store has told
    // (removeSecrets).
    const QString service = StreamingManager::credentialService();
    for (auto it = m_storedAccounts.cbegin(); it != m_storedAccounts.cend(); ++it)
        if (!accounts.contains(it.key()) && CredentialStore::lookUp(service, it.key()).known())
            CredentialStore::remove(service, it.key(), it.value());
    // If an entry's server address changes from A to B, its two accounts with A are missing from
    // the new record and were handled above, while an account that another entry still uses is
    // present and stays. This record is the starting point for the next save.
    m_storedAccounts = accounts;
}

QString StreamingSetup::secretLabel(const QString& presetName)
{
    return tr("the streaming entry “%1”").arg(presetName);
}

void StreamingSetup::storeSecret(const QString& account, const QString& secret, const QString& label)
{
    const QString service = StreamingManager::credentialService();
    const StoredSecret stored = CredentialStore::lookUp(service, account);
    if (!secret.isEmpty()) {
        // Each save passes through all entries, so a secret that the store already holds with the
        // same value is not written again.
        if (stored.state != SecretState::Read || stored.value != secret)
            CredentialStore::write(service, account, secret, label);
    } else if (stored.state == SecretState::Read) {
        // An empty value is a removal only of a secret the store has told.
        CredentialStore::remove(service, account, label);
    }
}

// The accounts are built from the preset, so it must still have the provider, name and address
// under which its secrets were stored.
void StreamingSetup::removeSecrets(const CodecPreset& preset)
{
    const QString service = StreamingManager::credentialService();
    for (const QString& field : {QStringLiteral("Key"), QStringLiteral("Password")})
        CredentialStore::remove(service, presetAccount(preset, field), secretLabel(preset.presetName));
}

// Runs when the dialog is shown and whenever the credential store has answered. Only empty secrets
// are looked up, so it can run any number of times. Entries come first, then custom servers and
// fixed destinations, and last the page, which draws on what was just completed.
void StreamingSetup::fillInSecrets()
{
    const QString service = StreamingManager::credentialService();
    const auto fill = [&service](QString& secret, const QString& account) {
        if (!secret.isEmpty())
            return false;
        const StoredSecret stored = CredentialStore::lookUp(service, account);
        if (stored.state != SecretState::Read || stored.value.isEmpty())
            return false;
        secret = stored.value;
        return true;
    };
    QListWidget* list = m_ui->presetList;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // This is a copy; a change reaches the list only through setData() below. That doesn't
        // change the current row, so no entry is recalled by it.
        CodecPreset preset = item->data(Qt::UserRole).value<CodecPreset>();
        CodecModel::Streaming* s = preset.streaming();
        // Two separate statements rather than one joined by ||, which would skip the password
        // whenever the key had been filled.
        const bool key = fill(s->key, presetAccount(preset, QStringLiteral("Key")));
        const bool password = fill(s->password, presetAccount(preset, QStringLiteral("Password")));
        if (key || password)
            item->setData(Qt::UserRole, QVariant::fromValue(preset));
    }
    // The custom servers' secrets, as the server store has them now.
    BaseWidget* base = m_ui->baseWidget;
    if (StreamingManager* store = StreamingManager::instance()) {
        store->fillInSecrets();
        for (const ServerInfo& info : qAsConst(store->m_serverInfos)) {
            // Servers are matched by title. A title that is no longer in the box, as after a
            // rename, is skipped, because m_serverInfos still holds the servers as they were last
            // loaded.
            const int index = base->customSelect->findText(info.channel.title);
            if (index < 0)
                continue;
            Channel channel = base->customSelect->itemData(index, ChannelRole).value<Channel>();
            OAuth auth = base->customSelect->itemData(index, AuthRole).value<OAuth>();
            if (channel.streamKey.isEmpty() && !info.channel.streamKey.isEmpty()) {
                channel.streamKey = info.channel.streamKey;
                base->customSelect->setItemData(index, QVariant::fromValue(channel), ChannelRole);
            }
            if (auth.password.isEmpty() && !info.auth.password.isEmpty()) {
                auth.password = info.auth.password;
                base->customSelect->setItemData(index, QVariant::fromValue(auth), AuthRole);
            }
        }
    }
    // The fixed-list destinations' keys.
    for (Provider* p : qAsConst(m_providers))
        if (dynamic_cast<SimpleProvider*>(p) && p->streamKey().isEmpty()) {
            const QString key = StreamKeys::read(p->name());
            if (!key.isEmpty())
                p->setStreamKey(key);
        }
    // The destination on the page, where the operator has not typed anything.
    Provider* p = provider();
    if (!p)
        return;
    if (p->name() == QLatin1String("Custom")) {
        // The selected row was completed just above, so the provider gets address and secrets from
        // it in one go. A provider that already has a key is left as it is.
        if (p->streamKey().isEmpty() && base->customSelect->currentIndex() >= 0)
            setFromCustom(base->customSelect->currentData(ChannelRole).value<Channel>(),
                          base->customSelect->currentData(AuthRole).value<OAuth>());
    } else if ((p->viewFlags() & ViewStreamKey) && base->streamKey->text().isEmpty()) {
        base->streamKey->setText(p->streamKey());
    }
    showStreamUrl();
    updateAddButton();
}

// Puts an entry back on the page. The order is needed: choosing the provider refills the lists
// that the later calls select from, and choosing the page refills the channels. The entry's own
// address and key are not applied here; the provider gets its values from these choices.
void StreamingSetup::recall(QListWidgetItem* item)
{
    CodecPreset preset = item->data(Qt::UserRole).value<CodecPreset>();
    m_ui->encoderList->presetToUi(&preset);
    const QString name = item->data(ProviderRole).toString();
    BaseWidget* b = m_ui->baseWidget;
    for (int i = 0; i < b->providerSelect->count(); ++i) {
        const QVariant data = b->providerSelect->itemData(i, Qt::UserRole);
        // Passes over the separator, whose row has no provider.
        if (!data.isValid() || !data.value<void*>())
            continue;
        auto* p = static_cast<Provider*>(data.value<void*>());
        if (p->name() != name)
            continue;
        QPointer<StreamingSetup> alive(this);
        // If the row changes, ProviderChange runs inside this call and may wait for a service, so
        // the dialog is tested again before the other boxes are touched.
        b->providerSelect->setCurrentIndex(i);
        if (!alive)
            return;
        if (name == QLatin1String("Custom"))
            b->customSelect->setCurrentText(preset.streaming()->serverName);
        // An entry has one serverName for both boxes: updatePreset() fills it from customSelect
        // for "Custom" and from serverSelect for the rest.
        b->serverSelect->setCurrentText(preset.streaming()->serverName);
        b->pageSelect->setCurrentText(preset.streaming()->pageName);
        b->channelSelect->setCurrentText(preset.streaming()->channelName);
        break;
    }
}

void StreamingSetup::updatePreset()
{
    QObject* from = sender();
    QListWidget* list = m_ui->presetList;
    if (from == m_ui->addPreset) {
        Provider* p = provider();
        if (!p)
            return;
        CodecPreset preset = m_ui->encoderList->codecPreset();
        for (int i = 0; i < list->count(); ++i) {
            const CodecPreset listed = list->item(i)->data(Qt::UserRole).value<CodecPreset>();
            // Address and key together make the destination: the same address with another key is
            // accepted, the same pair is turned down.
            if (listed.streaming()->url == p->streamUrl() && listed.streaming()->key == p->streamKey()) {
                QMessageBoxEx::information(nullptr, tr("Streaming"), tr("Check same streaming url!"));
                return;
            }
        }
        // a codec preset the encoder cannot open is turned down here, not when going live
        const QString problem = PresetCheck::videoProblem(preset);
        if (!problem.isEmpty()) {
            QMessageBoxEx::warning(this, tr("Streaming"),
                                   tr("This codec preset cannot be used for streaming: %1.").arg(problem));
            return;
        }
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        const QString base = m_ui->presetName->text().isEmpty() ? tr("Untitled") : m_ui->presetName->text();
        // With one "Untitled" in the list the next becomes "Untitled 2". The name is part of the
        // credential account, so entries with the same provider and address need different names
        // to keep their secrets apart.
        preset.presetName = uniqueName(base, names);
        CodecModel::Streaming* s = preset.streaming();
        s->enabled = true;
        s->url = p->streamUrl();
        s->key = p->streamKey();
        s->authorized = p->isAuthorized();
        s->username = p->id();
        s->password = p->password();
        s->provider = p->name();
        BaseWidget* b = m_ui->baseWidget;
        // For "Custom" this is the server's title, by which updateEntriesOfServer() later finds
        // the entries to change.
        s->serverName = p->name() == QLatin1String("Custom") ? b->customSelect->currentText() : b->serverSelect->currentText();
        s->pageName = b->pageSelect->currentText();
        s->channelName = b->channelSelect->currentText();
        QListWidgetItem* item = presetItem(preset, p->name());
        list->addItem(item);
        // Selecting the item runs this slot again with the list as sender, which recalls the new
        // entry and enables the remove button before the entry is saved.
        list->setCurrentItem(item);
        removeSetting();
        saveSetting();
    } else if (from == m_ui->removePreset) {
        QListWidgetItem* item = list->currentItem();
        if (!item)
            return;
        QPointer<StreamingSetup> alive(this);
        if (QMessageBoxEx::question(this, tr("Preset"), tr("Are you sure you want to remove this item?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes || !alive)
            return;
        // The entry's secrets go with it, also those the store has not told yet (they wait
        // for it as a typed secret does).
        removeSecrets(item->data(Qt::UserRole).value<CodecPreset>());
        // takeItem() gives the item out of the list's ownership, so it has to be deleted here. If
        // another row becomes current, this slot runs for it within the call, and the check below
        // settles the button for an empty list.
        delete list->takeItem(list->row(item));
        if (list->count() == 0)
            m_ui->removePreset->setEnabled(false);
        removeSetting();
        saveSetting();
    } else if (from == m_ui->encoderList) {
        updateAddButton();
    } else if (from == list) {
        // A double click arrives here too and applies the entry that is already current, for which
        // no change of row would be reported. A null item means that the list has no current row,
        // as after clear().
        QListWidgetItem* item = list->currentItem();
        if (!item) {
            m_ui->removePreset->setEnabled(false);
            return;
        }
        recall(item);
        m_ui->removePreset->setEnabled(true);
    }
}

// The copies carry the secrets as far as they are known, unlike the stored form.
QList<CodecPreset> StreamingSetup::codecPresets() const
{
    QList<CodecPreset> presets;
    for (int i = 0; i < m_ui->presetList->count(); ++i)
        presets << m_ui->presetList->item(i)->data(Qt::UserRole).value<CodecPreset>();
    return presets;
}

// With the signals blocked no entry is recalled, and nothing is written to the project or the
// credential store.
void StreamingSetup::setCodecPresets(const QList<CodecPreset>& presets)
{
    const QSignalBlocker blocker(m_ui->presetList);
    m_ui->presetList->clear();
    for (const CodecPreset& preset : presets)
        m_ui->presetList->addItem(presetItem(preset, preset.streaming()->provider));
}

void StreamingSetup::reloadPresets()
{
    // The default provider is set before the entries load: a first entry then overrides it through
    // recall(), and with an empty list it stays.
    if (!m_providers.isEmpty())
        m_ui->baseWidget->providerSelect->setCurrentText(m_providers.last()->displayName());
    m_ui->presetName->clear();
    loadSetting();
}

void StreamingSetup::existingDirectory()
{
    // The search starts in the default folder, not in the one now entered. Cancelling gives an
    // empty text, which keeps the entered folder.
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Open Directory"), moviesFolder(),
                                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!dir.isEmpty())
        m_ui->folder->setText(dir);
}

void StreamingSetup::showNamingEdit()
{
    // A temporary preset, made from the form and marked as a local recording instead of a stream,
    // gives the naming dialog its values. Only the file tag comes back, and only when the dialog
    // is accepted.
    CodecPreset preset = m_ui->encoderList->codecPreset();
    preset.presetName = m_ui->presetName->text().isEmpty() ? tr("Untitled") : m_ui->presetName->text();
    *preset.container() = m_ui->containerList->currentText();
    preset.local()->enabled = true;
    preset.local()->path = m_ui->folder->text();
    preset.local()->fileTag = m_ui->fileTag->text();
    preset.streaming()->enabled = false;
    FileNamingDialog dialog(this, &preset, nullptr);
    if (dialog.exec() == QDialog::Accepted)
        m_ui->fileTag->setText(dialog.fileTag());
}
