#pragma once
// The Twitch streaming service: browser sign-in in the implicit flow (the token comes back in
// the fragment of the redirect address; only the configured redirect with the state the page
// was opened with counts), then the service's ingest servers and the account's channel with
// its stream key and public page. The token goes in an "Authorization" header and is kept in
// memory only.
//
// Settings group "tq.service.Twitch": "apiBase", "identityBase", "redirect", "webBase",
// "rtmpBase"; the client id "clientId" in the group "Twitch" of the client file
// (ServiceSettings).
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"

class Twitch : public Provider {
    Q_OBJECT
public:
    explicit Twitch(ViewInterface* view);
    ~Twitch() override;

    bool webAuthorize(const QUrl& url) override;
    bool isConnected() override;
    bool revoke() override;

    const QString& apiBase() const { return m_apiBase; }
    const QUrl& redirect() const { return m_redirect; }

protected:
    QJsonObject serverObj();
    QJsonObject streamKeyObj();
    QJsonObject revokeObj();

    QString m_apiBase;
    QString m_identityBase;
    QUrl m_redirect;
    QString m_webBase;
    QString m_rtmpBase;

private:
    // The state of the sign-in under way; empty when none is.
    QString m_state;
};
