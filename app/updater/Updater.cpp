/*
 * Keeps the application icon alive until it is replaced or the updater is destroyed.
 */
#include "app/updater/Updater.h"

Updater::Updater(QObject* parent) : QObject(parent) {}

Updater::~Updater()
{
    delete appIcon;
}

bool Updater::isUpdateMode(int, char**)
{
    return false;
}

void Updater::setAppIcon(QPixmap* icon)
{
    // The same pointer again would be deleted and then kept.
    if (icon == appIcon)
        return;
    delete appIcon;
    appIcon = icon;
}

void Updater::updateCheck(bool)
{
    if (m_checking || feedAddress.isEmpty())
        return;
}
