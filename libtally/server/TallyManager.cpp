#include "libtally/server/TallyManager.h"

#include "libtally/server/FlexTally.h"

TallyManager* TallyManager::m_instance = nullptr;

TallyManager::TallyManager()
{
    m_instance = this;
    auto* server = new FlexTally;
    if (server->initialize())
        m_protocols.append(server);
    else
        delete server;
}

TallyManager::~TallyManager()
{
    qDeleteAll(m_protocols);
    m_protocols.clear();
    if (m_instance == this)
        m_instance = nullptr;
}

void TallyManager::tallyCommand(const QString& tally)
{
    for (ITallyProtocol* protocol : qAsConst(m_protocols))
        protocol->command(tally);
}

void TallyManager::tallyCommand(int a, int b)
{
    for (ITallyProtocol* protocol : qAsConst(m_protocols))
        protocol->command(a, b);
}
