/*
 * Offers the machine's serial ports and a baud rate, then opens the chosen port and registers it
 * as a camera link. The constructor builds the form and calls initialize() to fill both lists;
 * accept() reads them back into a PtzSettings. A port that already has a link ends the dialog as
 * rejected, while an empty choice or a port that does not open still ends it as accepted, so that
 * result alone does not prove that a link exists.
 */
#include "app/config/ptz/PtzSerial.h"

#include "libcamctl/link/PtzControl.h"
#include "libcamctl/registry/PtzManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace {

// Serves Ui_PtzSerial, which has no tr() of its own, with the translation context of the dialog
// class.
QString tr(const char* text)
{
    return QCoreApplication::translate("PtzSerial", text);
}

const QStringList kCaptureCardWords{QStringLiteral("Blackmagic"), QStringLiteral("Decklink")};

} // namespace

void Ui_PtzSerial::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("PtzSerial"));
    dialog->resize(360, 116);
    dialog->setWindowTitle(tr(" Add Serial Port"));
    auto* layout = new QVBoxLayout(dialog);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("SerialPort:"), dialog), 0, 0);
    serialPortList = new ComboBox(dialog);
    serialPortList->setObjectName(QStringLiteral("serialPortList"));
    serialPortList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(serialPortList, 0, 1);
    grid->addWidget(new QLabel(tr("BaudRate:"), dialog), 1, 0);
    baudRateList = new ComboBox(dialog);
    baudRateList->setObjectName(QStringLiteral("baudRateList"));
    grid->addWidget(baudRateList, 1, 1);
    layout->addLayout(grid);
    auto* line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
}

PtzSerial::PtzSerial(QWidget* parent) : QDialog(parent), ui(new Ui_PtzSerial)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &PtzSerial::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &PtzSerial::reject);
    // Runs after setupUi(), because it fills the combo boxes created there.
    initialize();
}

PtzSerial::~PtzSerial()
{
    // The widgets belong to the dialog as their parent; only the struct that points to them is
    // freed here.
    delete ui;
}

// One listed word anywhere in either text is enough. initialize() uses this to leave out ports
// that belong to a capture card rather than to a camera connection.
bool PtzSerial::isCaptureCardPort(const QString& description, const QString& manufacturer)
{
    for (const QString& word : kCaptureCardWords)
        if (description.contains(word) || manufacturer.contains(word))
            return true;
    return false;
}

void PtzSerial::initialize()
{
    // The ports are read once, at construction, so a device plugged in later appears only in a new
    // dialog.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (!isCaptureCardPort(info.description(), info.manufacturer()))
            ui->serialPortList->addItem(info.portName());
    // With no usable port there is nothing to set a rate for, and accept() then finds an empty
    // port name.
    ui->baudRateList->setEnabled(ui->serialPortList->count() > 0);
    // The rate is stored as item data too, so accept() reads a number without parsing the label.
    // Index 0 makes 9600 the preset choice.
    for (int rate : {9600, 19200, 38400, 115200})
        ui->baudRateList->addItem(QString::number(rate), rate);
    ui->baudRateList->setCurrentIndex(0);
}

void PtzSerial::accept()
{
    const QString port = ui->serialPortList->currentText();
    // With no port to open, the dialog closes without a message and leaves the settings member
    // untouched.
    if (port.isEmpty()) {
        QDialog::accept();
        return;
    }
    PtzSettings built = PtzManager::defaultSetting();
    built.type = PtzSettings::LINK_SERIAL;
    built.portName = port;
    built.baudRate = ui->baudRateList->currentData().toInt();
    PtzManager* links = PtzManager::m_instance;
    // Checked before opening, so a port that is already in use by a registered link is not opened
    // a second time.
    if (links && links->findPtzControl(port)) {
        QMessageBox::warning(nullptr, tr("Add Serial Port"), tr("The serial port already exists."), QMessageBox::Ok);
        QDialog::reject();
        return;
    }
    auto* control = new PtzControl;
    // The registry is tested first, so without one the port is never opened. The control is either
    // handed to the registry or deleted in the other branch.
    if (links && control->openSerialPort(built)) {
        links->addPtzControl(control);
        qInfo().noquote() << "Successfully open serial port.";
    } else {
        delete control;
        qWarning().noquote() << "Failed to open serial port.";
    }
    // Stored whether or not the port opened, so the caller can read which port and rate were
    // chosen.
    settings = built;
    QDialog::accept();
}

void PtzSerial::reject()
{
    QDialog::reject();
}
