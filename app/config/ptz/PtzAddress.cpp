/*
 * Builds the address form in code, checks what was entered and turns it into an open, registered
 * PtzControl. The constructor fills the form, and ipTypeChange() sets the port that goes with the
 * chosen transport. accept() tests the fields first, then the registry, and opens the link last;
 * each failure goes through refuse(), which warns and closes the dialog. The settings member is
 * written only on success, so it is meaningful only after an accepted result.
 */
#include "app/config/ptz/PtzAddress.h"

#include "libcamctl/link/PtzControl.h"
#include "libcamctl/registry/PtzManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Ui_PtzAddress is a plain struct without a tr() of its own; this helper gives its texts the same
// translation context as the dialog class.
QString tr(const char* text)
{
    return QCoreApplication::translate("PtzAddress", text);
}

constexpr int kTcpPort = 5678;
constexpr int kUdpPort = 52381;

} // namespace

void Ui_PtzAddress::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("PtzAddress"));
    dialog->resize(297, 116);
    dialog->setWindowTitle(tr(" Add IP Address"));
    auto* layout = new QVBoxLayout(dialog);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("IP Address:"), dialog), 0, 0);
    ipAddress = new QLineEdit(QStringLiteral("192.168.0.99"), dialog);
    ipAddress->setObjectName(QStringLiteral("ipAddress"));
    grid->addWidget(ipAddress, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Port:"), dialog), 1, 0);
    port = new QLineEdit(QString::number(kUdpPort), dialog);
    port->setObjectName(QStringLiteral("port"));
    port->setFixedWidth(60);
    grid->addWidget(port, 1, 1);
    ipType = new QComboBox(dialog);
    ipType->setObjectName(QStringLiteral("ipType"));
    grid->addWidget(ipType, 1, 2);
    layout->addLayout(grid);
    auto* line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    QWidget::setTabOrder(ipAddress, port);
    QWidget::setTabOrder(port, ipType);
}

PtzAddress::PtzAddress(QWidget* parent) : QDialog(parent), ui(new Ui_PtzAddress)
{
    ui->setupUi(this);
    // The validator restricts typing but tolerates unfinished input such as an empty field or 0,
    // so accept() checks the range again.
    ui->port->setValidator(new QIntValidator(1, 65535, this));
    ui->ipType->addItem(QStringLiteral("TCP"), int(PtzSettings::LINK_TCP));
    ui->ipType->addItem(QStringLiteral("UDP"), int(PtzSettings::LINK_UDP));
    // Connected after the items are added but before the index is set. The first added item
    // becomes current, so switching to index 1 is a real change and runs ipTypeChange(), which
    // fills in the UDP port.
    connect(ui->ipType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PtzAddress::ipTypeChange);
    ui->ipType->setCurrentIndex(1);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &PtzAddress::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &PtzAddress::reject);
}

PtzAddress::~PtzAddress()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and are deleted
    // with it.
    delete ui;
}

// Replaces whatever port was typed, so a custom port has to be entered after choosing the
// transport.
void PtzAddress::ipTypeChange()
{
    if (ui->ipType->currentIndex() < 0)
        return;
    const int type = ui->ipType->currentData().toInt();
    ui->port->setText(QString::number(type == PtzSettings::LINK_TCP ? kTcpPort : kUdpPort));
}

// Ends the dialog as rejected after the warning; the user has to open it again to correct the
// input.
void PtzAddress::refuse(const QString& text)
{
    QMessageBox::warning(nullptr, tr("Add IP Address"), text, QMessageBox::Ok);
    QDialog::reject();
}

void PtzAddress::accept()
{
    const QString address = ui->ipAddress->text().trimmed();
    if (address.isEmpty() || ui->port->text().isEmpty()) {
        refuse(tr("The IP address or port is empty."));
        return;
    }
    bool ok = false;
    const int port = ui->port->text().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        refuse(tr("The port must be between 1 and 65535."));
        return;
    }
    PtzSettings built = PtzManager::defaultSetting();
    built.type = ui->ipType->currentData().toInt();
    built.portName = address;
    built.port = port;
    PtzManager* links = PtzManager::m_instance;
    if (!links) {
        refuse(tr("Failed to open IP address"));
        return;
    }
    // The lookup uses the address alone, so the same address with another port or transport is
    // refused as well.
    if (links->findPtzControl(address)) {
        refuse(tr("The IP address already exists."));
        return;
    }
    auto* control = new PtzControl;
    // The link is opened before it is registered, so the registry receives only open links from
    // here. On failure the control still belongs to this method and is deleted.
    if (!control->openSerialPort(built)) {
        delete control;
        refuse(tr("Failed to open IP address"));
        return;
    }
    links->addPtzControl(control);
    settings = built;
    qInfo().noquote() << "Successfully open IP address.";
    QDialog::accept();
}

void PtzAddress::reject()
{
    QDialog::reject();
}
