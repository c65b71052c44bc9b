#pragma once
// The dialog that adds a camera link on a serial port: the port (capture cards' own serial
// ports are not offered) and its baud rate. OK opens the link and registers it; a port that
// already has a link is refused. A port that cannot be opened is logged and still accepted, so
// the port manager lists it. After an accepted run `settings` holds the new link's settings.
//
// Thread: the user-interface thread; one modal run on the stack.

#include "libcamctl/ptz/PtzSettings.h"

#include <QDialog>
#include <QStringList>

class ComboBox;
class QDialogButtonBox;

struct Ui_PtzSerial {
    ComboBox* serialPortList = nullptr;
    ComboBox* baudRateList = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    void setupUi(QDialog* dialog);
};

class PtzSerial : public QDialog {
    Q_OBJECT
public:
    explicit PtzSerial(QWidget* parent = nullptr);
    ~PtzSerial() override;
    Ui_PtzSerial* form() const { return ui; }
    // Whether a port of that description and maker belongs to a capture card.
    static bool isCaptureCardPort(const QString& description, const QString& manufacturer);

    PtzSettings settings;

public slots:
    void accept() override;
    void reject() override;

private:
    void initialize();
    Ui_PtzSerial* ui;
};
