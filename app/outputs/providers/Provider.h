#pragma once
// The base of every streaming destination: one account (OAuth), the destination chosen
// (Channel, Server, Page) and the lists the streaming destinations dialog offers (ingest
// servers, channels, pages, live events, categories, privacy choices). The dialog drives a
// provider only through the virtual operations; the provider reaches back through
// ViewInterface. Service providers talk to their web APIs with the four request methods, each
// waiting for one JSON reply, and test every reply with errorCheck.
//
// A request that times out is aborted and released; a provider or dialog deleted while a
// request waits is noticed by the caller through a QPointer (see alive()). Tokens never reach a
// log: addresses are written without their query.
//
// Thread: the user-interface thread.

#include <QFlags>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QNetworkRequest>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

struct Channel {
    QString pageId;
    QString channelId;
    QString title;
    QString sharingUrl;
    QString streamUrl;
    QString streamKey;
    QString name;
    QString displayName;
};

struct ChannelDesc {
    QString id;
    QString title;
    QString description;
    QString privacy;
    QString startTime;
    QString endTime;
    QString tags;
    QString category;
    QString streamType;
    bool isDefault = false;
    QString liveChatId;

    // Equal in every field but streamType.
    bool operator==(const ChannelDesc& other) const;
    bool operator!=(const ChannelDesc& other) const { return !(*this == other); }
};

struct OAuth {
    QString clientId;
    QString clientSecret;
    QString accessToken;
    QString code;
    QString userId;
    QString password;
    bool authorized = false;
};

struct Page {
    QString accessToken;
    QString name;
    QString id;
};

struct Server {
    QString name;
    QString url;
};

struct Category {
    QString text;
    QString value;
};

struct Privacy {
    QString text;
    QString value;
};

Q_DECLARE_METATYPE(Channel)
Q_DECLARE_METATYPE(OAuth)
Q_DECLARE_METATYPE(Page)

// Which parts of the provider form (bits 0 to 23) and of the event editor (bits 24 to 30) the
// dialog shows; UseWebAuthorize chooses the browser sign-in.
enum ViewFlag : unsigned {
    ViewServer = 0x1,
    ViewCustom = 0x2,
    ViewChannel = 0x4,
    ViewStreamUrl = 0x8,
    ViewStreamKey = 0x10,
    ViewSharingUrl = 0x20,
    ViewPage = 0x40,
    ViewAuthorize = 0x80,
    UseWebAuthorize = 0x100,
    ViewSignUp = 0x200,
    ViewServerSelect = 0x400,
    ViewServerBandwidth = 0x800,
    ViewCustomSelect = 0x1000,
    ViewCustomAdd = 0x2000,
    ViewCustomRemove = 0x4000,
    ViewCustomEdit = 0x8000,
    ViewChannelSelect = 0x10000,
    ViewChannelAdd = 0x20000,
    ViewChannelRemove = 0x40000,
    ViewChannelEdit = 0x80000,
    ViewSharingUrlInput = 0x100000,
    ViewSharingUrlOpen = 0x200000,
    ViewPageSelect = 0x400000,
    ViewPageReload = 0x800000,
    EventTitle = 0x1000000,
    EventTime = 0x2000000,
    EventDescription = 0x4000000,
    EventTag = 0x8000000,
    EventPrivacy = 0x10000000,
    EventCategory = 0x20000000,
    EventStreamType = 0x40000000,
};
Q_DECLARE_FLAGS(ViewFlags, ViewFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ViewFlags)

// What a provider asks of its dialog. The debug hooks receive replies and stream keys: they
// stay empty and are never wired to a log.
class ViewInterface {
public:
    virtual QNetworkAccessManager* networkManager() = 0;
    virtual void openWebAuthorize(const QUrl& url) = 0;
    virtual void closeWebAuthorize() = 0;
    virtual void bandwidthTest() {}
    virtual void debugStringList(const QString& context, const QStringList& values);
    virtual void debugJsonObject(const QString& context, const QJsonObject& reply);
    virtual void debugJsonArray(const QString& context, const QJsonArray& reply);

protected:
    ~ViewInterface() = default;
};

class Provider : public QObject {
    Q_OBJECT
public:
    // The longest a request waits for its reply, in ms.
    static constexpr int DefaultRequestTimeout = 30000;

    Provider(ViewInterface* view, const QString& name);
    ~Provider() override;

    virtual bool authorize(const QString& userId, const QString& password);
    virtual bool webAuthorize(const QUrl& url);
    virtual bool isAuthorized() { return m_auth.authorized; }
    virtual void setAuthorized(bool authorized) { m_auth.authorized = authorized; }
    virtual bool update() { return true; }
    virtual bool channelAdd(const ChannelDesc&) { return true; }
    virtual bool channelRemove(const ChannelDesc&) { return true; }
    virtual bool channelEdit(const ChannelDesc&) { return true; }
    virtual bool isConnected() { return false; }
    virtual bool revoke() { return true; }
    virtual const QString& id() { return m_auth.userId; }
    virtual void setId(const QString& value) { m_auth.userId = value; }
    virtual const QString& password() { return m_auth.password; }
    virtual void setPassword(const QString& value) { m_auth.password = value; }
    virtual const QString& streamUrl() { return m_channel.streamUrl; }
    virtual void setStreamUrl(const QString& value) { m_channel.streamUrl = value; }
    virtual const QString& streamKey() { return m_channel.streamKey; }
    virtual void setStreamKey(const QString& value) { m_channel.streamKey = value; }
    virtual const QString& sharingUrl() { return m_channel.sharingUrl; }
    virtual void setSharingUrl(const QString& value) { m_channel.sharingUrl = value; }
    virtual const QString& serverName() { return m_server.name; }
    virtual void setServerName(const QString& value) { m_server.name = value; }
    virtual const QString& title() { return m_channel.title; }
    virtual void setTitle(const QString& value) { m_channel.title = value; }
    virtual const QString& pageName() { return m_page.name; }
    virtual void setPageName(const QString& value) { m_page.name = value; }
    virtual const QString& pageId() { return m_page.id; }
    virtual void setPageId(const QString& value) { m_page.id = value; }
    virtual const QString& pageToken() { return m_page.accessToken; }
    virtual void setPageToken(const QString& value) { m_page.accessToken = value; }
    virtual const QString& channelId() { return m_channel.channelId; }
    virtual void setChannelId(const QString& value) { m_channel.channelId = value; }
    virtual const QUrl& homeUrl() { return m_homeUrl; }
    virtual QList<Category>& categories() { return m_categories; }
    virtual QList<ChannelDesc>& channelDescs() { return m_channelDescs; }
    virtual QList<Channel>& channels() { return m_channels; }
    virtual QList<Server>& servers() { return m_servers; }
    virtual QList<Page>& pages() { return m_pages; }
    // The first event of that id, null when there is none; valid until the list changes.
    virtual const ChannelDesc* currentChannelDesc(const QString& id);
    virtual QList<Privacy>& privacies() { return m_privacies; }
    virtual const QString& name() { return m_name; }
    virtual const QString& displayName() { return m_displayName; }
    virtual const QPixmap& icon() { return m_icon; }
    virtual ViewFlags& viewFlags() { return m_flags; }
    virtual int eventFlags(bool editing) const;
    virtual const QString& errorString() { return m_errorString; }

    // The access token (empty while signed out).
    const QString& accessToken() const { return m_auth.accessToken; }

    // How long a request waits, in ms (tests shorten it).
    void setRequestTimeout(int ms) { m_requestTimeout = ms; }
    int requestTimeout() const { return m_requestTimeout; }

    // An address as it may be logged: without query or fragment, which may carry tokens.
    static QString redacted(const QUrl& url);

protected:
    QJsonObject get(const QNetworkRequest& request);
    QJsonObject put(const QNetworkRequest& request, const QByteArray& body);
    QJsonObject post(const QNetworkRequest& request, const QByteArray& body);
    QJsonObject deleteResource(const QNetworkRequest& request);
    // A GET whose reply is a JSON array.
    QJsonArray getArray(const QNetworkRequest& request);

    // True when the reply is an error reply of a service, or when the last request failed
    // (time-out, network failure, HTTP error status) without one; m_errorString then holds
    // "<context>,<detail>". False leaves the previous text.
    bool errorCheck(const QJsonObject& reply, const QString& context);

    // Takes a reply this provider sent by itself (not through the request methods) as the last
    // request: errorCheck then reports its failure.
    void noteReply(const QNetworkReply* reply);

    // A form body of key and value pairs, values percent-encoded (UTF-8).
    static QByteArray formBody(const QList<QPair<QString, QString>>& items);
    static QNetworkRequest formRequest(const QUrl& url);
    static QNetworkRequest jsonRequest(const QUrl& url);

    ViewInterface* m_view;
    ViewFlags m_flags;
    QPixmap m_icon;
    OAuth m_auth;
    QUrl m_homeUrl;
    Channel m_channel;
    Server m_server;
    Page m_page;
    QList<Category> m_categories;
    QList<ChannelDesc> m_channelDescs;
    QList<Channel> m_channels;
    QList<Server> m_servers;
    QList<Page> m_pages;
    QList<Privacy> m_privacies;
    QString m_errorString;
    QString m_name;
    QString m_displayName;

private:
    enum class Method { Get, Put, Post, Delete };
    QByteArray send(Method method, const QNetworkRequest& request, const QByteArray& body);
    // Why a finished reply brought no answer; empty when it did.
    static QString failureOf(const QNetworkReply* reply);

    int m_requestTimeout = DefaultRequestTimeout;
    // Why the last request gave no answer (empty when it was answered).
    QString m_transportError;
};
