#pragma once
// The network input page of a CAM slot in the input configuration dialog: a stream address
// (RTMP, RTSP, MMS, TCP, UDP, HTTP), an SRT connection in one of three modes, or an HLS play
// list (network or local file) with its entries and variant streams. Connecting opens a new
// movie source in the slot and writes its "CAMERA" entry; disconnecting empties the slot and
// removes the entry. Each address kind keeps a list of recently connected addresses in the
// application settings; the lists hold addresses without user information and secret query
// items, whose full form stays in the credential store keyed by the listed address.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include "libcommon/presets/MediaPreset.h"
#include "libingest/ndi/NdiInfo.h"

#include <QTimer>
#include <QWidget>

class CheckBox;
class ComboBox;
class ListWidget;
class MediaGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

struct Ui_NetworkConfig {
    QGridLayout* gridLayout = nullptr;
    QLabel* label_4 = nullptr;
    ComboBox* networkList = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    // Stream
    QWidget* stream = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* hostAddress = nullptr;
    QComboBox* transport = nullptr;
    QListWidget* urlList = nullptr;
    QPushButton* connect = nullptr;
    // SRT
    QWidget* srt = nullptr;
    QLabel* label_7 = nullptr;
    QLineEdit* srtAddress = nullptr;
    QComboBox* srtMode = nullptr;
    QListWidget* srtList = nullptr;
    QPushButton* srtConnect = nullptr;
    // HLS
    QWidget* hls = nullptr;
    QLabel* label_6 = nullptr;
    QLineEdit* hlsAddress = nullptr;
    QToolButton* hlsLocalFile = nullptr;
    QSplitter* splitter_2 = nullptr;
    QListWidget* hlsRecentUrls = nullptr;
    QListWidget* hlsPlaylist = nullptr;
    QPushButton* hlsConnect = nullptr;
    QComboBox* hlsBandwidth = nullptr;
    // NDI
    QWidget* ndi = nullptr;
    QLabel* audioListLabel = nullptr;
    ComboBox* audioList = nullptr;
    QLabel* channelsLabel = nullptr;
    ComboBox* channels = nullptr;
    CheckBox* lowBandwidth = nullptr;
    CheckBox* audioOnly = nullptr;
    QLabel* label = nullptr;
    QToolButton* refresh = nullptr;
    CheckBox* premultipliedAlpha = nullptr;
    QSplitter* splitter = nullptr;
    ListWidget* ndiNames = nullptr;
    ListWidget* ndiInputs = nullptr;
    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

class NetworkConfig : public QWidget {
    Q_OBJECT
public:
    // The network kinds, in list order (entry data = sub-page index).
    enum NetworkKind { Stream, Srt, Hls, Ndi };

    explicit NetworkConfig(QWidget* parent = nullptr);
    ~NetworkConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);
    int currentNetworkType() const;
    void setCurrentNetworkType(int type);
    Ui_NetworkConfig* form() const { return ui; }

    // A bit rate in decimal units with one decimal ("800 bit/s", "2.3 Mbit/s").
    static QString bitRateText(qint64 bitsPerSecond);
    // A size in binary units with one decimal: "800.0bytes", "2.0KB", "1.4MB" (the unit is
    // chosen before rounding, so 1048575 reads "1024.0KB").
    static QString sizeText(qint64 bytes);
    // The item text of a stored SRT entry ("[listener] srt://host:port"), empty when the entry
    // does not split into address and query; mode gets the entry's mode word (empty: none).
    static QString srtItemText(const QString& entry, QString* mode);

public slots:
    void hlsLocalFile();
    void hlsConnectHost(bool value);
    void connectHost(bool value);
    void srtConnectHost(bool value);
    void transportChange();
    void hlsUrlChange();
    void urlChange();
    void srtUrlChange();
    void showContextMenu(const QPoint& p);
    void networkTypeChange(int value);
    void ndiChange(QList<NdiInfo> ndiInfos);
    void ndiChange(QListWidgetItem* current, QListWidgetItem* previous);
    // Opens the chosen NDI source (null: the current one, when there is one).
    void ndiDeviceChange(QListWidgetItem* current);
    void ndiBandwidthChange();
    void ndiRefreshTimer();
    void ndiDeviceChangeTimer();
    void ndiRefresh();
    void initNdiFinder();
    void bandwidthChange(int idx);
    void premultipliedChange(bool value);
    void mediaChanged(int notify, MediaGroup* media);
    void audioDeviceChange(int idx);
    void channelsChange(int idx);

    // Whether a search started within the last second (a refresh then starts none).
    bool searching() const { return m_searchTimer.isActive(); }

private:
    MediaGroup* group() const;
    void rebuildRecent(int kind, bool selectSrt);
    void fillPlaylist(MediaGroup* group);
    void fillBandwidth(MediaGroup* group);
    // Opens the preset in the slot; true when the slot took it (then saved to the project).
    bool open(MediaPreset& preset);
    // Adds the address to a recent list (secrets to the credential store); the listed form.
    QString remember(const QString& key, const QString& address);
    void forget(const QString& key, const QString& listed);
    // The full address of a listed one (its secrets back from the credential store).
    static QString recall(const QString& key, const QString& listed);
    void refuse(QPushButton* button);
    void restoreSrt(const QString& path);
    void restoreNdi(MediaPreset* running);
    void showChannels(const MediaModel::AudioDevice& device);
    void addNdiSources(const NdiInfo& info, const QString& display, bool setOptions, MediaPreset* running);
    // The NDI source preset of a source list item.
    MediaPreset ndiPreset(QListWidgetItem* item) const;

    Ui_NetworkConfig* ui;
    QString m_lastNdiMachine;
    QTimer m_searchTimer;
    QTimer m_sourceTimer;
    int m_layoutType = 0;
    int m_layoutIndex = 0;
    bool m_loading = false;
};
