/*
 * Keeps a static pointer to the manager constructed last; tally strings are ignored.
 */
#include "app/tally/TallyManager.h"

TallyManager* TallyManager::m_instance = nullptr;

TallyManager::TallyManager()
{
    m_instance = this;
}

TallyManager::~TallyManager()
{
    // An older manager's end leaves a newer one's pointer in place.
    if (m_instance == this)
        m_instance = nullptr;
}

void TallyManager::tallyCommand(const QString&) {}
