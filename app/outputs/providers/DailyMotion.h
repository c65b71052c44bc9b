#pragma once
// The Dailymotion video service: browser sign-in in the authorization-code flow (only the
// configured redirect with the state the page was opened with counts), then the account's live
// videos, one destination and one live event each, and the service's categories. It creates,
// edits and deletes live videos. The token goes in an "Authorization: Bearer" header, never in
// an address, and stays in memory.
//
// Settings group "tq.service.DailyMotion": "signInBase", "apiBase", "webBase", "redirect";
// client "clientId" and "clientSecret" in the group "DailyMotion" of the client file
// (ServiceSettings).
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"

class DailyMotion : public Provider {
    Q_OBJECT
public:
    explicit DailyMotion(ViewInterface* view);
    ~DailyMotion() override;

    bool webAuthorize(const QUrl& url) override;
    bool update() override;
    bool channelAdd(const ChannelDesc& desc) override;
    bool channelRemove(const ChannelDesc& desc) override;
    bool channelEdit(const ChannelDesc& desc) override;

protected:
    QJsonObject authorizeObj(const QString& code);
    QJsonObject channelObj(const QString& userId);
    QJsonObject streamKeyObj(const QString& videoId);
    QJsonObject categoryObj();
    QJsonObject createObj(const ChannelDesc& desc);
    QJsonObject updateVideo(const ChannelDesc& desc);
    QJsonObject deleteVideo(const QString& videoId);

private:
    QNetworkRequest apiRequest(const QString& path, const QString& query = QString()) const;
    // The destination and event of a live video whose publish address splits at its id into
    // two pieces, the first not empty; false (nothing made) otherwise.
    bool makeEntries(const QString& id, const QString& title, const QString& category, const QString& publishUrl,
        Channel* channel, ChannelDesc* desc) const;

    QString m_signInBase;
    QString m_apiBase;
    QString m_webBase;
    QUrl m_redirect;
    QString m_state;
};
