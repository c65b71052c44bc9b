#pragma once
// The PTZ port manager: the camera links all input slots share, each listed as
// "port name : port" (network) or "port name : baud rate" (serial), and buttons to add a serial
// or network link and to remove one. `settings()` is the link of the current row (type -1
// when no row is current), read by the PTZ page after the dialog closes.
//
// Thread: the user-interface thread; one modal run on the stack.

#include "libcamctl/ptz/PtzSettings.h"

#include <QDialog>

class ListWidget;
class QPushButton;

struct Ui_SerialConfig {
    ListWidget* portList = nullptr;
    QPushButton* addSerial = nullptr;
    QPushButton* addIP = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* close = nullptr;
    void setupUi(QDialog* dialog);
};

class SerialConfig : public QDialog {
    Q_OBJECT
public:
    explicit SerialConfig(QWidget* parent = nullptr);
    ~SerialConfig() override;
    Ui_SerialConfig* form() const { return ui; }
    PtzSettings settings() const;
    // "name : number": the network port of TCP and UDP links, the baud rate of serial ones.
    static QString label(const PtzSettings& settings);

public slots:
    void addSerial();
    void addIP();
    void remove();

private:
    void initialize();
    void append(const PtzSettings& settings, bool current);
    Ui_SerialConfig* ui;
};
