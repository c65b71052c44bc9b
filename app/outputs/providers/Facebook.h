#pragma once
// The Facebook service through its Graph API: browser sign-in in the authorization-code flow
// (only the configured success page with the state the page was opened with counts; the code
// is exchanged in a POST form, the client secret never in an address), then the pages the user
// may stream to (the user first, then the managed pages) and their live videos that are live
// now or not yet published. It creates, edits and ends live videos. Tokens go in an
// "Authorization: Bearer" header or a form body, never in an address, and stay in memory.
//
// Settings group "tq.service.Facebook": "signInBase", "successPage", "graphBase", "webBase";
// client "clientId" and "clientSecret" in the group "Facebook" of the client file
// (ServiceSettings).
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"

class Facebook : public Provider {
    Q_OBJECT
public:
    explicit Facebook(ViewInterface* view);
    ~Facebook() override;

    bool webAuthorize(const QUrl& url) override;
    bool update() override;
    bool channelAdd(const ChannelDesc& desc) override;
    bool channelRemove(const ChannelDesc& desc) override;
    bool channelEdit(const ChannelDesc& desc) override;
    bool isConnected() override;
    bool revoke() override;
    int eventFlags(bool editing) const override;

protected:
    QJsonObject userTokenObj();
    QJsonObject pageTokenObj();
    QJsonObject videoListObj(const QString& id);
    QJsonObject streamKeyObj(const ChannelDesc& desc);
    QJsonObject removeVideo(const QString& id);
    QJsonObject updateVideo(const ChannelDesc& desc);
    QJsonObject revokeObj();

private:
    QNetworkRequest graphRequest(const QString& path, const QString& query = QString()) const;
    // Adds the live videos of one video-list reply; an empty title becomes "Untitled" when
    // untitledName is set.
    void readVideos(const QJsonObject& reply, bool untitledName);

    QString m_signInBase;
    QUrl m_successPage;
    QString m_graphBase;
    QString m_state;
};
