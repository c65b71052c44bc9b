#pragma once
// The UStream streaming service: password sign-in in the OAuth password flow, then the
// account's channels, each with its broadcast address and channel key, one destination each.
// A service that cannot be reached fails the sign-in. The token goes in an "Authorization:
// Bearer" header and stays in memory.
//
// Settings group "tq.service.UStream": "signInBase", "apiBase", "webBase"; client "clientId"
// and "clientSecret" in the group "UStream" of the client file (ServiceSettings).
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"

class UStream : public Provider {
    Q_OBJECT
public:
    explicit UStream(ViewInterface* view);
    ~UStream() override;

    bool authorize(const QString& userId, const QString& password) override;

protected:
    QJsonObject authorizeObj();
    QJsonObject channelsObj();
    QJsonObject streamKeyObj(const QString& channelId);

private:
    QNetworkRequest apiRequest(const QString& path) const;

    QString m_signInBase;
    QString m_apiBase;
};
