#pragma once
// Enters or edits one custom RTMP server: title, server URL, stream key and, for servers that
// ask for it, a user name and password. OK is enabled while title, URL and key are filled. The
// records mirror the form after every edit; the caller reads channel() and auth() after run().
//
// Thread: the user-interface thread.

#include "app/outputs/providers/Provider.h"
#include "app/outputs/streaming/Ui_ServerDialog.h"

#include <QDialog>

class ServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerDialog(QWidget* parent);
    ~ServerDialog() override;

    // Fills the form from both records when both are given; runs the dialog modally.
    int run(const Channel* channel, const OAuth* auth);
    Channel* channel() { return &m_channel; }
    const OAuth* auth() const { return &m_auth; }
    Ui_ServerDialog& form() { return m_ui; }

private slots:
    void titleChange();
    void showStreamKey(bool value);

private:
    Ui_ServerDialog m_ui;
    Channel m_channel;
    OAuth m_auth;
};
