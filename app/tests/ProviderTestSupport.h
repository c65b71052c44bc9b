#pragma once
// What the provider tests share: a view that records what providers ask of the dialog, the
// service settings pointed at a mock service, and a private settings store.

#include "app/outputs/providers/Provider.h"
#include "app/tests/AppTestSupport.h"
#include "testsupport/MockHttpService.h"

#include <QNetworkAccessManager>
#include <QSettings>

namespace apptest {

class RecordingView : public ViewInterface {
public:
    QNetworkAccessManager* networkManager() override { return &manager; }
    void openWebAuthorize(const QUrl& url) override { opened.append(url); }
    void closeWebAuthorize() override { ++closed; }

    QNetworkAccessManager manager;
    QList<QUrl> opened;
    int closed = 0;
};

// Points every address key of a service's settings group at the mock.
inline void pointServiceAt(const QString& service, const tqtest::MockHttpService& mock, const QStringList& keys)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("tq.service.") + service);
    for (const QString& key : keys)
        settings.setValue(key, mock.base());
}

} // namespace apptest
