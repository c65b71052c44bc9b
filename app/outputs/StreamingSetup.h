#pragma once
// The streaming dialog: the project's streaming presets, each a codec preset paired with one
// destination, a service of the built-in catalogue or a custom server of the operator's own.
// The presets are kept in the project document under "STREAMING", their stream keys and
// passwords in the credential store. The dialog owns every destination provider and serves
// them as their view: network access, the web sign-in dialog and the best-server test.
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"
#include "app/project/OutputInterface.h"
#include "libcommon/presets/CodecPreset.h"

#include <QDialog>
#include <QHash>
#include <QList>

class BandwidthWidget;
class QListWidgetItem;
class QNetworkAccessManager;
class SplashWidget;
class Ui_StreamingSetup;
class WebDialog;

class StreamingSetup : public QDialog, public ViewInterface {
    Q_OBJECT
public:
    // Signal-mapper ids of the provider form's widgets.
    enum Action : int {
        ProviderChange = 0x40,
        AuthorizeClick = 0x80,
        SignUpClick = 0x200,
        ServerChange = 0x400,
        ServerBandwidthClick = 0x800,
        CustomChange = 0x1000,
        CustomAddClick = 0x2000,
        CustomRemoveClick = 0x4000,
        CustomEditClick = 0x8000,
        ChannelChange = 0x10000,
        ChannelAddClick = 0x20000,
        ChannelRemoveClick = 0x40000,
        ChannelEditClick = 0x80000,
        SharingUrlOpenClick = 0x200000,
        PageChange = 0x400000,
        PageReloadClick = 0x800000,
        StreamKeyEdit = 0x1000000,
    };

    StreamingSetup(QWidget* parent, OutputInterface* outputInterface);
    ~StreamingSetup() override;

    // After a project load: the last provider again, an empty name, the project's presets.
    void reloadPresets();
    // Every listed preset with its streaming target, in list order.
    QList<CodecPreset> codecPresets() const;
    // Test seam: the list holds these presets, as if the operator had added them.
    void setCodecPresets(const QList<CodecPreset>& presets);

    Ui_StreamingSetup* form() const { return m_ui; }
    const QList<Provider*>& providers() const { return m_providers; }
    Provider* provider();
    BandwidthWidget* bandwidthWidget() const { return m_bandwidthWidget; }
    WebDialog* webDialog() const { return m_webDialog; }

    // Providers' view.
    QNetworkAccessManager* networkManager() override;
    void openWebAuthorize(const QUrl& url) override;
    void closeWebAuthorize() override;
    void bandwidthTest() override;

    // The credential-store account of a preset's secret ("Key" or "Password").
    static QString presetAccount(const CodecPreset& preset, const QString& field);
    // What a preset's secrets are to the operator, in the credential store's words.
    static QString secretLabel(const QString& presetName);
    // Names provider.name() orders by.
    static bool caseCompare(Provider* a, Provider* b);

private slots:
    void signalMapper(int id);
    void webAuthorizeUrlChange(const QUrl& url);
    void updatePreset();
    void existingDirectory();
    void showNamingEdit();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initializeUi();
    void initializeProvider();
    void enableUi();
    void disableUi();
    void updateUi(bool block);
    void updateChannelUi();
    void errorMessage();
    void loadSetting();
    void saveSetting();
    void removeSetting();
    // Writes a preset's secret when the store does not hold it already; an empty one removes
    // only a secret the store has told (one it has not is left as it is).
    void storeSecret(const QString& account, const QString& secret, const QString& label);
    // Removes the secrets of a preset the operator removed, told by the store or not.
    void removeSecrets(const CodecPreset& preset);
    // Takes the secrets the credential store has told since into the presets, the custom
    // servers and the fixed-list destinations that lack them; asks again for those it has not.
    void fillInSecrets();
    void recall(QListWidgetItem* item);
    void setFromCustom(const Channel& channel, const OAuth& auth);
    // The streaming entries of the custom server once titled oldTitle take its edited address,
    // key and sign-in (a key typed again after the store lost it reaches them), and are saved.
    void updateEntriesOfServer(const QString& oldTitle, const Channel& channel);
    void pageChange();
    void showStreamUrl();
    void updateAddButton();
    void addCustomServer();
    void editCustomServer();
    // The channel chosen in the channel list as p knows it, or null.
    const ChannelDesc* chosenChannel(Provider* p) const;
    // Sends desc to p by send behind the splash: done, p takes its title and the page is
    // updated (block as for updateUi), else p's error is shown. Returns at once when the dialog
    // was closed meanwhile; the caller checks that again.
    void sendChannel(Provider* p, ChannelDesc desc, bool (Provider::*send)(const ChannelDesc&), bool block);
    QListWidgetItem* presetItem(const CodecPreset& preset, const QString& provider);

    Ui_StreamingSetup* m_ui;
    SplashWidget* m_splashWidget = nullptr;
    BandwidthWidget* m_bandwidthWidget = nullptr;
    WebDialog* m_webDialog = nullptr;
    QNetworkAccessManager* m_networkAccessManager = nullptr;
    QList<Provider*> m_providers;
    OutputInterface* m_outputInterface;
    // Credential-store accounts of the secrets written at the last save, with their labels.
    QHash<QString, QString> m_storedAccounts;
};
