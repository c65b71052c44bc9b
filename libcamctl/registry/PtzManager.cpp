/*
 * Keeps owned camera links in a plain list scanned from the front, and builds two ready-made
 * settings records. Each scan asks the link for its current port name, so no separate index has to
 * be kept in step.
 */
#include "libcamctl/registry/PtzManager.h"

#include "libcamctl/link/PtzControl.h"

PtzManager* PtzManager::m_instance = nullptr;

PtzManager::PtzManager(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<PtzSettings>("PtzSettings");
    m_instance = this;
}

PtzManager::~PtzManager()
{
    clearItems();
    // A registry constructed later may have taken the pointer over; then it must stay.
    if (m_instance == this)
        m_instance = nullptr;
}

PtzSettings PtzManager::defaultSetting()
{
    PtzSettings settings;
    settings.type = PtzSettings::LINK_TCP;
    settings.port = 0;
    settings.baudRate = 9600;
    settings.protocol = VISCA;
    settings.address = 1;
    return settings;
}

PtzSettings PtzManager::ndiSetting()
{
    PtzSettings settings;
    settings.type = PtzSettings::LINK_NDI;
    settings.port = 0;
    settings.portName = QStringLiteral("NDI");
    settings.baudRate = 0;
    settings.protocol = VISCA;
    settings.address = 1;
    return settings;
}

PtzControl* PtzManager::findPtzControl(const QString& name) const
{
    for (PtzControl* control : m_controls) {
        if (control->portName() == name)
            return control;
    }
    return nullptr;
}

void PtzManager::addPtzControl(PtzControl* control)
{
    if (control)
        m_controls.append(control);
}

void PtzManager::removePtzControl(const QString& name)
{
    for (int i = 0; i < m_controls.size(); ++i) {
        if (m_controls.at(i)->portName() == name) {
            // takeAt unlinks the entry before the link is destroyed, so the list holds no dangling
            // pointer.
            delete m_controls.takeAt(i);
            return;
        }
    }
}

void PtzManager::clearItems()
{
    // The member list is emptied first, so a lookup made while the links are being destroyed finds
    // none of them.
    const QList<PtzControl*> controls = m_controls;
    m_controls.clear();
    qDeleteAll(controls);
}
