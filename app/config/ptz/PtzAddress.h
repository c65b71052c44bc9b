#pragma once
// The dialog that adds a camera link over the network: the camera's IP address, its port
// (1-65535) and TCP or UDP. OK opens the link and registers it; an empty field, a port out of
// range, an address that already has a link or a link that cannot be opened is refused with a
// warning. After an accepted run `settings` holds the new link's settings.
//
// Thread: the user-interface thread; one modal run on the stack.

#include "libcamctl/ptz/PtzSettings.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;

struct Ui_PtzAddress {
    QLineEdit* ipAddress = nullptr;
    QLineEdit* port = nullptr;
    QComboBox* ipType = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    void setupUi(QDialog* dialog);
};

class PtzAddress : public QDialog {
    Q_OBJECT
public:
    explicit PtzAddress(QWidget* parent = nullptr);
    ~PtzAddress() override;
    Ui_PtzAddress* form() const { return ui; }

    PtzSettings settings;

public slots:
    void ipTypeChange();
    void accept() override;
    void reject() override;

private:
    void refuse(const QString& text);
    Ui_PtzAddress* ui;
};
