#pragma once
// The Hitbox (Smashcast) streaming service: password sign-in, the service's ingest servers and
// the account's media key, giving one channel (the fixed push address, key "<login>?key=<key>").
// The service takes its token only as the "authToken" query item; those addresses are never
// logged with their query.
//
// Settings group "tq.service.Hitbox": "apiBase", "revokeBase", "appPath" (the application's
// registration, two path segments), "webBase", "rtmpBase".
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"

class Hitbox : public Provider {
    Q_OBJECT
public:
    explicit Hitbox(ViewInterface* view);
    ~Hitbox() override;

    bool authorize(const QString& login, const QString& password) override;
    bool isConnected() override;
    bool revoke() override;

protected:
    QJsonObject authorizeObj();
    QJsonArray serverArray();
    QJsonObject streamKeyObj();
    QJsonObject revokeObj();

private:
    QString m_apiBase;
    QString m_revokeBase;
    QString m_appPath;
    QString m_webBase;
    QString m_rtmpBase;
};
