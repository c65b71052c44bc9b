/*
 * Fills the link list from the links PtzManager already holds and keeps each link's PtzSettings in
 * its row's Qt::UserRole data, so the row text is not parsed back. The add slots run a modal
 * dialog and append a row from the settings it leaves; settings() and remove() read the current
 * row's copy. Rows are copies made when they are added, so a later change to a link does not reach
 * its row.
 */
#include "app/config/ptz/SerialConfig.h"

#include "app/config/ptz/PtzAddress.h"
#include "app/config/ptz/PtzSerial.h"
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/registry/PtzManager.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Ui_SerialConfig is no QObject and has no tr() of its own; the explicit context keeps its texts
// with those of the SerialConfig class.
QString tr(const char* text)
{
    return QCoreApplication::translate("SerialConfig", text);
}

QPushButton* button(QDialog* dialog, const char* name, const char* text)
{
    auto* b = new QPushButton(tr(text), dialog);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(80);
    // Push buttons in a QDialog are auto-default, so Enter would otherwise press one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

void Ui_SerialConfig::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("SerialConfig"));
    dialog->resize(417, 292);
    dialog->setWindowTitle(tr("PTZ Port Manager"));
    auto* layout = new QVBoxLayout(dialog);
    portList = new ListWidget(dialog);
    portList->setObjectName(QStringLiteral("portList"));
    layout->addWidget(portList);
    auto* row = new QHBoxLayout;
    addSerial = button(dialog, "addSerial", "Add Serial");
    addIP = button(dialog, "addIP", "Add IP");
    remove = button(dialog, "remove", "Remove");
    close = button(dialog, "close", "Close");
    row->addWidget(addSerial);
    row->addWidget(addIP);
    row->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(remove);
    row->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(close);
    layout->addLayout(row);
}

SerialConfig::SerialConfig(QWidget* parent) : QDialog(parent), ui(new Ui_SerialConfig)
{
    ui->setupUi(this);
    connect(ui->close, &QPushButton::clicked, this, &QDialog::accept);
    initialize();
}

SerialConfig::~SerialConfig()
{
    delete ui;
}

QString SerialConfig::label(const PtzSettings& settings)
{
    // Selects which number follows the name: a serial link on COM3 at 9600 baud reads "COM3 :
    // 9600".
    const bool network = settings.type == PtzSettings::LINK_TCP || settings.type == PtzSettings::LINK_UDP;
    return QStringLiteral("%1 : %2").arg(settings.portName).arg(network ? settings.port : settings.baudRate);
}

void SerialConfig::initialize()
{
    connect(ui->addSerial, &QPushButton::clicked, this, &SerialConfig::addSerial);
    connect(ui->addIP, &QPushButton::clicked, this, &SerialConfig::addIP);
    connect(ui->remove, &QPushButton::clicked, this, &SerialConfig::remove);
    if (PtzManager* links = PtzManager::m_instance)
        for (PtzControl* control : links->ptzControls())
            append(control->settings(), false);
}

void SerialConfig::append(const PtzSettings& settings, bool current)
{
    // Passing the list to the constructor adds the row to it and makes the list its owner.
    auto* item = new QListWidgetItem(label(settings), ui->portList);
    item->setData(Qt::UserRole, QVariant::fromValue(settings));
    if (current)
        ui->portList->setCurrentItem(item);
}

PtzSettings SerialConfig::settings() const
{
    QListWidgetItem* item = ui->portList->currentItem();
    if (!item) {
        PtzSettings none;
        none.type = PtzSettings::LINK_NONE;
        return none;
    }
    return item->data(Qt::UserRole).value<PtzSettings>();
}

void SerialConfig::addSerial()
{
    PtzSerial dialog;
    // An accepted dialog may still hold LINK_NONE, which gets no row.
    if (dialog.exec() == QDialog::Accepted && dialog.settings.type != PtzSettings::LINK_NONE)
        append(dialog.settings, true);
}

void SerialConfig::addIP()
{
    PtzAddress dialog;
    if (dialog.exec() == QDialog::Accepted)
        append(dialog.settings, true);
}

void SerialConfig::remove()
{
    QListWidgetItem* item = ui->portList->currentItem();
    if (!item)
        return;
    // The link is dropped by its port name, read from the row, so this has to come before the row
    // is deleted.
    if (PtzManager* links = PtzManager::m_instance)
        links->removePtzControl(item->data(Qt::UserRole).value<PtzSettings>().portName);
    // Deleting the item also takes it out of the list.
    delete item;
}
