#pragma once
// Speech to text through the cloud speech service: a token request, then a recognition
// request that uploads one WAV recording (16 kHz, 16-bit, mono) and answers with the text.
// Both requests run asynchronously on the caller's event loop, each limited to 30 s; a new
// recognition, cancel() or the client's end drops the running one, and nothing of it is heard
// afterwards. The subscription key lives in the credential store; the endpoints and the
// language are settings. Neither the replies nor the recognised text are logged.
//
// Settings (the application's default scope): "speechTokenHost", "speechRecognitionHost" (a
// scheme, host and optional port; HTTPS, or HTTP to the loopback address only),
// "speechLanguage" (default: the system locale as "ll-CC"). A key found under
// "speechSubscriptionKey" is moved into the credential store and removed from the settings.
//
// Thread: the user-interface thread (or any one thread with an event loop).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
#include <QNetworkReply>

class SpeechClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QUrl tokenHost;
        QUrl recognitionHost;
        QString language;
        QString subscriptionKey;
        int timeoutMs = 30000;
    };

    static constexpr const char* TokenPath = "/sts/v1.0/issuetoken";
    static constexpr const char* RecognitionPath = "/speech/recognition/conversation/cognitiveservices/v1";
    // Where the subscription key is kept in the credential store.
    static constexpr const char* KeyService = "tq.speech";
    static constexpr const char* KeyAccount = "subscription";

    explicit SpeechClient(QObject* parent = nullptr);
    ~SpeechClient() override;

    // The stored settings and key.
    static Settings storedSettings();
    static void storeSubscriptionKey(const QString& key);
    static QString defaultLanguage();

    // The settings of the next recognition (storedSettings() by default).
    void setSettings(const Settings& settings) { m_settings = settings; }
    const Settings& settings() const { return m_settings; }

    // Sends one recording; a running recognition is dropped first. Ends with recognized() or
    // failed(), never both, never inside this call.
    void recognize(const QByteArray& wav);
    void cancel();
    bool isBusy() const { return m_token || m_recognition; }

    // The 44-byte header of a 16 kHz 16-bit mono WAV file with dataSize bytes of samples.
    static QByteArray wavHeader(int dataSize);
    // The "DisplayText" of a reply whose "RecognitionStatus" is exactly "Success"; found false
    // for every other reply.
    static QString recognisedText(const QByteArray& reply, bool* found);
    // Whether a host may be sent the key: HTTPS, or HTTP to the loopback address.
    static bool isAllowedHost(const QUrl& host);

signals:
    // The recognised text; empty when the service recognised nothing.
    void recognized(const QString& text);
    void failed(const QString& reason);

private:
    void tokenFinished();
    void recognitionFinished();
    void fail(const QString& reason);
    static QString replyError(QNetworkReply* reply);
    QNetworkReply* post(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body);

    Settings m_settings;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_token;
    QPointer<QNetworkReply> m_recognition;
    QByteArray m_wav;
};
