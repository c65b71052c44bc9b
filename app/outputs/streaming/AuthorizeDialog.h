#pragma once
// Asks for the user name and password of a streaming-service account that signs in with a
// password. OK is enabled only while both fields hold text; the caller reads `id` and `pw`
// after exec() returned Accepted. The password field is masked.
//
// Thread: the user-interface thread.

#include "app/outputs/streaming/Ui_AuthorizeDialog.h"

#include <QDialog>

class AuthorizeDialog : public QDialog, public Ui::AuthorizeDialog {
    Q_OBJECT
public:
    explicit AuthorizeDialog(QWidget* parent);
    ~AuthorizeDialog() override;

public slots:
    void authorizeChange();
};
