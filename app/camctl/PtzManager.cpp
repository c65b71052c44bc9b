/*
 * Holds plain pointers in registration order and deletes them on clearing or destruction, so
 * nothing else may delete a registered link.
 */
#include "app/camctl/PtzManager.h"

#include "app/camctl/PtzControl.h"

PtzManager::PtzManager(QObject* parent) : QObject(parent) {}

PtzManager::~PtzManager()
{
    clearItems();
}

void PtzManager::addPtzControl(PtzControl* control)
{
    // A link listed twice would be deleted twice in clearItems().
    if (control && !m_items.contains(control))
        m_items.append(control);
}

PtzControl* PtzManager::findPtzControl(const QString& portName) const
{
    for (PtzControl* control : m_items)
        if (control->portName() == portName)
            return control;
    return nullptr;
}

void PtzManager::clearItems()
{
    qDeleteAll(m_items);
    m_items.clear();
}
