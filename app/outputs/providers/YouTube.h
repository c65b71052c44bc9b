#pragma once
// The YouTube live-streaming service through its Data API: browser sign-in with the
// authorization-code flow (a random state and a PKCE S256 challenge; only the configured
// redirect address with the state sent counts), then the account's live broadcasts, their
// bound streams, the broadcasts' videos and the assignable categories of the user's region.
// It creates broadcasts with a stream bound to them, edits and deletes them. The access token
// goes in an "Authorization: Bearer" header, never in an address; it is kept in memory only.
//
// Settings group "tq.service.YouTube": "signInBase", "apiBase", "redirect", "watchBase",
// "webBase"; client "clientId" and "clientSecret" in the group "YouTube" of the client file
// (ServiceSettings).
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"

#include <QHash>

class YouTube : public Provider {
    Q_OBJECT
public:
    explicit YouTube(ViewInterface* view);
    ~YouTube() override;

    bool webAuthorize(const QUrl& url) override;
    bool update() override;
    bool channelAdd(const ChannelDesc& desc) override;
    bool channelRemove(const ChannelDesc& desc) override;
    bool channelEdit(const ChannelDesc& desc) override;
    bool isConnected() override;
    bool revoke() override;

    // The addresses in use (from the settings at construction).
    const QString& signInBase() const { return m_signInBase; }
    const QString& apiBase() const { return m_apiBase; }
    const QUrl& redirect() const { return m_redirect; }

protected:
    QJsonObject authorizeObj(const QString& code);
    QJsonObject channelObj();
    QJsonObject streamKeyObj(const QString& ids);
    QJsonObject videoObj(const QString& ids);
    QJsonObject categoryObj();
    QJsonObject createBroadcast(const ChannelDesc& desc);
    QJsonObject createStream(const QJsonObject& broadcast);
    QJsonObject createBind(const QString& broadcastId, const QJsonObject& stream);
    QJsonObject updateVideo(const ChannelDesc& desc);
    QJsonObject deleteBroadcast(const QString& id);
    QJsonObject revokeObj();
    // A request to the API host carrying the access token in its header.
    QNetworkRequest apiRequest(const QString& pathAndQuery, bool json = false) const;

private:

    QString m_signInBase;
    QString m_apiBase;
    QUrl m_redirect;
    QString m_watchBase;
    // The state and PKCE verifier of the sign-in under way; empty when none is.
    QString m_state;
    QString m_verifier;
};
