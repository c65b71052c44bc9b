#pragma once
// The update checker a window owns: checks the feed once, silently, 1000 ms after it was made
// and again on the menu's request, offers a newer version (unless the user skipped it and the
// check is silent), downloads and verifies its package and hands over to the installed copy's
// second stage, which replaces the program and starts it again.
//
// Owned by its window (Qt parent). Thread: the user-interface thread; the dialogs run nested
// modal loops inside the feed reply's slot.

#include <QObject>
#include <QPixmap>
#include <QSettings>
#include <QString>
#include <QStringList>

class Appcast;
class Downloader;
class QNetworkAccessManager;
class QNetworkReply;

class Updater : public QObject {
    Q_OBJECT
public:
    explicit Updater(QObject* parent = nullptr);
    ~Updater() override;

    // Set by the host: the application icon (owned) and the complete feed address (empty: no
    // check sends anything).
    QPixmap* icon = nullptr;
    QString feedUrl;

    // The raw 32-byte key packages must be signed with; handed to the downloader.
    void setPublicKey(const QByteArray& key);
    // True while a check runs (from its request until its dialogs closed).
    bool isBusy() const { return busy; }

    void checkForUpdates(const Appcast& appcast);
    void downloadAndInstall(const Appcast& appcast);
    void reLaunch(const QString& packagePath);

    // True when this run is the second stage of an update (seven arguments, "update" second):
    // the stage has then run, checking the package against key (the raw 32-byte key this
    // program trusts), and main ends.
    static bool isUpdateMode(int argc, char** argv, const QByteArray& key);
    static QString moduleVersion();

public slots:
    void updateCheck(bool silent);
    void updateCheck();
    void appcastDownloaded(QNetworkReply* reply);

private:
    QStringList ignoredVersions;
    QString language = QStringLiteral("en");
    QSettings settings;
    QNetworkAccessManager* m_network = nullptr;
    Downloader* m_downloader = nullptr;
    bool busy = false;
    bool silent = true;
};
